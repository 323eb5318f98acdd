// The Qt host under real input: QTest's mouse and keys, through the
// platform's shortcut handling and the application's filters, as a user's
// would go. Mnemonics in a child window and in the frame's menu, Enter from
// a control outside the tab order, entering an option group, the focus
// frame of a button reached by Enter, a mouse click on a list row, and
// characters typed on a list that hands them on.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "runtime/context.h"
#include "runtime/frame.h"
#include "runtime/qt/qt_frame.h"
#include "runtime/qt/qt_host_fixture.h"
#include "runtime/qt/qt_list_control.h"
#include "runtime/qt/qt_test_helpers.h"
#include "runtime/qt/qt_ui.h"
#include "runtime/qt/qt_window.h"
#include "runtime/qt/qt_window_host.h"
#include "support/temp_folder.h"

namespace tdx::rt {
namespace {

using test::activate;
using test::drain;

struct Values {
  Str<20> name;
  Str<20> skipped;
  Str<20> next;
  Dec<5, 2> rate;
};

ControlSpec entry(const char* label, Str<20>& field, Rect at) {
  ControlSpec c{label, ControlKind::Entry};
  c.picture = "@s20";
  c.value = bind(field);
  c.at = at;
  return c;
}

ControlSpec button(const char* label, const char* text, Rect at) {
  ControlSpec c{label, ControlKind::Button, text};
  c.at = at;
  return c;
}

class QtInputTest : public ::testing::Test {
 protected:
  test::TempFolder dir{"qtinput"};
  QtUi ui;
  Session session{ui, dir.path()};
  Values v;
  Recorder events;
  std::unique_ptr<Window> win;

  QtInputTest() {
    for (auto* f : {&v.name, &v.skipped, &v.next}) f->set("");
    v.rate.set(Decimal(0));
    ui.attach(session);
    events.logSelected = true;
  }
  ~QtInputTest() override {
    win.reset();
    drain();
  }

  QtWindow& open(const WindowSpec& s) {
    win = ui.host().openWindow(s, events);
    auto& w = static_cast<QtWindow&>(*win);
    EXPECT_TRUE(activate(w.top()->window()));
    drain();
    return w;
  }
  QWidget* widget(const char* label) { return static_cast<QtWindow&>(*win).controls().widget(label); }
  QLineEdit* edit(const char* label) { return qobject_cast<QLineEdit*>(widget(label)); }
  std::size_t count(const std::string& line) const { return std::count(events.log.begin(), events.log.end(), line); }

