// A bidder's whole offer, made with the keyboard alone, from the program's
// first screen to the record in paralela.dat: every key goes to whatever
// has the focus, as on a real keyboard.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QTest>

#include "records/layouts.h"
#include "records/store.h"
#include "runtime/qt/qt_list_control.h"
#include "runtime/qt/qt_test_helpers.h"
#include "shell/main_frame_menu.h"
#include "support/qt_program.h"
#include "tender/items_browser.h"
#include "tender/offer_form.h"

namespace tdx::test {
namespace {

// The window manager's part, which the offscreen platform leaves out: when
// a window closes, the one it belonged to is active again.
void activateWhatIsLeft() {
  if (QApplication::activeWindow()) return;
  QWidget* w = QApplication::activeModalWidget();
  for (QWidget* top : QApplication::topLevelWidgets())
    if (!w && top->isVisible() && top->windowTitle().startsWith(QString::fromUtf8(shell::kFrameTitle))) w = top;
  if (w) activate(w);
}

// A key where the focus is (the active window when nothing in it has it).
void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  activateWhatIsLeft();
  QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
  ASSERT_NE(to, nullptr) << "no window has the keyboard";
  QTest::keyClick(to, Qt::Key(k), mods);
  settle();
}

void type(const QString& text) {
  activateWhatIsLeft();
  for (QChar c : text) {
    QWidget* to = QApplication::focusWidget();
    ASSERT_NE(to, nullptr);
    QTest::keyClick(to, c.toLatin1());
  }
  settle();
}

std::string focusName() {
  QWidget* w = QApplication::focusWidget();
  if (!w) return "";
  // A rate's radio button stands for its option group.
  if (qobject_cast<QRadioButton*>(w)) w = w->parentWidget();
  return w->objectName().toStdString();
}

std::vector<Paralela> offersOf(const std::filesystem::path& dir, std::int32_t item) {
  RecordFile f(fileDef(FileId::Paralela), dir);
  std::vector<Paralela> out;
  if (!f.open()) return out;
  f.setFileOrder();
  RecordBuffer b(FileId::Paralela);
  while (f.next(b))
    if (b.as<Paralela>().sifr == item) out.push_back(b.as<Paralela>());
  return out;
}

class KeyboardJourneyTest : public QtProgramTest {};

TEST_F(KeyboardJourneyTest, AnOfferFromTheFirstScreenToTheOffersFileWithTheKeyboardAlone) {
  writeDemo();
  MessageAnswers messages({});
  ASSERT_NE(startMain(), nullptr);

  // The items browser, from the frame's menu "&2) Pregled podatkov in vnos sprememb".
  key(Qt::Key_2, Qt::AltModifier);
  settle(50);
  auto* area = QApplication::activeWindow()->findChild<QMdiArea*>();
  ASSERT_NE(area, nullptr);
  ASSERT_NE(area->activeSubWindow(), nullptr);
  QWidget* browser = area->activeSubWindow();
  ASSERT_EQ(browser->windowTitle(), "Pregled in urejanje podatkov");
  auto* items = browser->findChild<rt::ListControl*>(tender::items::kItems);

  // The subgroup: Alt+1 is the browser's tab, which goes to its list of
  // subgroups; Down chooses the next one.
  key(Qt::Key_1, Qt::AltModifier);
  ASSERT_EQ(focusName(), tender::items::kSubgroups);
  key(Qt::Key_Down);
  ASSERT_GT(items->list().rows(), 0);
  EXPECT_EQ(items->list().cell(0, 0), "02");

  // The item, by typing its name on the item list.
  key(Qt::Key_Tab);
  key(Qt::Key_Tab);
  ASSERT_EQ(focusName(), tender::items::kItems);
  type("nitro");
  key(Qt::Key_Return);
  ASSERT_EQ(focusName(), tender::items::kItems);
  const QString item = QString::fromStdString(items->list().cell(items->list().current(), 2));
  const std::int32_t code = std::stoi(items->list().cell(items->list().current(), 1));
  EXPECT_EQ(item, "nitrofurantoin 100 mg");
  const auto before = offersOf(dir.path(), code);

  std::string picked;
  Decimal registryPrice;
  int units = 0;
  bool formShown = false;
  WhenShown form("Paralele - urejanje podatkov", [&](QWidget*) {
    formShown = true;
    // "Išči" is the form's first stop.
    ASSERT_EQ(focusName(), tender::form::kLookup);
    WhenShown registry(kRegistryTitle, [&](QWidget*) {
      // The medicine, by its name in the registry's entry, then "&Izbor".
      type("nitrofurantoin lazurna");
      key(Qt::Key_Return);
      auto* list = QApplication::focusWidget() ? qobject_cast<rt::ListControl*>(QApplication::focusWidget()) : nullptr;
      ASSERT_NE(list, nullptr) << focusName();
      int row = list->list().current();
      picked = list->list().cell(row, 1);
      EXPECT_TRUE(QString::fromStdString(list->list().cell(row, 2)).startsWith("Nitrofurantoin Lazurna"));
      registryPrice = *Decimal::parse(QString::fromStdString(list->list().cell(row, 4))
                                          .remove(QStringLiteral(" €")).remove('.').replace(',', '.').toStdString());
      units = std::stoi(list->list().cell(row, 8));
      key(Qt::Key_I, Qt::AltModifier);
    });
    key(Qt::Key_Return);
    activateWhatIsLeft();
    // The prices: on to the discount, 5 %, Enter into the rates, Down to 22 %.
    for (int i = 0; i < 8 && focusName() != tender::form::kDiscount; ++i) key(Qt::Key_Tab);
    ASSERT_EQ(focusName(), tender::form::kDiscount);
    type("5");
    key(Qt::Key_Return);
    ASSERT_EQ(focusName(), tender::form::kVat);
    key(Qt::Key_Down);
    key(Qt::Key_P, Qt::AltModifier);
  });
  key(Qt::Key_D, Qt::AltModifier);
  settle();
  ASSERT_TRUE(formShown);
  EXPECT_EQ(messages.seen, std::vector<std::string>{});

  const auto after = offersOf(dir.path(), code);
  ASSERT_EQ(after.size(), before.size() + 1);
  const Paralela* added = nullptr;
  for (const auto& o : after)
    if (std::none_of(before.begin(), before.end(), [&](const Paralela& b) { return b.idzdr.view() == o.idzdr.view(); }))
      added = &o;
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(std::string(added->idzdr.view()), picked);
  EXPECT_EQ(added->ncena_az.get(), registryPrice);  // a new offer takes the registry's price
  EXPECT_EQ(added->pakiranje.get(), units);
  EXPECT_EQ(added->popust.get(), Decimal(5));
  EXPECT_EQ(added->pddv.get(), Decimal(22));
  const Decimal kept = *Decimal::parse("0.95") * registryPrice * *Decimal::parse("1.22");
  EXPECT_EQ(added->bcena_az.get(), kept.rounded(4));
  EXPECT_EQ(added->bcena.get(), (kept / Decimal(units)).rounded(4));
}

}  // namespace
}  // namespace tdx::test
