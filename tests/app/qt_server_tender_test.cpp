// The window program on a tender whose record files are on a server: the
// same windows, reading and writing the server's tables, with another
// workstation's change caught as on files. Runs when a test server is
// named (support/test_places.h).

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>

#include "app/demo_tender.h"
#include "app/procedures.h"
#include "records/layouts.h"
#include "records/server_transfer.h"
#include "records/store.h"
#include "runtime/context.h"
#include "runtime/qt/qt_program.h"
#include "runtime/qt/qt_test_helpers.h"
#include "runtime/qt/qt_ui.h"
#include "runtime/qt/qt_window_host.h"
#include "support/test_places.h"

namespace tdx::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kBidderForm = "Podatki o prijavitelju / ponudniku";

class QtServerTender : public ::testing::Test {
 protected:
  void SetUp() override {
    TDX_NEED_PLACE(at);
    // The demo's record files go to the server; the working folder keeps
    // none of them.
    TempFolder made("qt-server-demo");
    app::demo::DemoOptions o;
    o.items = 60;
    o.registry = 100;
    app::demo::writeDemoTender(app::demo::planDemoTender(o), made.path());
    std::vector<store::Moved> moved;
    std::string where;
    auto e = store::pushTender(made.path(), at.place(), false, moved, where);
    ASSERT_FALSE(e) << where << ": " << e.describe();
  }

  std::string bidderName() {
    RecordFile bidder(fileDef(FileId::Ponudnik), at.place());
    RecordBuffer b(FileId::Ponudnik);
    EXPECT_TRUE(bidder.open() && bidder.setFileOrder() && bidder.next(b)) << bidder.error().describe();
    return b.as<Ponudnik>().naziv.utf8();
  }

  static QWidget* window(const QString& title) {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->windowTitle() == title) return w;
    return nullptr;
  }
  static QAction* menuAction(QMainWindow* f, const QString& text) {
    for (QAction* a : f->findChildren<QAction*>())
      if (a->text() == text) return a;
    return nullptr;
  }
  static void typeInto(QWidget* form, const char* label, const QString& text) {
    auto* e = form->findChild<QLineEdit*>(label);
    ASSERT_NE(e, nullptr) << label;
    e->setFocus();
    e->selectAll();
    typeText(e, text);
  }
  static void pressButton(QWidget* form, const char* label) {
    auto* b = form->findChild<QPushButton*>(label);
    ASSERT_NE(b, nullptr) << label;
    b->setFocus();
    press(b, Qt::Key_Return);
  }

  TestPlace at{Backend::Server, "qt"};
};

TEST_F(QtServerTender, TheWindowsWorkOnTheServersRecordFiles) {
  rt::QtUi ui;
  rt::Session session{ui, at.folder(), at.place()};
  rt::QtProgram program{session, ui};
  ui.attach(session);
  session.setProgram(&program);
  app::registerAllProcedures(program);

  ASSERT_NE(program.start("Main"), 0u);
  drain();
  QMainWindow* frame = ui.host().frameWindow();
  ASSERT_NE(frame, nullptr);
  // The applicant is named from the items and the registered applicants.
  EXPECT_TRUE(frame->windowTitle().contains("(Prijavitelj: ")) << frame->windowTitle().toStdString();
  EXPECT_FALSE(frame->windowTitle().contains("neznani")) << frame->windowTitle().toStdString();

  // The bidder form writes what is typed into the server's table.
  QAction* bidderItem = menuAction(frame, "&9) Podatki o prijavitelju/ponudniku");
  ASSERT_NE(bidderItem, nullptr);
  bool formSeen = false;
  QTimer::singleShot(30, [&] {
    QWidget* form = window(kBidderForm);
    if (!form) return;
    formSeen = true;
    typeInto(form, "?PON:NAZIV", "Lekarna na strežniku d.o.o.");
    pressButton(form, "?OK");
  });
  bidderItem->trigger();
  ASSERT_TRUE(formSeen);
  EXPECT_EQ(bidderName(), "Lekarna na strežniku d.o.o.");

  // Another workstation changes the bidder while the form is open: the
  // save is refused with the standard warning and the form shows their
  // version, which stands.
  MessageAnswers answers({});
  std::string shownAfter;
  QTimer::singleShot(30, [&] {
    QWidget* form = window(kBidderForm);
    if (!form) return;
    typeInto(form, "?PON:NAZIV", "Moja sprememba");
    {
      RecordFile other(fileDef(FileId::Ponudnik), at.place());
      RecordBuffer b(FileId::Ponudnik);
      ASSERT_TRUE(other.open() && other.setFileOrder() && other.next(b));
      b.as<Ponudnik>().naziv = *cp1250::fromUtf8("Druga postaja d.o.o.");
      ASSERT_TRUE(other.put(b)) << other.error().describe();
    }
    pressButton(form, "?OK");
    drain(50);
    if (auto* name = form->findChild<QLineEdit*>("?PON:NAZIV")) shownAfter = name->text().toStdString();
    if (form->isVisible()) pressButton(form, "?CANCEL");
  });
  bidderItem->trigger();
  drain(20);
  ASSERT_FALSE(answers.seen.empty());
  EXPECT_EQ(answers.seen.front().rfind("Record Was Not Updated: This record was changed by another station.", 0), 0u)
      << answers.seen.front();
  EXPECT_EQ(shownAfter.rfind("Druga postaja d.o.o.", 0), 0u) << shownAfter;
  EXPECT_EQ(bidderName(), "Druga postaja d.o.o.");

  program.closeAll();
  drain(20);
  // Nothing of the record files landed in the working folder.
  for (const auto& def : allFiles()) EXPECT_FALSE(recordFileExists(def, at.folder())) << def.diskName;
}

}  // namespace
}  // namespace tdx::test
