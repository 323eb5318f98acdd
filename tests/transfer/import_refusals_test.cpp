// What the offer imports refuse, and that a refusal changes nothing it
// should not: a source that cannot be read leaves the offers file and both
// backups as they were, byte for byte; a number field that is more than
// one number leaves its row out, told with the line number, the field and
// the text, and the count and the log say so.

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "exchange/dbf_table.h"
#include "import_fixture.h"
#include "records/cp1250.h"

namespace tdx::transfer::imports {
namespace {

namespace fs = std::filesystem;

class ImportRefusals : public ImportTest {
 protected:
  ImportRefusals() {
    writeItems({{2, 1, 3, 1234}});
    writeRegistry({{"AB1234", "0", 10, "Zdravilo AB"}});
  }

  // Three sets of offers and an earlier log, all told apart by their bytes,
  // put back as they were before each case.
  std::map<std::string, std::string> earlierFiles() {
    if (earlier_.empty()) {
      writeOffers(std::vector<Paralela>(3, blankOffer()));
      writeOffers(std::vector<Paralela>(2, blankOffer()), "paralela.bak");
      writeOffers(std::vector<Paralela>(1, blankOffer()), "paralela.ba1");
      tdx::test::writeFile(dir / "LOG.DBF", "earlier log");
      tdx::test::writeFile(dir / "LOG.XLS", "earlier log copy");
      earlier_ = files();
    }
    for (const auto& [name, bytes] : earlier_) tdx::test::writeFile(dir / name, bytes);
    return files();
  }
  std::map<std::string, std::string> files() {
    std::map<std::string, std::string> out;
    for (const char* f : {"paralela.dat", "paralela.bak", "paralela.ba1", "LOG.DBF", "LOG.XLS"})
      out[f] = tdx::test::readFile(dir / f);
    return out;
  }

  // Puts `bytes` into a field of a row of "PARALDBF.DBF" as another program
  // may have written it (padded or cut to the field's width).
  void overwriteField(std::uint32_t recno, std::string_view column, std::string bytes) {
    std::string t = tdx::test::readFile(dir / "PARALDBF.DBF");
    auto u16 = [&](std::size_t at) { return std::size_t(std::uint8_t(t[at])) | std::size_t(std::uint8_t(t[at + 1])) << 8; };
    const std::size_t headerLength = u16(8), recordLength = u16(10);
    std::size_t offset = 1;
    for (std::size_t d = 32; t[d] != '\x0D'; d += 32) {
      const std::size_t width = std::uint8_t(t[d + 16]);
      if (std::string_view(t.data() + d) == column) {
        bytes.resize(width, ' ');
        t.replace(headerLength + (recno - 1) * recordLength + offset, width, bytes);
        tdx::test::writeFile(dir / "PARALDBF.DBF", t);
        return;
      }
      offset += width;
    }
    FAIL() << "no column " << column;
  }

  static std::string logText(const dbf::Record& r) { return cp1250::toUtf8(cp1250::trimRight(r.text("IMEZD"))); }

