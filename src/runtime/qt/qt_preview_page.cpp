/*
 * Draws one report page as a white sheet at a zoom, inside a grey margin of kMargin. showPage
 * fixes the widget's size to the paper plus margins, and paintEvent draws the page through
 * report::drawPage, scaled by the zoom.
 */
#include "runtime/qt/qt_preview_page.h"

#include <QPaintEvent>
#include <QPainter>
#include <cmath>

#include "runtime/report/report_render.h"

namespace tdx::rt {

namespace {

constexpr double kMmPerInch = 25.4;

}  // namespace

PreviewPage::PreviewPage(const report::Document& doc, QWidget* parent) : QWidget(parent), doc_(&doc) {
  // paintEvent fills the whole event rectangle itself, so Qt need not clear it first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize PreviewPage::paperSize(double zoom) const {
  // The page size is in millimetres. For example, at 96 dpi and zoom 1 a 210 mm width gives 96 /
  // 25.4 × 210 ≈ 793.7 pixels, rounded up to 794.
  const double dotsX = logicalDpiX() / kMmPerInch * zoom, dotsY = logicalDpiY() / kMmPerInch * zoom;
  return QSize(static_cast<int>(std::ceil(doc_->pageWidth * dotsX)), static_cast<int>(std::ceil(doc_->pageHeight * dotsY)));
}

void PreviewPage::showPage(int page, double zoom) {
  page_ = page;
  zoom_ = zoom;
  const QSize paper = paperSize(zoom);
  setFixedSize(paper.width() + 2 * kMargin, paper.height() + 2 * kMargin);
  update();
}

void PreviewPage::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  p.fillRect(event->rect(), palette().color(QPalette::Dark));
  const QSize paper = paperSize(zoom_);
  const QRect sheet(kMargin, kMargin, paper.width(), paper.height());
  p.fillRect(sheet.translated(3, 3), QColor(64, 64, 64));  // a shadow lifts the sheet off the grey
  p.fillRect(sheet, Qt::white);
  // A page out of range, as in an empty document, leaves a blank sheet.
  if (page_ < 0 || page_ >= static_cast<int>(doc_->pages.size())) return;
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  // The clip keeps drawing past the paper off the grey margin.
  p.setClipRect(sheet);
  p.translate(kMargin, kMargin);
  p.scale(zoom_, zoom_);
  report::drawPage(p, *doc_, static_cast<std::size_t>(page_));
}

}  // namespace tdx::rt
