// The first screen in a fresh folder (no saved positions) on the smallest
// screen the program is laid out for (1366 x 768, the tests' screen): the
// frame holds its start-up items browser whole, with no scroll bar, and
// keeps it so when maximised; a window opened from the menu is whole too.

#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QScrollBar>

#include "runtime/qt/qt_test_helpers.h"
#include "support/qt_program.h"

namespace tdx::test {
namespace {

// What of a child window lies outside the area that shows it ("" when it
// is whole inside).
std::string outside(QMdiArea* area, QMdiSubWindow* sub) {
  QRect room = area->viewport()->rect();
  QRect at = sub->geometry();
  if (room.contains(at)) return {};
  return sub->windowTitle().toStdString() + " at " + std::to_string(at.x()) + "," + std::to_string(at.y()) + " " +
         std::to_string(at.width()) + "x" + std::to_string(at.height()) + " in " + std::to_string(room.width()) + "x" +
         std::to_string(room.height());
}

class QtFirstScreenTest : public QtProgramTest {};

TEST_F(QtFirstScreenTest, TheFrameHoldsItsStartUpBrowserWholeAndKeepsItSoMaximised) {
  writeDemo();
  auto* frame = qobject_cast<QMainWindow*>(startMain());
  ASSERT_NE(frame, nullptr);
  auto* area = frame->findChild<QMdiArea*>();
  ASSERT_NE(area, nullptr);
  settle(50);
  ASSERT_EQ(area->subWindowList().size(), 1);
  QMdiSubWindow* browser = area->subWindowList().front();
  EXPECT_EQ(outside(area, browser), "");
  EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
  EXPECT_FALSE(area->verticalScrollBar()->isVisible());
  EXPECT_TRUE(frame->screen()->availableGeometry().contains(frame->frameGeometry()))
      << frame->frameGeometry().width() << "x" << frame->frameGeometry().height();

  const QPoint place = browser->pos();
  frame->showMaximized();
  settle(50);
  EXPECT_EQ(browser->pos(), place);
  EXPECT_EQ(outside(area, browser), "");
  EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
}

TEST_F(QtFirstScreenTest, TheSemicolonFileBrowserOpensWhole) {
  writeDemo();
  auto* frame = qobject_cast<QMainWindow*>(startMain());
  ASSERT_NE(frame, nullptr);
  QAction* item = nullptr;
  for (QAction* a : frame->findChildren<QAction*>())
    if (a->text() == "&A) Pregled CSV datoteke paralela.csv") item = a;
  ASSERT_NE(item, nullptr);
  item->trigger();
  settle(50);
  auto* area = frame->findChild<QMdiArea*>();
  QMdiSubWindow* csv = nullptr;
  for (auto* sub : area->subWindowList())
    if (sub->isVisible() && sub->windowTitle() == "Pregled CSV datoteke paralela.csv") csv = sub;
  ASSERT_NE(csv, nullptr);
  EXPECT_EQ(outside(area, csv), "");
  QWidget* close = csv->findChild<QWidget*>("?Close");
  ASSERT_NE(close, nullptr);
  QRect shown = QRect(close->mapTo(csv, QPoint(0, 0)), close->size());
  EXPECT_TRUE(csv->rect().contains(shown)) << "\"&Close\" is cut off";
}

}  // namespace
}  // namespace tdx::test
