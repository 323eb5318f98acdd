// The store on a tender of realistic size: 20,000 items, 30,000 registered
// medicines, 100,000 offers, generated here with a fixed seed.
//
// Figures: rebuilding the four item indexes; a page of 30 offers by key from
// a random key value, forwards and backwards (through an ordered view and
// through next/previous); opening a file; 100,000 streamed adds beside a
// plain SQLite insert loop of the same rows into a table with the same three
// indexes, with the ratio of the two printed at the end.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "process_memory.h"
#include "records/cp1250.h"
#include "records/layouts.h"
#include "records/store.h"

namespace tdx {
namespace {

namespace fs = std::filesystem;

// Sizes shared by the generators below; kMedicines also bounds the codes offers point to, so
// "A%05d" of any offer (0 to 29999) names a registry row that Tender writes with the same format.
constexpr int kItems = 20000, kMedicines = 30000, kOffers = 100000;

// Plausible Windows-1250 text: words of Slovenian syllables.
class Words {
 public:
  // A fixed seed gives the same stream every run; each user takes its own seed (1 for Tender, 3
  // for offers, 9 for probes, 11 for typed names), so changing one generator's calls leaves the
  // others' data unchanged.
  explicit Words(std::uint64_t seed) : rng_(seed) {}
  std::string text(int minLen, int maxLen) {
    static const char* syllables[] = {"ka", "mi", "lo", "\xE8" "e", "\x9A" "o", "\x9E" "a", "tri", "pro",
                                      "dol", "ni", "va", "zi", "\xE6" "i", "ra", "st", "en", "ol", "tab"};
    // The length is uniform in [minLen, maxLen], which needs maxLen >= minLen; text(10, 60) draws
    // rng % 51 and gives 10 to 60.
    int len = minLen + int(rng_() % unsigned(maxLen - minLen + 1));
    std::string s;
    // Whole syllables are added until the string reaches len, and resize then cuts the last one
    // short, so a space drawn just before the cut can leave a trailing space: len 3 from "ka", "
    // ", "mi" gives "ka ".
    while (int(s.size()) < len) {
      // A space is only drawn once something is written, so the text never starts with one.
      if (!s.empty() && rng_() % 4 == 0) s += ' ';
      s += syllables[rng_() % (sizeof syllables / sizeof *syllables)];
      // Size 2 is reached only right after a two-byte first syllable, so only those get a capital
      // first letter, half of the time; a three-byte first syllable never does.
      if (s.size() == 2 && rng_() % 2) s[0] = char(cp1250::upper((unsigned char)s[0]));
    }
    s.resize(std::size_t(len));
    return s;
  }
  // Each of the n characters is an independent decimal digit, so leading zeros occur.
  std::string digits(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += char('0' + rng_() % 10);
    return s;
  }
  // Raw draws come from the same stream as the text, so inserting or reordering any call shifts
  // all later generated values.
  std::uint64_t next() { return rng_(); }

 private:
  std::mt19937_64 rng_;
};

// The four key parts of an item, kept so offers can be given keys of items that exist.
struct ItemKey {
  int skup, posk, sklop, sifr;
};

// Each offer copies the key of a random item, so offers gather under real items. With seed 3 the
// rows are the same every run, and Tender keeps them for the streamed-add and SQLite benchmarks to
// write again.
std::vector<RecordBuffer> makeOffers(const std::vector<ItemKey>& items) {
  Words w(3);
  std::vector<RecordBuffer> rows;
  rows.reserve(kOffers);
  for (int i = 0; i < kOffers; ++i) {
    RecordBuffer b(FileId::Paralela);
    b.clear();
    auto& p = b.as<Paralela>();
    const auto& item = items[w.next() % items.size()];
    p.skup = std::int16_t(item.skup);
    p.posk = std::int16_t(item.posk);
    p.sklop = std::int16_t(item.sklop);
    p.sifr = item.sifr;
    p.doba = "12345678";
    p.imezd = w.text(10, 60);
    p.proiz = w.text(8, 30);
    p.prpak = w.text(20, 120);
    p.em = "tableta";
    // Nine in ten offers get a 13-character code starting "383"; the rest keep what clear left.
    if (w.next() % 10) p.ean = "383" + w.digits(10);
    char code[8];
    // "A" plus five digits and the terminator fit the 8 bytes; 1234 gives "A01234".
    std::snprintf(code, sizeof code, "A%05d", int(w.next() % kMedicines));
    p.idzdr = code;
    p.ncena.setUnits(std::int64_t(w.next() % 5000000));
    p.popust.setUnits(std::int64_t(w.next() % 1000));
    p.pddv.setUnits(950);
    p.bcena.setUnits(std::int64_t(w.next() % 2000000));
    // About one offer in twenty gets kWithdrawnSort; the second draw happens only for the others,
    // which get 0 to 8.
    p.sort = std::int16_t(w.next() % 20 == 0 ? kWithdrawnSort : w.next() % 9);
    p.pakiranje = std::int32_t(1 + w.next() % 100);
    p.ncena_az.setUnits(std::int64_t(w.next() % 5000000));
    p.bcena_az.setUnits(std::int64_t(w.next() % 5000000));
    p.kfaktor.setUnits(1000000);
    p.ncena_kf.setUnits(std::int64_t(w.next() % 5000000));
    rows.push_back(std::move(b));
  }
  return rows;
}

// The tender, written once per run into a temporary folder.
struct Tender {
  fs::path folder;
  std::vector<ItemKey> items;
  std::vector<RecordBuffer> offers;

