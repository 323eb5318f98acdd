// Every workbook the demo tender's exports and imports write, read by
// another program (python3-openpyxl): each cell equals the value of its
// dBase table, numbers exactly and letters intact, numbers are numbers and
// texts are texts, with their formats, the frozen heading and the filter.
// Skipped without python3-openpyxl.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "app/procedures.h"
#include "exchange/dbf_table.h"
#include "records/cp1250.h"
#include "records/store.h"
#include "runtime/context.h"
#include "runtime/headless/headless_ui.h"
#include "runtime/procedure.h"
#include "support/commands.h"
#include "support/temp_folder.h"
#include "tendrix_runner.h"

namespace tdx::test {
namespace {

namespace fs = std::filesystem;

// The sheet as openpyxl sees it: title, frozen cell and filter; the
// heading; the number formats of the first row below it ("-" for an empty
// cell); then every row, each cell as "s:" and its text, "n:" and its
// number, or nothing.
constexpr const char* kOpenpyxlReader = R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
print(ws.title, ws.freeze_panes, ws.auto_filter.ref, sep='\t')
rows = list(ws.iter_rows())
print('\t'.join(str(c.value) for c in rows[0]))
print('\t'.join(c.number_format if c.value is not None else '-' for c in rows[1]) if len(rows) > 1 else '')
def cell(v):
    if v is None: return ''
    if isinstance(v, str): return 's:' + v
    if isinstance(v, (int, float)) and not isinstance(v, bool): return 'n:' + repr(v)
    return '?:' + repr(v)
for r in rows[1:]:
    print('\t'.join(cell(c.value) for c in r))
)";

std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> cells;
  std::size_t at = 0;
  for (;;) {
    auto tab = line.find('\t', at);
    cells.push_back(line.substr(at, tab - at));
    if (tab == std::string::npos) return cells;
    at = tab + 1;
  }
}

std::string formatOf(const dbf::Column& c) {
  if (c.type == dbf::ColumnType::Character) return "@";
  std::string f = c.decimals ? "0." + std::string(std::size_t(c.decimals), '0') : "0";
  return c.rate ? f + "\" %\"" : f;
}

// openpyxl's reading of the workbook against ours of the table.
void expectWorkbookIsTable(const fs::path& folder, const std::string& book, const std::string& table,
                           const dbf::Layout& layout) {
  SCOPED_TRACE(book);
  std::string out;
  ASSERT_TRUE(tdx::test::runCommand("PYTHONIOENCODING=utf-8 /usr/bin/python3 '" + (folder / "reader.py").string() + "' '" +
                        (folder / book).string() + "' 2>&1",
                    out))
      << out;
  std::istringstream lines(out);
  std::string line;
  dbf::Table t;
  ASSERT_TRUE(t.open(folder / table, layout, {Access::ReadOnly, Share::DenyNone})) << t.error().describe();
  const std::string lastColumn(1, char('A' + layout.columns.size() - 1));
  std::getline(lines, line);
  EXPECT_EQ(line, std::string(layout.label) + "\tA2\tA1:" + lastColumn + std::to_string(t.recordCount() + 1));
  std::getline(lines, line);
  std::string heading;
  for (const auto& c : layout.columns) heading += (heading.empty() ? "" : "\t") + std::string(c.name);
  EXPECT_EQ(line, heading);
  dbf::Record r(layout);
  std::getline(lines, line);
  if (t.readNext(r)) {
    std::string formats;
    for (std::size_t k = 0; k < layout.columns.size(); ++k) {
      const auto& c = layout.columns[k];
      const bool empty = c.type == dbf::ColumnType::Character && cp1250::trimRight(r.text(int(k))).empty();
      formats += (k ? "\t" : "") + (empty ? std::string("-") : formatOf(c));
    }
    EXPECT_EQ(line, formats);
  }
  t.rewind();

  std::uint32_t rows = 0;
  while (t.readNext(r)) {
    ++rows;
    ASSERT_TRUE(std::getline(lines, line)) << "row " << rows << " missing";
    const auto cells = split(line);
    ASSERT_EQ(cells.size(), layout.columns.size()) << line;
    for (std::size_t k = 0; k < cells.size(); ++k) {
      const auto& c = layout.columns[k];
      SCOPED_TRACE("row " + std::to_string(rows) + " " + std::string(c.name));
      if (c.type == dbf::ColumnType::Character) {
        const std::string text = cp1250::toUtf8(cp1250::trimRight(r.text(int(k))));
        EXPECT_EQ(cells[k], text.empty() ? "" : "s:" + text);
      } else {
        ASSERT_EQ(cells[k].substr(0, 2), "n:");
        auto read = Decimal::parse(cells[k].substr(2));
        ASSERT_TRUE(read) << cells[k];
        EXPECT_EQ(*read, r.number(int(k))) << cells[k];
      }
    }
  }
  EXPECT_FALSE(std::getline(lines, line)) << "a row more: " << line;
}

TEST(DemoWorkbooks, OpenpyxlReadsEveryWorkbookAsItsTable) {
  if (std::system("/usr/bin/python3 -c 'import openpyxl' >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3-openpyxl missing";
  TempFolder dir("demo-workbooks");
  auto demo = runTendrix({"demo", dir.path().string()});
  ASSERT_EQ(demo.status, 0) << demo.err;
  writeFile(dir / "reader.py", kOpenpyxlReader);

  rt::HeadlessUi ui;
  rt::Session session(ui, dir.path());
  rt::Program program(session);
  session.setProgram(&program);
  app::registerAllProcedures(program);

  program.start("izparvdbf1");
  expectWorkbookIsTable(dir.path(), "PARALDBF.xlsx", "PARALDBF.DBF", dbf::kParaldbf);
  program.start("izdatvdbf");
  expectWorkbookIsTable(dir.path(), "PODATDBF.xlsx", "PODATDBF.DBF", dbf::kPodatdbf);
  program.start("izzdrnetvdbf");
  expectWorkbookIsTable(dir.path(), "zdrndbf.xlsx", "zdrndbf.dbf", dbf::kZdrndbf);
  program.start("uvcsvparaladd");
  expectWorkbookIsTable(dir.path(), "LOG.xlsx", "LOG.DBF", dbf::kLog);

  // Packaging that disagrees with the registry, for the check to list.
  {
    RecordFile offers(fileDef(FileId::Paralela), dir.path());
    ASSERT_TRUE(offers.open(OpenMode::exclusive()));
    RecordBuffer buf(FileId::Paralela);
    for (int i = 0; offers.next(buf); ++i)
      if (i % 4 == 0) {
        buf.as<Paralela>().pakiranje = buf.as<Paralela>().pakiranje.get() + 1;
        ASSERT_TRUE(offers.put(buf)) << offers.error().describe();
      }
    offers.close();
  }
  ui.clear();
  program.start("preveripakiranje");
  ASSERT_NE(ui.transcript().back(), ": Preveri 0 zdravil!");
  expectWorkbookIsTable(dir.path(), "zdrndbf.xlsx", "zdrndbf.dbf", dbf::kZdrndbf);
  program.start("izparvdbf");
  expectWorkbookIsTable(dir.path(), "PARALDBF.xlsx", "PARALDBF.DBF", dbf::kParaldbf);
}

}  // namespace
}  // namespace tdx::test
