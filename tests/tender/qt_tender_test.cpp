// The tender windows on the screen (the offscreen platform), driven by key
// presses as a user would, and grabbed to pictures. Set TENDRIX_SCREENSHOTS
// to a folder to keep them.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "app/demo_tender.h"
#include "runtime/qt/qt_list_control.h"
#include "runtime/qt/qt_program.h"
#include "runtime/qt/qt_test_helpers.h"
#include "runtime/qt/qt_ui.h"
#include "tender/items_browser.h"
#include "tender/offer_form.h"
#include "support/qt_program.h"
#include "tender_fixture.h"

namespace tdx::test {
namespace {

using namespace tender::form;

// Fixture that runs the tender procedures with real Qt windows over the folder of record files
// from TenderFiles. The members are built in declaration order, each using the ones before it:
// session takes ui and dir.path(), and program takes session and ui. dir is ready first because
// TenderFiles is a base class, and bases are constructed before members.
class QtTenderTest : public ::testing::Test, public TenderFiles {
 protected:
  rt::QtUi ui;
  rt::Session session{ui, dir.path()};
  rt::QtProgram program{session, ui};

  // Wires the three objects together and registers every procedure before a test body runs, so
  // openItems can start "brpodatki" by name.
  QtTenderTest() {
    ui.attach(session);
    session.setProgram(&program);
    app::registerAllProcedures(program);
  }
  // Closes every window the program opened, then runs the event loop so the closings are handled
  // while program, session and ui still exist. Members are destroyed after this body returns.
  ~QtTenderTest() override {
    program.closeAll();
    drain(20);
  }

