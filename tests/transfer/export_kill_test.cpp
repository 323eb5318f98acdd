// The offers export killed at any moment: afterwards (once the next run
// has completed what the killed one left) "PARALDBF.DBF" and its two
// indexes are the previous complete ones or the new complete ones, never a
// partial table, never a table with another table's indexes.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "support/temp_folder.h"
#include "support/tendrix_process.h"
#include "transfer/staged_files.h"

namespace tdx::transfer {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;
using test::TendrixProcess;

constexpr int kOffers = 1500;

// The table and its indexes; the table without the date of its last
// update (bytes 1 to 3), which is not what differs between two exports.
struct ExportFiles {
  std::string table, kcrtna, kidzdr;
  bool operator==(const ExportFiles&) const = default;
};

ExportFiles read(const fs::path& dir) {
  ExportFiles f{test::readFile(dir / "PARALDBF.DBF"), test::readFile(dir / "KCRTNA.NTX"),
                test::readFile(dir / "KIDZDR.NTX")};
  if (f.table.size() > 4) f.table.replace(1, 3, "   ");
  return f;
}

int runTendrix(const std::vector<std::string>& args) {
  TendrixProcess p(args);
  return p.wait();
}

void copyFolder(const fs::path& from, const fs::path& to) {
  for (const auto& e : fs::directory_iterator(from)) fs::copy(e.path(), to / e.path().filename(),
                                                             fs::copy_options::overwrite_existing);
}

TEST(KilledExport, LeavesThePreviousTableAndIndexesOrTheNewOnes) {
  TempFolder dir("export-kill"), reference("export-ref");
  const fs::path tender = dir / "t";
  ASSERT_EQ(runTendrix({"demo", tender.string(), "--items", "300", "--registry", "300", "--offers",
                        std::to_string(kOffers)}),
            0);
  // The previous export: without prices. The new one: with them.
  ASSERT_EQ(runTendrix({"run", "izparvdbf", "--dir", tender.string()}), 0);
  const ExportFiles previous = read(tender);
  copyFolder(tender, reference.path());
  ASSERT_EQ(runTendrix({"run", "izparvdbf1", "--dir", reference.path().string()}), 0);
  const ExportFiles fresh = read(reference.path());
  ASSERT_NE(previous, fresh);

  // Kills among the rows at moments drawn from a fixed seed, and at each
  // of the steps that put the files in place.
  std::mt19937 random(17);
  std::vector<std::string> moments;
  for (int i = 0; i < 20; ++i)
    moments.push_back("dbf.append:" + std::to_string(std::uniform_int_distribution<int>(1, kOffers)(random)));
  for (const char* step : {"staged.rename:1", "staged.rename:2", "staged.rename:3", "staged.done"})
    moments.push_back(step);

  int completed = 0;
  for (const auto& moment : moments) {
    SCOPED_TRACE("killed at " + moment);
    TendrixProcess run({"run", "izparvdbf1", "--dir", tender.string()}, {}, moment);
    ASSERT_TRUE(run.waitPaused());
    run.kill();

    // What the next run does first.
    finishInterruptedStaging(tender);
    const ExportFiles now = read(tender);
    EXPECT_TRUE(now == previous || now == fresh) << "a table of " << now.table.size() << " bytes";
    if (now == fresh) ++completed;
    for (const auto& e : fs::directory_iterator(tender))
      EXPECT_EQ(e.path().filename().string().find(".tdx-"), std::string::npos) << e.path();

    // Back to the previous export for the next kill.
    if (now == fresh) {
      ASSERT_EQ(runTendrix({"run", "izparvdbf", "--dir", tender.string()}), 0);
    }
  }
  // Killed once its files were all on the disk and listed, the export is
  // completed by the next run; killed before, it never happened.
  EXPECT_EQ(completed, 4);
}

}  // namespace
}  // namespace tdx::transfer
