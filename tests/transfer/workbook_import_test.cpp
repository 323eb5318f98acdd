// The offer imports reading "PARALDBF.xlsx": a workbook another program
// wrote (openpyxl, as a bidder's spreadsheet would) imports with the right
// prices and the same refusals as the table; the exported workbook edited
// and read back changes exactly the edited offers; a workbook that cannot
// be read changes nothing; the newer of the two files is the one read.
// Skipped without python3-openpyxl.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>

#include "import_fixture.h"
#include "records/cp1250.h"
#include "records/price_rules.h"
#include "support/commands.h"
#include "support/temp_folder.h"

namespace tdx::transfer::imports {
namespace {

namespace fs = std::filesystem;

// Runs a Python script through /usr/bin/python3 with its path in single quotes, the args appended
// as given and stderr merged into the captured text. If a caller passes out, the text goes there.
// Otherwise any output at all is recorded as a non-fatal test failure, even when the command
// succeeds. Returns runCommand's result.
bool python(const fs::path& script, const std::string& args, std::string* out = nullptr) {
  std::string text;
  bool ok = tdx::test::runCommand("/usr/bin/python3 '" + script.string() + "' " + args + " 2>&1", text);
  if (out) *out = text;
  else if (!text.empty()) ADD_FAILURE() << text;
  return ok;
}

// std::system returns 0 only when the import succeeds; all output is discarded.
bool haveOpenpyxl() { return std::system("/usr/bin/python3 -c 'import openpyxl' >/dev/null 2>&1") == 0; }

// Gives the formula cells of a workbook openpyxl wrote the values a
// spreadsheet program would have stored on saving (openpyxl calculates
// nothing): "cached.py BOOK A4=10.5 ...".
constexpr const char* kCacheValues = R"(
import sys, zipfile, re, shutil
book, values = sys.argv[1], dict(a.split('=') for a in sys.argv[2:])
src = zipfile.ZipFile(book)
parts = {n: src.read(n) for n in src.namelist()}
src.close()
sheet = parts['xl/worksheets/sheet1.xml'].decode()
for ref, v in values.items():
    sheet, n = re.subn(r'(<c r="%s"[^>]*>)(<f>[^<]*</f>)<v\s*/?>(</v>)?' % ref, r'\g<1>\g<2><v>%s</v>' % v, sheet)
    assert n == 1, ref
parts['xl/worksheets/sheet1.xml'] = sheet.encode()
with zipfile.ZipFile(book, 'w', zipfile.ZIP_DEFLATED) as out:
    for n, b in parts.items():
        out.writestr(n, b)
)";

class WorkbookImport : public ImportTest {
 protected:
  void SetUp() override {
    // GTEST_SKIP in SetUp skips the test body too. It comes before the helper script is written.
    if (!haveOpenpyxl()) GTEST_SKIP() << "python3-openpyxl missing";
    // Writes the cache helper once per test so cacheValues can call it later.
    tdx::test::writeFile(dir / "cached.py", kCacheValues);
  }
  // Runs an openpyxl script with the working folder as its argument.
  void openpyxl(const std::string& body) {
    // The script is rewritten on each call. Its body is prefixed with the imports and a chdir into
    // argv[1], so scripts can use bare names such as 'PARALDBF.xlsx'.
    tdx::test::writeFile(dir / "book.py", "import sys, os, openpyxl\nos.chdir(sys.argv[1])\n" + body);
    ASSERT_TRUE(python(dir / "book.py", "'" + dir.path().string() + "'"));
  }
  void cacheValues(const std::string& values) {
    // Passes the workbook path and then the REF=VALUE pairs. The helper asserts that each ref
    // matches exactly one formula cell, so a mistyped ref fails here.
    ASSERT_TRUE(python(dir / "cached.py", "'" + (dir / "PARALDBF.xlsx").string() + "' " + values));
  }
  // The files an import may touch, byte for byte.
  std::map<std::string, std::string> snapshot() {
    std::map<std::string, std::string> files;
    // Covers the offer data, its two backups and each of the three log forms.
    for (const char* f : {"paralela.dat", "paralela.bak", "paralela.ba1", "LOG.DBF", "LOG.XLS", "LOG.xlsx"})
      files[f] = tdx::test::readFile(dir / f);
    return files;
  }
};

// A bidder's workbook: columns in another order and one of its own, numbers
// as numbers, a price typed as text, formulas, a VAT rate formatted as a
// percentage, rows the strict reading refuses, an empty row.
TEST_F(WorkbookImport, AWorkbookOfAnotherProgramImportsWithTheRightPricesAndRefusals) {
  // The second value of each registry entry caps the offer price: AB0003's 8 caps row 4's 10.5.
  writeRegistry({{"AB0001", "100"}, {"AB0002", "100"}, {"AB0003", "8"}});
  writeOffers({blankOffer()});
  // Workbook rows: 1 heading, 2 to 4 import, 5 and 6 are refused, 7 is empty and 8 imports. Four
  // offers therefore arrive, with codes 101, 102, 103 and 106.
  openpyxl(R"(
wb = openpyxl.Workbook()
ws = wb.active
ws.append(['ncena', 'IDZDR', 'Opomba', 'SIFR', 'SKUP', 'POSK', 'SKLOP', 'PDDV', 'POPUST', 'KFAKTOR', 'SORT', 'PAKIR', 'EM', 'IMEZD'])
ws.append([12.3456, 'AB0001', 'moja opomba', '101', 1, 2, 3, 9.5, 0, 1, 1, 10, 'tableta', 'Čaj šipkov'])
ws.append(['12,5', 'AB0002', None, 102, 1, 2, 3, 22, 5, 1.5, 1, 20, 'vrečka', 'Žajbelj'])
ws.append(['=2*5.25', 'AB0003', None, '103', 1, 2, 3, '=19/2', 0, 1, 2, 1, 'ampula', 'Kamilica'])
ws.append(['1.234,5678', 'AB0001', None, '104', 1, 2, 3, 9.5, 0, 1, 1, 1, '', ''])
ws.append([7, 'AB0001', None, '105', 1, 2, 3, '=A2/0', 0, 1, 1, 1, '', ''])
ws.append([])
ws.append([3, 'AB0002', None, '106', 1, 2, 3, 0.22, 0, 1, 1, 1, '', ''])
ws['H8'].number_format = '0.00%'
wb.save('PARALDBF.xlsx')
)");
  // Stores A4 = 2*5.25 and H4 = 19/2. H6 (=A2/0) is left without a value so the import reports it
  // as uncomputed.
  cacheValues("A4=10.5 H4=9.5");
  run("uvparaladd");

  const auto got = offers();
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].sifr.get(), 101);
  EXPECT_EQ(got[0].ncena_az.get(), dec("12.3456"));
  EXPECT_EQ(got[0].ncena.get(), dec("1.2346"));  // per unit, 10 to the pack
  EXPECT_EQ(got[0].skup.get(), 1);
  EXPECT_EQ(got[0].posk.get(), 2);
  EXPECT_EQ(got[0].sklop.get(), 3);
  EXPECT_EQ(got[0].imezd.utf8(), "Čaj šipkov");
  // SIFR came as the number 102 and NCENA as the text '12,5', which is read with a decimal comma.
  EXPECT_EQ(got[1].sifr.get(), 102);
  EXPECT_EQ(got[1].ncena_az.get(), dec("12.5"));
  EXPECT_EQ(got[1].kfaktor.get(), dec("1.5"));
  EXPECT_EQ(got[1].pddv.get(), dec("22"));
  EXPECT_EQ(got[1].em.utf8(), "vrečka");
  EXPECT_EQ(got[2].sifr.get(), 103);
  EXPECT_EQ(got[2].ncena_az.get(), dec("8"));  // 10.5 capped at the registry's 8
  // PDDV came from the cached formula value, not the formula text.
  EXPECT_EQ(got[2].pddv.get(), dec("9.5"));
  EXPECT_EQ(got[3].sifr.get(), 106);
  EXPECT_EQ(got[3].pddv.get(), dec("22"));  // 22 % shown as a percentage

  // The messages the procedure showed, compared as whole lines.
  const auto shown = lines();
  auto has = [&](const std::string& text) {
    return std::find(shown.begin(), shown.end(), text) != shown.end();
  };
  EXPECT_TRUE(has("Obvestilo: Datoteka paralela.dat bo izbrisana! Dodani bodo zapisi iz paraldbf.xlsx..."));
  // The wrongly formatted price is refused rather than misread. The file name appears in lower
  // case in the row messages but as written in the final count.
  EXPECT_TRUE(has("Napaka: paraldbf.xlsx, vrstica 5: v polju NCENA je \"1.234,5678\", kar ni število. Vrstica ni uvožena."));
  EXPECT_TRUE(has("Napaka: paraldbf.xlsx, vrstica 6: v polju PDDV je formula =A2/0, ki še ni izračunana (zvezek "
                  "odprite in shranite v preglednici). Vrstica ni uvožena."));
  EXPECT_TRUE(has("Obvestilo: Dodanih:          4 zapisov! Prebrano iz PARALDBF.xlsx."));
  // Two rows are counted, 5 and 6, while the empty row 7 is neither imported nor counted.
  EXPECT_TRUE(has("Opozorilo: Neuvoženih vrstic: 2. Razlogi so zapisani v LOG.xlsx."));
  // The log: its heading, one row per row read, the capped price, the
  // reasons of the rows left out.
  const auto log = logRows();
  // One heading row plus one row for each of the six non-empty rows read (2 to 6 and 8). Index 3
  // is therefore workbook row 4 and index 4 is row 5.
  ASSERT_EQ(log.size(), 7u);
  EXPECT_EQ(log[3].number("CENAJAZMP"), dec("8"));
  EXPECT_EQ(log[3].number("NCENA"), dec("10.5"));
  // The reason for a row left out is stored in the IMEZD column in CP1250, padded on the right, so
  // it is trimmed and converted before comparing.
  EXPECT_EQ(cp1250::toUtf8(cp1250::trimRight(log[4].text("IMEZD"))),
            "Vrstica 5 ni uvožena: v polju NCENA je \"1.234,5678\", kar ni število");
}