  // Returns the first visible top-level window whose title matches exactly. Hidden windows with
  // the same title are skipped, and null means none is shown.
  static QWidget* window(const QString& title) {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->windowTitle() == title) return w;
    return nullptr;
  }
  // The group is placed in the session globals before the start, so the browser opens on that
  // group. A zero from start fails the test, but the window lookup still runs and may return null.
  QWidget* openItems(std::int16_t group) {
    session.globals().psk = group;
    // Activates the browser so that keys pressed later reach its widgets.
    EXPECT_NE(program.start("brpodatki"), 0u);
    drain();
    QWidget* w = window("Pregled in urejanje podatkov");
    if (w) activate(w);
    return w;
  }
  // Null-tolerant lookup by object name, so a missing browser gives null and not a crash.
  static QWidget* child(QWidget* w, const char* label) {
    return w ? w->findChild<QWidget*>(label) : nullptr;
  }
  // Types into an entry as a user would (the old text selected first) and
  // leaves it with Enter.
  static void typeInto(QWidget* form, const char* label, const QString& text) {
    auto* e = form->findChild<QLineEdit*>(label);
    // An ASSERT in a void helper returns only from the helper: the calling test goes on, with the
    // failure recorded.
    ASSERT_NE(e, nullptr) << label;
    e->setFocus();
    e->selectAll();
    typeText(e, text);
    // Enter leaves the field, which runs the form's handling of the new value; the pack price test
    // reads the capped value only after it.
    press(e, Qt::Key_Return);
    drain();
  }
  // A line edit is tried before a label of the same name; an empty string means neither exists.
  static QString textOf(QWidget* form, const char* label) {
    if (auto* e = form->findChild<QLineEdit*>(label)) return e->text();
    if (auto* l = form->findChild<QLabel*>(label)) return l->text();
    return {};
  }
  static void enterOn(QWidget* form, const char* button) {
    auto* b = form->findChild<QPushButton*>(button);
    ASSERT_NE(b, nullptr) << button;
    // Focus comes first so the Return goes to this button, as it would when a user tabs to it and
    // presses Enter.
    b->setFocus();
    press(b, Qt::Key_Return);
    drain();
  }
  // A key on one of the browser's lists; a form it opens is driven by
  // `inForm` from the local event loop the call waits in.
  void keyOnList(QWidget* browser, const char* list, int key, Qt::KeyboardModifiers mods,
                 std::function<void(QWidget*)> inForm, const char* formTitle = "Paralele - urejanje podatkov") {
    QWidget* seen = nullptr;
    // The timer is armed before the key press because the press can sit in a modal form's local
    // event loop. About 30 ms later the callback runs inside that loop and drives the form.
    QTimer::singleShot(30, [&] {
      seen = window(formTitle);
      if (seen) inForm(seen);
    });
    QWidget* l = child(browser, list);
    ASSERT_NE(l, nullptr);
    l->setFocus();
    press(l, key, mods);
    drain(20);
    // Fails when the callback found no window with the title, or never ran.
    ASSERT_NE(seen, nullptr) << formTitle;
  }
};

void keep(QWidget* w, const char* file) {
  // The grab always happens and must give a picture, even when none is saved.
  QImage image = w->grab().toImage();
  ASSERT_FALSE(image.isNull());
  QString folder = qEnvironmentVariable("TENDRIX_SCREENSHOTS");
  // Pictures are written only when TENDRIX_SCREENSHOTS names a folder, and mkpath creates that
  // folder if needed.
  if (folder.isEmpty()) return;
  QDir().mkpath(folder);
  ASSERT_TRUE(image.save(folder + "/" + file)) << file;
}

// Labels and buttons whose text does not fit them.
std::vector<std::string> cutTexts(QWidget* top) {
  std::vector<std::string> out;
  for (auto* l : top->findChildren<QLabel*>()) {
    // Only visible, single-line, non-empty labels whose object name starts with '?' are measured.
    if (!l->isVisible() || l->wordWrap() || l->text().isEmpty() || !l->objectName().startsWith('?')) continue;
    // One pixel of slack. For example, text 121 px wide in a 120 px label passes, but 122 px is
    // reported.
    if (l->fontMetrics().horizontalAdvance(l->text()) > l->width() + 1) out.push_back(l->objectName().toStdString());
  }
  for (auto* b : top->findChildren<QAbstractButton*>()) {
    if (!b->isVisible() || !b->objectName().startsWith('?')) continue;
    // The text and the icon with a little margin; the style's minimum
    // button width does not count.
    QString text = b->text().remove('&');
    // Example: 60 px of text and a 16 px icon need 60 + 16 + 4 + 8 = 88 px. Without an icon they
    // need 68 px.
    int need = b->fontMetrics().horizontalAdvance(text) + (b->icon().isNull() ? 0 : b->iconSize().width() + 4) + 8;
    if (need > b->width()) out.push_back(b->objectName().toStdString() + " needs " + std::to_string(need));
  }
  return out;
}

TEST_F(QtTenderTest, Group28WithoutAMedicineShowsBothMessagesAndSavesNothing) {
  addSubgroup(28, 5, "Sklop 5");
  addItem(28, 5, 1, 100, "Paracetamol");
  session.globals().pskup = 5;
  QWidget* browser = openItems(28);
  ASSERT_NE(browser, nullptr);
  auto* drop = browser->findChild<rt::DropListControl*>(tender::items::kSubgroups);
  ASSERT_NE(drop, nullptr);
  drop->setFocus();
  press(drop, Qt::Key_Down);  // the only entry: subgroup 5
  // Down then Up, as a user would press them, leaving subgroup 5 chosen on the browser.
  press(drop, Qt::Key_Up);
  drain();
  // An empty answer list; the messages shown are collected in answers.seen.
  MessageAnswers answers({});
  keyOnList(browser, tender::items::kOffers, Qt::Key_Insert, Qt::NoModifier, [&](QWidget* form) {
    enterOn(form, kOk);
    // OK without a medicine keeps the form open; only Cancel closes it.
    EXPECT_TRUE(form->isVisible());
    enterOn(form, kCancel);
  });
  EXPECT_EQ(answers.seen, (std::vector<std::string>{"Napaka: Ne najdem zdravila z navedeno delovno šifro!",
                                                    "Napaka: Izberite pravilno delovno šifro!"}));
  // Both messages were shown, yet no offer reached paralela.dat.
  EXPECT_TRUE(offers().empty());
}

TEST_F(QtTenderTest, TypedPackPricesAgainstTheRegistryPrice) {
  addSubgroup(28, 1, "Zdravila");
  addItem(28, 1, 1, 100, "Paracetamol");
  addMedicine("ABC123", "Lekadol 500 mg", "12.3456");
  addOffer({.idzdr = "ABC123", .name = "Lekadol", .packPrice = "10", .units = 20});
  QWidget* browser = openItems(28);
  ASSERT_NE(browser, nullptr);
  std::vector<QString> shown;
  // Ctrl+Return opens the form on the existing offer; Insert opens it for a new one.
  keyOnList(browser, tender::items::kOffers, Qt::Key_Return, Qt::ControlModifier, [&](QWidget* form) {
    for (const char* typed : {"15", "10", "0"}) {
      typeInto(form, kPackPrice, typed);
      shown.push_back(textOf(form, kPackPrice));
    }
    enterOn(form, kOk);
  });
  // The registry price of 12.3456 caps the typed price: 15 drops to it, 10 stays, and 0 is
  // replaced by it. Values show with a decimal comma, four places and €.
  EXPECT_EQ(shown, (std::vector<QString>{"12,3456 €", "10,0000 €", "12,3456 €"}));
  ASSERT_EQ(offers().size(), 1u);
  // The last value typed, 0, became 12.3456, and that is what OK saves.
  EXPECT_EQ(offers()[0].ncena_az.get(), dec("12.3456"));
}

TEST_F(QtTenderTest, DiscountAndVatGiveThePricesInTheSystemsPictures) {
  addSubgroup(27, 1, "Prehrana");
  addItem(27, 1, 1, 100, "Prehransko dopolnilo");
  QWidget* browser = openItems(27);
  ASSERT_NE(browser, nullptr);
  QString pack, unit, net;
  keyOnList(browser, tender::items::kOffers, Qt::Key_Insert, Qt::NoModifier, [&](QWidget* form) {
    typeInto(form, kUnits, "20");
    typeInto(form, kDiscount, "10");
    typeInto(form, kPackPrice, "100");
    pack = textOf(form, kGrossPack);
    unit = textOf(form, kGross);
    net = textOf(form, kNet);
    keep(form, "upparalela-prices.png");
    enterOn(form, kOk);
  });
  // Net per unit: 100 / 20 = 5, less 10 % = 4.5. Gross 4.9275 is 4.5 with 9.5 % added, and the
  // pack is 4.9275 × 20 = 98.55.
  EXPECT_EQ(pack, "98,5500 €");
  EXPECT_EQ(unit, "4,9275 €");
  EXPECT_EQ(net, "4,5000 €");
  ASSERT_EQ(offers().size(), 1u);
  EXPECT_EQ(offers()[0].bcena.get(), dec("4.9275"));
  // The new offer is the highlighted row of the offer list.
  auto* list = browser->findChild<rt::ListControl*>(tender::items::kOffers);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->list().rows(), 1);
  // Column 9 of the offer list shows the gross unit price in the same format as the form.
  EXPECT_EQ(list->list().cell(0, 9), "4,9275 €");
}

