// Workbooks next to the dBase tables, 100,000 offers, in the same run:
//
// - the offers export with prices (izparvdbf1) end to end, which writes the
//   table, its indexes and now the workbook, and the workbook step alone
//   (the finished table made into "PARALDBF.xlsx"): the export's dBase part
//   is the difference;
// - uvparaladd and uvparvdat end to end reading the same 100,000 rows from
//   "PARALDBF.DBF" and from "PARALDBF.xlsx";
// - the rows alone: read through the table's reader and the sheet's;
// - libxlsxwriter alone writing cells of the same kinds and sizes, the
//   floor under the workbook step.
//
// Memory: the peak the process takes above what it held before, for the
// workbook step and the sheet's reading at 25,000 and at 100,000 rows (the
// writer's constant-memory mode and the streamed sheet: it should not grow
// with the rows), and for the imports reading the workbook.
//
// Targets: the workbook path within 3x of the dBase path; memory bounded.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "exchange/dbf_table.h"
#include "exchange/table_rows.h"
#include "exchange/workbook_reader.h"
#include "exchange/workbook_writer.h"
#include "process_memory.h"
#include "records/cp1250.h"
#include "records/layouts.h"
#include "records/store.h"
#include "runtime/context.h"
#include "runtime/headless/headless_ui.h"
#include "runtime/procedure.h"
#include "transfer/register.h"

