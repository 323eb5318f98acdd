// The bid check (rekontrola) of the whole tender at the size the issue asks
// for: the demo tender with 20,000 items, 30,000 registry medicines and
// 100,000 offers, written by the demo's own writers. Measured:
//
//   reading  the baseline: the items, the offers (each in its key order,
//            a page at a time, through the store's ordered views) and the
//            registry (file order), with nothing checked; any check of
//            these records must read them;
//   check    the check as the window and the command line run it: its
//            progress run ticking back to back, every rule, the OBR-8
//            totals of every subgroup;
//   printout the page model of the printout of those findings.
//
// Prints the figures, the ratio of each to the reading, and the peak memory
// of the process (VmHWM) after the reading (the demo written), the check
// and the printout.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QGuiApplication>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "app/demo_tender.h"
#include "process_memory.h"
#include "ratio_reporter.h"
#include "records/store.h"
#include "reports/bid_check.h"
#include "reports/bid_check_printout.h"
#include "reports/bid_check_run.h"
#include "reports/view_reader.h"
#include "runtime/context.h"
#include "runtime/headless/headless_ui.h"

namespace {

using namespace tdx;
using bench::peakKiB;
namespace fs = std::filesystem;

constexpr std::int64_t kItems = 20000, kRegistry = 30000, kOffers = 100000;

const fs::path& tender() {
  static const fs::path folder = [] {
    auto dir = fs::temp_directory_path() / ("tendrix-bench-bid-check-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    app::demo::DemoOptions o;
    o.items = kItems;
    o.registry = kRegistry;
    o.offers = kOffers;
    app::demo::writeDemoTender(app::demo::planDemoTender(o), dir);
    return dir;
  }();
  return folder;
}

std::map<std::string, double> peakMiB;
std::optional<reports::CheckResult> lastResult;
std::size_t findings = 0, subgroups = 0, pages = 0;

void BM_Reading(benchmark::State& state) {
  tender();
  for (auto _ : state) {
    std::size_t read = 0;
    RecordFile items(fileDef(FileId::Podatki), tender()), offers(fileDef(FileId::Paralela), tender()),
        registry(fileDef(FileId::Zdravnet), tender());
    for (RecordFile* f : {&items, &offers, &registry}) f->open();
    RecordBuffer b(FileId::Podatki), o(FileId::Paralela), z(FileId::Zdravnet);
    reports::ViewReader itemReader(items, Key::POD_KSKLOP, {}, 256), offerReader(offers, Key::PAR_KSKLOP, {}, 512);
    while (itemReader.next(b)) ++read;
    while (offerReader.next(o)) ++read;
    registry.setFileOrder();
    while (registry.next(z)) ++read;
    benchmark::DoNotOptimize(read);
    if (read != std::size_t(kItems + kOffers + kRegistry)) state.SkipWithError("not every record was read");
  }
  // The demo's writers have run by now: what the check adds is above this.
  peakMiB["reading"] = double(peakKiB()) / 1024;
}

void BM_Check(benchmark::State& state) {
  tender();
  for (auto _ : state) {
    rt::HeadlessUi ui;
    rt::Session session(ui, tender());
    rt::Context ctx(session);
    const reports::BidCheckFiles files = reports::useCheckFiles(ctx);
    auto run = std::make_shared<reports::BidCheckRun>(ctx, reports::CheckScope::whole(), files,
                                                      [](std::optional<reports::CheckResult> r) { lastResult = std::move(r); });
    reports::BidCheckRun::start(run, "rekontrola", false);
    reports::releaseCheckFiles(ctx, files);
    if (!lastResult) state.SkipWithError("the check did not finish");
  }
  if (lastResult) {
    findings = lastResult->findings.size();
    subgroups = lastResult->subgroups.size();
  }
  peakMiB["check"] = double(peakKiB()) / 1024;
}

void BM_Printout(benchmark::State& state) {
  if (!lastResult) {
    state.SkipWithError("no check to print");
    return;
  }
  reports::PrintoutHeading heading;
  heading.bidderName = "Brinjevec Medika d.o.o.";
  heading.scope = "Celotna ponudba";
  for (auto _ : state) pages = reports::bidCheckPrintout(*lastResult, heading).pages.size();
  peakMiB["printout"] = double(peakKiB()) / 1024;
}

BENCHMARK(BM_Reading)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Check)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Printout)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  tdx::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(tender(), ec);

  auto& t = reporter.times;
  std::printf("\nrekontrola, whole tender: %lld items, %lld registry medicines, %lld offers (the demo's writers)\n",
              static_cast<long long>(kItems), static_cast<long long>(kRegistry), static_cast<long long>(kOffers));
  std::printf("  %zu findings, %zu subgroups, %zu pages of printout\n", findings, subgroups, pages);
  auto show = [&](const char* what, const char* key, const char* target) {
    if (!t.count(key)) return;
    std::printf("  %-36s %9.3f s", what, t[key] / 1e3);
    if (t.count("BM_Reading") && t["BM_Reading"] > 0) std::printf(" %7.1f x reading", t[key] / t["BM_Reading"]);
    std::printf("   %s\n", target);
  };
  show("reading only (baseline)", "BM_Reading", "");
  show("the check (progress run, all rules)", "BM_Check", "(target under 2 s)");
  show("printout page model", "BM_Printout", "");
  for (const char* what : {"reading", "check", "printout"})
    if (peakMiB.count(what)) std::printf("  peak memory after the %-14s %9.1f MiB\n", what, peakMiB[what]);
  return 0;
}
