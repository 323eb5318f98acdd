#pragma once
// The whole program on the offscreen screen, as a bidder runs it: the Qt
// host with every procedure, a tender in a fresh folder, and the ways a
// test finds the windows it opens and works in the modal ones, whose local
// event loops the test is waiting in.
//
// Input goes through QTest (mouse clicks at a list row's place, keys with
// their modifiers), so it takes the path a user's does: the platform's
// shortcut handling, the application's filters, the focus widget.

#include <gtest/gtest.h>

#include <QApplication>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/context.h"
#include "runtime/qt/qt_program.h"
#include "runtime/qt/qt_ui.h"
#include "support/temp_folder.h"

namespace tdx::rt {
class ListControl;
}

namespace tdx::test {

// The start of the registry browser's title (the rest names the two web
// registers).
inline const QString kRegistryTitle = QStringLiteral("Pregled registriranih zdravil");

// Delivers what is queued, the timers due within `ms` too.
void settle(int ms = 0);

// A visible window whose title starts with `title`: a top-level one or a
// child of the frame.
QWidget* findWindow(const QString& title);

// Runs `step` as soon as a window whose title starts with `title` shows, from whatever event
// loop is running then (a form's, a picker's); `ran` tells afterwards.
class WhenShown {
 public:
  WhenShown(QString title, std::function<void(QWidget*)> step, int timeoutMs = 20000);
  bool ran() const { return ran_; }

 private:
  QString title_;
  std::function<void(QWidget*)> step_;
  QTimer timer_;
  int left_;
  bool ran_ = false;
};

// Picks an entry of the next pop-up menu that opens, by its text without
// "&" ("Sprem."); what the menu offered, entry by entry, greyed ones with
// a leading "~".
class PopupAnswer {
 public:
  explicit PopupAnswer(QString entry);
  std::vector<std::string> offered;
  bool answered() const { return answered_; }

 private:
  QString entry_;
  QTimer timer_;
  bool answered_ = false;
};

// The place of a row of a list on its viewport, for QTest's mouse.
QPoint rowCentre(rt::ListControl* list, int row);
// The row's cells joined by " | ", for messages.
std::string rowText(rt::ListControl* list, int row);

class QtProgramTest : public ::testing::Test {
 protected:
  TempFolder dir{"qtprog"};
  rt::QtUi ui;
  rt::Session session{ui, dir.path()};
  rt::QtProgram program{session, ui};

  QtProgramTest();
  ~QtProgramTest() override;

  // The demo tender, small enough to write in a moment.
  void writeDemo(int items = 160, int registry = 600);
  // The main frame as the program starts (its start-up items browser with it).
  QWidget* startMain();
  // A browser started alone (no frame), made the active window.
  QWidget* start(const std::string& procedure, const QString& title);
};

}  // namespace tdx::test
