/*
 * Draws the report page model through QPainter, turning millimetres into device units with the
 * device's logical resolution. PagePainter builds the document's QFonts and their metrics once,
 * then walks each page's items in order and draws each as text, line or box. drawPage makes a
 * fresh PagePainter for every call, for a preview's own painter. draw checks fonts and pages, sets
 * the page layout and, for a printer, the chosen range, then draws each page with newPage between
 * them. writePdf runs draw on a QPdfWriter and then checks the written file's size.
 */
#include "runtime/report/report_render.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <memory>
#include <vector>

#include "runtime/report/report_fonts.h"

namespace tdx::report {

namespace {

constexpr double kMmPerInch = 25.4;

// Fonts and metrics of one document on one device, made once for all pages.
class PagePainter {
 public:
  PagePainter(QPainter& painter, const Document& doc)
      : p_(painter),
        dotsX_(painter.device()->logicalDpiX() / kMmPerInch),
        dotsY_(painter.device()->logicalDpiY() / kMmPerInch) {
    // fonts_ and metrics_ are filled in the order of doc.fonts, so a TextItem's font index picks
    // the same entry in both.
    for (const Font& f : doc.fonts) {
      fonts_.push_back(qfont(f));
      // Metrics are made for the painter's device, so widths come in the same device units as
      // dotsX_.
      metrics_.emplace_back(fonts_.back(), painter.device());
    }
  }

  void draw(const Page& page) {
    // Each page sets its first text's font anew rather than rely on the font the painter kept from
    // earlier drawing.
    current_ = -1;
    for (const Item& item : page.items) {
      if (auto* t = std::get_if<TextItem>(&item))
        text(*t);
      else if (auto* l = std::get_if<LineItem>(&item))
        line(*l);
      else
        box(std::get<BoxItem>(item));
    }
  }

 private:
  QRectF rect(const Rect& r) const { return QRectF(r.x * dotsX_, r.y * dotsY_, r.w * dotsX_, r.h * dotsY_); }

  void text(const TextItem& t) {
    // An index past the font table skips the text instead of reading past fonts_.
    if (t.font >= fonts_.size()) return;  // a damaged model draws what it can
    if (current_ != t.font) {
      p_.setFont(fonts_[t.font]);
      current_ = t.font;
    }
    p_.setPen(Qt::black);
    const QString s = QString::fromUtf8(t.text.data(), static_cast<qsizetype>(t.text.size()));
    const QFontMetricsF& fm = metrics_[t.font];
    const QRectF r = rect(t.box);
    // The layout's measurement, on unhinted fonts, holds at any resolution;
    // measuring again would shape every text twice.
    const double w = t.advance >= 0 ? t.advance * dotsX_ : fm.horizontalAdvance(s);
    double x = r.left();
    // Worked example: a box 100 units wide and a text 60 wide put x at left+40 when right-aligned
    // and at left+20 when centred.
    if (t.align == Align::Right) x = r.right() - w;
    if (t.align == Align::Centre) x = r.left() + (r.width() - w) / 2;
    const QPointF baseline(x, r.top() + fm.ascent());
    // A text up to half a device unit wider than its box is still drawn whole, so rounding alone
    // never clips it.
    if (w <= r.width() + 0.5) {
      p_.drawText(baseline, s);
      return;
    }
    // Wider than its column: cut at the column's edges, as a control is.
    p_.save();
    // The clip is one font height taller above and below the box, so only the left and right edges
    // cut the glyphs.
    p_.setClipRect(QRectF(r.left(), r.top() - fm.height(), r.width(), r.height() + 2 * fm.height()));
    // A left-aligned text starts at the box's left edge and loses its end; the others keep their
    // computed x, which may lie left of the box.
    p_.drawText(QPointF(t.align == Align::Left ? r.left() : x, baseline.y()), s);
    p_.restore();
  }

  QPen pen(double widthMm) const {
    QPen pen(Qt::black);
    // The width is scaled by the horizontal resolution only; flat caps make a line end exactly at
    // its end points.
    pen.setWidthF(widthMm * dotsX_);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
  }

