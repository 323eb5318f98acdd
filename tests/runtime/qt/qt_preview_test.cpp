/*
 * Tests the print preview dialog on a three-page document built by the report engine. The tests
 * cover page navigation and its clamping, zoom steps and bounds, the page-width zoom it opens at,
 * and the pixels painted on the page widget. Finally, the same pages are saved to PDF and printed
 * to a PDF printer, and the text is checked through pdftotext.
 */
#include "runtime/qt/qt_preview_window.h"
#include "runtime/qt/qt_preview_page.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QScrollArea>
#include <QTimer>
#include <QPrinter>
#include <cstdlib>
#include <regex>

#include "runtime/report/report_engine.h"
#include "support/commands.h"
#include "support/temp_folder.h"

namespace tdx::rt {
namespace {

using test::haveCommand;
using test::pdfText;

// Three pages: a grey heading box behind the headings on each, numbered.
report::Document threePages() {
  // Each page gets a grey box behind the heading "Naziv" and a page number in the same picture
  // tested in pictures_test.
  report::Report r("Specifikacija ponudbe s cenami");
  report::Band header("HEADER", 40, report::BandKind::PageHeader);
  header.box({0, 31, 275, 9}, report::Colour{192, 192, 192});
  header.font(report::Font{"Trebuchet MS", 8}).text({2, 32, 0, 0}, "Naziv");
  header.pageNumber({231, 4, 0, 0}, "@pStran:          <<<#p");
  r.setPageHeader(header);
  report::Band line("DETAIL2");
  line.font(report::Font{"Trebuchet MS", 8}).field({2, 0.5, 50, 0}, "", report::Align::Left, report::Flow::Wrap);
  // A hundred and ten wrapped detail lines fill three pages under this header; the assertion that
  // follows depends on that count.
  for (int i = 0; i < 110; ++i) r.print(line, {std::string("Šumeče tablete ") + std::to_string(i)});
  return r.take();
}

TEST(PrintPreview, NavigatesThePagesAndZooms) {
  const report::Document doc = threePages();
  ASSERT_EQ(doc.pages.size(), 3u);
  PrintPreview preview(doc, "OBR-8_28_1.pdf");
  EXPECT_EQ(preview.pageCount(), 3);
  EXPECT_EQ(preview.page(), 0);
  // The text beside the page box carries the page count, here 3.
  EXPECT_EQ(preview.pageText(), " od 3 ");
  preview.setPage(1);
  EXPECT_EQ(preview.page(), 1);
  // `setPage` clamps to the range of pages: 7 goes to the last index 2, and -1 goes to 0.
  preview.setPage(7);
  EXPECT_EQ(preview.page(), 2);
  preview.setPage(-1);
  EXPECT_EQ(preview.page(), 0);

  // Zoom steps by a factor of 1.25: 1.0 in gives 1.25, then two steps out give 1.0 and 0.8. A zoom
  // of 100 is held at the maximum of 4.0.
  preview.setZoom(1.0);
  preview.zoomIn();
  EXPECT_DOUBLE_EQ(preview.zoom(), 1.25);
  preview.zoomOut();
  preview.zoomOut();
  EXPECT_DOUBLE_EQ(preview.zoom(), 0.8);
  preview.setZoom(100);
  EXPECT_DOUBLE_EQ(preview.zoom(), 4.0);
  preview.resize(1000, 700);
  preview.fitPage();
  EXPECT_LT(preview.zoom(), 1.0);
}

// As the report opens it: at the width of the page, which the zoom box
// says, and the page as wide as the room for it.
TEST(PrintPreview, OpensAtThePageWidthAsItsZoomBoxSays) {
  const report::Document doc = threePages();
  QString said;
  int pageWidth = 0, room = 0;
  double zoom = 0;
  // `showPrintPreview` runs modally and blocks, so a single-shot timer reads the dialog's state
  // from inside its event loop and accepts it to let the call return. If no modal preview is
  // found, the values stay at zero and the checks fail.
  QTimer::singleShot(50, [&] {
    auto* preview = qobject_cast<PrintPreview*>(QApplication::activeModalWidget());
    if (!preview) return;
    said = preview->findChild<QComboBox*>()->currentText();
    pageWidth = preview->findChild<PreviewPage*>()->width();
    room = preview->findChild<QScrollArea*>()->viewport()->width();
    zoom = preview->zoom();
    preview->accept();
  });
  showPrintPreview(doc, "p.pdf");
  EXPECT_EQ(said, QString::fromUtf8("Širina strani"));
  EXPECT_GT(zoom, 0.5);
  EXPECT_LE(pageWidth, room);
  // At page width the page takes between nine tenths and all of the room in the scroll area.
  EXPECT_GT(pageWidth, room * 9 / 10);
}

// What the preview shows is the page drawn: the grey box where the page
// model puts it, black text, white paper.
TEST(PrintPreview, ShowsThePageItDrawsOnPaper) {
  const report::Document doc = threePages();
  PrintPreview preview(doc, "p.pdf");
  preview.resize(1200, 900);
  preview.show();
  preview.setZoom(1.0);
  const QImage shot = preview.grab().toImage();
  if (const char* dir = std::getenv("TENDRIX_SCREENSHOTS")) shot.save(QString(dir) + "/print-preview.png");
  auto* page = preview.findChild<PreviewPage*>();
  ASSERT_NE(page, nullptr);
  const QImage paper = page->grab().toImage();
  ASSERT_EQ(paper.size(), page->size());
  // The page widget is the paper at the given zoom plus `kMargin` on every side, which is why `m`
  // is added to each coordinate below.
  ASSERT_EQ(page->size(), page->paperSize(1.0) + QSize(2 * PreviewPage::kMargin, 2 * PreviewPage::kMargin));
  // Pixels per millimetre come from the logical DPI over 25.4 mm per inch; at 96 DPI that is about
  // 3.78, so 205 mm is about 774 pixels.
  const double dots = page->logicalDpiX() / 25.4;
  const int m = PreviewPage::kMargin;
  // Inside the heading box (5 + 200 mm, 37 + 8 mm on the page) and on the
  // paper above it.
  EXPECT_EQ(paper.pixelColor(m + int(205 * dots), m + int(45 * dots)), QColor(192, 192, 192));
  EXPECT_EQ(paper.pixelColor(m + int(205 * dots), m + int(30 * dots)), QColor(Qt::white));
  // Counts dark pixels, with lightness under 100, in a strip 6 to 30 mm across and 47 to 50 mm
  // down, where the first detail line is drawn.
  int dark = 0;
  for (int x = m + int(6 * dots); x < m + int(30 * dots); ++x)
    for (int y = m + int(47 * dots); y < m + int(50 * dots); ++y) dark += paper.pixelColor(x, y).lightness() < 100;
  EXPECT_GT(dark, 10) << "no text drawn where the first line stands";
}

TEST(PrintPreview, SavesAndPrintsTheSamePages) {
  tdx::test::TempFolder dir;
  const report::Document doc = threePages();
  PrintPreview preview(doc, "p.pdf");
  std::string error;
  ASSERT_TRUE(preview.saveTo(dir / "saved.pdf", &error)) << error;

  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString((dir / "printed.pdf").string()));
  // With the range set to the current page and page index 1 selected, only the second page is
  // printed, which the checks on "Stran:" 2 and not 1 or 3 confirm.
  preview.setPage(1);
  printer.setPrintRange(QPrinter::CurrentPage);
  ASSERT_TRUE(preview.printTo(printer, &error)) << error;

  // Saving into a folder that does not exist fails and leaves a reason in `error`.
  EXPECT_FALSE(preview.saveTo(dir / "no-such-folder" / "x.pdf", &error));
  EXPECT_FALSE(error.empty());

  // The file checks need pdftotext, so without it the test stops here as skipped, after the save
  // and print calls have already been checked.
  if (!haveCommand("pdftotext")) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  const std::string saved = pdfText(dir / "saved.pdf");
  EXPECT_NE(saved.find("Šumeče tablete 0"), std::string::npos) << saved;
  EXPECT_TRUE(std::regex_search(saved, std::regex("Stran: +3\\b"))) << saved;
  const std::string printed = pdfText(dir / "printed.pdf");
  EXPECT_TRUE(std::regex_search(printed, std::regex("Stran: +2\\b"))) << printed;
  EXPECT_FALSE(std::regex_search(printed, std::regex("Stran: +[13]\\b"))) << printed;
}

}  // namespace
}  // namespace tdx::rt
