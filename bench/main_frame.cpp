// From start to the frame shown, on a tender of 20,000 items (the demo
// generator): the start-up checks, the applicant looked up, the four item
// indexes rebuilt, the frame opened on the offscreen screen and its first
// event handled (which also opens the items browser where it is built).
// Baselines in the same process: the index rebuild alone, and an empty
// main window shown, so the ratios show what the frame adds to the two
// things it cannot avoid.

#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "app/demo_tender.h"
#include "app/procedures.h"
#include "records/store.h"
#include "runtime/context.h"
#include "runtime/qt/qt_program.h"
#include "runtime/qt/qt_ui.h"
#include "runtime/qt/qt_window_host.h"
#include "ratio_reporter.h"

namespace {

using namespace tdx;
namespace fs = std::filesystem;

constexpr std::int64_t kItems = 20000;

fs::path tender() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("tendrix-bench-frame-" + std::to_string(::getpid()));
    fs::create_directories(d);
    app::demo::DemoOptions o;
    o.items = kItems;
    o.registry = 2000;
    app::demo::writeDemoTender(app::demo::planDemoTender(o), d);
    return d;
  }();
  return dir;
}

void drainUntil(const std::function<bool()>& done) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void BM_IndexRebuildBaseline(benchmark::State& state) {
  fs::path dir = tender();
  for (auto _ : state) {
    RecordFile items(fileDef(FileId::Podatki), dir);
    if (!items.build()) state.SkipWithError(items.error().describe().c_str());
  }
}

void BM_EmptyWindowBaseline(benchmark::State& state) {
  for (auto _ : state) {
    QMainWindow w;
    w.resize(990, 620);
    w.show();
    drainUntil([&] { return w.isVisible(); });
    QCoreApplication::processEvents();
    state.PauseTiming();
    w.close();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}

void BM_StartToFrameShown(benchmark::State& state) {
  fs::path dir = tender();
  for (auto _ : state) {
    rt::QtUi ui;
    rt::Session session(ui, dir);
    ui.attach(session);
    rt::QtProgram program(session, ui);
    session.setProgram(&program);
    app::registerAllProcedures(program);
    auto id = program.start("Main");
    // Shown, and its first event handled: the title names the applicant.
    drainUntil([&] {
      QMainWindow* f = ui.host().frameWindow();
      return f && f->isVisible() && f->windowTitle().contains("Prijavitelj");
    });
    QCoreApplication::processEvents();
    state.PauseTiming();
    if (!program.running(id) || !ui.host().frameWindow()) state.SkipWithError("the frame did not open");
    program.closeAll();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}

BENCHMARK(BM_IndexRebuildBaseline)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_EmptyWindowBaseline)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StartToFrameShown)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  if (!getenv("XDG_RUNTIME_DIR")) {
    std::string dir = "/tmp/tendrix-xdg-" + std::to_string(getuid());
    mkdir(dir.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
  }
  QApplication qt(argc, argv);
  benchmark::Initialize(&argc, argv);
  std::printf("Writing the demo tender (%lld items)...\n", static_cast<long long>(kItems));
  tender();
  tdx::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto& t = reporter.times;
  double rebuild = t["BM_IndexRebuildBaseline"], window = t["BM_EmptyWindowBaseline"], start = t["BM_StartToFrameShown"];
  std::printf("\nindex rebuild alone (baseline)          %8.1f ms\n", rebuild);
  std::printf("empty main window shown (baseline)      %8.1f ms\n", window);
  std::printf("start to the frame shown                %8.1f ms  %5.2fx the two baselines together"
              "  (target under 300 ms: %s)\n",
              start, rebuild + window > 0 ? start / (rebuild + window) : 0.0, start < 300 ? "met" : "MISSED");
  std::error_code ec;
  fs::remove_all(tender(), ec);
  return 0;
}