// The pack price is typed into the green field, which is outside the tab
// order: Enter goes on to the discount after it, not back to "Išči".
TEST_F(QtTenderTest, EnterAfterTheGreenPackPriceGoesOnToTheDiscount) {
  addSubgroup(27, 1, "Prehrana");
  addItem(27, 1, 1, 100, "Prehransko dopolnilo");
  QWidget* browser = openItems(27);
  ASSERT_NE(browser, nullptr);
  std::string afterFirst, afterSecond;
  bool registryOpened = false;
  keyOnList(browser, tender::items::kOffers, Qt::Key_Insert, Qt::NoModifier, [&](QWidget* form) {
    auto* packPrice = form->findChild<QLineEdit*>(kPackPrice);
    // A mouse click, because the field cannot be reached with Tab.
    QTest::mouseClick(packPrice, Qt::LeftButton);
    packPrice->selectAll();
    QTest::keyClicks(packPrice, "100");
    QTest::keyClick(packPrice, Qt::Key_Return);
    drain();
    afterFirst = QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "";
    // Armed before the second Enter. If that Enter opened the registry, the callback records it
    // and closes the registry with Alt+N.
    QTimer::singleShot(30, [&] {
      if (QWidget* r = findWindow(kRegistryTitle)) {
        registryOpened = true;
        QTest::keyClick(r, Qt::Key_N, Qt::AltModifier);
      }
    });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    drain(60);
    // The focus rests on one rate's button, so its parent, the rate group, is compared.
    afterSecond = QApplication::focusWidget() ? QApplication::focusWidget()->parentWidget()->objectName().toStdString() : "";
    QTest::keyClick(form, Qt::Key_O, Qt::AltModifier);
  });
  EXPECT_EQ(afterFirst, kDiscount);
  EXPECT_EQ(afterSecond, kVat);  // a rate's button, in the group
  EXPECT_FALSE(registryOpened);
}

