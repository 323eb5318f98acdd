/*
 * Checks whether windows and report pages show their texts whole. windowFaults makes four passes
 * over one window: its place on the screen or in the MDI area, the placing of named controls, the
 * texts of labels, buttons and entries, and the columns and cells of lists. Each pass appends
 * lines to one list of faults. widestValueWidth, used by the entry and list passes, measures the
 * widest text a picture can format. pageFaults checks a report's text items for clipping and
 * collisions, and widestValues builds the band values that print widest.
 */
#include "support/layout_check.h"

#include <QAbstractButton>
#include <QRegularExpression>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <variant>

#include "runtime/browse.h"
#include "runtime/pictures.h"
#include "runtime/qt/qt_list_control.h"
#include "runtime/report/report_measure.h"
#include "runtime/report/report_page.h"

namespace tdx::test {

namespace {

std::string nameOf(const QWidget* w) {
  return (w->objectName().isEmpty() ? QString(w->metaObject()->className()) : w->objectName()).toStdString();
}

std::string pixels(int need, int have) { return ": needs " + std::to_string(need) + " has " + std::to_string(have); }

// A code or a unit: a text short enough that a column must show it whole.
bool shortText(const std::string& picture) {
  // The picture's second character must be 's' or 'S', and the number after it at most 13: "@s12"
  // gives 12 and counts as short, "@s40" does not, and a picture under three characters never
  // does.
  if (picture.size() < 3 || (picture[1] != 's' && picture[1] != 'S')) return false;
  return std::atoi(picture.c_str() + 2) <= 13;
}

// A sheet, a group, a panel or a box: it lies behind the controls in it.
// An option group holds its radio buttons itself and is a control.
bool isBackdrop(const QWidget* w) {
  // Group boxes with radio buttons count as controls. The class name must be exactly QFrame, so
  // subclasses such as QLabel are not backdrops.
  if (qobject_cast<const QTabWidget*>(w)) return true;
  if (qobject_cast<const QGroupBox*>(w)) return w->findChildren<QRadioButton*>().isEmpty();
  return w->metaObject()->className() == QByteArray("QFrame");
}

void wholeOnScreen(QWidget* window, std::vector<std::string>& faults) {
  // A sub-window must lie within the MDI area's viewport. A top-level window's frame, title bar
  // included, must lie within its screen's available area. A window with no screen is not checked.
  if (auto* sub = qobject_cast<QMdiSubWindow*>(window)) {
    QMdiArea* area = sub->mdiArea();
    if (area && !area->viewport()->rect().contains(sub->geometry()))
      faults.push_back(nameOf(window) + " is not whole in the frame");
    return;
  }
  if (window->screen() && !window->screen()->availableGeometry().contains(window->frameGeometry()))
    faults.push_back(window->windowTitle().toStdString() + " is not whole on the screen");
}

void placed(QWidget* window, std::vector<std::string>& faults) {
  std::vector<QWidget*> seen;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->isVisible() || !w->objectName().startsWith('?')) continue;
    QWidget* p = w->parentWidget();
    // Backdrops are checked for leaving the window before they are skipped for overlap.
    if (p && !p->rect().contains(w->geometry())) faults.push_back(nameOf(w) + " leaves the window");
    if (isBackdrop(w)) continue;
    // Only earlier siblings under the same parent are compared, so each overlapping pair is
    // reported once, the earlier control named first.
    for (QWidget* o : seen)
      if (o->parentWidget() == p && o->geometry().intersects(w->geometry()))
        faults.push_back(nameOf(o) + " overlaps " + nameOf(w));
    seen.push_back(w);
  }
}

void texts(QWidget* window, std::vector<std::string>& faults) {
  for (auto* l : window->findChildren<QLabel*>()) {
    if (!l->isVisible() || l->wordWrap() || l->text().isEmpty() || !l->objectName().startsWith('?')) continue;
    QString shown = l->text();
    // Removes each '&' not followed by another, as the mnemonic is not drawn: "Save && &Exit" is
    // measured as "Save & Exit".
    shown.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    int need = l->fontMetrics().horizontalAdvance(shown) + 2 * l->margin();
    if (need > l->width() + 1) faults.push_back(nameOf(l) + " cut" + pixels(need, l->width()));
    if (l->fontMetrics().height() > l->height() + 1) faults.push_back(nameOf(l) + " cut in height");
  }
  for (auto* b : window->findChildren<QAbstractButton*>()) {
    if (!b->isVisible() || !b->objectName().startsWith('?') || qobject_cast<QToolButton*>(b)) continue;
    // The text and the icon with a little margin; the style's least width
    // of a button does not count.
    int need = b->fontMetrics().horizontalAdvance(b->text().remove('&')) +
               (b->icon().isNull() ? 0 : b->iconSize().width() + 4) + 8;
    if (need > b->width()) faults.push_back(nameOf(b) + " cut" + pixels(need, b->width()));
  }
  for (auto* e : window->findChildren<QLineEdit*>()) {
    if (!e->isVisible() || !e->objectName().startsWith('?')) continue;
    // As it shows with the focus: in bold.
    QFont bold = e->font();
    bold.setBold(true);
    QString widest;
    // An entry whose picture property is empty, too short or not a number, date or time gives 0
    // and is never reported.
    int need = widestValueWidth(e->property("picture").toString().toStdString(), bold, &widest);
    int room = e->width() - 8;  // the frame and the text margins
    if (need > room) faults.push_back(nameOf(e) + " cannot show " + widest.toStdString() + pixels(need, room));
  }
}

