// Two programs on one tender folder: one replaces all offers with
// uvparaladd again and again, the other loads one offer at a time with
// `tendrix load`. Every load lands (in the offers file, or, when an import
// replaced the offers after it, in that import's backup) or is refused
// with a message; every import's count is what it left in the offers file;
// nothing reported as written goes missing.

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <thread>

#include "import_fixture.h"
#include "support/tendrix_process.h"

namespace tdx::transfer::imports {
namespace {

namespace fs = std::filesystem;
using test::TendrixProcess;

constexpr int kImportRows = 3000;
constexpr int kLoads = 200;
constexpr std::int32_t kFirstLoaded = 800000;

struct Load {
  std::int32_t sifr;
  int status;
  std::string out, err;
};

// The item codes in the offers file of a folder (read while no load runs).
std::multiset<std::int32_t> codesIn(const fs::path& folder) {
  RecordFile f(fileDef(FileId::Paralela), folder);
  std::multiset<std::int32_t> codes;
  EXPECT_TRUE(f.open(OpenMode{Access::ReadOnly, Share::DenyNone})) << f.error().describe();
  RecordBuffer buf(FileId::Paralela);
  f.setFileOrder();
  while (f.next(buf)) codes.insert(buf.as<Paralela>().sifr.get());
  return codes;
}

// The codes in the newest backup (which only the imports touch).
std::multiset<std::int32_t> backupCodes(const fs::path& folder) {
  const fs::path aside = folder / "backup";
  fs::create_directories(aside);
  fs::copy_file(folder / "paralela.bak", aside / "paralela.dat", fs::copy_options::overwrite_existing);
  return codesIn(aside);
}

std::int64_t countReported(const std::string& out) {
  auto at = out.find("Dodanih:");
  if (at == std::string::npos) return -1;
  std::string digits;
  for (std::size_t i = at; i < out.size() && out[i] != '\n'; ++i)
    if (out[i] >= '0' && out[i] <= '9') digits += out[i];
  return std::stoll(digits);
}

class ConcurrentImportAndLoads : public ImportTest {};

TEST_F(ConcurrentImportAndLoads, NoLoadIsLostAndEveryImportCountsItsOwnRows) {
  std::vector<TableRow> rows(kImportRows);
  for (int i = 0; i < kImportRows; ++i) rows[std::size_t(i)].sifr = std::to_string(i + 1);
  writeTable(rows);
  writeOffers({blankOffer()});
  const std::string folder = dir.path().string();

  // The loader runs its loads one after another; the mutex is held for the
  // whole of each load, so that the checks between two imports, which take
  // it, read the files while no load runs (the imports run beside them).
  std::mutex mutex;
  std::vector<Load> loads;
  std::thread loader([&] {
    for (int i = 0; i < kLoads; ++i) {
      const std::int32_t sifr = kFirstLoaded + i;
      std::lock_guard lock(mutex);
      TendrixProcess load({"load", "paralela.dat", "--dir", folder}, "SIFR\n" + std::to_string(sifr) + "\n");
      int status = load.wait();
      loads.push_back({sifr, status, load.out(), load.err()});
    }
  });

  std::size_t checked = 0;
  int imports = 0, refusedImports = 0;
  auto loadsSoFar = [&] {
    std::lock_guard lock(mutex);
    return loads.size();
  };
  while (loadsSoFar() < std::size_t(kLoads) || imports < 2) {
    TendrixProcess import({"run", "uvparaladd", "--dir", folder});
    int status = import.wait();
    if (status != 0) {
      // Refused at its start while a load held the offers: nothing changed.
      EXPECT_NE(import.out().find("Zaprite vsa programska okna"), std::string::npos) << import.out();
      ++refusedImports;
      ASSERT_LT(refusedImports, 2000);
      continue;
    }
    ++imports;
    std::lock_guard lock(mutex);
    const auto now = codesIn(dir.path());
    const auto backup = backupCodes(dir.path());

    // The import's rows are exactly what it reported, once each.
    std::int64_t own = 0;
    for (std::int32_t code = 1; code <= kImportRows; ++code) {
      auto n = now.count(code);
      ASSERT_LE(n, 1u) << "code " << code;
      own += std::int64_t(n);
    }
    EXPECT_EQ(own, countReported(import.out())) << import.out();
    // Every load told as done since the last look landed: before the
    // import, and so in its backup, or after it.
    for (; checked < loads.size(); ++checked) {
      const Load& l = loads[checked];
      if (l.status != 0) continue;
      EXPECT_TRUE(now.count(l.sifr) + backup.count(l.sifr) > 0) << "load of " << l.sifr << ": " << l.out;
    }
  }
  loader.join();

  int landed = 0;
  for (const Load& l : loads) {
    if (l.status == 0) {
      EXPECT_NE(l.out.find("loaded 1 record"), std::string::npos) << l.out;
      ++landed;
    } else {
      // Refused while an import held the offers, and told so.
      EXPECT_NE(l.err.find("File Is Already Locked"), std::string::npos) << l.err;
    }
  }
  const auto now = codesIn(dir.path());
  const auto backup = backupCodes(dir.path());
  for (std::size_t i = checked; i < loads.size(); ++i)
    if (loads[i].status == 0) {
      EXPECT_TRUE(now.count(loads[i].sifr) + backup.count(loads[i].sifr) > 0);
    }
  // Nothing that was not written shows up either.
  for (std::int32_t code : now)
    if (code >= kFirstLoaded) {
      EXPECT_EQ(loads[std::size_t(code - kFirstLoaded)].status, 0) << code;
    }
  EXPECT_GT(landed, 0);
  EXPECT_GE(imports, 2);
  RecordProperty("imports", imports);
  RecordProperty("imports_refused", refusedImports);
  RecordProperty("loads_landed", landed);
}

}  // namespace
}  // namespace tdx::transfer::imports
