// An import killed at any moment: one that replaces all offers leaves the
// previous offers or the new ones, with whole backups; one that updates in
// place leaves every offer whole, with the batches it had committed.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "import_fixture.h"
#include "support/tendrix_process.h"

namespace tdx::transfer::imports {
namespace {

namespace fs = std::filesystem;
using test::TendrixProcess;

class KilledImport : public ImportTest {};

bool sameOffers(const std::vector<Paralela>& a, const std::vector<Paralela>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::memcmp(&a[i], &b[i], sizeof(Paralela)) != 0) return false;
  return true;
}

TEST_F(KilledImport, LeavesThePreviousOffersOrTheNewOnesAndTheBackupsWhole) {
  constexpr int kRows = 3000;
  std::vector<TableRow> rows(kRows);
  for (int i = 0; i < kRows; ++i) rows[std::size_t(i)].sifr = std::to_string(i + 1);
  writeTable(rows);
  std::vector<Paralela> previous(500, blankOffer());
  for (std::size_t i = 0; i < previous.size(); ++i) {
    previous[i].sifr = std::int32_t(900000 + i);
    previous[i].ncena = Decimal(std::int64_t(i));
  }

  // Killed while rows go in (first, halfway, last), as the new file is
  // about to take the place of the old one, and as the log takes its place.
  for (const std::string moment : {"import.add:1", "import.add:1500", "import.add:3000", "replace.swap",
                                   "staged.rename:1"}) {
    SCOPED_TRACE("killed at " + moment);
    for (const char* f : {"paralela.bak", "paralela.ba1", "LOG.DBF"}) fs::remove(dir / f);
    writeOffers(previous);
    writeOffers({blankOffer()}, "paralela.bak");

    TendrixProcess run({"run", "uvparaladd", "--dir", dir.path().string()}, {}, moment);
    ASSERT_TRUE(run.waitPaused());
    run.kill();

    // The offers file never goes missing and is never half filled: the
    // previous offers, with the backups untouched (or, killed right before
    // the swap, already moved on), or the new ones, with the previous ones
    // the newest backup.
    auto now = offers();
    if (sameOffers(now, previous)) {
      if (fs::exists(dir / "paralela.ba1")) {
        EXPECT_EQ(moment, "replace.swap");
        EXPECT_TRUE(sameOffers(offers("paralela.bak"), previous));
        EXPECT_EQ(offers("paralela.ba1").size(), 1u);
      } else {
        EXPECT_EQ(offers("paralela.bak").size(), 1u);
      }
    } else {
      EXPECT_EQ(now.size(), std::size_t(kRows));
      EXPECT_TRUE(sameOffers(offers("paralela.bak"), previous));
      EXPECT_EQ(offers("paralela.ba1").size(), 1u);
    }
  }

  // The next import replaces whatever a killed one left behind.
  writeTable({TableRow{}, TableRow{}});
  run("uvparaladd");
  EXPECT_EQ(offers().size(), 2u);
  EXPECT_FALSE(fs::exists(dir / "paralela.uvoz"));
  for (const auto& e : fs::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename().string().find(".tdx-"), std::string::npos) << e.path();
}

// An update in place killed midway leaves every offer there, and the
// offers it had committed are the first rows' offers: each one either
// with its new price or as it was.
TEST_F(KilledImport, AnUpdateLeavesEveryOfferWholeWithTheRowsCommittedSoFar) {
  constexpr int kRows = 20000;
  std::vector<Paralela> stored(kRows, blankOffer());
  std::vector<TableRow> rows(kRows);
  for (int i = 0; i < kRows; ++i) {
    char code[8];
    std::snprintf(code, sizeof code, "M%05d", i);
    stored[std::size_t(i)].sifr = i + 1;
    stored[std::size_t(i)].idzdr = code;
    stored[std::size_t(i)].ncena = Decimal(1);
    rows[std::size_t(i)].idzdr = code;
    rows[std::size_t(i)].ncena = "5";
  }
  writeOffers(stored);
  writeTable(rows);

  // Killed when the log has taken half the rows (after the heading).
  TendrixProcess run({"run", "uvparvdat", "--dir", dir.path().string()}, {},
                     "dbf.append:" + std::to_string(kRows / 2 + 1));
  ASSERT_TRUE(run.waitPaused());
  run.kill();

  auto now = offers();
  ASSERT_EQ(now.size(), std::size_t(kRows));
  std::size_t updated = 0;
  while (updated < now.size() && now[updated].ncena.get() == Decimal(5)) ++updated;
  for (std::size_t i = updated; i < now.size(); ++i)
    ASSERT_EQ(std::memcmp(&now[i], &stored[i], sizeof(Paralela)), 0) << "offer " << i << " of " << updated;
  EXPECT_LT(updated, std::size_t(kRows));
}

}  // namespace
}  // namespace tdx::transfer::imports
