// The priced offer report (rescenami) on a subgroup of 5,000 items with 3
// offers each, read from record files written by the store: the run that
// builds the page model (the store reads, the look-ups and the layout) and
// the PDF of those pages, measured separately. The baseline in the same
// process is the reading alone: the same records through the same store
// calls, with no report, which any report of these records must do.
// Prints the peak memory of the process (VmHWM).
//
//   bench_reports [--keep-pdf=FILE] [benchmark options]

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "process_memory.h"
#include "records/cp1250.h"
#include "records/layouts.h"
#include "records/store.h"
#include "reports/register.h"
#include "runtime/context.h"
#include "runtime/headless/headless_ui.h"
#include "runtime/procedure.h"
#include "runtime/report/report_render.h"

namespace {

using namespace tdx;
using bench::peakKiB;

// 5,000 items in 10 lots of 500 (sklop = 1 + i / 500 runs from 1 to 10), each with 3 offers, so
// 15,000 offer records.
constexpr int kItems = 5000;
constexpr int kOffersPerItem = 3;

// Filled from --keep-pdf=FILE in main. While it is empty, the PDF goes to a temporary file that is
// removed after measuring.
std::string keepPdf;

Decimal D(const char* s) { return Decimal::parse(s).value(); }
// Record text fields take cp1250 bytes. value() is taken directly, which relies on every text here
// being encodable; the letters used (š, ž, č and their capitals) are all in that code page.
std::string cp(const std::string& utf8) { return cp1250::fromUtf8(utf8).value(); }

// Deterministic texts of realistic lengths, Slovenian letters included.
std::string words(unsigned seed, int count) {
  static const char* vocabulary[] = {"PARACETAMOL", "tablete",  "filmsko",   "obložene", "raztopina", "za",
                                     "injiciranje", "ŠUMEČE",   "zrnca",     "žvečljive", "čepki",     "mg",
                                     "škatla",      "po",       "20",        "viala",     "ampula",    "Ž",
                                     "KLORHEKSIDIN", "pršilo", "peroralna", "suspenzija", "0,5%",     "ml"};
  std::string out;
  for (int i = 0; i < count; ++i) {
    // A linear congruential step, so the same seed gives the same words on every run. The shift by
    // 16 picks the word from the higher bits.
    seed = seed * 1103515245u + 12345u;
    if (i) out += ' ';
    out += vocabulary[(seed >> 16) % (sizeof vocabulary / sizeof *vocabulary)];
  }
  return out;
}

// Clears the buffer before the filler runs, so every field the filler leaves alone starts out
// cleared.
template <class T, class F>
RecordBuffer record(FileId id, F fill) {
  RecordBuffer b(id);
  b.clear();
  fill(b.template as<T>());
  return b;
}

// Creates the file, then opens it exclusively with its owner password. Any failure ends the
// process with status 1, since no benchmark can run without the folder.
void write(const std::filesystem::path& folder, FileId id, const std::vector<RecordBuffer>& records) {
  RecordFile f(fileDef(id), folder);
  const auto password = fileDef(id).ownerPassword;
  if (!f.create(password) || !f.open(OpenMode::exclusive(), password) || !f.stream()) {
    std::fprintf(stderr, "cannot write %s: %s\n", std::string(fileDef(id).diskName).c_str(), f.error().describe().c_str());
    std::exit(1);
  }
  // Records are added in the order the vector gives them.
  for (RecordBuffer r : records) f.add(r);
  f.close();
}

// The tender folder, written once.
const std::filesystem::path& tender() {
  // The folder name carries the process id, so two runs at once do not share files. The static
  // makes the folder on the first call only; every later call returns the same path.
  static const std::filesystem::path folder = [] {
    auto dir = std::filesystem::temp_directory_path() / ("tendrix-bench-reports-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::vector<RecordBuffer> items, offers, descriptions;
    for (int i = 0; i < kItems; ++i) {
      const unsigned s = static_cast<unsigned>(i) * 7919u;
      items.push_back(record<Podatki>(FileId::Podatki, [&](Podatki& p) {
        // Every item and offer is in group 28, subgroup 1. runReport sets this same pair in the
        // session globals, and BM_ReadOnly filters on it.
        p.skup = 28;
        p.posk = 1;
        p.sklop = static_cast<std::int16_t>(1 + i / 500);
        p.sifr = 10000 + i;
        p.nazi = cp(words(s, 3 + i % 6));
        p.faob = cp(words(s + 1, 2 + i % 4));
        p.enme = cp(words(s + 2, 1 + i % 2));
        p.koli = Decimal(1000 + i * 37 % 90000);
        p.koliane = Decimal(2000 + i * 37 % 90000);
        p.katal = cp("K" + std::to_string(i));
      }));
      descriptions.push_back(record<Opism>(FileId::Opism, [&](Opism& o) { o.sifr = 10000 + i; }));
      // The description text is set on the buffer through memo() after record() returns, not
      // through the Opism fields.
      descriptions.back().memo() = cp(words(s + 3, 5 + i % 20));
      for (int o = 0; o < kOffersPerItem; ++o) {
        offers.push_back(record<Paralela>(FileId::Paralela, [&](Paralela& p) {
          p.skup = 28;
          p.posk = 1;
          p.sklop = static_cast<std::int16_t>(1 + i / 500);
          // Each offer repeats its item's four key values, which is what the per-item view in
          // BM_ReadOnly matches on.
          p.sifr = 10000 + i;
          p.idzdr = cp(std::to_string(100000 + i * 3 + o));
          p.imezd = cp(words(s + 10 + o, 2 + o));
          p.proiz = cp(words(s + 20 + o, 2));
          p.prpak = cp(words(s + 30 + o, 3 + i % 3));
          p.em = cp("tableta");
          p.ncena = Decimal::fromUnits(12345 + 1000 * o + i, 4);
          // The gross price is rounded to four places. For i = 0 and o = 0 the net units are
          // 12345, at scale 4.
          p.bcena = (Decimal::fromUnits(12345 + 1000 * o + i, 4) * D("1.0403")).rounded(4);
          p.popust = D("5");
          p.pddv = D("9.5");
          p.pakiranje = 20;
          // The third offer of every 50th item gets kWithdrawnSort, so 100 offers (i = 0, 50, …,
          // 4950) are marked. The others keep their position o.
          p.sort = static_cast<std::int16_t>(o == 2 && i % 50 == 0 ? kWithdrawnSort : o);
        }));
      }
    }
    write(dir, FileId::Podatki, items);
    write(dir, FileId::Paralela, offers);
    write(dir, FileId::Opism, descriptions);
    // One record each for the group, the subgroup, Ponudnik and Kupec.
    write(dir, FileId::Skupine, {record<Skupine>(FileId::Skupine, [](Skupine& s) {
                                  s.skup = 28;
                                  s.nazi = cp("Zdravila za uporabo v humani medicini");
                                })});
    write(dir, FileId::Pskupine, {record<Pskupine>(FileId::Pskupine, [](Pskupine& s) {
                                   s.skup = 28;
                                   s.posk = 1;
                                   s.nazi = cp("Splošni sklop");
                                 })});
    write(dir, FileId::Ponudnik, {record<Ponudnik>(FileId::Ponudnik, [](Ponudnik& p) {
                                   p.naziv = cp("Lekarna Žalec d.o.o.");
                                   p.naslov = cp("Savinjska cesta 1");
                                   p.posta = cp("3310 Žalec");
                                 })});
    write(dir, FileId::Kupec, {record<Kupec>(FileId::Kupec, [](Kupec& k) { k.naz01 = cp("Splošna bolnišnica Celje"); })});
    return dir;
  }();
  return folder;
}

std::map<std::string, double> seconds, cpuSeconds;

double cpuNow() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Stopwatch {
  std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
  double cpu = cpuNow();
};

struct Totals {
  double wall = 0, cpu = 0;
  void add(const Stopwatch& s) {
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - s.wall).count();
    cpu += cpuNow() - s.cpu;
  }
};

// Per-iteration averages, divided by the fixed iteration count each benchmark is registered with.
void record(benchmark::State& state, const char* name, const Totals& t) {
  seconds[name] = t.wall / static_cast<double>(state.iterations());
  cpuSeconds[name] = t.cpu / static_cast<double>(state.iterations());
}

// Runs the report headless; the pages come back from its preview, copied
// only when asked (a preview does not copy them).
std::optional<report::Document> runReport(bool keep, std::size_t* pageCount = nullptr) {
  // A fresh Session and Program on each call, so every run opens the files anew and nothing
  // carries over between runs.
  rt::HeadlessUi ui;
  rt::Session session(ui, tender());
  rt::Program program(session);
  session.setProgram(&program);
  reports::registerProcedures(program);
  // Selects group 28, subgroup 1, the only pair written in tender().
  session.globals().psk = 28;
  session.globals().pps = 1;
  std::optional<report::Document> pages;
  // The callback receives the document. Only when keep is set is it copied out into pages.
  ui.onPreview = [&](const report::Document& doc, std::string_view) {
    if (pageCount) *pageCount = doc.pages.size();
    if (keep) pages = doc;
  };
  // pages and pageCount are read as soon as start returns, so the preview must arrive during
  // start. Otherwise pageCount stays 0 and the result is empty, which both benchmarks treat as a
  // failure.
  program.start("rescenami");
  return pages;
}

// Baseline: the records the report reads, read through the same store
// calls (the items in their key order a page at a time, the description
// of each, the subgroup and group once, each item's offers through a view
// of that item), with nothing printed.
void BM_ReadOnly(benchmark::State& state) {
  tender();
  const FileDef& par = fileDef(FileId::Paralela);
  // Field indexes of the offer file, looked up by name once, outside the timed loop.
  const int skup = par.findField("SKUP"), posk = par.findField("POSK"), sklop = par.findField("SKLOP"),
            sifr = par.findField("SIFR");
  Totals total;
  for (auto _ : state) {
    Stopwatch start;
    RecordFile items(fileDef(FileId::Podatki), tender()), offers(par, tender()), opism(fileDef(FileId::Opism), tender()),
        psk(fileDef(FileId::Pskupine), tender()), sku(fileDef(FileId::Skupine), tender());
    for (RecordFile* f : {&items, &offers, &opism, &psk, &sku}) f->open();
    RecordBuffer d(FileId::Opism), s(FileId::Pskupine), g(FileId::Skupine);
    s.as<Pskupine>().skup = 28;
    s.as<Pskupine>().posk = 1;
    // The results are only summed into read, which DoNotOptimize keeps alive.
    std::size_t read = psk.get(Key::PSK_KSKUP, s);
    g.as<Skupine>().skup = 28;
    read += sku.get(Key::SKU_KSKUP, g);
    // The items of subgroup 28/1 in POD_KSKUP order, read 64 rows at a time.
    OrderedView view(items, Key::POD_KSKUP, {Condition::eq(0, 28), Condition::eq(1, 1)});
    std::vector<ViewRow> rows, itemOffers;
    // Each page after the first starts after the mark of the previous page's last row. The loop
    // stops when a call fails or returns no rows.
    for (bool ok = view.first(64, rows); ok && !rows.empty(); ok = view.after(rows.back().mark, 64, rows)) {
      for (const ViewRow& r : rows) {
        const Podatki& pod = r.record.as<Podatki>();
        d.clear();
        d.as<Opism>().sifr = pod.sifr.get();
        read += opism.get(Key::OMAT_KSIFRA, d);
        // A new view for each item, narrowed by all four key fields. Asking for 8 rows covers the
        // 3 offers an item has, so one call reads them all.
        OrderedView mine(offers, Key::PAR_KSKLOP,
                         {Condition::eq(skup, pod.skup.get()), Condition::eq(posk, pod.posk.get()),
                          Condition::eq(sklop, pod.sklop.get()), Condition::eq(sifr, pod.sifr.get())});
        if (mine.first(8, itemOffers)) read += itemOffers.size();
      }
      // A page shorter than 64 rows is the last one, so this saves a further call that would
      // return nothing.
      if (static_cast<int>(rows.size()) < 64) break;
    }
    benchmark::DoNotOptimize(read);
    total.add(start);
  }
  record(state, "read", total);
}

void BM_PageModel(benchmark::State& state) {
  tender();
  Totals total;
  std::size_t pages = 0;
  for (auto _ : state) {
    Stopwatch start;
    pages = 0;
    // The whole run is timed, including the session set-up and the opening of the files.
    runReport(false, &pages);
    total.add(start);
    // No pages means the report never previewed. Timing further runs would measure nothing useful,
    // so the benchmark stops here.
    if (pages == 0) {
      state.SkipWithError("the report showed nothing");
      break;
    }
  }
  state.counters["pages"] = static_cast<double>(pages);
  state.counters["peak_MiB"] = static_cast<double>(peakKiB()) / 1024;
  record(state, "model", total);
}

void BM_Pdf(benchmark::State& state) {
  // The report runs once, untimed, and keeps its pages. Only writing them is measured, with each
  // iteration overwriting the same file.
  const auto doc = runReport(true);
  if (!doc) {
    state.SkipWithError("the report showed nothing");
    return;
  }
  const std::filesystem::path file =
      keepPdf.empty() ? std::filesystem::temp_directory_path() / "tendrix-bench-reports.pdf" : std::filesystem::path(keepPdf);
  Totals total;
  for (auto _ : state) {
    Stopwatch start;
    std::string error;
    if (!report::writePdf(*doc, file, &error)) state.SkipWithError(error.c_str());
    total.add(start);
  }
  state.counters["pages"] = static_cast<double>(doc->pages.size());
  // The size is that of the file the last iteration wrote.
  state.counters["MiB_pdf"] = static_cast<double>(std::filesystem::file_size(file)) / (1024 * 1024);
  state.counters["peak_MiB"] = static_cast<double>(peakKiB()) / 1024;
  record(state, "pdf", total);
  if (keepPdf.empty()) std::filesystem::remove(file);
}

BENCHMARK(BM_ReadOnly)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PageModel)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Pdf)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--keep-pdf=", 11) == 0)
      keepPdf = argv[i] + 11;
    else
      args.push_back(argv[i]);
  }
  int n = static_cast<int>(args.size());
  // Uses offscreen unless the caller chose a platform, so the run needs no display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&n, args.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The tender folder is removed after all benchmarks have run and before the summary is printed.
  std::filesystem::remove_all(tender());

  std::printf("\nrescenami: %d items, %d offers each, from the store\n", kItems, kOffersPerItem);
  std::printf("  %-32s %9s %9s %16s\n", "", "real", "CPU", "CPU / reading");
  // Ratios are taken against the reading baseline's CPU time. A benchmark a filter left out prints
  // no line, and the targets are only printed, never checked.
  auto show = [](const char* what, const char* key, double target) {
    if (!seconds.count(key)) return;
    std::printf("  %-32s %7.3f s %7.3f s", what, seconds[key], cpuSeconds[key]);
    if (cpuSeconds.count("read") && cpuSeconds["read"] > 0) std::printf(" %14.1f x", cpuSeconds[key] / cpuSeconds["read"]);
    if (target > 0) std::printf("   (target under %.0f s)", target);
    std::printf("\n");
  };
  show("reading only (baseline)", "read", 0);
  show("page model (the whole run)", "model", 1);
  show("PDF from the page model", "pdf", 3);
  // Read at the end, so the figure covers the whole run, including writing the tender folder.
  std::printf("  %-32s %7.1f MiB   (target under 200 MB)\n", "peak memory (VmHWM)", static_cast<double>(peakKiB()) / 1024);
  return 0;
}