 private:
  std::map<std::string, std::string> earlier_;
};

const char* const kRefused = ". Ponudbe so ostale nespremenjene.";

TEST_F(ImportRefusals, ASourceThatCannotBeImportedLeavesTheOffersAndBackupsAsTheyWere) {
  // A table of 24 columns: the 23 of PARALDBF and one a spreadsheet added.
  std::vector<dbf::Column> wider(dbf::kParaldbf.columns.begin(), dbf::kParaldbf.columns.end());
  wider.push_back({"OPOMBA", dbf::ColumnType::Character, 20, 0});
  const dbf::Layout widerLayout{"PARALDBF", "PARALDBF.DBF", wider, {}};

  struct Case {
    const char* what;
    const char* procedure;
    std::function<void()> source;
    const char* why;
  } cases[] = {
      {"no table", "uvparaladd", [] {}, "datoteka paraldbf.dbf ne obstaja"},
      {"a table without rows", "uvparaladd", [&] { writeTable({}); }, "datoteka paraldbf.dbf nima nobene vrstice"},
      {"a table with an extra column", "uvparaladd",
       [&] {
         dbf::Table t;
         ASSERT_TRUE(t.create(dir / "PARALDBF.DBF", widerLayout));
         ASSERT_TRUE(t.open(dir / "PARALDBF.DBF", widerLayout, OpenMode::exclusive()));
         ASSERT_TRUE(t.append(dbf::Record(widerLayout)));
         ASSERT_TRUE(t.close());
       },
       "datoteka paraldbf.dbf ni tabela PARALDBF (PARALDBF.DBF: the table has 24 columns, PARALDBF has 23)"},
      {"not a table at all", "uvparaladd", [&] { tdx::test::writeFile(dir / "PARALDBF.DBF", "SIFR;IDZDR\r\n"); },
       nullptr},
      {"a folder in its place", "uvparaladd", [&] { fs::create_directory(dir / "PARALDBF.DBF"); }, nullptr},
      {"no semicolon file", "uvcsvparaladd", [] {}, "datoteka paralela.csv ne obstaja"},
      {"an empty semicolon file", "uvcsvparaladd", [&] { writeCsv(""); },
       "datoteka paralela.csv nima nobene vrstice"},
      {"only the DOS end of file", "uvcsvparaladd", [&] { writeCsv("\x1A"); },
       "datoteka paralela.csv nima nobene vrstice"},
      {"a folder in its place", "uvcsvparaladd", [&] { fs::create_directory(dir / "paralela.csv"); }, nullptr},
      {"a line it cannot read, after good ones", "uvcsvparaladd",
       [&] { writeCsv("1234;AB1234;1;0;9,5\r\n" + std::string(70000, '7') + "\r\n"); }, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.procedure) + ": " + c.what);
    std::error_code ignored;
    for (const char* f : {"PARALDBF.DBF", "paralela.csv"}) fs::remove_all(dir / f, ignored);
    c.source();
    const auto before = earlierFiles();
    run(c.procedure);
    EXPECT_EQ(files(), before);
    ASSERT_EQ(lines().size(), 1u) << lines().back();
    EXPECT_EQ(lines()[0].rfind("Napaka: Uvoz ni mogoč: ", 0), 0u) << lines()[0];
    if (c.why) {
      EXPECT_EQ(lines()[0], std::string("Napaka: Uvoz ni mogoč: ") + c.why + kRefused);
    }
    EXPECT_NE(lines()[0].find(kRefused), std::string::npos) << lines()[0];
    EXPECT_EQ(ui.messages()[0].icon, rt::Icon::Stop);
  }
  // Nothing was created for a missing source either.
  fs::remove(dir / "paralela.csv");
  run("uvcsvparaladd");
  EXPECT_FALSE(fs::exists(dir / "paralela.csv"));
}

TEST_F(ImportRefusals, ANumberFieldThatIsNotOneNumberLeavesItsLineOut) {
  writeCsv("SIFR;IDZDR;NCENA;POPUST;PDDV;BCENA\r\n"  // a heading line
           "1234;AB1234;1.234,5678;0;9,5\r\n"
           "1234;AB1234;12,5 EUR;0;9,5\r\n"
           "1234;AB1234;abc;0;9,5\r\n"
           "1234;AB1234;12,5;0;9,5\r\n"
           "1234;AB1234;12.5;0;9,5\r\n"
           "1234;AB1234; 12,5 ;0;9,5\r\n"
           "1234;AB1234;;0;9,5;kar koli\r\n");  // blank reads 0; the gross price is not read
  run("uvcsvparaladd");

  const std::vector<std::string> told = {
      "Napaka: paralela.csv, vrstica 1: v polju SIFR je \"SIFR\", kar ni število. Vrstica ni uvožena.",
      "Napaka: paralela.csv, vrstica 2: v polju NCENA je \"1.234,5678\", kar ni število. Vrstica ni uvožena.",
      "Napaka: paralela.csv, vrstica 3: v polju NCENA je \"12,5 EUR\", kar ni število. Vrstica ni uvožena.",
      "Napaka: paralela.csv, vrstica 4: v polju NCENA je \"abc\", kar ni število. Vrstica ni uvožena.",
  };
  const auto shown = lines();
  ASSERT_EQ(shown.size(), 7u);
  EXPECT_EQ(std::vector<std::string>(shown.begin() + 1, shown.begin() + 5), told);
  EXPECT_EQ(shown[5], "Obvestilo: Dodanih:          4 zapisov!");
  EXPECT_EQ(shown[6], "Opozorilo: Neuvoženih vrstic: 4. Razlogi so zapisani v LOG.xlsx.");

  auto got = offers();
  ASSERT_EQ(got.size(), 4u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(got[std::size_t(i)].ncena_az.get(), dec("12.5")) << i;
  EXPECT_TRUE(got[3].ncena_az.isZero());
  // One log row per line, the refused ones saying why.
  auto log = logRows();
  ASSERT_EQ(log.size(), 9u);
  EXPECT_EQ(logText(log[2]), "Vrstica 2 ni uvožena: v polju NCENA je \"1.234,5678\", kar ni število");
  EXPECT_EQ(std::string(log[2].text("SIFR")), "1234    ");
  EXPECT_EQ(log[2].text("IDZDR"), "AB1234");
  EXPECT_EQ(logText(log[1]), "Vrstica 1 ni uvožena: v polju SIFR je \"SIFR\", kar ni število");
  EXPECT_EQ(logText(log[5]), "");
}

TEST_F(ImportRefusals, ANumberColumnThatIsNotOneNumberLeavesItsRowOut) {
  TableRow r;
  r.sifr = "1234";
  r.idzdr = "AB1234";
  r.ncena = "7";
  r.pakir = 10;
  writeTable(std::vector<TableRow>(6, r));
  overwriteField(1, "NCENA", "     1.234,5678");
  overwriteField(2, "NCENA", "       12,5 EUR");
  overwriteField(3, "SIFR", "abc");
  overwriteField(4, "NCENA", "           12,5");  // a spreadsheet's comma
  overwriteField(5, "PAKIR", "");                  // blank: 0

  run("uvparaladd");
  EXPECT_EQ(lines()[1], "Napaka: paraldbf.dbf, vrstica 1: v polju NCENA je \"1.234,5678\", kar ni število. "
                        "Vrstica ni uvožena.");
  EXPECT_EQ(lines()[2], "Napaka: paraldbf.dbf, vrstica 2: v polju NCENA je \"12,5 EUR\", kar ni število. "
                        "Vrstica ni uvožena.");
  EXPECT_EQ(lines()[3], "Napaka: paraldbf.dbf, vrstica 3: v polju SIFR je \"abc\", kar ni število. "
                        "Vrstica ni uvožena.");
  EXPECT_EQ(lines()[4], "Obvestilo: Dodanih:          3 zapisov!");
  EXPECT_EQ(lines()[5], "Opozorilo: Neuvoženih vrstic: 3. Razlogi so zapisani v LOG.xlsx.");
  auto got = offers();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].ncena_az.get(), dec("12.5"));
  EXPECT_EQ(got[1].pakiranje.get(), 0);
  EXPECT_EQ(logRows().size(), 7u);

  // The updating import refuses the same rows; the others change the one
  // offer, which counts once.
  writeOffers({got[0]});
  run("uvparvdat");
  EXPECT_EQ(lines()[0].rfind("Napaka: paraldbf.dbf, vrstica 1: v polju NCENA je \"1.234,5678\"", 0), 0u);
  EXPECT_EQ(lines()[3], "Obvestilo: Spremenjenih:          1 zapisov!");
  EXPECT_EQ(lines()[4], "Opozorilo: Neuvoženih vrstic: 3. Razlogi so zapisani v LOG.xlsx.");
}

}  // namespace
}  // namespace tdx::transfer::imports
