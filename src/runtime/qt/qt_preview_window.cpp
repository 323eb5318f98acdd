/*
 * Builds the modal print preview: a PreviewPage in a scroll area, with a toolbar and shortcuts for
 * paging and zoom. page_, zoom_ and fit_ are the shared state. Each change ends in showPage, which
 * brings the toolbar up to date and passes the page and zoom to the view. A fit to the page width
 * or the whole page is worked out again whenever the dialog or the scroll area's viewport is
 * resized; a fixed zoom stays as set. Printing goes through a print dialog and report::draw, and
 * saving through report::writePdf.
 */
#include "runtime/qt/qt_preview_window.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "runtime/qt/qt_preview_page.h"
#include "runtime/report/report_render.h"

namespace tdx::rt {

namespace {

// A step multiplies or divides the zoom by 1.25, so from 100 % one step gives 125 %, which is not
// in the list.
constexpr double kMinZoom = 0.25, kMaxZoom = 4.0, kZoomStep = 1.25;
// These entries follow the two fit entries, hence kFirstZoomEntry is 2.
constexpr double kZooms[] = {0.5, 0.75, 1.0, 1.5, 2.0};
constexpr int kFitWidthEntry = 0, kFitPageEntry = 1, kFirstZoomEntry = 2;

// Rounds to a whole percent: 1.5625 shows as "156 %".
QString zoomText(double zoom) { return QString::number(static_cast<int>(std::lround(zoom * 100))) + QStringLiteral(" %"); }

QToolButton* textButton(QToolBar* bar, const QString& text, const QString& tip) {
  auto* b = new QToolButton(bar);
  b->setText(text);
  b->setToolTip(tip);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  bar->addWidget(b);
  return b;
}

QToolButton* button(QToolBar* bar, QStyle::StandardPixmap icon, const QString& tip) {
  auto* b = new QToolButton(bar);
  b->setIcon(bar->style()->standardIcon(icon));
  b->setToolTip(tip);
  b->setAutoRaise(true);
  bar->addWidget(b);
  return b;
}

}  // namespace

PrintPreview::PrintPreview(const report::Document& doc, QString defaultName, QWidget* parent)
    : QDialog(parent), doc_(&doc), defaultName_(std::move(defaultName)) {
  setWindowTitle(QStringLiteral("Predogled tiskanja - ") + QString::fromStdString(doc.name));
  setWindowFlag(Qt::WindowMaximizeButtonHint);
  setSizeGripEnabled(true);

  auto* bar = new QToolBar(this);
  bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  auto* printButton = textButton(bar, QStringLiteral("&Natisni"), QStringLiteral("Natisni strani poročila (Ctrl+P)"));
  auto* saveButton = textButton(bar, QStringLiteral("&Shrani kot PDF"),
                          QStringLiteral("Shrani strani poročila v datoteko PDF (Ctrl+S)"));
  bar->addSeparator();

  first_ = button(bar, QStyle::SP_MediaSkipBackward, QStringLiteral("Prva stran (Home)"));
  previous_ = button(bar, QStyle::SP_MediaSeekBackward, QStringLiteral("Prejšnja stran (Page Up)"));
  bar->addWidget(new QLabel(QStringLiteral(" Stran "), bar));
  pageBox_ = new QSpinBox(bar);
  // An empty document still gets the range 1 to 1.
  pageBox_->setRange(1, std::max(1, pageCount()));
  // The value is reported only when editing ends, not for each digit typed.
  pageBox_->setKeyboardTracking(false);
  pageBox_->setFocusPolicy(Qt::ClickFocus);
  bar->addWidget(pageBox_);
  pageOf_ = new QLabel(bar);
  bar->addWidget(pageOf_);
  next_ = button(bar, QStyle::SP_MediaSeekForward, QStringLiteral("Naslednja stran (Page Down)"));
  last_ = button(bar, QStyle::SP_MediaSkipForward, QStringLiteral("Zadnja stran (End)"));
  bar->addSeparator();

  auto* smaller = textButton(bar, QStringLiteral(" − "), QStringLiteral("Pomanjšaj (-)"));
  zoomBox_ = new QComboBox(bar);
  zoomBox_->setFocusPolicy(Qt::ClickFocus);
  zoomBox_->addItem(QStringLiteral("Širina strani"));
  zoomBox_->addItem(QStringLiteral("Cela stran"));
  // Each fixed zoom carries its factor as item data; the two fit entries carry none.
  for (double z : kZooms) zoomBox_->addItem(zoomText(z), z);
  zoomBox_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  bar->addWidget(zoomBox_);
  auto* larger = textButton(bar, QStringLiteral(" + "), QStringLiteral("Povečaj (+)"));
  zoomLabel_ = new QLabel(bar);
  // The widest text the label can show is at kMaxZoom, so the toolbar does not shift as the zoom
  // changes.
  zoomLabel_->setMinimumWidth(zoomLabel_->fontMetrics().horizontalAdvance(QStringLiteral(" 400 % ")));
  bar->addWidget(zoomLabel_);
  bar->addSeparator();
  auto* closeButton = textButton(bar, QStringLiteral("&Zapri"), QStringLiteral("Zapri predogled (Esc)"));

  scroll_ = new QScrollArea(this);
  scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  scroll_->setBackgroundRole(QPalette::Dark);
  // The page keeps the fixed size that PreviewPage::showPage gives it, and the area scrolls around
  // it.
  scroll_->setWidgetResizable(false);
  view_ = new PreviewPage(doc, scroll_);
  view_->setBackgroundRole(QPalette::Dark);
  scroll_->setWidget(view_);
  // The room for the page is known once the window is laid out, after it
  // has opened: a fit follows the room, not the window.
  scroll_->viewport()->installEventFilter(this);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(scroll_, 1);

  connect(printButton, &QToolButton::clicked, this, &PrintPreview::print);
  connect(saveButton, &QToolButton::clicked, this, &PrintPreview::savePdf);
  connect(closeButton, &QToolButton::clicked, this, &QDialog::accept);
  connect(first_, &QToolButton::clicked, this, [this] { setPage(0); });
  connect(previous_, &QToolButton::clicked, this, [this] { setPage(page_ - 1); });
  connect(next_, &QToolButton::clicked, this, [this] { setPage(page_ + 1); });
  connect(last_, &QToolButton::clicked, this, [this] { setPage(pageCount() - 1); });
  // The box counts from 1 and pages from 0. showPage blocks this signal while it sets the value
  // itself.
  connect(pageBox_, &QSpinBox::valueChanged, this, [this](int n) { setPage(n - 1); });
  connect(smaller, &QToolButton::clicked, this, &PrintPreview::zoomOut);
  connect(larger, &QToolButton::clicked, this, &PrintPreview::zoomIn);
  // activated fires only on the user's choice, so setCurrentIndex in setZoom and applyFit does not
  // come back here.
  connect(zoomBox_, &QComboBox::activated, this, [this](int index) {
    if (index == kFitWidthEntry) fitWidth();
    else if (index == kFitPageEntry) fitPage();
    else setZoom(zoomBox_->itemData(index).toDouble());
  });
  // Shortcuts rather than key handling: the scroll area would take Page Up
  // and Page Down for scrolling within the page.
  auto key = [this](QKeySequence keys, auto action) {
    connect(new QShortcut(keys, this), &QShortcut::activated, this, action);
  };
  key(QKeySequence(Qt::Key_PageDown), [this] { setPage(page_ + 1); });
  key(QKeySequence(Qt::Key_PageUp), [this] { setPage(page_ - 1); });
  key(QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { setPage(0); });
  key(QKeySequence(Qt::CTRL | Qt::Key_End), [this] { setPage(pageCount() - 1); });
  key(QKeySequence(Qt::Key_Plus), [this] { zoomIn(); });
  key(QKeySequence(Qt::Key_Minus), [this] { zoomOut(); });
  key(QKeySequence::Print, [this] { print(); });
  key(QKeySequence::Save, [this] { savePdf(); });

  // Nine tenths of the free area of the parent's screen, or of the primary screen; 1100×800 when
  // there is no screen.
  if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
    const QRect room = screen->availableGeometry();
    resize(room.width() * 9 / 10, room.height() * 9 / 10);
  } else {
    resize(1100, 800);
  }
  showPage();
  // applyFit does nothing unless a fit is set.
  applyFit();
}

