/*
 * Helpers for tests that drive the whole program in Qt: finding windows by the start of their
 * title, acting on a window or popup menu once it appears, and locating list rows. WhenShown and
 * PopupAnswer poll on a 10 ms timer. They therefore act from inside whatever event loop is
 * running, a modal one included, and must be created before the call that opens the window or
 * menu. QtProgramTest builds the Qt UI, session and program with all application procedures, and
 * its start helpers bring the opened window to the front.
 */
#include "support/qt_program.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>

#include "app/demo_tender.h"
#include "app/procedures.h"
#include "runtime/browse.h"
#include "runtime/qt/qt_list_control.h"
#include "runtime/qt/qt_test_helpers.h"
#include "shell/main_frame_menu.h"

namespace tdx::test {

void settle(int ms) { drain(ms); }

// Matches the start of the title, so a frame whose title ends with the applicant is found by the
// frame title alone. Top-level windows are searched first, then the sub-windows in any MDI area
// inside each visible one.
QWidget* findWindow(const QString& title) {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->isVisible()) continue;
    if (w->windowTitle().startsWith(title)) return w;
    for (auto* area : w->findChildren<QMdiArea*>())
      for (auto* sub : area->subWindowList())
        if (sub->isVisible() && sub->windowTitle().startsWith(title)) return sub;
  }
  return nullptr;
}

WhenShown::WhenShown(QString title, std::function<void(QWidget*)> step, int timeoutMs)
    : title_(std::move(title)), step_(std::move(step)), left_(timeoutMs / 10) {
  timer_.setInterval(10);
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    QWidget* w = findWindow(title_);
    if (!w) {
      if (--left_ <= 0) timer_.stop();
      return;
    }
    timer_.stop();
    // Once the window's own opening events are through.
    settle();
    ran_ = true;
    step_(w);
  });
  timer_.start();
}

// Waits for the active popup menu and records every entry in offered, '&' removed and disabled
// ones prefixed with '~'. It picks the enabled entry whose text equals `entry`. With no such entry
// the menu is closed, but answered_ is still set.
PopupAnswer::PopupAnswer(QString entry) : entry_(std::move(entry)) {
  timer_.setInterval(10);
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    timer_.stop();
    QAction* chosen = nullptr;
    for (QAction* a : menu->actions()) {
      QString text = a->text().remove('&');
      offered.push_back(((a->isEnabled() ? "" : "~") + text).toStdString());
      if (text == entry_ && a->isEnabled()) chosen = a;
    }
    answered_ = true;
    if (!chosen) {
      menu->close();
      return;
    }
    // Chosen as a user would: highlighted, then Enter.
    menu->setActiveAction(chosen);
    QTest::keyClick(menu, Qt::Key_Return);
  });
  timer_.start();
}

QPoint rowCentre(rt::ListControl* list, int row) {
  // A point in viewport coordinates, a third of the way across and halfway down row `row`,
  // reckoned from equal row heights starting at the top.
  return QPoint(list->viewport()->width() / 3, row * list->rowHeight() + list->rowHeight() / 2);
}

std::string rowText(rt::ListControl* list, int row) {
  std::string out;
  // Every cell is followed by " | ", the last one included.
  for (int c = 0; c < int(list->list().columns().size()); ++c) out += list->list().cell(row, c) + " | ";
  return out;
}

QtProgramTest::QtProgramTest() {
  ui.attach(session);
  session.setProgram(&program);
  // Unlike the shell fixture, this registers every application procedure, not only the shell's.
  app::registerAllProcedures(program);
}

QtProgramTest::~QtProgramTest() {
  program.closeAll();
  settle(20);
}

void QtProgramTest::writeDemo(int items, int registry) {
  app::demo::DemoOptions o;
  o.items = items;
  o.registry = registry;
  app::demo::writeDemoTender(app::demo::planDemoTender(o), dir.path());
}

QWidget* QtProgramTest::startMain() {
  EXPECT_NE(program.start("Main"), 0u);
  settle();
  QWidget* frame = findWindow(QString::fromUtf8(shell::kFrameTitle));
  if (frame) {
    frame->activateWindow();
    // Activating the frame makes its MDI area the one the menu actions and window searches work
    // on.
    QApplication::setActiveWindow(frame);
    settle();
  }
  return frame;
}

QWidget* QtProgramTest::start(const std::string& procedure, const QString& title) {
  EXPECT_NE(program.start(procedure), 0u) << procedure;
  settle();
  QWidget* w = findWindow(title);
  if (w) {
    w->activateWindow();
    // For a sub-window it is the top-level window holding it that is made active.
    QApplication::setActiveWindow(w->window());
    settle();
  }
  return w;
}

}  // namespace tdx::test
