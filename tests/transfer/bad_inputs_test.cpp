// Damaged and oversized inputs, run as the user runs the program: each one
// ends with a non-zero exit, a message that carries the reader's own
// reason (not the error code alone), and record files exactly as they were.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>

#include "import_fixture.h"
#include "support/tendrix_process.h"

namespace tdx::transfer::imports {
namespace {

namespace fs = std::filesystem;

// Every case starts from one item, one registry medicine, three offers in paralela.dat and two in
// paralela.bak. A write to either file therefore changes its bytes and shows in the comparison.
class BadInputs : public ImportTest {
 protected:
  BadInputs() {
    writeItems({{2, 1, 3, 1234}});
    writeRegistry({{"AB1234", "0", 10, "Zdravilo AB"}});
    writeOffers(std::vector<Paralela>(3, blankOffer()));
    writeOffers(std::vector<Paralela>(2, blankOffer()), "paralela.bak");
  }
  // File name to full contents, taken before and after each run.
  std::map<std::string, std::string> recordFiles() {
    std::map<std::string, std::string> out;
    for (const char* f : {"paralela.dat", "paralela.bak", "paralela.ba1", "podatki.dat", "zdravnet.tps"})
      out[f] = tdx::test::readFile(dir / f);
    return out;
  }
  // A good table of three rows, then its bytes edited.
  void editTable(const std::function<void(std::string&)>& edit) {
    writeTable({TableRow{}, TableRow{}, TableRow{}});
    std::string t = tdx::test::readFile(dir / "PARALDBF.DBF");
    edit(t);
    tdx::test::writeFile(dir / "PARALDBF.DBF", t);
  }
  // The width byte of a column's descriptor.
  static void setWidth(std::string& t, int column, int width) { t[std::size_t(32 + 32 * column + 16)] = char(width); }
};

TEST_F(BadInputs, EachEndsNonZeroWithTheReadersReasonAndChangesNoRecordFile) {
  struct Case {
    const char* what;
    std::vector<std::string> command;  // --dir is added
    std::function<void()> input;
    const char* reason;
  } cases[] = {
      {"a truncated table", {"run", "uvparaladd"},
       [&] { editTable([](std::string& t) { t.resize(t.size() - 500); }); },
       "the header counts 3 records of"},
      {"a truncated table, updating", {"run", "uvparvdat"},
       [&] { editTable([](std::string& t) { t.resize(t.size() - 500); }); },
       "the header counts 3 records of"},
      {"a record count past the end", {"run", "uvparaladd"},
       [&] { editTable([](std::string& t) { t[4] = 40; }); }, "the header counts 40 records of"},
      {"a column of width 0", {"run", "uvparaladd"}, [&] { editTable([](std::string& t) { setWidth(t, 3, 0); }); },
       "(SIFR) has width 0"},
      {"a column of width 255", {"run", "uvparvdat"}, [&] { editTable([](std::string& t) { setWidth(t, 3, 255); }); },
       "from the columns"},
      {"an empty table", {"run", "uvparaladd"}, [&] { tdx::test::writeFile(dir / "PARALDBF.DBF", ""); },
       "shorter than a dBase header"},
      {"a folder in place of the table", {"run", "uvparvdat"}, [&] { fs::create_directory(dir / "PARALDBF.DBF"); },
       "Is a directory"},
      {"a line of 100 kB", {"run", "uvcsvparaladd"},
       [&] { writeCsv("1234;AB1234;1;0;9,5\r\n" + std::string(100000, '7') + "\r\n"); },
       "line 2 (at byte 21) is longer than 65536 bytes"},
      {"an empty semicolon file", {"run", "uvcsvparaladd"}, [&] { writeCsv(""); }, "nima nobene vrstice"},
      {"a folder in place of the semicolon file", {"run", "uvcsvparaladd"},
       [&] { fs::create_directory(dir / "paralela.csv"); }, "Is a directory"},
      {"a buyer file of 3 GiB", {"dump", "kupec"},
       [&] {
         // Seeking to 3 × 2^30 − 1 and writing one byte gives a file of 3221225472 bytes with only
         // that byte written.
         std::ofstream sparse(dir / "kupec.dat", std::ios::binary);
         sparse.seekp((std::streamoff(3) << 30) - 1);
         sparse.put('\0');
       },
       "3221225472 bytes, more than a sealed file can hold"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ignored;
    // Clears the inputs of the previous case; the error_code form does not throw when a file is
    // missing.
    for (const char* f : {"PARALDBF.DBF", "paralela.csv", "kupec.dat"}) fs::remove_all(dir / f, ignored);
    c.input();
    // Taken after the input is made, so only changes made by the run count.
    const auto before = recordFiles();
    std::vector<std::string> args = c.command;
    args.insert(args.end(), {"--dir", dir.path().string()});
    test::TendrixProcess p(args);
    const int status = p.wait();
    EXPECT_NE(status, 0);
    // The reason may come on either stream, so both are searched.
    const std::string told = p.out() + p.err();
    EXPECT_NE(told.find(c.reason), std::string::npos) << told;
    EXPECT_EQ(recordFiles(), before);
  }
}

// A damaged offers file: the export and the update each tell it once and
// stop; the export leaves the previous table, and both exit non-zero.
TEST_F(BadInputs, ADamagedOffersFileIsToldOnceAndEndsTheRun) {
  // 3000 offers with distinct codes and medicines, each with a matching table row, so the run
  // reaches the damage.
  std::vector<Paralela> offers(3000, blankOffer());
  std::vector<TableRow> rows(3000);
  for (std::size_t i = 0; i < offers.size(); ++i) {
    offers[i].sifr = std::int32_t(i + 1);
    offers[i].idzdr = "M" + std::to_string(10000 + i);
    rows[i].idzdr = "M" + std::to_string(10000 + i);
    rows[i].ncena = "5";
  }
  writeOffers(offers);
  writeTable(rows);
  std::string damaged = tdx::test::readFile(dir / "paralela.dat");
  // The middle half is overwritten with 0x55 bytes: for a file of 4000 bytes, bytes 1000 to 2999.
  for (std::size_t i = damaged.size() / 4; i < damaged.size() * 3 / 4; ++i) damaged[i] = '\x55';
  tdx::test::writeFile(dir / "paralela.dat", damaged);

  for (const char* procedure : {"izparvdbf1", "uvparvdat"}) {
    SCOPED_TRACE(procedure);
    const std::string table = tdx::test::readFile(dir / "PARALDBF.DBF");
    test::TendrixProcess p({"run", procedure, "--dir", dir.path().string()});
    EXPECT_EQ(p.wait(), 1);
    const std::string told = p.out();
    int failures = 0;
    // Counts every "malformed", stepping one byte past each match, so two messages give 2.
    for (std::size_t at = 0; (at = told.find("malformed", at)) != std::string::npos; ++at) ++failures;
    EXPECT_EQ(failures, 1) << told;
    EXPECT_NE(told.find("ustavil ob napaki"), std::string::npos) << told;
    // Neither run wrote the table or the offers file.
    EXPECT_EQ(tdx::test::readFile(dir / "PARALDBF.DBF"), table);
    EXPECT_EQ(tdx::test::readFile(dir / "paralela.dat"), damaged);
  }
}

}  // namespace
}  // namespace tdx::transfer::imports
