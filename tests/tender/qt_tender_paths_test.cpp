// The items browser, the offer form and the pickers they open, on the demo
// tender, driven by QTest's mouse and keys as a bidder drives them: a right
// click on a row and the pop-up that follows, characters typed on a list,
// Alt and a button's underlined letter. Results are read from the controls
// and from paralela.dat.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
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

constexpr const char* kItemsTitle = "Pregled in urejanje podatkov";
constexpr const char* kFormTitle = "Paralele - urejanje podatkov";

rt::ListControl* listIn(QWidget* w, const char* label) { return w ? w->findChild<rt::ListControl*>(label) : nullptr; }
QString textIn(QWidget* w, const char* label) {
  if (auto* e = w->findChild<QLineEdit*>(label)) return e->text();
  if (auto* l = w->findChild<QLabel*>(label)) return l->text();
  return {};
}
QString cell(rt::ListControl* l, int row, int column) { return QString::fromStdString(l->list().cell(row, column)); }

std::vector<Paralela> storedOffers(const std::filesystem::path& dir) {
  RecordFile f(fileDef(FileId::Paralela), dir);
  std::vector<Paralela> out;
  if (!f.open()) return out;
  f.setFileOrder();
  RecordBuffer b(FileId::Paralela);
  while (f.next(b)) out.push_back(b.as<Paralela>());
  return out;
}

class QtTenderPathsTest : public QtProgramTest {
 protected:
  QWidget* browser = nullptr;
  rt::ListControl* items = nullptr;
  rt::ListControl* offers = nullptr;

  void SetUp() override {
    writeDemo();
    browser = start("brpodatki", kItemsTitle);
    ASSERT_NE(browser, nullptr);
    items = listIn(browser, tender::items::kItems);
    offers = listIn(browser, tender::items::kOffers);
    ASSERT_NE(items, nullptr);
    ASSERT_NE(offers, nullptr);
  }
  // Down the item list to an item with at least `n` offers.
  void toItemWithOffers(int n) {
    items->setFocus();
    for (int i = 0; i < 80 && offers->list().rows() < n; ++i) {
      QTest::keyClick(items, Qt::Key_Down);
      settle();
    }
    ASSERT_GE(offers->list().rows(), n);
  }
};

TEST_F(QtTenderPathsTest, RightClickOnEitherListHighlightsTheRowUnderThePointer) {
  ASSERT_GT(items->list().rows(), 6);
  clickAt(items->viewport(), Qt::RightButton, rowCentre(items, 5));
  settle();
  EXPECT_EQ(items->list().current(), 5);
  toItemWithOffers(2);
  clickAt(offers->viewport(), Qt::RightButton, rowCentre(offers, 1));
  settle();
  EXPECT_EQ(offers->list().current(), 1);
}

// The registry's pop-up "&Izbor" gives the offer the medicine right-clicked.
TEST_F(QtTenderPathsTest, TheRegistrysPopUpPicksTheMedicineUnderThePointer) {
  QString clicked, shown;
  std::vector<std::string> offered;
  WhenShown form(kFormTitle, [&](QWidget* f) {
    WhenShown registry(kRegistryTitle, [&](QWidget* r) {
      auto* list = r->findChild<rt::ListControl*>();
      ASSERT_NE(list, nullptr);
      clicked = cell(list, 4, 1);
      PopupAnswer answer("Izbor");
      clickAt(list->viewport(), Qt::RightButton, rowCentre(list, 4));
      settle();
      offered = answer.offered;
    });
    auto* lookup = f->findChild<QPushButton*>(tender::form::kLookup);
    lookup->setFocus();
    QTest::keyClick(lookup, Qt::Key_Return);
    shown = textIn(f, tender::form::kCode);
    QTest::keyClick(f, Qt::Key_O, Qt::AltModifier);
  });
  items->setFocus();
  QTest::keyClick(items, Qt::Key_D, Qt::AltModifier);
  settle();
  ASSERT_TRUE(form.ran());
  EXPECT_EQ(offered, std::vector<std::string>{"Izbor"});
  EXPECT_FALSE(clicked.isEmpty());
  EXPECT_EQ(shown, clicked);
}