namespace {

using namespace tdx;
namespace fs = std::filesystem;

// kRows and kFewRows are the two table sizes; the workbook step and the sheet read are each
// measured at both.
constexpr int kRows = 100000;
constexpr int kFewRows = 25000;
constexpr int kMedicines = 30000;
constexpr int kItems = 5000;

// Made once, on first use; the process id keeps concurrent runs apart.
const fs::path& base() {
  static const fs::path p = [] {
    auto f = fs::temp_directory_path() / ("tendrix-bench-workbooks-" + std::to_string(::getpid()));
    fs::create_directories(f);
    return f;
  }();
  return p;
}
// The imports read here; the export writes there.
fs::path importFolder() { return base() / "import"; }
fs::path exportFolder() { return base() / "export"; }

// "M" plus five digits, 42 giving "M00042".
std::string code(int medicine) {
  char c[8];
  std::snprintf(c, sizeof c, "M%05d", medicine);
  return c;
}

// Any failure in create, open, stream or add aborts the process, so a benchmark never runs on a
// partial fixture.
template <class Fill>
void writeRecords(const fs::path& folder, FileId id, std::size_t n, Fill fill) {
  RecordFile f(fileDef(id), folder);
  if (!f.create() || !f.open(OpenMode::exclusive()) || !f.stream()) std::abort();
  RecordBuffer buf(id);
  for (std::size_t i = 0; i < n; ++i) {
    buf.clear();
    fill(int(i), buf);
    if (!f.add(buf)) std::abort();
  }
  f.close();
}

void writeTable(const fs::path& path, int rows) {
  dbf::Table t;
  if (!t.create(path, dbf::kParaldbf) || !t.open(path, dbf::kParaldbf, OpenMode::exclusive())) std::abort();
  dbf::Record r(dbf::kParaldbf);
  for (int i = 0; i < rows; ++i) {
    // Item codes cycle through 10000 to 14999, the same numbers as the sifr values written for
    // items.
    const std::string item = std::to_string(10000 + i % kItems);
    // Codes run modulo 31500, so they reach M31499, past the registry's M00000 to M29999; i = 4
    // gives 31676 % 31500 = 176, "M00176".
    const std::string medicine = code((i * 7919) % (kMedicines + kMedicines / 20));
    r.clear();
    r.setNumber("SKUP", 1 + i % 30);
    r.setNumber("POSK", 1 + i % 20);
    r.setNumber("SKLOP", i % 50);
    r.setText("SIFR", item);
    r.setText("NAZI", "Postavka " + item + " \xE8\x9A\x9E");
    r.setText("FAOB", "filmsko obložene tablete");
    r.setText("IMEZD", "Zdravilo " + medicine);
    r.setText("PROIZ", "Imetnik dovoljenja d.o.o.");
    r.setText("PRPAK", "\x9A" "katla s pretisnimi omoti");
    r.setText("EAN", "383" + std::to_string(1000000000 + i));
    r.setText("IDZDR", medicine);
    r.setText("EM", "tableta");
    r.setNumber("NCENA", Decimal::fromUnits(4000 + (i * 131) % 250000, 4));
    // Only rows with i divisible by 4 get a discount; the rest get 0.
    r.setNumber("POPUST", i % 4 ? Decimal(0) : Decimal::fromUnits(25, 1));
    r.setNumber("PDDV", Decimal::fromUnits(95, 1));
    r.setNumber("SORT", 1);
    r.setNumber("PAKIR", 10 + i % 50);
    r.setNumber("KFAKTOR", 1);
    if (!t.append(r)) std::abort();
  }
  t.close();
}

// A fresh headless session for each call, with only the transfer procedures registered.
void runOnce(const fs::path& folder, const char* procedure) {
  rt::HeadlessUi ui;
  rt::Session session(ui, folder);
  rt::Program program(session);
  session.setProgram(&program);
  transfer::registerProcedures(program);
  program.start(procedure);
}

// Order matters: both tables before the workbooks made from them, then the replacing import in the
// import folder to make the offers file, which the export folder then receives as its own copy.
void writeFixture() {
  fs::create_directories(importFolder());
  fs::create_directories(exportFolder());
  writeRecords(importFolder(), FileId::Zdravnet, kMedicines, [](int i, RecordBuffer& b) {
    auto& r = b.as<Zdravnet>();
    r.idzdr = code(i);
    r.imeregistr = "Zdravilo " + code(i) + " filmsko obložene tablete";
    r.kolenote = std::int16_t(10 + i % 50);
    r.enota = "tableta";
    r.ncena = i % 25 == 0 ? Decimal(0) : Decimal::fromUnits(5000 + (i * 37) % 200000, 4);
  });
  writeRecords(importFolder(), FileId::Podatki, kItems, [](int i, RecordBuffer& b) {
    auto& p = b.as<Podatki>();
    p.skup = std::int16_t(1 + i % 30);
    p.posk = std::int16_t(1 + i % 20);
    p.sklop = std::int16_t(i % 50);
    p.sifr = 10000 + i;
    p.nazi = "Postavka " + std::to_string(i);
  });
  writeTable(importFolder() / "PARALDBF.DBF", kRows);
  writeTable(base() / "FEW.DBF", kFewRows);
  err::Error e;
  if (!xlsx::writeTableWorkbook(importFolder() / "PARALDBF.DBF", dbf::kParaldbf, importFolder() / "PARALDBF.xlsx", e) ||
      !xlsx::writeTableWorkbook(base() / "FEW.DBF", dbf::kParaldbf, base() / "FEW.xlsx", e))
    std::abort();
  // The offers the export reads: those the replacing import makes.
  runOnce(importFolder(), "uvparaladd");
  // overwrite_existing lets the copy succeed when the files are already there.
  for (const char* f : {"paralela.dat", "podatki.dat"})
    fs::copy_file(importFolder() / f, exportFolder() / f, fs::copy_options::overwrite_existing);
}

void ensureFixture() {
  // The static initializer runs writeFixture on the first call only; later calls do nothing.
  static bool written = (writeFixture(), true);
  (void)written;
}

// The peak taken by `work` above what the process held before, in KiB.
template <class Work>
long peakOf(Work work) {
  // The meter records its baseline before work runs.
  const bench::PeakMeter meter;
  work();
  return meter.extraKiB();
}

// Filled by each benchmark and printed, ordered by name, at the end of main.
std::map<std::string, long> peakKiB;

// The import reads the table (0) or the workbook (1): whichever was saved
// last.
void preferFile(int workbook) {
  const auto now = fs::file_time_type::clock::now();
  fs::last_write_time(importFolder() / "PARALDBF.DBF", now - std::chrono::seconds(workbook ? 100 : 0));
  fs::last_write_time(importFolder() / "PARALDBF.xlsx", now - std::chrono::seconds(workbook ? 0 : 100));
}

void importBench(benchmark::State& state, const char* procedure) {
  ensureFixture();
  long peak = 0;
  for (auto _ : state) {
    preferFile(int(state.range(0)));
    // The file is preferred again before every run, and the peak kept is the largest of the
    // iterations.
    peak = std::max(peak, peakOf([&] { runOnce(importFolder(), procedure); }));
  }
  // Keyed like "uvparaladd from the workbook".
  peakKiB[std::string(procedure) + (state.range(0) ? " from the workbook" : " from the table")] = peak;
  state.counters["peak_extra_MiB"] = double(peak) / 1024;
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_Uvparaladd(benchmark::State& state) { importBench(state, "uvparaladd"); }
void BM_Uvparvdat(benchmark::State& state) { importBench(state, "uvparvdat"); }

void BM_ExportOffersWithWorkbook(benchmark::State& state) {
  ensureFixture();
  long peak = 0;
  // The export works in its own folder, on the copied offers.
  for (auto _ : state) peak = std::max(peak, peakOf([] { runOnce(exportFolder(), "izparvdbf1"); }));
  peakKiB["izparvdbf1 with its workbook"] = peak;
  state.counters["peak_extra_MiB"] = double(peak) / 1024;
  state.SetItemsProcessed(state.iterations() * kRows);
}

// Only kRows picks the exported table; any other count picks FEW.DBF.
fs::path tableOf(int rows) { return rows == kRows ? exportFolder() / "PARALDBF.DBF" : base() / "FEW.DBF"; }

// The workbook step alone: a finished table made into its workbook.
void BM_WorkbookOfTable(benchmark::State& state) {
  ensureFixture();
  // The exported table exists only once the export has run, so it runs here if that benchmark was
  // filtered out.
  if (!fs::exists(exportFolder() / "PARALDBF.DBF")) runOnce(exportFolder(), "izparvdbf1");
  long peak = 0;
  for (auto _ : state)
    peak = std::max(peak, peakOf([&] {
                      err::Error e;
                      // Every iteration writes over the same "step.xlsx".
                      if (!xlsx::writeTableWorkbook(tableOf(int(state.range(0))), dbf::kParaldbf,
                                                    base() / "step.xlsx", e))
                        state.SkipWithError(e.describe().c_str());
                    }));
  // Keyed like "the workbook of a table of 25000 rows".
  peakKiB["the workbook of a table of " + std::to_string(state.range(0)) + " rows"] = peak;
  state.counters["peak_extra_MiB"] = double(peak) / 1024;
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// libxlsxwriter alone, in its constant-memory mode, writing cells of the
// same kinds and sizes: 1,000 rows of the table, converted once, written
// 100 times over, with one format a column and nothing else. The floor
// under the workbook step.
void BM_LibraryAlone(benchmark::State& state) {
  ensureFixture();
  struct Cell {
    std::string text;
    double number = 0;
    bool isText = false;
  };
  std::vector<std::vector<Cell>> rows;
  {
    dbf::Table t;
    // If the table is missing, the export makes it, and a second failure aborts.
    if (!t.open(exportFolder() / "PARALDBF.DBF", dbf::kParaldbf, {Access::ReadOnly, Share::DenyNone})) {
      runOnce(exportFolder(), "izparvdbf1");
      if (!t.open(exportFolder() / "PARALDBF.DBF", dbf::kParaldbf, {Access::ReadOnly, Share::DenyNone})) std::abort();
    }
    dbf::Record r(dbf::kParaldbf);
    // Only the first 1000 rows are converted, text trimmed on the right and converted to UTF-8,
    // numbers to double, before any timing.
    while (rows.size() < 1000 && t.readNext(r)) {
      std::vector<Cell> row;
      for (std::size_t k = 0; k < dbf::kParaldbf.columns.size(); ++k) {
        Cell c;
        c.isText = dbf::kParaldbf.columns[k].type == dbf::ColumnType::Character;
        if (c.isText) c.text = cp1250::toUtf8(cp1250::trimRight(r.text(int(k))));
        else c.number = r.number(int(k)).toDouble();
        row.push_back(c);
      }
      rows.push_back(row);
    }
  }
  const std::string out = (base() / "library.xlsx").string();
  for (auto _ : state) {
    lxw_workbook_options options{};
    // In constant-memory mode libxlsxwriter flushes each row as the next begins, so rows have to
    // be written in increasing order, as the loop does.
    options.constant_memory = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(out.c_str(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* text = workbook_add_format(book);
    lxw_format* number = workbook_add_format(book);
    format_set_num_format(text, "@");
    format_set_num_format(number, "0.0000");
    std::vector<lxw_format*> formats;
    // Column formats come from the first row; every row has the same column kinds.
    for (const auto& c : rows.front()) formats.push_back(c.isText ? text : number);
    // i % 1000 repeats the 1000 rows 100 times; writing starts at row 1, leaving row 0 empty.
    for (int i = 0; i < kRows; ++i) {
      const auto& row = rows[std::size_t(i) % rows.size()];
      for (std::size_t k = 0; k < row.size(); ++k) {
        // Numbers are always written, and empty texts never, so blank cells stay absent.
        if (!row[k].isText) worksheet_write_number(sheet, lxw_row_t(i + 1), lxw_col_t(k), row[k].number, formats[k]);
        else if (!row[k].text.empty())
          worksheet_write_string(sheet, lxw_row_t(i + 1), lxw_col_t(k), row[k].text.c_str(), formats[k]);
      }
    }
    // Closing writes the file and frees the workbook.
    if (workbook_close(book) != LXW_NO_ERROR) state.SkipWithError("libxlsxwriter failed");
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

// The rows alone: 0 the table's reader, 1 the sheet's.
void BM_ReadRows(benchmark::State& state) {
  ensureFixture();
  const bool workbook = state.range(0) == 1;
  const int rows = int(state.range(1));
  // Only kRows reads the import folder's files; any other count reads FEW.
  const fs::path stem = rows == kRows ? importFolder() / "PARALDBF" : base() / "FEW";
  long peak = 0;
  for (auto _ : state)
    peak = std::max(peak, peakOf([&] {
                      dbf::Record r(dbf::kParaldbf);
                      std::int64_t n = 0;
                      if (workbook) {
                        xlsx::SheetReader sheet;
                        // += adds ".xlsx" to the file name itself, giving "PARALDBF.xlsx", with no
                        // path separator.
                        if (!sheet.open(fs::path(stem) += ".xlsx", dbf::kParaldbf)) std::abort();
                        while (sheet.readNext(r)) ++n;
                      } else {
                        dbf::Table t;
                        if (!t.open(fs::path(stem) += ".DBF", dbf::kParaldbf, {Access::ReadOnly, Share::DenyNone}))
                          std::abort();
                        dbf::TableRows table(t);
                        while (table.readNext(r)) ++n;
                      }
                      // A row count different from the table's marks the run.
                      if (n != rows) state.SkipWithError("rows lost");
                    }));
  peakKiB[std::string(workbook ? "the sheet's" : "the table's") + " " + std::to_string(rows) + " rows read"] = peak;
  state.counters["peak_extra_MiB"] = double(peak) / 1024;
  state.SetItemsProcessed(state.iterations() * rows);
}

BENCHMARK(BM_ExportOffersWithWorkbook)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_WorkbookOfTable)->Arg(kFewRows)->Arg(kRows)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_LibraryAlone)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Uvparaladd)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Uvparvdat)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
// Three cases: the table at 100,000 rows and the sheet at 25,000 and at 100,000; names come out as
// "BM_ReadRows/1/25000/iterations:3/real_time".
BENCHMARK(BM_ReadRows)
    ->Args({0, kRows})
    ->Args({1, kFewRows})
    ->Args({1, kRows})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// Stores each run's mean real time per iteration in milliseconds, whatever unit it prints in.
class Summary : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> ms;
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs)
      if (r.iterations > 0) ms[r.run_name.str()] = r.real_accumulated_time / double(r.iterations) * 1000;
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Summary s;
  benchmark::RunSpecifiedBenchmarks(&s);
  // A missing name reads as 0, and each printed line below depends on its values being positive.
  auto at = [&](const std::string& name) { return s.ms.count(name) ? s.ms[name] : 0.0; };
  const std::string n = std::to_string(kRows), few = std::to_string(kFewRows);
  const double exportMs = at("BM_ExportOffersWithWorkbook/iterations:3/real_time");
  const double stepMs = at("BM_WorkbookOfTable/" + n + "/iterations:3/real_time");
  std::printf("\n%s offers\n", n.c_str());
  if (exportMs > 0 && stepMs > 0) {
    // The dBase part is the whole export less the workbook step: 3000 ms and 1200 ms give 1800 ms
    // and a ratio of 3000 / 1800 = 1.67.
    const double dbase = exportMs - stepMs;
    std::printf("  %-44s %9.1f ms\n", "izparvdbf1, table + indexes + workbook", exportMs);
    std::printf("  %-44s %9.1f ms\n", "  of which the workbook", stepMs);
    std::printf("  %-44s %9.1f ms\n", "  the dBase part", dbase);
    std::printf("  %-44s %9.2fx   (target within 3x)\n", "export with workbook / dBase part", exportMs / dbase);
    const double library = at("BM_LibraryAlone/iterations:3/real_time");
    if (library > 0)
      std::printf("  %-44s %9.1f ms: the workbook step is %.2fx the library's own\n",
                  "libxlsxwriter alone, the same cells", library, stepMs / library);
  }
  for (const char* import : {"BM_Uvparaladd", "BM_Uvparvdat"}) {
    // No ArgName, so the argument stands bare in the name, as "/0/" or "/1/".
    const double dbf = at(std::string(import) + "/0/iterations:3/real_time");
    const double book = at(std::string(import) + "/1/iterations:3/real_time");
    if (dbf > 0)
      std::printf("  %-44s %9.1f ms from the table, %9.1f ms from the workbook: %.2fx (target within 3x)\n",
                  import + 3, dbf, book, book / dbf);
  }
  const double readTable = at("BM_ReadRows/0/" + n + "/iterations:3/real_time");
  const double readSheet = at("BM_ReadRows/1/" + n + "/iterations:3/real_time");
  if (readTable > 0)
    std::printf("  %-44s %9.1f ms the table, %9.1f ms the sheet: %.2fx\n", "the rows alone", readTable, readSheet,
                readSheet / readTable);
  std::printf("\npeak memory above the process before (MiB):\n");
  for (const auto& [name, kib] : peakKiB) std::printf("  %-58s %8.1f\n", name.c_str(), double(kib) / 1024);
  std::error_code ignored;
  // All fixtures go at once, together with the folder that base made.
  fs::remove_all(base(), ignored);
  benchmark::Shutdown();
  return 0;
}