// Entering the rates runs the prices and the rate check, as choosing one
// does: an imported 8.5 % is caught as soon as the bidder tabs into them.
TEST_F(QtTenderTest, EnteringTheRatesRecalculatesAndChecksThem) {
  addSubgroup(27, 1, "Prehrana");
  addItem(27, 1, 1, 100, "Prehransko dopolnilo");
  addOffer({.group = 27, .idzdr = "ABC123", .name = "Dopolnilo", .packPrice = "100", .vat = "8.5", .discount = "10",
            .units = 20});
  QWidget* browser = openItems(27);
  ASSERT_NE(browser, nullptr);
  MessageAnswers answers({});
  QString gross;
  std::string focusAfter;
  keyOnList(browser, tender::items::kOffers, Qt::Key_Return, Qt::ControlModifier, [&](QWidget* form) {
    auto* discount = form->findChild<QLineEdit*>(kDiscount);
    // The focus starts on the discount so that a single Tab enters the rates.
    discount->setFocus();
    drain();
    QTest::keyClick(discount, Qt::Key_Tab);
    drain(60);
    gross = textOf(form, kGross);
    // The form's focus (the message box had the application's).
    focusAfter = form->focusWidget() ? form->focusWidget()->parentWidget()->objectName().toStdString() : "";
    QTest::keyClick(form, Qt::Key_O, Qt::AltModifier);
  });
  EXPECT_EQ(answers.seen, std::vector<std::string>{"Napaka: Nepravilna stopnja DDV! Izberite pravilno stopnjo!"});
  EXPECT_EQ(gross, "4,8825 €");  // 100 / 20 less 10 %, with 8.5 %
  EXPECT_EQ(focusAfter, kVat);
}

// The demo tender in every window, as the user sees it.
TEST_F(QtTenderTest, WindowsOnTheDemoTender) {
  app::demo::DemoOptions o;
  // 420 items and 3000 registry medicines, enough to fill the lists when grabbed.
  o.items = 420;
  o.registry = 3000;
  auto t = app::demo::planDemoTender(o);
  using namespace app::demo;
  for (auto write : {writeSkupine, writePskupine, writePodatki, writeOpism, writeZdravnet, writeParalela,
                     writePonudnik, writeKupec, writeVerant, writeZdrapcen})
    write(t, dir.path());
  QWidget* browser = openItems(28);
  ASSERT_NE(browser, nullptr);
  // The window is widened to at least its size hint, so the cut-text check does not fail because
  // the window is too small.
  browser->resize(browser->sizeHint().expandedTo(browser->size()));
  drain();
  auto* items = browser->findChild<rt::ListControl*>(tender::items::kItems);
  ASSERT_NE(items, nullptr);
  EXPECT_GT(items->list().rows(), 5);
  // Down to an item with offers, so both lists show rows.
  for (int i = 0; i < 40 && browser->findChild<rt::ListControl*>(tender::items::kOffers)->list().rows() == 0; ++i) {
    items->setFocus();
    press(items, Qt::Key_Down);
    drain();
  }
  keep(browser, "brpodatki.png");
  // No '?'-named label or button on the browser has its text cut.
  EXPECT_EQ(cutTexts(browser), std::vector<std::string>{});

  std::vector<std::string> formCut, registryCut;
  keyOnList(browser, tender::items::kOffers, Qt::Key_Return, Qt::ControlModifier, [&](QWidget* form) {
    keep(form, "upparalela.png");
    formCut = cutTexts(form);
    // While the registry is shown from the lookup, the callback grabs it, checks it and closes it
    // with its Close button. The Enter in enterOn then returns.
    QTimer::singleShot(30, [&] {
      if (QWidget* r = window(QString::fromUtf8("Pregled registriranih zdravil -> https://www.cbz.si [7.3.2022] -> "
                                                "IVDC https://www.jazmp.si [1.4.2022]"))) {
        keep(r, "brzdravnet.png");
        registryCut = cutTexts(r);
        enterOn(r, "?Close");
      }
    });
    enterOn(form, kLookup);
    // Cancel leaves the offer as it was after the grab.
    enterOn(form, kCancel);
  });
  EXPECT_EQ(formCut, std::vector<std::string>{});
  EXPECT_EQ(registryCut, std::vector<std::string>{});
}

}  // namespace
}  // namespace tdx::test
