// The store on a database server beside the SQLite files, on the same
// tender in the same run: the demo generator's 20,000 items and 100,000
// offers, written into a folder and pushed into a schema of the server.
//
// Figures, each for the files and for the server: a page of 30 offers by
// key from a random key value; the start of the window program to its
// frame shown (the items' indexes rebuilt on the way); the import that
// replaces the offers with 100,000 rows of a dBase table. The server is the
// one TENDRIX_BENCH_SERVER (else TENDRIX_TEST_SERVER) names, a libpq
// connection string; on this machine, its Unix socket.

#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "app/demo_tender.h"
#include "app/procedures.h"
#include "ratio_reporter.h"
#include "records/layouts.h"
#include "records/server_tender.h"
#include "records/server_transfer.h"
#include "records/store.h"
#include "runtime/context.h"
#include "runtime/headless/headless_ui.h"
#include "runtime/procedure.h"
#include "runtime/qt/qt_program.h"
#include "runtime/qt/qt_ui.h"
#include "runtime/qt/qt_window_host.h"

namespace {

using namespace tdx;
namespace fs = std::filesystem;

// 64-bit, to compare with records() and to print through the long long casts.
constexpr std::int64_t kItems = 20000, kOffers = 100000;

// The first non-empty of the two variables; an empty result, which main treats as no server, when
// neither is set.
std::string server() {
  for (const char* name : {"TENDRIX_BENCH_SERVER", "TENDRIX_TEST_SERVER"})
    if (const char* v = std::getenv(name); v && *v) return v;
  return {};
}

// Both places stay empty until prepare sets them; onServer empty makes dropSchema do nothing.
struct Tender {
  fs::path folder;
  std::string schema;
  std::optional<RecordPlace> files, onServer;
  std::vector<RecordBuffer> probes;
};

Tender& tender() {
  static Tender t;
  return t;
}

bool prepare(std::string& why) {
  auto& t = tender();
  // The process id in the folder and schema names keeps concurrent runs apart.
  t.folder = fs::temp_directory_path() / ("tendrix-bench-server-" + std::to_string(::getpid()));
  fs::create_directories(t.folder);
  app::demo::DemoOptions o;
  o.items = kItems;
  o.registry = 2000;
  o.offers = kOffers;
  app::demo::writeDemoTender(app::demo::planDemoTender(o), t.folder);
  t.files = RecordPlace(t.folder);
  {
    // The replacing import's table: every offer, exported once.
    rt::HeadlessUi ui;
    // A headless session shows no windows; the braces end it before the server part begins.
    rt::Session session(ui, t.folder);
    rt::Program program(session);
    session.setProgram(&program);
    app::registerAllProcedures(program);
    program.start("izparvdbf1");
  }
  t.schema = "tendrix_bench_" + std::to_string(::getpid());
  err::Error e;
  auto tenderOnServer =
      store::ServerTender::connect(server() + " options='-c search_path=" + t.schema + "'", e);
  if (!tenderOnServer) {
    why = e.describe();
    return false;
  }
  t.onServer = RecordPlace::onServer(tenderOnServer);
  std::vector<store::Moved> moved;
  std::string where;
  // where names the failing step and goes in front of the error's description.
  if ((e = store::pushTender(t.folder, *t.onServer, false, moved, where))) {
    why = where + ": " + e.describe();
    return false;
  }
  // Key values spread like the offers' own, mostly equal to none.
  std::mt19937_64 rng(9);
  RecordFile items(fileDef(FileId::Podatki), t.folder);
  items.open();
  std::vector<Podatki> all;
  RecordBuffer b(FileId::Podatki);
  // File order reads every item once, into memory, so probes can copy real keys.
  items.setFileOrder();
  while (items.next(b)) all.push_back(b.as<Podatki>());
  for (int i = 0; i < 1000; ++i) {
    const auto& item = all[rng() % all.size()];
    RecordBuffer p(FileId::Paralela);
    p.clear();
    auto& offer = p.as<Paralela>();
    // Every key part but bcena is a real item's, so probes fall among real offers; the random
    // bcena rarely equals any.
    offer.skup = item.skup.get();
    offer.posk = item.posk.get();
    offer.sklop = item.sklop.get();
    offer.sifr = item.sifr.get();
    offer.bcena.setUnits(std::int64_t(rng() % 2000000));
    t.probes.push_back(std::move(p));
  }
  return true;
}

// A nonzero argument picks the server; both places hold the same pushed tender.
const RecordPlace& placeOf(const benchmark::State& state) {
  return state.range(0) ? *tender().onServer : *tender().files;
}

void BM_PageOf30ByKey(benchmark::State& state) {
  RecordFile f(fileDef(FileId::Paralela), placeOf(state));
  if (!f.open()) state.SkipWithError(f.error().describe().c_str());
  OrderedView view(f, Key::PAR_KSKLOP);
  std::vector<ViewRow> rows;
  std::size_t i = 0;
  const auto& probes = tender().probes;
  for (auto _ : state) {
    // Only failure is checked here, not the page's length.
    if (!view.from(probes[i++ % probes.size()], 30, rows)) state.SkipWithError(view.error().describe().c_str());
  }
}

// Pumps Qt events in slices of up to 5 ms until done is true or 20 seconds pass, and returns
// either way; callers check the outcome.
void drainUntil(const std::function<bool()>& done) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Each iteration builds a new Qt session and times from construction until the frame is visible
// with the expected title, plus one more pass of events.
void BM_StartToFrameShown(benchmark::State& state) {
  for (auto _ : state) {
    rt::QtUi ui;
    rt::Session session(ui, tender().folder, placeOf(state));
    ui.attach(session);
    rt::QtProgram program(session, ui);
    session.setProgram(&program);
    app::registerAllProcedures(program);
    auto id = program.start("Main");
    drainUntil([&] {
      QMainWindow* f = ui.host().frameWindow();
      return f && f->isVisible() && f->windowTitle().contains("Prijavitelj");
    });
    QCoreApplication::processEvents();
    state.PauseTiming();
    // Checks run paused; closeAll and five passes of events let the windows close before the next
    // iteration starts.
    if (!program.running(id) || !ui.host().frameWindow()) state.SkipWithError("the frame did not open");
    program.closeAll();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}

void BM_Uvparaladd(benchmark::State& state) {
  for (auto _ : state) {
    rt::HeadlessUi ui;
    rt::Session session(ui, tender().folder, placeOf(state));
    rt::Program program(session);
    session.setProgram(&program);
    app::registerAllProcedures(program);
    program.start("uvparaladd");
    RecordFile offers(fileDef(FileId::Paralela), placeOf(state));
    // The offer count is checked after every import, so an import that drops rows marks the run.
    if (!offers.open() || offers.records() != kOffers) state.SkipWithError("the import did not bring every offer");
  }
  // Counting rows gives a rate of rows per second beside the time.
  state.SetItemsProcessed(state.iterations() * kOffers);
}

// ArgName makes the names end "/server:0" and "/server:1", which main looks up.
BENCHMARK(BM_PageOf30ByKey)->ArgName("server")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StartToFrameShown)->ArgName("server")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
// UseRealTime adds "/real_time" to the name, as main expects.
BENCHMARK(BM_Uvparaladd)->ArgName("server")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void dropSchema() {
  auto& t = tender();
  if (!t.onServer) return;
  err::Error e;
  // CASCADE drops the schema along with every table in it; a failed connection leaves it in place,
  // and the result of exec is ignored.
  if (auto* c = t.onServer->tender()->link().main(e)) c->exec("DROP SCHEMA IF EXISTS \"" + t.schema + "\" CASCADE");
}

}  // namespace