PrintPreview::~PrintPreview() = default;

int PrintPreview::pageCount() const { return static_cast<int>(doc_->pages.size()); }

QString PrintPreview::pageText() const { return QStringLiteral(" od %1 ").arg(pageCount()); }

void PrintPreview::setPage(int page) {
  // For example, Page Up on the first page asks for -1 and stays on 0. In an empty document every
  // page number clamps to 0.
  page_ = std::clamp(page, 0, std::max(0, pageCount() - 1));
  showPage();
}

void PrintPreview::setZoom(double zoom) {
  fit_ = Fit::None;
  zoom_ = std::clamp(zoom, kMinZoom, kMaxZoom);
  // The list is cleared first, and an entry is selected only when the clamped zoom equals one of
  // kZooms. Otherwise the list is blank and the label shows the percentage.
  zoomBox_->setCurrentIndex(-1);
  for (int i = kFirstZoomEntry; i < zoomBox_->count(); ++i)
    if (std::abs(zoomBox_->itemData(i).toDouble() - zoom_) < 1e-9) zoomBox_->setCurrentIndex(i);
  showPage();
}

// From 1.0, two steps in give 1.25, then 1.5625. A step past 4.0 clamps to 4.0.
void PrintPreview::zoomIn() { setZoom(zoom_ * kZoomStep); }
void PrintPreview::zoomOut() { setZoom(zoom_ / kZoomStep); }

void PrintPreview::fitWidth() {
  fit_ = Fit::Width;
  applyFit();
}

void PrintPreview::fitPage() {
  fit_ = Fit::Page;
  applyFit();
}