  void line(const LineItem& l) {
    p_.setPen(pen(l.width));
    p_.drawLine(QPointF(l.x1 * dotsX_, l.y1 * dotsY_), QPointF(l.x2 * dotsX_, l.y2 * dotsY_));
  }

  void box(const BoxItem& b) {
    const QRectF r = rect(b.rect);
    if (b.fill) p_.fillRect(r, QColor(b.fill->r, b.fill->g, b.fill->b));
    if (b.frame > 0) {
      p_.setPen(pen(b.frame));
      // Without NoBrush, drawRect would also fill with whatever brush the painter still holds.
      p_.setBrush(Qt::NoBrush);
      p_.drawRect(r);
    }
  }

  QPainter& p_;
  double dotsX_, dotsY_;
  std::vector<QFont> fonts_;
  std::vector<QFontMetricsF> metrics_;
  // The index of the font last set on the painter; -1 means none yet.
  std::size_t current_ = static_cast<std::size_t>(-1);
};

QPageLayout pageLayout(const Document& doc) {
  // Worked example: 297 by 210 gives landscape with a 210 by 297 page size, since the size is
  // always given short side first.
  const bool landscape = doc.pageWidth > doc.pageHeight;
  QPageSize size(QSizeF(std::min(doc.pageWidth, doc.pageHeight), std::max(doc.pageWidth, doc.pageHeight)),
                 QPageSize::Millimeter);
  return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                     QPageLayout::Millimeter);
}

// Always false, so a caller can return it directly after storing the reason.
bool failed(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return false;
}

}  // namespace

void drawPage(QPainter& painter, const Document& doc, std::size_t index) {
  if (index >= doc.pages.size()) return;
  PagePainter(painter, doc).draw(doc.pages[index]);
}

bool draw(const Document& doc, QPagedPaintDevice& device, std::string* error) {
  // An empty document stops here, before last would be computed as size minus one.
  if (doc.pages.empty()) return failed(error, "the report has no pages");
  try {
    requireFonts();
  } catch (const NoFonts& e) {
    return failed(error, e.what());
  }
  std::size_t first = 0, last = doc.pages.size() - 1;
  if (auto* printer = dynamic_cast<QPrinter*>(&device)) {
    // Coordinates are from the paper's corner, not the printable area's.
    printer->setFullPage(true);
    // Worked example: from 5 to 9 on a six-page report draws indices 4 and 5; from 3 with toPage 0
    // draws only index 2.
    if (printer->printRange() == QPrinter::PageRange && printer->fromPage() > 0) {
      first = static_cast<std::size_t>(printer->fromPage() - 1);
      last = std::min(last, static_cast<std::size_t>(std::max(printer->toPage(), printer->fromPage()) - 1));
      if (first > last) return failed(error, "the chosen pages are not in the report");
    }
  }
  // The layout must be set before the painter begins, because the first page opens with it.
  if (!device.setPageLayout(pageLayout(doc))) return failed(error, "the device does not take the report's page size");
  QPainter painter;
  if (!painter.begin(&device)) return failed(error, "the output cannot be opened for drawing");
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  PagePainter pages(painter, doc);
  for (std::size_t i = first; i <= last; ++i) {
    // begin() already opened the first page, so a new one is started only before each later page.
    if (i > first) device.newPage();
    pages.draw(doc.pages[i]);
  }
  // A failing end() still stores its reason and returns false.
  return painter.end() || failed(error, "the output could not be completed");
}

bool writePdf(const Document& doc, const std::filesystem::path& file, std::string* error) {
  const QString path = QString::fromStdString(file.string());
  {
    QPdfWriter writer(path);
    writer.setTitle(QString::fromUtf8(doc.name.data(), static_cast<qsizetype>(doc.name.size())));
    writer.setCreator(QStringLiteral("tendrix"));
    // At 1200 dots per inch, dotsX_ is about 47.24 device units per millimetre.
    writer.setResolution(1200);
    std::string why;
    if (!draw(doc, writer, &why)) return failed(error, "cannot write " + file.string() + ": " + why);
  }
  // A missing or empty file counts as a failure even when draw succeeded.
  if (QFileInfo(path).size() <= 0) return failed(error, "cannot write " + file.string());
  return true;
}

}  // namespace tdx::report
