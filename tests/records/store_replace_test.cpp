// Whole files: a file held by its name and replaced by a filled one, files
// made only where missing, leftovers of killed programs, files left in the
// middle of a commit, and sealed files far too large to be ours.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "records/file_lock.h"
#include "records/layouts.h"
#include "records/store.h"
#include "support/temp_folder.h"
#include "support/test_places.h"

namespace tdx {
namespace {

namespace fs = std::filesystem;

// Offers with item codes first..first+n-1, written to a place.
void writeOffers(const RecordPlace& place, int first, int n) {
  RecordFile f(fileDef(FileId::Paralela), place);
  ASSERT_TRUE(f.create()) << f.error().describe();
  ASSERT_TRUE(f.open(OpenMode::exclusive()));
  ASSERT_TRUE(f.stream());
  RecordBuffer b(FileId::Paralela);
  for (int i = 0; i < n; ++i) {
    b.clear();
    b.as<Paralela>().sifr = first + i;
    ASSERT_TRUE(f.add(b)) << f.error().describe();
  }
  ASSERT_TRUE(f.close());
}

std::vector<int> codes(const RecordPlace& place, const FileDef& def = fileDef(FileId::Paralela)) {
  std::vector<int> out;
  RecordFile f(def, place);
  EXPECT_TRUE(f.open(OpenMode{Access::ReadOnly, Share::DenyNone})) << f.error().describe();
  RecordBuffer b(FileId::Paralela);
  f.setFileOrder();
  while (f.next(b)) out.push_back(b.as<Paralela>().sifr.get());
  return out;
}

// What both backends do: a file held and replaced whole, a missing one made
// once.
class WholeFiles : public ::testing::TestWithParam<test::Backend> {
 protected:
  void SetUp() override { TDX_NEED_PLACE(at); }
  test::TestPlace at{GetParam(), "whole"};
};

TEST_P(WholeFiles, AHeldFileIsReplacedWholeAndNobodyGetsItInBetween) {
  writeOffers(at.place(), 1, 3);
  const RecordPlace staging = at.place().beside("staging");
  ASSERT_FALSE(prepareBeside(staging));
  writeOffers(staging, 100, 5);
  std::vector<int> previous{1, 2, 3}, expected{100, 101, 102, 103, 104};

  for (bool readable : {true, false}) {
    SCOPED_TRACE(readable ? "held by an exclusive open" : "held by its name alone");
    RecordFile held(fileDef(FileId::Paralela), at.place());
    ASSERT_TRUE(readable ? held.open(OpenMode::exclusive()) : held.hold()) << held.error().describe();
    RecordFile other(fileDef(FileId::Paralela), at.place());
    EXPECT_FALSE(other.open(OpenMode{Access::ReadOnly, Share::DenyNone}));
    EXPECT_EQ(other.error().code, err::FileLocked);

    RecordFile filled(fileDef(FileId::Paralela), staging);
    ASSERT_TRUE(filled.open(OpenMode::exclusive()));
    // The old file kept under another name in the same step.
    ASSERT_TRUE(held.replaceWith(filled, "paralela.bak")) << held.error().describe();
    EXPECT_FALSE(held.isOpen());
    EXPECT_FALSE(filled.isOpen());
    EXPECT_EQ(codes(at.place()), expected);
    EXPECT_FALSE(recordFileExists(fileDef(FileId::Paralela), staging));
    // The kept one is the old file, read under the file's own name.
    ASSERT_FALSE(renameRecordFile(at.place(), "paralela.dat", "paralela.new"));
    ASSERT_FALSE(renameRecordFile(at.place(), "paralela.bak", "paralela.dat"));
    EXPECT_EQ(codes(at.place()), previous);
    ASSERT_FALSE(renameRecordFile(at.place(), "paralela.new", "paralela.dat"));
    writeOffers(staging, 200, 1);
    previous = expected;
    expected = {200};
  }

  // Only a file of the same layout, held by both sides, replaces another.
  RecordFile notHeld(fileDef(FileId::Paralela), at.place());
  RecordFile filled(fileDef(FileId::Paralela), staging);
  ASSERT_TRUE(filled.open(OpenMode::shared()));
  EXPECT_FALSE(notHeld.replaceWith(filled));
  EXPECT_EQ(notHeld.error().code, err::DriverError);
  EXPECT_EQ(codes(at.place()), (std::vector<int>{200}));
  filled.close();
  clearBeside(staging);
}

TEST_P(WholeFiles, AMissingFileIsMadeOnceAndHeldWhileItIs) {
  RecordFile first(fileDef(FileId::Ponudnik), at.place());
  bool created = false;
  ASSERT_TRUE(first.hold({}, &created)) << first.error().describe();
  EXPECT_TRUE(created);
  // A second maker finds it made and held.
  RecordFile second(fileDef(FileId::Ponudnik), at.place());
  EXPECT_FALSE(second.hold({}, &created));
  EXPECT_EQ(second.error().code, err::FileLocked);
  first.close();
  ASSERT_TRUE(second.hold({}, &created));
  EXPECT_FALSE(created);
  second.close();

  // The open-with-recovery's creation never replaces a file that is there.
  {
    RecordFile f(fileDef(FileId::Ponudnik), at.place());
    ASSERT_TRUE(f.open(OpenMode::exclusive()));
    RecordBuffer b(FileId::Ponudnik);
    b.clear();
    b.as<Ponudnik>().naziv = "Lekarna";
    ASSERT_TRUE(f.add(b));
    f.close();
  }
  RecordFile again(fileDef(FileId::Ponudnik), at.place());
  ASSERT_TRUE(again.createIfMissing({}, &created));
  EXPECT_FALSE(created);
  ASSERT_TRUE(again.open());
  EXPECT_EQ(again.records(), 1);
}

INSTANTIATE_TEST_SUITE_P(Backends, WholeFiles, test::bothBackends(), test::backendName);

// What only the files of a folder have: temporary files, journals, a
// sealed file read from the disk.
class StoreReplace : public ::testing::Test {
 protected:
  test::TempFolder dir{"store-replace"};
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir.path())) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(StoreReplace, TemporaryFilesOfKilledProgramsAreRemovedAndLiveOnesKept) {
  const fs::path leftover = dir / ".paralela.dat.tdx-99999-7";
  const fs::path live = dir / ".paralela.dat.tdx-99999-8";
  test::writeFile(leftover, "half a database");
  test::writeFile(fs::path(leftover.string() + "-journal"), "its journal");
  test::writeFile(live, "being built");
  store::FileLock building;
  ASSERT_FALSE(building.acquire(live, store::LockKind::Exclusive));
  RecordFile f(fileDef(FileId::Paralela), dir.path());
  ASSERT_TRUE(f.create());
  EXPECT_EQ(names(), (std::vector<std::string>{".paralela.dat.tdx-99999-8", "paralela.dat"}));
}

// A process that dies in the middle of a commit, with pages of the change
// already in the file: a hot journal is left beside it.
void killInTheMiddleOfACommit(const fs::path& file) {
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, "PRAGMA cache_size=1; BEGIN; UPDATE PARALELA SET SIFR = SIFR + 1000;", nullptr, nullptr,
                 nullptr);
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
}