// The zoom at which the paper fills the room the scroll area has.
void PrintPreview::applyFit() {
  if (fit_ == Fit::None) return;
  const QSize paper = view_->paperSize(1.0);
  const int scrollBar = scroll_->verticalScrollBar()->sizeHint().width();
  // The room without scroll bars, so that a bar coming or going does not
  // change the fit; at the page width there is room kept for the bar.
  const QSize room = scroll_->maximumViewportSize();
  const double roomW = room.width() - 2 * PreviewPage::kMargin - (fit_ == Fit::Width ? scrollBar : 0);
  const double roomH = room.height() - 2 * PreviewPage::kMargin;
  // For example, a room 1000 pixels wide, less 24 for the margins and a 17-pixel bar, leaves 959;
  // a paper 794 pixels wide then gives a zoom of about 1.21. max(1, …) keeps a zero-sized paper
  // from dividing by zero.
  double z = roomW / std::max(1, paper.width());
  // A whole-page fit takes the smaller of the width and height ratios, so both sides fit.
  if (fit_ == Fit::Page) z = std::min(z, roomH / std::max(1, paper.height()));
  zoom_ = std::clamp(z, kMinZoom, kMaxZoom);
  zoomBox_->setCurrentIndex(fit_ == Fit::Width ? kFitWidthEntry : kFitPageEntry);
  showPage();
}

void PrintPreview::showPage() {
  const int n = pageCount();
  {
    // Blocking keeps the new value from calling setPage again.
    const QSignalBlocker quiet(pageBox_);
    pageBox_->setValue(page_ + 1);
  }
  pageOf_->setText(pageText());
  first_->setEnabled(page_ > 0);
  previous_->setEnabled(page_ > 0);
  next_->setEnabled(page_ + 1 < n);
  last_->setEnabled(page_ + 1 < n);
  // The percentage beside the list only where the list does not show it.
  zoomLabel_->setText(zoomBox_->currentIndex() >= kFirstZoomEntry ? QString() : zoomText(zoom_));
  view_->showPage(page_, zoom_);
}

void PrintPreview::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // A fit follows the new size; a fixed zoom is left alone.
  applyFit();
}

bool PrintPreview::eventFilter(QObject* watched, QEvent* event) {
  // The viewport's resize also catches the first layout after the dialog opens. The event is
  // always passed on.
  if (watched == scroll_->viewport() && event->type() == QEvent::Resize) applyFit();
  return QDialog::eventFilter(watched, event);
}

void PrintPreview::failed(const QString& action, const std::string& why) {
  // The message reads "<action> ni uspelo: <reason>."
  QMessageBox::warning(this, action, action + QStringLiteral(" ni uspelo: ") + QString::fromStdString(why) + '.');
}

void PrintPreview::print() {
  QPrinter own(QPrinter::HighResolution);
  // printer_ is the printer given through usePrinter. Without one, a local high-resolution printer
  // lasts only for this call.
  QPrinter& printer = printer_ ? *printer_ : own;
  // Each print starts in landscape on all pages of the document, whatever was chosen the last
  // time.
  printer.setPageOrientation(QPageLayout::Landscape);
  printer.setPrintRange(QPrinter::AllPages);
  printer.setDocName(QString::fromStdString(doc_->name));
  printer.setFromTo(1, pageCount());
  QPrintDialog dialog(&printer, this);
  dialog.setWindowTitle(QStringLiteral("Natisni"));
  dialog.setMinMax(1, pageCount());
  dialog.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintCurrentPage |
                    QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
  // A cancelled dialog prints nothing.
  if (dialog.exec() != QDialog::Accepted) return;
  std::string why;
  if (!printTo(printer, &why)) failed(QStringLiteral("Tiskanje"), why);
}

bool PrintPreview::printTo(QPrinter& printer, std::string* error) {
  // The current-page choice becomes a one-page range, counted from 1: with page_ at 2, pages 3 to
  // 3.
  if (printer.printRange() == QPrinter::CurrentPage) {
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(page_ + 1, page_ + 1);
  }
  return report::draw(*doc_, printer, error);
}

void PrintPreview::savePdf() {
  QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Shrani kot PDF"), defaultName_,
                                              QStringLiteral("Dokumenti PDF (*.pdf)"));
  // An empty name means the dialog was cancelled.
  if (file.isEmpty()) return;
  // "bericht.PDF" is kept as it is; "bericht" becomes "bericht.pdf".
  if (!file.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) file += QStringLiteral(".pdf");
  std::string why;
  if (!saveTo(std::filesystem::path(file.toStdString()), &why)) failed(QStringLiteral("Shranjevanje"), why);
}

bool PrintPreview::saveTo(const std::filesystem::path& file, std::string* error) {
  return report::writePdf(*doc_, file, error);
}

void showPrintPreview(const report::Document& doc, std::string_view defaultName, QWidget* parent, QPrinter* printer) {
  // The dialog lives on the stack and exec blocks until it closes, so doc has to outlast the call.
  PrintPreview preview(doc, QString::fromUtf8(defaultName.data(), static_cast<qsizetype>(defaultName.size())), parent);
  preview.usePrinter(printer);
  preview.exec();
}

}  // namespace tdx::rt