TEST_F(WorkbookImport, AnExportedWorkbookEditedAndReadBackChangesExactlyTheEditedOffers) {
  std::vector<Medicine> registry;
  std::vector<Paralela> stored;
  // Six offers with codes 1001 to 1006 and prices 11.1234 to 16.1234. The third offer has a
  // different SORT so a changed sort would show.
  for (int i = 1; i <= 6; ++i) {
    const std::string id = "AB000" + std::to_string(i);
    registry.push_back({id, "500", 10});
    Paralela p = blankOffer();
    p.skup = 28;
    p.posk = 1;
    p.sklop = std::int16_t(i);
    p.sifr = 1000 + i;
    p.idzdr = id;
    p.imezd = "Zdravilo " + std::to_string(i) + " – čšž";
    p.pakiranje = 10;
    p.em = "tableta";
    p.sort = std::int16_t(i == 3 ? 99 : 1);
    p.ncena_az = *Decimal::parse(std::to_string(10 + i) + ".1234");
    p.ncena = p.ncena_az.get();
    p.popust = *Decimal::parse("2.5");
    p.pddv = *Decimal::parse("9.5");
    p.kfaktor = *Decimal::parse("1.25");
    // The derived prices are filled in before storing, so that a re-import which recomputes them
    // leaves the bytes unchanged.
    ASSERT_FALSE(price::computeDerivedPrices(p, true));
    stored.push_back(p);
  }
  writeRegistry(registry);
  writeOffers(stored);
  // Read back from storage so the later byte comparisons start from what was actually written.
  const auto before = offers();
  // Exports the stored offers to PARALDBF.xlsx, which the edits below work on.
  run("izparvdbf1");
  ASSERT_TRUE(fs::exists(dir / "PARALDBF.xlsx"));

  // Unchanged, as another program saves it: every offer as it was.
  openpyxl("wb = openpyxl.load_workbook('PARALDBF.xlsx')\nwb.save('PARALDBF.xlsx')\n");
  // After a plain openpyxl re-save, nothing may count as changed.
  run("uvparvdat");
  EXPECT_EQ(lines()[0], "Obvestilo: Spremenjenih:          0 zapisov! Prebrano iz PARALDBF.xlsx.");
  auto got = offers();
  ASSERT_EQ(got.size(), before.size());
  // memcmp over the whole struct also catches changes in fields not compared one by one.
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(std::memcmp(&got[i], &before[i], sizeof(Paralela)), 0) << i;

  // Two prices changed, one of them typed as text.
  openpyxl(R"(
wb = openpyxl.load_workbook('PARALDBF.xlsx')
ws = wb.active
col = {c.value: c.column for c in ws[1]}
for row in ws.iter_rows(min_row=2):
    code = row[col['SIFR'] - 1].value
    if code == '1002':
        row[col['NCENA'] - 1].value = 20.5
    if code == '1005':
        row[col['NCENA'] - 1].value = '21,75'
wb.save('PARALDBF.xlsx')
)");
  // The script matches SIFR against the text '1002', as exported. Offers 1002 and 1005 sit at
  // indexes 1 and 4.
  run("uvparvdat");
  EXPECT_EQ(lines()[0], "Obvestilo: Spremenjenih:          2 zapisov! Prebrano iz PARALDBF.xlsx.");
  got = offers();
  ASSERT_EQ(got.size(), before.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    if (i == 1 || i == 4) {
      EXPECT_EQ(got[i].ncena_az.get(), dec(i == 1 ? "20.5" : "21.75"));
      // The expected derived prices are the old offer recomputed with only the new price, so any
      // other field carried over from the workbook would show.
      Paralela expected = before[i];
      expected.ncena_az = got[i].ncena_az.get();
      ASSERT_FALSE(price::computeDerivedPrices(expected, true));
      EXPECT_EQ(got[i].ncena.get(), expected.ncena.get());
      EXPECT_EQ(got[i].bcena.get(), expected.bcena.get());
      EXPECT_EQ(got[i].sort.get(), before[i].sort.get());
    } else {
      EXPECT_EQ(std::memcmp(&got[i], &before[i], sizeof(Paralela)), 0);
    }
  }
}