  // Files are written in order: items first, since offers take their keys from them, then the
  // registry, then offers, then the empty sealed buyer file. Each follows create, exclusive open,
  // stream, add and close.
  Tender() {
    // mkdtemp rewrites the XXXXXX in place, so the template has to be a writable array.
    char tmpl[] = "/tmp/tendrix-bench-store-XXXXXX";
    folder = mkdtemp(tmpl);
    Words w(1);
    RecordFile pod(fileDef(FileId::Podatki), folder);
    pod.create();
    pod.open(OpenMode::exclusive());
    pod.stream();
    for (int i = 0; i < kItems; ++i) {
      RecordBuffer b(FileId::Podatki);
      b.clear();
      auto& p = b.as<Podatki>();
      // sifr is 10000000 + i, so every item key is distinct; i = 45 gives skup 16, posk 2, a
      // random sklop of 1 to 5 and sifr 10000045.
      ItemKey k{1 + i % 30, 1 + (i / 30) % 20, 1 + int(w.next() % 5), 10000000 + i};
      items.push_back(k);
      p.skup = std::int16_t(k.skup);
      p.posk = std::int16_t(k.posk);
      p.sklop = std::int16_t(k.sklop);
      p.sifr = k.sifr;
      p.nazi = w.text(20, 90);
      p.faob = w.text(8, 40);
      p.enme = "kos";
      p.koli.setUnits(std::int64_t(w.next() % 10000000));
      p.koliane.setUnits(std::int64_t(w.next() % 10000000));
      p.doba = "12345678";
      pod.add(b);
    }
    pod.close();

    RecordFile reg(fileDef(FileId::Zdravnet), folder);
    reg.create();
    reg.open(OpenMode::exclusive());
    reg.stream();
    for (int i = 0; i < kMedicines; ++i) {
      RecordBuffer b(FileId::Zdravnet);
      b.clear();
      auto& z = b.as<Zdravnet>();
      char code[8];
      std::snprintf(code, sizeof code, "A%05d", i);
      z.idzdr = code;
      z.imeregistr = w.text(15, 80);
      // Four in five registry rows get a code.
      if (w.next() % 5) z.crtnakoda = "383" + w.digits(10);
      z.faob = w.text(5, 40);
      z.kolenote = std::int16_t(1 + w.next() % 100);
      z.pakiranje = w.text(20, 150);
      z.atc = "N02BA" + w.digits(2);
      z.ncena.setUnits(std::int64_t(w.next() % 5000000));
      reg.add(b);
    }
    reg.close();

    // The offers stay in memory after being written so later benchmarks can add the identical
    // rows.
    offers = makeOffers(items);
    RecordFile par(fileDef(FileId::Paralela), folder);
    par.create();
    par.open(OpenMode::exclusive());
    par.stream();
    for (auto& b : offers) par.add(b);
    par.close();

    // The buyer file is only created with the password, and holds no records; the open benchmarks
    // read it.
    RecordFile buyer(fileDef(FileId::Kupec), folder);
    buyer.create(kKupecPassword);
  }
  // The error code keeps removal from throwing during static destruction at exit.
  ~Tender() {
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
};

// A function-local static is built on first call, once per process; each benchmark calls it before
// its timing loop, so generation is never timed.
Tender& tender() {
  static Tender t;
  return t;
}

void BM_RebuildItemIndexes(benchmark::State& state) {
  RecordFile f(fileDef(FileId::Podatki), tender().folder);
  // Skipping before the loop means the loop runs no iterations.
  if (!f.open(OpenMode::exclusive())) state.SkipWithError(f.error().describe().c_str());
  for (auto _ : state)
    if (!f.build()) state.SkipWithError(f.error().describe().c_str());
}
BENCHMARK(BM_RebuildItemIndexes)->Unit(benchmark::kMillisecond);

// Key values spread like the offers' own, but mostly not equal to any.
std::vector<RecordBuffer> probes(int n) {
  // Every part of the key but bcena comes from a real item, so probes fall among an item's offers,
  // while a random bcena is rarely equal to any offer's.
  Words w(9);
  std::vector<RecordBuffer> out;
  const auto& items = tender().items;
  for (int i = 0; i < n; ++i) {
    RecordBuffer b(FileId::Paralela);
    b.clear();
    const auto& item = items[w.next() % items.size()];
    auto& p = b.as<Paralela>();
    p.skup = std::int16_t(item.skup);
    p.posk = std::int16_t(item.posk);
    p.sklop = std::int16_t(item.sklop);
    p.sifr = item.sifr;
    p.bcena.setUnits(std::int64_t(w.next() % 2000000));
    out.push_back(std::move(b));
  }
  return out;
}

// range(0) is 1 for forward pages and 0 for backward ones.
void BM_OfferPageByKeyView(benchmark::State& state) {
  bool forward = state.range(0) != 0;
  RecordFile f(fileDef(FileId::Paralela), tender().folder);
  f.open();
  OrderedView view(f, Key::PAR_KSKLOP);
  auto keys = probes(1000);
  std::vector<ViewRow> rows;
  std::size_t i = 0;
  for (auto _ : state) {
    // The index cycles through 1000 probes, so consecutive iterations start from different keys.
    const auto& probe = keys[i++ % keys.size()];
    // Backwards, the mark is made from the probe with the largest possible position as its
    // tie-breaker, and the page is the 30 rows before that mark.
    bool ok = forward ? view.from(probe, 30, rows)
                      : view.before(view.markOf(probe, Position{INT64_MAX}), 30, rows);
    // Fewer than 30 rows counts as a failure.
    if (!ok || rows.size() != 30) state.SkipWithError("short page");
  }
}
BENCHMARK(BM_OfferPageByKeyView)->Arg(1)->Arg(0)->ArgName("forward")->Unit(benchmark::kMicrosecond);

void BM_OfferPageByKeyNext(benchmark::State& state) {
  bool forward = state.range(0) != 0;
  RecordFile f(fileDef(FileId::Paralela), tender().folder);
  f.open();
  auto keys = probes(1000);
  RecordBuffer buf(FileId::Paralela);
  std::size_t i = 0;
  for (auto _ : state) {
    // setKey repositions the cursor each iteration, so one page never continues from the previous
    // one.
    f.setKey(Key::PAR_KSKLOP, keys[i++ % keys.size()]);
    for (int n = 0; n < 30; ++n)
      if (!(forward ? f.next(buf) : f.previous(buf))) state.SkipWithError("short page");
  }
}
BENCHMARK(BM_OfferPageByKeyNext)->Arg(1)->Arg(0)->ArgName("forward")->Unit(benchmark::kMicrosecond);

// The registry browser's locator: a page by name from typed letters.
void BM_RegistryPageByName(benchmark::State& state) {
  RecordFile f(fileDef(FileId::Zdravnet), tender().folder);
  f.open();
  OrderedView view(f, Key::RZDR_KIME);
  Words w(11);
  std::vector<std::string> typed;
  // Typed prefixes are 1 to 4 bytes and may begin with a capital; the page's result is not
  // checked, so an empty page still counts.
  for (int i = 0; i < 1000; ++i) typed.push_back(w.text(1, 4));
  std::vector<ViewRow> rows;
  std::size_t i = 0;
  for (auto _ : state) view.fromText(typed[i++ % typed.size()], 30, rows);
}
BENCHMARK(BM_RegistryPageByName)->Unit(benchmark::kMicrosecond);

// One RecordFile is reused; each iteration times a full open and the close after it.
void BM_OpenOffers(benchmark::State& state) {
  RecordFile f(fileDef(FileId::Paralela), tender().folder);
  for (auto _ : state) {
    if (!f.open()) state.SkipWithError(f.error().describe().c_str());
    f.close();
  }
}
BENCHMARK(BM_OpenOffers)->Unit(benchmark::kMicrosecond);

void BM_OpenSealedBuyer(benchmark::State& state) {
  RecordFile f(fileDef(FileId::Kupec), tender().folder);
  for (auto _ : state) {
    if (!f.open(OpenMode::shared(), kKupecPassword)) state.SkipWithError(f.error().describe().c_str());
    f.close();
  }
}
BENCHMARK(BM_OpenSealedBuyer)->Unit(benchmark::kMillisecond);

// A 3 GiB sparse "kupec.dat": refused before any of it is read, so in
// about the time of a look at its size and without its memory. The peak
// memory above what the process held before is reported beside the time.
long oversizedPeakKiB = 0;
// Kept outside the function because printRatios reads it after all runs; each iteration can only
// raise it.
void BM_RefuseOversizedSealedBuyer(benchmark::State& state) {
  const fs::path folder = tender().folder / "oversized";
  fs::create_directories(folder);
  {
    std::ofstream sparse(folder / "kupec.dat", std::ios::binary);
    // Seeking to 3 GiB minus one and writing one byte makes a file of exactly 3 << 30 bytes; where
    // the file system supports holes, the rest is never written.
    sparse.seekp((std::streamoff(3) << 30) - 1);
    sparse.put('\0');
  }
  RecordFile f(fileDef(FileId::Kupec), folder);
  for (auto _ : state) {
    // The meter takes its baseline while the clock is paused.
    state.PauseTiming();
    const bench::PeakMeter meter;
    state.ResumeTiming();
    // Only a failed open with err::InvalidFile passes; a successful open or any other error marks
    // the run.
    if (f.open(OpenMode::shared(), kKupecPassword) || f.error().code != err::InvalidFile)
      state.SkipWithError("a 3 GiB sealed file was not refused as invalid");
    oversizedPeakKiB = std::max(oversizedPeakKiB, meter.extraKiB());
  }
  state.counters["peak_extra_MiB"] = double(oversizedPeakKiB) / 1024;
  // The 3 GiB file is removed so it does not stay in the tender's folder.
  fs::remove_all(folder);
}
BENCHMARK(BM_RefuseOversizedSealedBuyer)->Unit(benchmark::kMicrosecond);

// Each iteration makes a new offers file in a subfolder; create, open and close are untimed, while
// stream, the adds and flush are timed.
void BM_StreamedAdds(benchmark::State& state) {
  auto& t = tender();
  fs::path folder = t.folder / "streamed";
  fs::create_directories(folder);
  for (auto _ : state) {
    state.PauseTiming();
    RecordFile f(fileDef(FileId::Paralela), folder);
    f.create();
    f.open(OpenMode::exclusive());
    state.ResumeTiming();
    f.stream();
    for (auto& b : t.offers)
      if (!f.add(b)) state.SkipWithError(f.error().describe().c_str());
    // flush is timed, so writes still buffered after the last add count toward the result.
    f.flush();
    state.PauseTiming();
    f.close();
    state.ResumeTiming();
  }
}
// Iterations(3) adds "/iterations:3" to the run's name, which printRatios looks up.
BENCHMARK(BM_StreamedAdds)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same rows as plain values, prepared before the clock starts, inserted
// with one prepared statement in one transaction into a table with the
// three offer indexes.
void BM_PlainInsertLoop(benchmark::State& state) {
  auto& t = tender();
  const auto& def = fileDef(FileId::Paralela);
  // text picks bind_text or bind_int64; decimals go in as their raw units.
  struct Value {
    bool text;
    std::int64_t number;
    std::string utf8;
  };
  std::vector<std::vector<Value>> rows;
  for (const auto& b : t.offers) {
    std::vector<Value> row;
    for (const auto& f : def.fields) {
      // Strings are converted to UTF-8 here, once, so conversion is not timed; values stay in
      // def.fields order.
      if (f.type == FieldType::String) row.push_back({true, 0, cp1250::toUtf8(field::getText(b, f))});
      else if (f.type == FieldType::Decimal) row.push_back({false, field::getUnits(b, f), {}});
      else row.push_back({false, field::getInt(b, f), {}});
    }
    rows.push_back(std::move(row));
  }
  // Columns and placeholders share def.fields order, so placeholder i + 1 matches row[i]; three
  // fields give "A,B,C" and "?,?,?".
  std::string columns, marks;
  for (const auto& f : def.fields) {
    columns += std::string(columns.empty() ? "" : ",") + std::string(f.name);
    marks += marks.empty() ? "?" : ",?";
  }
  fs::path file = t.folder / "plain.db";
  for (auto _ : state) {
    state.PauseTiming();
    // Removing the file gives every iteration an empty database; a missing file is not an error
    // here.
    fs::remove(file);
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    // DELETE journaling with FULL synchronous syncs each commit to disk.
    sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    // An autoincrement id, then one column per field: TEXT for strings, INTEGER for everything
    // else.
    std::string ddl = "CREATE TABLE PARALELA(id INTEGER PRIMARY KEY AUTOINCREMENT";
    for (const auto& f : def.fields)
      ddl += std::string(",") + std::string(f.name) + (f.type == FieldType::String ? " TEXT" : " INTEGER");
    ddl += ");CREATE INDEX KCRTNA ON PARALELA(EAN);"
           "CREATE INDEX KSKLOP ON PARALELA(SKUP,POSK,SKLOP,SIFR,BCENA,SORT);"
           "CREATE INDEX KIDZDR ON PARALELA(IDZDR);";
    sqlite3_exec(db, ddl.c_str(), nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    std::string sql = "INSERT INTO PARALELA(" + columns + ") VALUES(" + marks + ")";
    // The statement is prepared once per iteration, before the clock restarts.
    sqlite3_prepare_v2(db, sql.c_str(), -1, &ins, nullptr);
    state.ResumeTiming();
    // One transaction around all 100,000 inserts, so there is one commit.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const auto& row : rows) {
      for (std::size_t i = 0; i < row.size(); ++i) {
        if (row[i].text)
          sqlite3_bind_text(ins, int(i) + 1, row[i].utf8.data(), int(row[i].utf8.size()), SQLITE_STATIC);
        else
          sqlite3_bind_int64(ins, int(i) + 1, row[i].number);
      }
      sqlite3_step(ins);
      // reset lets the statement run again; each column is bound anew on the next row.
      sqlite3_reset(ins);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    // Finalizing and closing are untimed.
    state.PauseTiming();
    sqlite3_finalize(ins);
    sqlite3_close(db);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PlainInsertLoop)->Unit(benchmark::kMillisecond)->Iterations(3);

// Keeps the time of every run so the store's adds can be set against the
// plain loop of the same process.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Records each run's adjusted real time by name, in that benchmark's own unit, then prints as
  // usual.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) ms_[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void printRatios() const {
    // The names carry "/iterations:3" because both benchmarks fix their iteration count; both are
    // in milliseconds, so the ratio has no unit.
    auto ours = ms_.find("BM_StreamedAdds/iterations:3"), base = ms_.find("BM_PlainInsertLoop/iterations:3");
    if (ours != ms_.end() && base != ms_.end())
      std::printf("\n100,000 offers: streamed adds %.0f ms, plain insert loop %.0f ms, ratio %.2f (target 1.5)\n",
                  ours->second, base->second, ours->second / base->second);
    // The refusal is timed in microseconds and divided by 1000 for milliseconds, so 250 µs prints
    // as 0.250 ms; the real open is already in milliseconds.
    auto refused = ms_.find("BM_RefuseOversizedSealedBuyer"), opened = ms_.find("BM_OpenSealedBuyer");
    if (refused != ms_.end() && opened != ms_.end())
      std::printf("3 GiB sealed buyer file refused in %.3f ms (a real one opens in %.1f ms), %.1f MiB of memory "
                  "at most (targets: well under a second, under 50 MiB)\n",
                  refused->second / 1000, opened->second, double(oversizedPeakKiB) / 1024);
  }

 private:
  // Keyed by full run name; a later run with the same name replaces the earlier one.
  std::map<std::string, double> ms_;
};

}  // namespace
}  // namespace tdx

// A benchmark filtered out leaves no entry, and printRatios then skips that line.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  tdx::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatios();
  benchmark::Shutdown();
  return 0;
}