int main(int argc, char** argv) {
  // Overwrite 0 keeps any platform already chosen.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // A per-user directory with mode 0700 is used when none is set.
  if (!getenv("XDG_RUNTIME_DIR")) {
    std::string dir = "/tmp/tendrix-xdg-" + std::to_string(getuid());
    mkdir(dir.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
  }
  // Built before benchmark::Initialize; Qt takes its own arguments out of argv first, and the
  // widgets need the application to exist.
  QApplication qt(argc, argv);
  benchmark::Initialize(&argc, argv);
  // With no server the run prints a hint and exits 0, so a missing server is not a failure.
  if (server().empty()) {
    std::printf("No database server: set TENDRIX_BENCH_SERVER (or TENDRIX_TEST_SERVER) to a libpq connection string;\n"
                "eval \"$(scripts/test-server.sh start)\" starts a throwaway one.\n");
    return 0;
  }
  std::printf("Writing the demo tender (%lld items, %lld offers) and pushing it to the server...\n",
              static_cast<long long>(kItems), static_cast<long long>(kOffers));
  std::string why;
  if (!prepare(why)) {
    std::printf("cannot prepare the tender: %s\n", why.c_str());
    dropSchema();
    return 1;
  }
  // By the full name: the arguments tell the files from the server.
  tdx::bench::RatioReporter reporter(tdx::bench::RatioReporter::Key::FullName);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto& t = reporter.times;
  auto files = [&](const char* n, const char* after = "") { return t[n + std::string("/server:0") + after]; };
  auto onServer = [&](const char* n, const char* after = "") { return t[n + std::string("/server:1") + after]; };
  // page is in microseconds; start and import are in milliseconds.
  double page = onServer("BM_PageOf30ByKey"), start = onServer("BM_StartToFrameShown", "/iterations:5"),
         import = onServer("BM_Uvparaladd", "/iterations:3/real_time");
  std::printf("\n%-26s %12s %12s %8s\n", "", "files", "server", "ratio");
  // The ratio is server over files, and 0 when the files' time is not positive.
  auto row = [](const char* what, double f, double s, const char* unit, const char* target, bool met) {
    std::printf("%-26s %9.3f %s %9.3f %s %7.2fx   target %s: %s\n", what, f, unit, s, unit, f > 0 ? s / f : 0.0, target,
                met ? "met" : "MISSED");
  };
  // Microseconds go to milliseconds here, while the target compares raw microseconds: 1500 µs
  // prints 1.500 ms and meets 2000.
  row("page of 30 offers by key", files("BM_PageOf30ByKey") / 1000, page / 1000, "ms", "under 2 ms", page < 2000);
  row("start to the frame shown", files("BM_StartToFrameShown", "/iterations:5"), start, "ms", "under 500 ms", start < 500);
  double importFiles = files("BM_Uvparaladd", "/iterations:3/real_time");
  // Met when the server is under three times the files: files 800 ms, server 2000 ms, under 2400,
  // is met.
  row("uvparaladd, 100,000 rows", importFiles, import, "ms", "within 3x the files",
      importFiles > 0 && import < 3 * importFiles);
  // The schema and folder are removed only after the table is printed.
  dropSchema();
  std::error_code ec;
  fs::remove_all(tender().folder, ec);
  return 0;
}