TEST_F(WorkbookImport, AWorkbookThatCannotBeReadChangesNothing) {
  writeRegistry({{"AB0001", "100"}});
  // Three stored offers, two in the backup and a one-row table make any change detectable by
  // snapshot. The workbook is written after the table, so it is the newer file and is the one
  // read.
  writeOffers(std::vector<Paralela>(3, blankOffer()));
  writeOffers(std::vector<Paralela>(2, blankOffer()), "paralela.bak");
  writeTable({TableRow{}});
  // 300 rows make the sheet part large enough to damage 300 bytes before the end of its data.
  const auto good = R"(
wb = openpyxl.Workbook()
ws = wb.active
ws.append(['SKUP', 'POSK', 'SKLOP', 'SIFR', 'IDZDR', 'NCENA', 'POPUST', 'PDDV', 'KFAKTOR', 'SORT', 'PAKIR', 'EM'])
for i in range(300):
    ws.append([1, 1, 1, str(i), 'AB0001', 5, 0, 9.5, 1, 1, 1, 'x'])
)";
  const struct {
    const char* what;
    std::string script;
    const char* reason;
  } cases[] = {
      {"a required column missing", std::string(good) + "ws.delete_cols(8)\nwb.save('PARALDBF.xlsx')\n",
       "datoteka paraldbf.xlsx ni tabela PARALDBF (PARALDBF.xlsx: the heading (row 1) lacks the column PDDV)"},
      {"damaged at its end",
       std::string(good) + "wb.save('PARALDBF.xlsx')\nb = open('PARALDBF.xlsx', 'rb').read()\n"
                           "open('PARALDBF.xlsx', 'wb').write(b[:len(b) - 200])\n",
       "datoteka paraldbf.xlsx ni tabela PARALDBF (PARALDBF.xlsx: not a workbook (no zip archive))"},
      {"damaged inside, found only by unpacking it whole",
       std::string(good) + R"(wb.save('PARALDBF.xlsx')
import zipfile
src = zipfile.ZipFile('PARALDBF.xlsx')
parts = [(i.filename, src.read(i.filename)) for i in src.infolist()]
src.close()
with zipfile.ZipFile('PARALDBF.xlsx', 'w', zipfile.ZIP_DEFLATED) as out:
    for name, b in parts:
        out.writestr(name, b, zipfile.ZIP_STORED if name.endswith('sheet1.xml') else zipfile.ZIP_DEFLATED)
z = zipfile.ZipFile('PARALDBF.xlsx')
info = z.getinfo('xl/worksheets/sheet1.xml')
z.close()
data = bytearray(open('PARALDBF.xlsx', 'rb').read())
data[info.header_offset + 30 + len(info.filename) + info.compress_size - 300] ^= 1
open('PARALDBF.xlsx', 'wb').write(data)
)",
       "datoteka paraldbf.xlsx ni tabela PARALDBF (PARALDBF.xlsx: part xl/worksheets/sheet1.xml is damaged (CRC))"},
      {"only its heading", "wb = openpyxl.Workbook()\nwb.active.append(['SKUP', 'POSK', 'SKLOP', 'SIFR', 'IDZDR', "
                           "'NCENA', 'POPUST', 'PDDV', 'KFAKTOR', 'SORT', 'PAKIR', 'EM'])\nwb.save('PARALDBF.xlsx')\n",
       "datoteka paraldbf.xlsx nima nobene vrstice"},
  };
  // Each damaged workbook is tried with both import procedures against a fresh snapshot.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    openpyxl(c.script);
    for (const char* procedure : {"uvparaladd", "uvparvdat"}) {
      SCOPED_TRACE(procedure);
      const auto before = snapshot();
      run(procedure);
      // Exactly one message, with the reason from the case, is expected. Nothing else is shown.
      EXPECT_EQ(lines(), (std::vector<std::string>{"Napaka: Uvoz ni mogoč: " + std::string(c.reason) +
                                                   ". Ponudbe so ostale nespremenjene."}));
      // No protected file may differ by a single byte, or appear, or vanish.
      EXPECT_EQ(snapshot(), before);
    }
  }
}