  // A form: a sheet with the tab "&1) Zdravila" holding an entry, a prompt
  // "&Naziv:" before a second entry, an entry outside the tab order, an
  // option group of rates and two buttons.
  WindowSpec form() {
    WindowSpec s;
    s.title = "Obrazec";
    s.width = 260;
    s.height = 150;
    ControlSpec sheet{"?SHEET", ControlKind::Sheet};
    sheet.at = {4, 2, 250, 40};
    s.controls.push_back(sheet);
    ControlSpec tab{"?TAB1", ControlKind::Tab, "&1) Zdravila"};
    tab.parent = "?SHEET";
    s.controls.push_back(tab);
    auto onTab = entry("?ONTAB", v.name, {10, 18, 100, 12});
    onTab.parent = "?TAB1";
    s.controls.push_back(onTab);
    ControlSpec prompt{"?Prompt:NEXT", ControlKind::Prompt, "&Naziv:"};
    prompt.at = {4, 50, 40, 10};
    s.controls.push_back(prompt);
    s.controls.push_back(entry("?NEXT", v.next, {50, 50, 100, 12}));
    auto skipped = entry("?SKIPPED", v.skipped, {50, 66, 100, 12});
    skipped.skip = true;
    s.controls.push_back(skipped);
    ControlSpec rates{"?RATE", ControlKind::Option};
    rates.value = bind(v.rate);
    rates.options = {{" 9,50%", *Decimal::parse("9.5")}, {"22,00%", Decimal(22)}};
    rates.at = {160, 50, 80, 40};
    s.controls.push_back(rates);
    s.controls.push_back(button("?OK", "&Potrdi", {4, 128, 60, 16}));
    s.controls.push_back(button("?CANCEL", "&Opusti", {70, 128, 60, 16}));
    return s;
  }
};

TEST_F(QtInputTest, AltAndAnUnderlinedKeyActOnTheControlThatShowsIt) {
  auto& w = open(form());
  w.focus("?NEXT");
  drain();
  // A button: pressed where the focus is, the entry being typed in read
  // back first.
  QTest::keyClicks(edit("?NEXT"), "Lekadol");
  QTest::keyClick(edit("?NEXT"), Qt::Key_P, Qt::AltModifier);
  drain();
  EXPECT_EQ(v.next.utf8(), "Lekadol");
  EXPECT_EQ(count("Pressed ?OK"), 1u);
  EXPECT_EQ(w.focused(), "?NEXT");
  QTest::keyClick(edit("?NEXT"), Qt::Key_O, Qt::AltModifier);
  drain();
  EXPECT_EQ(count("Pressed ?CANCEL"), 1u);
  // A tab: its first control takes the focus; a prompt: the control after it.
  QTest::keyClick(edit("?NEXT"), Qt::Key_1, Qt::AltModifier);
  drain();
  EXPECT_EQ(w.focused(), "?ONTAB");
  QTest::keyClick(edit("?ONTAB"), Qt::Key_N, Qt::AltModifier);
  drain();
  EXPECT_EQ(w.focused(), "?NEXT");
  // A disabled button's key does nothing.
  w.setEnabled("?OK", false);
  QTest::keyClick(edit("?NEXT"), Qt::Key_P, Qt::AltModifier);
  drain();
  EXPECT_EQ(count("Pressed ?OK"), 1u);
}

// The frame's menu "&1) Datoteka" and a child window's tab "&1) Zdravila":
// Alt+1 belongs to the window in front; the menu takes it when that window
// has no such key, and F10 opens it from anywhere.
TEST_F(QtInputTest, AKeyOfBothTheMenuAndTheWindowInFrontGoesToTheWindow) {
  FrameSpec fs;
  fs.title = "Okvir";
  fs.width = 600;
  fs.height = 400;
  MenuSpec file;
  file.text = "&1) Datoteka";
  file.menu = true;
  MenuSpec setup;
  setup.label = "?PRINTSETUP";
  setup.text = "&1) Nastavitev tiskalnika";
  file.items.push_back(setup);
  MenuSpec browse;
  browse.label = "?PREGLED";
  browse.text = "&2) Pregled podatkov";
  fs.menu = {file, browse};
  Recorder frameEvents;
  auto frame = ui.host().openFrame(fs, frameEvents);
  auto* qf = static_cast<QtFrame*>(frame.get());
  ASSERT_TRUE(activate(qf->window()));
  auto& w = open(form());
  w.focus("?NEXT");
  drain();
  auto fileMenu = [&] { return qf->window()->menuBar()->actions().front()->menu(); };

  QTest::keyClick(edit("?NEXT"), Qt::Key_1, Qt::AltModifier);
  drain();
  EXPECT_EQ(w.focused(), "?ONTAB");
  EXPECT_FALSE(fileMenu()->isVisible());

  // Alt+2 only the menu has.
  QTest::keyClick(edit("?ONTAB"), Qt::Key_2, Qt::AltModifier);
  drain();
  EXPECT_EQ(frameEvents.log.back(), "Pressed ?PREGLED");

  QTest::keyClick(edit("?ONTAB"), Qt::Key_F10);
  drain();
  EXPECT_TRUE(fileMenu()->isVisible());
  fileMenu()->close();
  drain();

  // Without the child window, Alt+1 opens the menu.
  win.reset();
  drain();
  ASSERT_TRUE(activate(qf->window()));
  QTest::keyClick(qf->window(), Qt::Key_1, Qt::AltModifier);
  drain();
  EXPECT_TRUE(fileMenu()->isVisible());
  fileMenu()->close();
  frame.reset();
  drain();
}

TEST_F(QtInputTest, EnterInAControlOutsideTheTabOrderGoesToTheNextStopAfterIt) {
  auto& w = open(form());
  QTest::mouseClick(edit("?SKIPPED"), Qt::LeftButton);
  drain();
  ASSERT_EQ(w.focused(), "?SKIPPED");
  QTest::keyClicks(edit("?SKIPPED"), "12");
  QTest::keyClick(edit("?SKIPPED"), Qt::Key_Return);
  drain();
  EXPECT_EQ(v.skipped.utf8(), "12");
  EXPECT_EQ(count("Accepted ?SKIPPED"), 1u);
  EXPECT_EQ(w.focused(), "?RATE");
  // Back again: the stop before it.
  QTest::mouseClick(edit("?SKIPPED"), Qt::LeftButton);
  QTest::keyClick(edit("?SKIPPED"), Qt::Key_Up);
  drain();
  EXPECT_EQ(w.focused(), "?NEXT");
}

TEST_F(QtInputTest, EnteringAnOptionGroupTellsTheProcedureOnceAndNotWhenItPutTheFocusThere) {
  v.rate.set(*Decimal::parse("9.5"));
  auto& w = open(form());
  w.focus("?NEXT");
  drain();
  QTest::keyClick(edit("?NEXT"), Qt::Key_Tab);
  drain();
  EXPECT_EQ(w.focused(), "?RATE");
  EXPECT_EQ(count("Selected ?RATE"), 1u);
  // Down moves to the next rate and chooses it, inside the group.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  drain();
  EXPECT_EQ(v.rate.get(), Decimal(22));
  EXPECT_EQ(count("Accepted ?RATE"), 1u);
  EXPECT_EQ(count("Selected ?RATE"), 1u);
  // The procedure's own focus (after a message) is no entering.
  w.focus("?NEXT");
  w.focus("?RATE");
  drain();
  EXPECT_EQ(count("Selected ?RATE"), 1u);
}

TEST_F(QtInputTest, AButtonReachedByEnterShowsItsFocusFrame) {
  auto& w = open(form());
  auto* ok = static_cast<QPushButton*>(widget("?OK"));
  w.focus("?SKIPPED");
  drain();
  const QImage plain = ok->grab().toImage();
  // Enter from the last entry before the buttons in the tab order.
  QTest::mouseClick(widget("?RATE")->findChild<QRadioButton*>(), Qt::LeftButton);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  drain();
  ASSERT_EQ(w.focused(), "?OK");
  EXPECT_NE(ok->grab().toImage(), plain) << "the focused button looks as an unfocused one";
  QTest::keyClick(ok, Qt::Key_Return);
  drain();
  EXPECT_EQ(count("Pressed ?OK"), 1u);
}

TEST_F(QtInputTest, MouseOnAListRowActsOnThatRow) {
  FakeList list(40);
  WindowSpec s;
  s.title = "Seznam";
  ControlSpec l{"?LIST", ControlKind::List};
  l.list = &list;
  l.at = {4, 4, 150, 100};
  s.controls.push_back(l);
  s.alerts = {{"?LIST", AlertKey::RightClick}, {"?LIST", AlertKey::DoubleClick}};
  auto& w = open(s);
  auto* lc = qobject_cast<ListControl*>(w.controls().widget("?LIST"));
  ASSERT_NE(lc, nullptr);
  auto at = [&](int row) { return QPoint(20, row * lc->rowHeight() + lc->rowHeight() / 2); };
  test::clickAt(lc->viewport(), Qt::RightButton, at(3));
  drain();
  EXPECT_EQ(list.current(), 3);
  EXPECT_EQ(count("Alert ?LIST"), 1u);
  test::clickAt(lc->viewport(), Qt::LeftButton, at(5), true);
  drain();
  EXPECT_EQ(list.current(), 5);
  EXPECT_EQ(count("Alert ?LIST"), 2u);
  // The context-menu key acts on the highlighted row and moves nothing.
  QTest::keyClick(lc, Qt::Key_Menu);
  drain();
  EXPECT_EQ(list.current(), 5);
}

TEST_F(QtInputTest, CharactersTypedOnAListFollowTheOneItHandsOnToAnEntry) {
  FakeList list(40);
  Str<20> locator;
  locator.clear();
  WindowSpec s;
  s.title = "Iskanje";
  s.controls.push_back(entry("?LOCATOR", locator, {4, 4, 100, 12}));
  ControlSpec l{"?LIST", ControlKind::List};
  l.list = &list;
  l.at = {4, 20, 150, 100};
  s.controls.push_back(l);
  s.alerts = {{"?LIST", AlertKey::Character}};
  // As the browsers do: the character becomes the entry's text, the entry
  // takes the focus.
  events.react = [&](Window& w, const Event& e) {
    if (e.kind != Event::Kind::Alert) return;
    locator.set(std::string(1, char(e.character)));
    w.display("?LOCATOR");
    w.focus("?LOCATOR");
  };
  auto& w = open(s);
  w.focus("?LIST");
  drain();
  QTest::keyClicks(w.controls().widget("?LIST"), "para");
  drain();
  EXPECT_EQ(edit("?LOCATOR")->text(), "para");
  EXPECT_EQ(count("Alert ?LIST"), 1u);
}

}  // namespace
}  // namespace tdx::rt
