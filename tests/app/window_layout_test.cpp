// Every window a bidder can open on the demo tender, at its default size on
// the smallest screen the program is laid out for (the tests' 1366 x 768),
// read as a whole: nothing outside its window or over another control, no
// text cut, every list column in view and wide enough for the widest value
// of its picture. And the two reports' pages, on the demo's values and on
// the widest value of every column: no text clipped by its box, no number
// too wide for its picture, no two texts of a line running into each other.
//
// With TENDRIX_SCREENSHOTS set to a folder, each window is kept there as a
// PNG (scripts/screenshots.sh).

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <set>
#include <utility>

#include "app/demo_tender.h"
#include "app/procedures.h"
#include "reports/offer_report_bands.h"
#include "reports/parallel_report_bands.h"
#include "runtime/headless/headless_ui.h"
#include "runtime/procedure.h"
#include "runtime/qt/qt_list_control.h"
#include "runtime/qt/qt_test_helpers.h"
#include "runtime/report/report_engine.h"
#include "runtime/report/report_page.h"
#include "support/layout_check.h"
#include "support/qt_program.h"
#include "tender/items_browser.h"
#include "tender/offer_form.h"

namespace tdx::test {
namespace {

void keep(QWidget* w, const std::string& name) {
  QString folder = qEnvironmentVariable("TENDRIX_SCREENSHOTS");
  if (folder.isEmpty()) return;
  QDir().mkpath(folder);
  w->grab().save(folder + "/" + QString::fromStdString(name) + ".png");
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += "\n  " + l;
  return out;
}

QAction* menuItem(QWidget* frame, const QString& text) {
  for (QAction* a : frame->findChildren<QAction*>())
    if (a->text() == text) return a;
  return nullptr;
}

// A task that shows the progress window for a few ticks.
class Ticks : public rt::TimedTask {
 public:
  std::function<void()> atThird;
  int ticks = 0;
  void opened(rt::ProgressWindow& w) override {
    w.setTitle("Generating Report");
    w.setUserText("Poteka priprava izpisa...");
    w.setPercentText("0% Completed");
  }
  bool tick(rt::ProgressWindow& w) override {
    w.setPercent(++ticks * 20);
    w.setPercentText(std::to_string(ticks * 20) + "% Completed");
    if (ticks == 3 && atThird) atThird();
    return ticks < 5;
  }
  void cancelled() override {}
  void closed() override {}
};

class WindowLayoutTest : public QtProgramTest {
 protected:
  std::map<std::string, std::vector<std::string>> faults;  // by window
  void look(const std::string& name, QWidget* w) {
    settle();
    keep(w, name);
    faults[name] = windowFaults(w);
  }
};

// How a bidder reaches each window, in the order of a working session; each
// step looks at its window while it shows.
TEST_F(WindowLayoutTest, EveryWindowOnTheDemoTenderIsWholeAndReadable) {
  writeDemo();
  MessageAnswers messages({});
  QWidget* frame = startMain();
  ASSERT_NE(frame, nullptr);
  settle(50);
  QWidget* browser = nullptr;
  rt::ListControl* offers = nullptr;
  auto opened = [&](const std::string& name, const QString& title) {
    settle(50);
    QWidget* w = findWindow(title);
    if (w) look(name, w);
    else faults[name].push_back("did not open");
    return w;
  };

  const std::vector<std::function<void()>> windows = {
      // The frame as the program starts, its items browser in it, on an
      // item with offers.
      [&] {
        if (QWidget* start = findWindow("Pregled in urejanje podatkov")) {
          auto* items = start->findChild<rt::ListControl*>(tender::items::kItems);
          auto* startOffers = start->findChild<rt::ListControl*>(tender::items::kOffers);
          items->setFocus();
          for (int i = 0; i < 80 && startOffers->list().rows() < 2; ++i) {
            QTest::keyClick(items, Qt::Key_Down);
            settle();
          }
        }
        look("main", frame);
      },
      // The first command closes the start-up browser.
      [&] {
        menuItem(frame, "Vi&zitka")->trigger();
        if (QWidget* w = opened("vizitka", "Vizitka")) w->close();
      },
      [&] {
        menuItem(frame, "&3) Priprava podatkov za eJN")->trigger();
        if (QWidget* w = opened("pcenik", "Priprava podatkov za eJN")) w->close();
      },
      [&] {
        WhenShown form("Podatki o prijavitelju / ponudniku", [&](QWidget* f) {
          look("upponud", f);
          QTest::keyClick(f, Qt::Key_O, Qt::AltModifier);
        });
        menuItem(frame, "&9) Podatki o prijavitelju/ponudniku")->trigger();
        if (!form.ran()) faults["upponud"].push_back("did not open");
      },
      [&] {
        menuItem(frame, "&2) Pregled podatkov in vnos sprememb")->trigger();
        settle(50);
        browser = findWindow("Pregled in urejanje podatkov");
        if (!browser) {
          faults["brpodatki"].push_back("did not open");
          return;
        }
        // An item with offers, so that both lists show rows.
        auto* items = browser->findChild<rt::ListControl*>(tender::items::kItems);
        offers = browser->findChild<rt::ListControl*>(tender::items::kOffers);
        items->setFocus();
        for (int i = 0; i < 80 && offers->list().rows() < 2; ++i) {
          QTest::keyClick(items, Qt::Key_Down);
          settle();
        }
        look("brpodatki", browser);
      },
      [&] {
        if (!offers) return;
        WhenShown form("Paralele - urejanje podatkov", [&](QWidget* f) {
          look("upparalela", f);
          WhenShown registry(kRegistryTitle, [&](QWidget* r) {
            look("brzdravnet", r);
            QTest::keyClick(r, Qt::Key_N, Qt::AltModifier);
          });
          QTest::keyClick(f->findChild<QPushButton*>(tender::form::kLookup), Qt::Key_Return);
          QTest::keyClick(f, Qt::Key_O, Qt::AltModifier);
        });
        offers->setFocus();
        QTest::keyClick(offers, Qt::Key_Return, Qt::ControlModifier);
        if (!form.ran()) faults["upparalela"].push_back("did not open");
      },
      // The items browser's "Paralele" is hidden; the window opens as it would.
      [&] {
        program.start("brparalela");
        opened("brparalela", "Paralele - pregled podatkov");
      },
      [&] {
        menuItem(frame, "&A) Pregled CSV datoteke paralela.csv")->trigger();
        opened("brparalelacsv", "Pregled CSV datoteke paralela.csv");
      },
      [&] {
        menuItem(frame, "&C) Kontrola ponudbe pred oddajo")->trigger();
        opened("rekontrola", "Kontrola ponudbe");
      },
      [&] {
        auto task = std::make_shared<Ticks>();
        task->atThird = [&] {
          if (QWidget* w = findWindow("Generating Report")) look("progress", w);
        };
        ui.runProgress(task, rt::ProgressSpec{}, true);
        if (!faults.count("progress")) faults["progress"].push_back("did not show");
      },
      // "Izpis s cenami (OBR-8)" of the items browser, clicked.
      [&] {
        if (!browser) return;
        WhenShown preview("Predogled tiskanja", [&](QWidget* p) {
          look("preview", p);
          QTest::keyClick(p, Qt::Key_Escape);
        });
        QTest::mouseClick(browser->findChild<QPushButton*>(tender::items::kPrint), Qt::LeftButton);
        for (int i = 0; i < 300 && !preview.ran(); ++i) settle(10);
        if (!preview.ran()) faults["preview"].push_back("did not open");
      },
  };
  for (const auto& open : windows) {
    activate(frame);
    open();
  }
  keep(frame, "main-with-windows");
  for (const auto& [name, lines] : faults) EXPECT_TRUE(lines.empty()) << name << joined(lines);
  EXPECT_EQ(faults.size(), 12u);  // every window above looked at
  EXPECT_EQ(messages.seen, std::vector<std::string>{});
}

// The offer report (OBR-8) and the parallel offers report of every subgroup
// with offers, as their page models stand.
TEST(ReportLayout, NoTextOfTheTwoReportsIsCutOrRunsIntoAnother) {
  TempFolder dir("reports");
  app::demo::DemoOptions o;
  o.items = 420;
  o.registry = 1500;
  const app::demo::DemoTender plan = app::demo::planDemoTender(o);
  app::demo::writeDemoTender(plan, dir.path());
  std::set<std::pair<int, int>> subgroups;
  for (const auto& item : plan.items) subgroups.insert({item.group, item.subgroup});
  rt::HeadlessUi ui;
  std::vector<report::Document> docs;
  ui.onPreview = [&](const report::Document& d, std::string_view) { docs.push_back(d); };
  rt::Session session(ui, dir.path());
  rt::Program program(session);
  session.setProgram(&program);
  app::registerAllProcedures(program);
  for (const char* report : {"rescenami", "reparalela"}) {
    for (const auto& [group, subgroup] : subgroups) {
      docs.clear();
      program.start(report, {{"group", std::to_string(group)}, {"subgroup", std::to_string(subgroup)}});
      ASSERT_EQ(docs.size(), 1u) << report << " " << group << "/" << subgroup;
      auto lines = pageFaults(docs.front());
      if (lines.size() > 20) lines.resize(20);
      EXPECT_TRUE(lines.empty()) << report << " of subgroup " << group << "/" << subgroup << joined(lines);
    }
  }
}

// Every band of the two reports with the widest value of each column: a
// tender's largest line value or quantity prints whole, beside its
// neighbours, under the same headings as the demo's values.
TEST(ReportLayout, EveryColumnOfTheTwoReportsHoldsItsWidestValue) {
  const auto& offer = reports::offerReportBands();
  const auto& parallel = reports::parallelReportBands();
  struct Case {
    const char* report;
    report::PageLayout layout;
    const report::Band* header;
    std::vector<const report::Band*> body;
  };
  const Case cases[] = {
      {"rescenami", reports::offerReportLayout(), &offer.header, {&offer.item, &offer.offer, &offer.footer}},
      {"reparalela", reports::parallelReportLayout(), &parallel.header,
       {&parallel.item, &parallel.offer, &parallel.itemFooter, &parallel.groupFooter}},
  };
  for (const Case& c : cases) {
    report::Report r(c.report, c.layout);
    r.setPageHeader(*c.header, widestValues(*c.header));
    for (const report::Band* band : c.body) r.print(*band, widestValues(*band));
    auto lines = pageFaults(r.take());
    EXPECT_TRUE(lines.empty()) << c.report << joined(lines);
  }
}

}  // namespace
}  // namespace tdx::test