TEST_F(WorkbookImport, TheNewerOfTableAndWorkbookIsRead) {
  writeRegistry({{"AB0001", "100"}});
  writeOffers({blankOffer()});
  openpyxl(R"(
wb = openpyxl.Workbook()
ws = wb.active
ws.append(['SKUP', 'POSK', 'SKLOP', 'SIFR', 'IDZDR', 'NCENA', 'POPUST', 'PDDV', 'KFAKTOR', 'SORT', 'PAKIR', 'EM'])
ws.append([1, 1, 1, '7', 'AB0001', 5, 0, 9.5, 1, 1, 1, 'x'])
ws.append([1, 1, 1, '8', 'AB0001', 5, 0, 9.5, 1, 1, 1, 'x'])
wb.save('PARALDBF.xlsx')
)");
  // A one-row table next to a two-row workbook. The row counts show which file was read.
  writeTable({TableRow{}});
  const auto now = fs::file_time_type::clock::now();
  fs::last_write_time(dir / "PARALDBF.xlsx", now - std::chrono::seconds(10));
  // The table is made 10 s newer, so it is read and one offer results.
  fs::last_write_time(dir / "PARALDBF.DBF", now);
  run("uvparaladd");
  EXPECT_EQ(offers().size(), 1u);
  // Index 1, because the first line is the deletion notice.
  EXPECT_EQ(lines()[1], "Obvestilo: Dodanih:          1 zapisov! Prebrano iz PARALDBF.DBF.");

  // Now the table is 10 s older than the workbook. The two workbook rows replace the offers.
  fs::last_write_time(dir / "PARALDBF.DBF", now - std::chrono::seconds(20));
  run("uvparaladd");
  EXPECT_EQ(offers().size(), 2u);
  EXPECT_EQ(lines()[1], "Obvestilo: Dodanih:          2 zapisov! Prebrano iz PARALDBF.xlsx.");

  fs::remove(dir / "PARALDBF.DBF");
  // With the table gone, the workbook alone is read and again gives two offers.
  run("uvparaladd");
  EXPECT_EQ(offers().size(), 2u);
  EXPECT_FALSE(fs::exists(dir / "PARALDBF.DBF"));  // never created while the workbook is read
}

}  // namespace
}  // namespace tdx::transfer::imports