void lists(QWidget* window, std::vector<std::string>& faults) {
  for (auto* l : window->findChildren<rt::ListControl*>()) {
    if (!l->isVisible()) continue;
    const auto& columns = l->list().columns();
    const int rows = l->list().rows();
    // Every font a row may be drawn in.
    std::vector<QFont> fonts{l->font()};
    // Each row may have its own font, so the widest value is measured in the list's font and in
    // every row's font, and the widest result is kept.
    for (int r = 0; r < rows; ++r) fonts.push_back(l->rowFont(r));
    for (int c = 0; c < int(columns.size()); ++c) {
      const auto& col = columns[std::size_t(c)];
      const std::string where = nameOf(l) + " \"" + col.header + "\"";
      QRect room = l->textRect(0, c);
      // Decided on row 0's cell: a column whose right edge lies past the viewport is reported
      // once, and its other checks are skipped.
      if (l->cellRect(0, c).right() >= l->viewport()->width()) {
        faults.push_back(where + " is out of view");
        continue;
      }
      if (!col.header.empty()) {
        // The heading in its section, with the style's margins.
        const QString heading = QString::fromStdString(col.header);
        // The header margin from the style is added on both sides of the heading text.
        int margin = l->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, l);
        int need = l->fontMetrics().horizontalAdvance(heading) + 2 * margin;
        int has = l->cellRect(0, c).width();
        if (need > has) faults.push_back(where + " heading cut" + pixels(need, has));
      }
      QString widest;
      int need = 0;
      for (const QFont& f : fonts) {
        QString w;
        int n = widestValueWidth(col.picture, f, &w);
        if (n > need) need = n, widest = w;
      }
      if (need > 0 && need > room.width()) faults.push_back(where + " cannot show " + widest.toStdString() + pixels(need, room.width()));
      // Long text columns may be cut in their cells; only numbers, dates and short codes have
      // every cell checked.
      if (rt::ListControl::isText(col) && !shortText(col.picture)) continue;
      for (int r = 0; r < rows; ++r) {
        QString cell = QString::fromStdString(l->list().cell(r, c));
        int w = QFontMetrics(l->rowFont(r)).horizontalAdvance(cell);
        if (w > 0 && w > l->textRect(r, c).width()) {
          faults.push_back(where + " cuts " + cell.toStdString() + pixels(w, l->textRect(r, c).width()));
          // Only the first cut cell of a column is reported.
          break;
        }
      }
    }
  }
}

}  // namespace

int widestValueWidth(const std::string& picture, const QFont& font, QString* widest) {
  // Returns 0 when the picture is shorter than two characters or cannot be parsed.
  if (picture.size() < 2) return 0;
  auto parsed = pic::parsePicture(picture);
  if (!parsed) return 0;
  QFontMetrics m(font);
  int most = 0;
  auto consider = [&](const std::string& text) {
    // A formatted value containing '#' did not fit the picture, so it is not a value the picture
    // can show.
    if (text.find('#') != std::string::npos) return;
    QString t = QString::fromStdString(text).trimmed();
    int w = m.horizontalAdvance(t);
    if (w > most) {
      most = w;
      if (widest) *widest = t;
    }
  };
  switch (parsed->kind) {
    case pic::Kind::Number:
      // All nines, as many as fit, either sign.
      for (int digits = 1; digits <= parsed->numberWidth(); ++digits) {
        std::string nines(std::size_t(digits), '9');
        if (parsed->decimals > 0) nines += "." + std::string(std::size_t(parsed->decimals), '9');
        for (const std::string& v : {nines, "-" + nines}) consider(pic::format(*parsed, *Decimal::parse(v)));
      }
      break;
    case pic::Kind::Date:
      // A fixed date with two-digit day and month, and a time with two-digit fields, so every
      // field is at its widest.
      consider(pic::format(*parsed, pic::Date{28, 12, 2088}));
      break;
    case pic::Kind::Time:
      consider(pic::format(*parsed, pic::Time{23, 58, 58}));
      break;
    default:
      break;
  }
  return most;
}

std::vector<std::string> windowFaults(QWidget* window) {
  std::vector<std::string> faults;
  wholeOnScreen(window, faults);
  placed(window, faults);
  texts(window, faults);
  lists(window, faults);
  return faults;
}

