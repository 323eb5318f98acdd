/*
 * Checks izzdrnetvdbf, which exports the medicine registry into the table zdrndbf.dbf through the
 * ExportTest fixture. Medicines go out in identifier order, compared regardless of case, and each
 * field is converted into its padded text or number column. A missing registry file halts the
 * program, and a failed write stops the export. In both cases the previous table keeps its bytes.
 * FileSizeLimit lowers the process's file size limit for one scope so that table writes fail part
 * way.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
#include <map>

#include "exchange/dbf_table.h"
#include "export_fixture.h"

namespace tdx::transfer::test {
namespace {

const dbf::Layout& Z = dbf::kZdrndbf;

std::string padded(std::string_view text, std::size_t width) {
  std::string s(text);
  s.resize(width, ' ');
  return s;
}

using RegistryExportTest = ExportTest;

// An empty registry gives an empty table and a count of 0, and the progress text line stays blank.
TEST_F(RegistryExportTest, AnEmptyRegistryGivesAnEmptyTableAndZeroRows) {
  store(FileId::Zdravnet, {});
  run("izzdrnetvdbf");
  EXPECT_TRUE(rows(Z).empty());
  EXPECT_EQ(transcript(), (std::vector<std::string>{": Dodanih: 0 zapisov!"}));
  EXPECT_EQ(ui.progressLog(),
            (std::vector<std::string>{"title: Processing Records", "percent: 0% Completed", "text: "}));
}

TEST_F(RegistryExportTest, MedicinesGoInIdentifierOrderWithTheirColumnsConverted) {
  store(FileId::Zdravnet,
        {medicine("B7"), medicine("a2"),
         medicine("A1", [](Zdravnet& z) {
           z.imeregistr = "Lekadol 500 mg tablete";
           z.crtnakoda = "3838989123456";
           z.faob = "filmsko oblo\x9E" "ene tablete";
           z.kolenote = 10;
           z.enota = "tableta";
           z.pakiranje = "\x9A" "katla, 10 tablet";  // "škatla"
           z.atc = "N02BE01";
           z.atcopis = "paracetamol";
           z.ncena = *Decimal::parse("12.3456");
           z.proizs = "KRKA";
           z.proizn = "Krka, d. d., Novo mesto";
         })});
  run("izzdrnetvdbf");
  EXPECT_EQ(transcript(), (std::vector<std::string>{": Dodanih: 3 zapisov!"}));
  auto out = rows(Z);
  ASSERT_EQ(out.size(), 3u);
  // Identifiers compare without case.
  EXPECT_EQ(out[0][col(Z, "IDZDR")], "A1    ");
  EXPECT_EQ(out[1][col(Z, "IDZDR")], "a2    ");
  EXPECT_EQ(out[2][col(Z, "IDZDR")], "B7    ");

  // Columns the stored medicine leaves unset come out blank or zero, such as STATUS, SIFRA,
  // KOLENPAK and UCINKOVINA. KOLENOTE 10 is written with two decimals in nine characters.
  const std::map<std::string, std::string> expected = {
      {"STATUS", " "},
      {"SIFRA", std::string(8, ' ')},
      {"IDZDR", "A1    "},
      {"IMEREGISTR", padded("Lekadol 500 mg tablete", 200)},
      {"CRTNAKODA", "3838989123456"},
      {"FAOB", padded("filmsko oblo\x9E" "ene tablete", 80)},
      {"KOLENOTE", "    10.00"},
      {"KOLENPAK", "     0.00"},
      {"PAKIRANJE", padded("\x9A" "katla, 10 tablet", 200)},
      {"ENOTA", padded("tableta", 20)},
      {"ATC", padded("N02BE01", 10)},
      {"ATCOPIS", padded("paracetamol", 50)},
      {"NCENA", "        12.3456"},
      {"PROIZS", padded("KRKA", 10)},
      {"PROIZN", padded("Krka, d. d., Novo mesto", 50)},
      {"UCINKOVINA", std::string(100, ' ')},
  };
  ASSERT_EQ(expected.size(), Z.columns.size());
  for (const auto& [column, bytes] : expected) EXPECT_EQ(out[0][col(Z, column)], bytes) << column;
}

TEST_F(RegistryExportTest, AMissingRegistryEndsTheProgramAndLeavesThePreviousTable) {
  {
    // Creates a previous table with one blank row; the block closes it before the run.
    dbf::Table old;
    ASSERT_TRUE(old.create(dir / "zdrndbf.dbf", Z));
    ASSERT_TRUE(old.open(dir / "zdrndbf.dbf", Z, OpenMode::exclusive()));
    ASSERT_TRUE(old.append(dbf::Record(Z)));
  }
  const std::string before = tdx::test::readFile(dir / "zdrndbf.dbf");
  // No zdravnet.tps exists, so the run halts, and the expectations below show it creates no such
  // file.
  EXPECT_THROW(program.start("izzdrnetvdbf"), rt::ProgramEnd);
  EXPECT_EQ(transcript(), (std::vector<std::string>{"File Creation Error: Error: (File Not Found (2)) creating "
                                                    "zdravnet.tps.  Press OK to end this application.",
                                                    "Halt: File Creation Error!"}));
  EXPECT_FALSE(std::filesystem::exists(dir / "zdravnet.tps"));
  // The new table was never put in place: the previous one stays whole
  // (still held by the run the halt cut short).
  EXPECT_EQ(tdx::test::readFile(dir / "zdrndbf.dbf"), before);
}

// Writes to files beyond `bytes` fail (EFBIG) while it lives.
class FileSizeLimit {
 public:
  // Saves the current limit and the SIGXFSZ handler, then ignores SIGXFSZ so that an over-limit
  // write fails with EFBIG instead of ending the process. Only the soft limit is lowered.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  // Restores the saved limit first, then the previous SIGXFSZ handler.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, previous_);
  }

 private:
  rlimit saved_{};
  void (*previous_)(int) = nullptr;
};

TEST_F(RegistryExportTest, AFailedWriteIsToldOnceAndLeavesThePreviousTable) {
  std::vector<RecordBuffer> registry;
  // 400 medicines make a first table larger than the limit set below, which the limited run must
  // then fail to replace.
  for (int i = 1; i <= 400; ++i) {
    char id[8];
    std::snprintf(id, sizeof id, "%06d", i);
    registry.push_back(medicine(id));
  }
  store(FileId::Zdravnet, registry);
  run("izzdrnetvdbf");
  const std::string before = tdx::test::readFile(dir / "zdrndbf.dbf");
  ui.clear();
  {
    // Room for the header and less than the first batch of rows: no later
    // row fares better, and a table without them must not replace the
    // whole one.
    FileSizeLimit limit(100000);
    run("izzdrnetvdbf");
  }
  ASSERT_EQ(transcript().size(), 2u) << transcript().back();
  // rfind(prefix, 0) == 0 only checks that the message starts with the prefix; the error text and
  // count that follow are not compared.
  EXPECT_EQ(transcript()[0].rfind("Stop: File System Error (zdrndbf.dbf: File too large (", 0), 0u) << transcript()[0];
  EXPECT_EQ(transcript()[1].rfind("Napaka: Izvoz v zdrndbf.dbf se je ustavil ob napaki po ", 0), 0u) << transcript()[1];
  EXPECT_EQ(tdx::test::readFile(dir / "zdrndbf.dbf"), before);
}

}  // namespace
}  // namespace tdx::transfer::test
