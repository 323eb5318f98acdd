// A right click on a list row, in every list of the program on the demo
// tender: the row under the pointer is highlighted first, and the pop-up
// that follows acts on it.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "records/layouts.h"
#include "records/store.h"
#include "runtime/qt/qt_list_control.h"
#include "runtime/qt/qt_test_helpers.h"
#include "support/qt_program.h"
#include "tender/items_browser.h"
#include "tender/offer_form.h"

namespace tdx::test {
namespace {

class QtListRowsTest : public QtProgramTest {
 protected:
  QWidget* items = nullptr;

  void SetUp() override {
    writeDemo();
    items = start("brpodatki", "Pregled in urejanje podatkov");
    ASSERT_NE(items, nullptr);
  }
  // The items browser on an item with at least `n` offers, whose code the
  // offers browser then follows.
  void toItemWithOffers(int n) {
    auto* list = items->findChild<rt::ListControl*>(tender::items::kItems);
    auto* offers = items->findChild<rt::ListControl*>(tender::items::kOffers);
    list->setFocus();
    for (int i = 0; i < 120 && offers->list().rows() < n; ++i) {
      QTest::keyClick(list, Qt::Key_Down);
      settle();
    }
    ASSERT_GE(offers->list().rows(), n);
  }
};

TEST_F(QtListRowsTest, RightClickHighlightsTheRowUnderThePointerInEveryList) {
  toItemWithOffers(2);
  struct Case {
    const char* procedure;
    const char* window;
    const char* list;
  };
  // The offers first, while their item is highlighted (the offers browser
  // follows it); the registry last: without the frame it opens as the
  // modal picker it is.
  const Case cases[] = {
      {"brpodatki", "Pregled in urejanje podatkov", tender::items::kOffers},
      {"brparalela", "Paralele - pregled podatkov", "?BROWSE:1"},
      {"brpodatki", "Pregled in urejanje podatkov", tender::items::kItems},
      {"brparalelacsv", "Pregled CSV datoteke paralela.csv", "?Browse:1"},
      {"brparalelacsv", "Pregled CSV datoteke paralela.csv", "?Browse:2"},
      {"brzdravnet", "Pregled registriranih zdravil", "?Browse:1"},
  };
  for (const Case& c : cases) {
    if (!findWindow(c.window)) {
      program.start(c.procedure);
      settle(50);
    }
    QWidget* w = findWindow(c.window);
    ASSERT_NE(w, nullptr) << c.window;
    activate(w->window());
    auto* list = w->findChild<rt::ListControl*>(c.list);
    ASSERT_NE(list, nullptr) << c.window << " " << c.list;
    ASSERT_GE(list->list().rows(), 2) << c.window << " " << c.list;
    // From the first row to the second; a pop-up that follows is closed
    // without a choice.
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Home);
    settle();
    ASSERT_EQ(list->list().current(), 0);
    PopupAnswer none("");
    clickAt(list->viewport(), Qt::RightButton, rowCentre(list, 1));
    settle();
    EXPECT_EQ(list->list().current(), 1) << c.window << " " << c.list;
  }
}

// The offers browser's pop-up: "Sprem." opens the offer right-clicked,
// "Briši" deletes the offer right-clicked, each away from the highlight.
TEST_F(QtListRowsTest, TheOffersBrowsersPopUpActsOnTheOfferUnderThePointer) {
  toItemWithOffers(2);
  program.start("brparalela");
  settle(50);
  QWidget* browser = findWindow("Paralele - pregled podatkov");
  ASSERT_NE(browser, nullptr);
  activate(browser->window());
  auto* list = browser->findChild<rt::ListControl*>("?BROWSE:1");
  ASSERT_EQ(list->list().rows(), 2);
  const QString first = QString::fromStdString(list->list().cell(0, 2));
  const QString second = QString::fromStdString(list->list().cell(1, 2));
  const std::int32_t item = std::stoi(list->list().cell(0, 1));

  QString shown;
  WhenShown change("Paralele - urejanje podatkov", [&](QWidget* f) {
    shown = f->findChild<QLineEdit*>(tender::form::kCode)->text();
    QTest::keyClick(f, Qt::Key_O, Qt::AltModifier);
  });
  {
    PopupAnswer answer("Sprem.");
    clickAt(list->viewport(), Qt::RightButton, rowCentre(list, 1));
    settle();
  }
  EXPECT_EQ(shown, second);

  activate(browser->window());
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Home);
  settle();
  WhenShown remove("Paralele - urejanje podatkov", [&](QWidget* f) {
    shown = f->findChild<QLineEdit*>(tender::form::kCode)->text();
    QTest::keyClick(f, Qt::Key_P, Qt::AltModifier);
  });
  {
    PopupAnswer answer("Briši");
    clickAt(list->viewport(), Qt::RightButton, rowCentre(list, 1));
    settle();
  }
  EXPECT_EQ(shown, second);
  RecordFile offers(fileDef(FileId::Paralela), dir.path());
  ASSERT_TRUE(offers.open());
  offers.setFileOrder();
  RecordBuffer b(FileId::Paralela);
  std::vector<QString> kept;
  while (offers.next(b))
    if (b.as<Paralela>().sifr == item) kept.push_back(QString::fromStdString(std::string(b.as<Paralela>().idzdr.view())));
  EXPECT_EQ(kept, std::vector<QString>{first});
}

}  // namespace
}  // namespace tdx::test
