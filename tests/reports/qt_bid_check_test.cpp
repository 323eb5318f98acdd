// The bid check's window on the screen (the offscreen platform), driven by
// key presses as a bidder would: the check runs behind its progress window,
// Enter on a finding opens the offer form, the form mends the offer, and
// the finding leaves the list.

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "app/procedures.h"
#include "bid_tender.h"
#include "report_fixture.h"
#include "reports/bid_check_window.h"
#include "runtime/qt/qt_list_control.h"
#include "runtime/qt/qt_program.h"
#include "runtime/qt/qt_test_helpers.h"
#include "runtime/qt/qt_ui.h"
#include "support/temp_folder.h"
#include "tender/offer_form.h"

namespace tdx::reports::test {
namespace {

using tdx::test::activate;
using tdx::test::drain;
using tdx::test::press;

void keep(QWidget* w, const char* file) {
  QImage image = w->grab().toImage();
  ASSERT_FALSE(image.isNull());
  QString folder = qEnvironmentVariable("TENDRIX_SCREENSHOTS");
  if (folder.isEmpty()) return;
  QDir().mkpath(folder);
  ASSERT_TRUE(image.save(folder + "/" + file)) << file;
}

class QtBidCheckTest : public ::testing::Test {
 protected:
  QtBidCheckTest() {
    ui.attach(session);
    session.setProgram(&program);
    app::registerAllProcedures(program);
  }
  ~QtBidCheckTest() override {
    program.closeAll();
    drain(20);
  }

  static QWidget* window(const QString& title) {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->windowTitle() == title) return w;
    return nullptr;
  }
  // The list's rows whose text begins with `start`.
  static int rowsStarting(rt::ListControl* l, const std::string& start) {
    auto& list = dynamic_cast<rt::TableBrowse&>(l->list());
    int n = 0;
    for (int i = 0; i < list.size(); ++i) n += list.row(i).cells[check::TextCol].rfind(start, 0) == 0;
    return n;
  }

  tdx::test::TempFolder dir{"qt-bid-check"};
  rt::QtUi ui;
  rt::Session session{ui, dir.path()};
  rt::QtProgram program{session, ui};
};

TEST_F(QtBidCheckTest, EnterOnAFindingOpensTheFormAndTheMendedFindingLeaves) {
  Tender t = cleanTender();
  t.offers.push_back(priced({.packPrice = "9", .vat = "8.5"}));
  writeTender(dir.path(), t);

  ASSERT_NE(program.start("rekontrola"), 0u);
  // The progress window ticks on the event loop; the window stays usable.
  QWidget* w = nullptr;
  for (int i = 0; i < 100 && !w; ++i) {
    drain(20);
    w = window(check::kTitle);
    if (w && w->findChild<QPushButton*>(check::kRun) && !w->findChild<QPushButton*>(check::kRun)->isEnabled()) w = nullptr;
  }
  ASSERT_NE(w, nullptr);
  activate(w);
  keep(w, "rekontrola.png");
  auto* list = w->findChild<rt::ListControl*>(check::kFindings);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(rowsStarting(list, "Stopnja DDV 8,50 %"), 1);

  // Down to the finding (the parties have none: it is the first row).
  list->setFocus();
  ASSERT_EQ(dynamic_cast<rt::TableBrowse&>(list->list()).currentIndex(), 0);
  bool formSeen = false;
  QTimer::singleShot(50, [&] {
    QWidget* form = window("Paralele - urejanje podatkov");
    if (!form) return;
    formSeen = true;
    auto* vat = form->findChild<QWidget*>(tender::form::kVat);
    ASSERT_NE(vat, nullptr);
    vat->findChildren<QRadioButton*>().value(2)->click();  // 22 %
    drain();
    auto* ok = form->findChild<QPushButton*>(tender::form::kOk);
    ASSERT_NE(ok, nullptr);
    ok->setFocus();
    press(ok, Qt::Key_Return);
  });
  press(list, Qt::Key_Return);
  drain(50);
  EXPECT_TRUE(formSeen);
  EXPECT_EQ(rowsStarting(list, "Stopnja DDV"), 0);
  auto* counts = w->findChild<QLabel*>(check::kCounts);
  ASSERT_NE(counts, nullptr);
  EXPECT_EQ(counts->text(), "Napak: 0, opozoril: 0");
}

}  // namespace
}  // namespace tdx::reports::test