std::vector<std::string> pageFaults(const report::Document& doc) {
  std::vector<std::string> faults;
  constexpr double kGap = 1.0;  // millimetres between two texts of a line
  for (std::size_t p = 0; p < doc.pages.size(); ++p) {
    struct Span {
      double left, right, top, bottom;
      const report::TextItem* item;
    };
    std::vector<Span> spans;
    for (const auto& any : doc.pages[p].items) {
      const auto* t = std::get_if<report::TextItem>(&any);
      // Items that are not text, or whose text is empty or all spaces, are skipped.
      if (!t || t->text.find_first_not_of(' ') == std::string::npos) continue;
      const double advance = t->advance;
      const auto& b = t->box;
      const std::string where = "page " + std::to_string(p + 1) + " \"" + t->text + "\" at " +
                                std::to_string(int(std::lround(b.x))) + "," + std::to_string(int(std::lround(b.y)));
      // A box width of 0 means no box limit, so no clipping check and the text starts at box x. A
      // text more than 0.05 mm wider than its box is clipped.
      if (b.w > 0 && advance > b.w + 0.05) faults.push_back(where + " is cut: " + std::to_string(advance) + " mm in " + std::to_string(b.w));
      // Only '#' and spaces are left when the number did not fit; all-blank texts were skipped
      // above, so this text has at least one '#'.
      if (t->text.find_first_not_of("# ") == std::string::npos) faults.push_back(where + " is too wide for its picture");
      double left = b.x;
      if (b.w > 0 && t->align == report::Align::Right) left = b.x + b.w - advance;
      // The text's left edge follows its alignment: in a box 30 wide, a centred text of 20 starts
      // 5 mm in and a right-aligned one 10 mm in.
      if (b.w > 0 && t->align == report::Align::Centre) left = b.x + (b.w - advance) / 2;
      // A box height under 1 mm is taken as 1 mm.
      spans.push_back({left, left + advance, b.y, b.y + std::max(b.h, 1.0), t});
    }
    for (std::size_t i = 0; i < spans.size(); ++i)
      for (std::size_t j = i + 1; j < spans.size(); ++j) {
        const Span& a = spans[i];
        const Span& c = spans[j];
        double shared = std::min(a.bottom, c.bottom) - std::max(a.top, c.top);
        // Two texts are on one line when their heights overlap by at least 30 % of the lower one's
        // height: with heights 4 and 5 they must share at least 1.2 mm.
        if (shared < 0.3 * std::min(a.bottom - a.top, c.bottom - c.top)) continue;  // not one line
        // Texts on one line must be at least kGap apart on either side; touching or overlapping
        // ones are reported.
        if (a.right + kGap <= c.left || c.right + kGap <= a.left) continue;
        faults.push_back("page " + std::to_string(p + 1) + ": \"" + a.item->text + "\" and \"" + c.item->text +
                         "\" run into each other");
      }
  }
  return faults;
}

std::vector<report::Value> widestValues(const report::Band& band) {
  report::TextMeasure measure;
  // One value per field, indexed by the field number; items with no field (negative) are ignored,
  // and a later item of the same field overwrites the value.
  std::vector<report::Value> values(std::size_t(band.fieldCount()));
  for (const auto& any : band.items()) {
    const auto* t = std::get_if<report::BandText>(&any);
    if (!t || t->field < 0) continue;
    report::Value& v = values[std::size_t(t->field)];
    if (t->flow == report::Flow::Wrap) {
      // Short words, so that every line is filled nearly to its edge.
      std::string words;
      while (measure.width(t->font, words) < 3 * t->box.w) words += "ampula za i.v. ali s.c. rabo, ";
      v = words;
      continue;
    }
    const pic::Picture* p = t->picture;
    if (!p || p->kind == pic::Kind::Text) {
      // No picture or a text picture: a width of 13 or less gives that many '9's, anything else,
      // or no picture, the short name.
      v = p && p->width <= 13 ? std::string(std::size_t(p->width), '9') : std::string("Zdravila d.o.o.");
      continue;
    }
    if (p->kind == pic::Kind::Date) {
      v = pic::Date{28, 12, 2088};
      continue;
    }
    if (p->kind != pic::Kind::Number) continue;
    double most = -1;
    // Same search as widestValueWidth, measured in the report's font; when no value formats
    // without '#' the field keeps its default value.
    for (int digits = 1; digits <= p->numberWidth(); ++digits) {
      std::string nines(std::size_t(digits), '9');
      if (p->decimals > 0) nines += "." + std::string(std::size_t(p->decimals), '9');
      for (const std::string& n : {nines, "-" + nines}) {
        const Decimal d = *Decimal::parse(n);
        const std::string shown = pic::format(*p, d);
        if (shown.find('#') != std::string::npos) continue;
        const double w = measure.width(t->font, shown);
        if (w > most) most = w, v = d;
      }
    }
  }
  return values;
}

}  // namespace tdx::test