TEST_F(QtTenderPathsTest, TypingOnTheItemListLocatesByEveryCharacterInOrder) {
  items->setFocus();
  QTest::keyClicks(items, "para");
  settle();
  auto* locator = browser->findChild<QLineEdit*>(tender::items::kLocator);
  EXPECT_EQ(locator->text(), "para");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  settle();
  EXPECT_EQ(QApplication::focusWidget(), items);
  EXPECT_EQ(cell(items, items->list().current(), 2), "paracetamol 125 mg");
}

TEST_F(QtTenderPathsTest, TypingOnTheRegistryListLocatesByEveryCharacterInOrder) {
  QString typed, highlighted;
  MessageAnswers answers({});  // no medicine picked: the form says so
  WhenShown form(kFormTitle, [&](QWidget* f) {
    WhenShown registry(kRegistryTitle, [&](QWidget* r) {
      auto* list = r->findChild<rt::ListControl*>();
      clickAt(list->viewport(), Qt::LeftButton, rowCentre(list, 0));
      QTest::keyClicks(list, "para");
      settle();
      typed = textIn(r, "?RZDR:IMEREGISTR");
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      settle();
      highlighted = cell(list, list->list().current(), 2);
      QTest::keyClick(list, Qt::Key_N, Qt::AltModifier);
    });
    QTest::keyClick(f->findChild<QPushButton*>(tender::form::kLookup), Qt::Key_Return);
    QTest::keyClick(f, Qt::Key_O, Qt::AltModifier);
  });
  items->setFocus();
  QTest::keyClick(items, Qt::Key_D, Qt::AltModifier);
  settle();
  ASSERT_TRUE(form.ran());
  EXPECT_EQ(typed, "para");
  EXPECT_TRUE(highlighted.startsWith("Paracetamol")) << highlighted.toStdString();
}

// Every underlined letter of the browser and of the form acts: the form
// opens for adding, changing and deleting, confirms and cancels, the tab
// takes the focus to the subgroups, the browser closes.
TEST_F(QtTenderPathsTest, AltAndTheUnderlinedLetterActsOnEveryButtonAndTheTab) {
  toItemWithOffers(2);
  const auto before = storedOffers(dir.path());
  struct Step {
    Qt::Key open;
    const char* action;
    Qt::Key leave;
  };
  const Step steps[] = {
      {Qt::Key_D, "Stavek bo dodan", Qt::Key_O},
      {Qt::Key_S, "Stavek bo spremenjen", Qt::Key_P},
      {Qt::Key_B, "Za brisanje pritisni gumb Potrdi", Qt::Key_O},
  };
  for (const Step& s : steps) {
    QString action;
    bool closed = false;
    WhenShown form(kFormTitle, [&](QWidget* f) {
      action = textIn(f, tender::form::kAction);
      QTest::keyClick(f, s.leave, Qt::AltModifier);
      settle();
      closed = !f->isVisible();
    });
    offers->setFocus();
    QTest::keyClick(offers, s.open, Qt::AltModifier);
    settle();
    // The window manager's part: the browser is active again.
    activate(browser);
    ASSERT_TRUE(form.ran()) << s.action;
    EXPECT_EQ(action, QString::fromUtf8(s.action));
    EXPECT_TRUE(closed) << s.action;
  }
  // Cancelled, changed without a difference, cancelled: the file as it was.
  EXPECT_EQ(storedOffers(dir.path()).size(), before.size());

  QTest::keyClick(offers, Qt::Key_1, Qt::AltModifier);
  settle();
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  EXPECT_EQ(QApplication::focusWidget()->objectName(), tender::items::kSubgroups);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::AltModifier);
  settle();
  EXPECT_EQ(findWindow(kItemsTitle), nullptr);
}

}  // namespace
}  // namespace tdx::test