TEST_F(StoreReplace, AFileLeftInTheMiddleOfACommitIsRecoveredWhateverTheAccess) {
  writeOffers(dir.path(), 1, 2000);
  killInTheMiddleOfACommit(dir / "paralela.dat");
  ASSERT_GT(fs::file_size(dir / "paralela.dat-journal"), 0u);
  // Read only, as dump and the eJN copy open it: rolled back, not refused.
  auto read = codes(dir.path());
  ASSERT_EQ(read.size(), 2000u);
  EXPECT_EQ(read.front(), 1);
  EXPECT_EQ(read.back(), 2000);
  EXPECT_FALSE(fs::exists(dir / "paralela.dat-journal"));
}

// Where nobody may write, the file cannot be recovered: the open says so,
// and not that access was denied. (Opened by a process without the right
// to write: root writes any file.)
TEST_F(StoreReplace, AFileThatCannotBeRecoveredHereSaysSo) {
  writeOffers(dir.path(), 1, 2000);
  killInTheMiddleOfACommit(dir / "paralela.dat");
  fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(dir / "paralela.dat", fs::perms::owner_read | fs::perms::others_read);
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(pipeEnds[0]);
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    RecordFile f(fileDef(FileId::Paralela), dir.path());
    std::string said = f.open(OpenMode{Access::ReadOnly, Share::DenyNone}) ? "opened" : f.error().describe();
    if (write(pipeEnds[1], said.data(), said.size()) < 0) _exit(3);
    _exit(0);
  }
  close(pipeEnds[1]);
  std::string said;
  char buf[256];
  for (ssize_t n; (n = read(pipeEnds[0], buf, sizeof buf)) > 0;) said.append(buf, std::size_t(n));
  close(pipeEnds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  fs::permissions(dir / "paralela.dat", fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_NE(said.find("must be recovered"), std::string::npos) << said;
  EXPECT_EQ(said.find("Access Denied"), std::string::npos) << said;
}

TEST_F(StoreReplace, ASealedFileFarLargerThanOursIsRefusedBeforeItIsRead) {
  {
    std::ofstream sparse(dir / "kupec.dat", std::ios::binary);
    sparse.seekp((std::streamoff(3) << 30) - 1);
    sparse.put('\0');
  }
  RecordFile f(fileDef(FileId::Kupec), dir.path());
  EXPECT_FALSE(f.open(OpenMode::shared(), kKupecPassword));
  EXPECT_EQ(f.error().code, err::InvalidFile);
  EXPECT_NE(f.error().describe().find("3221225472 bytes, more than a sealed file can hold"), std::string::npos)
      << f.error().describe();
}

}  // namespace
}  // namespace tdx
