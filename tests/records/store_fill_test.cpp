// Filling a new file without index upkeep: the keys come back whole with
// one build, and a file left without them is refused as a damaged key.

#include <gtest/gtest.h>

#include "records/layouts.h"
#include "records/store.h"
#include "support/test_places.h"

namespace tdx {
namespace {

// Clears the buffer first so every field except skup, sifr and idzdr is blank.
RecordBuffer offer(int code, const char* idzdr) {
  RecordBuffer buf(FileId::Paralela);
  buf.clear();
  auto& p = buf.as<Paralela>();
  p.skup = 1;
  p.sifr = code;
  p.idzdr = idzdr;
  return buf;
}

class StoreFill : public ::testing::TestWithParam<test::Backend> {
 protected:
  void SetUp() override { TDX_NEED_PLACE(at); }
  test::TestPlace at{GetParam(), "fill"};
};

TEST_P(StoreFill, RowsAddedWithoutKeysAreFoundByEveryKeyAfterTheBuild) {
  RecordFile f(fileDef(FileId::Paralela), at.place());
  ASSERT_TRUE(f.create());
  ASSERT_TRUE(f.open(OpenMode::exclusive()));
  // Suspending keys needs an exclusive open of a writable file, as the last test in this file
  // checks.
  ASSERT_TRUE(f.suspendKeys());
  ASSERT_TRUE(f.stream());
  // Mixed letter case shows that PAR:KIDZDR orders without case: "aa0002" comes before "MM0003"
  // and "ZZ0001".
  const char* codes[] = {"ZZ0001", "aa0002", "MM0003"};
  for (int i = 0; i < 3; ++i) {
    auto buf = offer(i + 1, codes[i]);
    ASSERT_TRUE(f.add(buf));
  }
  // Added rows are flushed before build, so the rebuilt keys cover all three rows.
  ASSERT_TRUE(f.flush());
  ASSERT_TRUE(f.build());
  ASSERT_TRUE(f.close());

  RecordFile again(fileDef(FileId::Paralela), at.place());
  ASSERT_TRUE(again.open()) << again.error().describe();
  // The upper-case "AA0002" still finds the row stored as "aa0002", whose sifr is 2.
  RecordBuffer probe = offer(0, "AA0002");
  ASSERT_TRUE(again.get(Key::PAR_KIDZDR, probe));
  EXPECT_EQ(probe.as<Paralela>().sifr.get(), 2);
  ASSERT_TRUE(again.setKey(Key::PAR_KIDZDR));
  RecordBuffer row(FileId::Paralela);
  std::string order;
  while (again.next(row)) order += row.as<Paralela>().idzdr.view();
  EXPECT_EQ(order, "aa0002MM0003ZZ0001");
}

TEST_P(StoreFill, FileClosedWithItsKeysSuspendedOpensOnlyAfterARebuild) {
  {
    RecordFile f(fileDef(FileId::Paralela), at.place());
    ASSERT_TRUE(f.create());
    ASSERT_TRUE(f.open(OpenMode::exclusive()));
    ASSERT_TRUE(f.suspendKeys());
    auto buf = offer(7, "AB1234");
    ASSERT_TRUE(f.add(buf));
  }
  RecordFile f(fileDef(FileId::Paralela), at.place());
  // Until the keys are rebuilt, a plain open refuses the file as a damaged key.
  EXPECT_FALSE(f.open());
  EXPECT_EQ(f.error().code, err::InvalidKey);
  // Build works here on a file that is not open, and afterwards the one added row is there.
  ASSERT_TRUE(f.build());
  ASSERT_TRUE(f.open());
  EXPECT_EQ(f.records(), 1);
}

TEST_P(StoreFill, OnlyAnOpenWritableFileCanSuspendItsKeys) {
  RecordFile f(fileDef(FileId::Paralela), at.place());
  // Without create and open the call fails with FileNotOpen; after a read-only open it fails with
  // AccessDenied.
  EXPECT_FALSE(f.suspendKeys());
  EXPECT_EQ(f.error().code, err::FileNotOpen);
  ASSERT_TRUE(f.create());
  ASSERT_TRUE(f.open({Access::ReadOnly, Share::DenyNone}));
  EXPECT_FALSE(f.suspendKeys());
  EXPECT_EQ(f.error().code, err::AccessDenied);
}

// Batch runs send their read-ahead wishes as driver commands; every kind
// of file takes the two with nothing to do, open or not, and refuses others.
TEST_P(StoreFill, OnlyDriverCommandsWithNothingToDoAreAccepted) {
  // QUICKSCAN and RECOVER are accepted in any letter case, with spaces or a value; FASTREAD and an
  // empty command are refused.
  const struct {
    const char* command;
    bool accepted;
  } cases[] = {{"QUICKSCAN=on", true}, {" quickscan = off", true}, {"Recover", true},
               {"RECOVER=1", true},    {"FASTREAD=on", false},     {"", false}};
  RecordFile offers(fileDef(FileId::Paralela), at.place());
  RecordFile buyer(fileDef(FileId::Kupec), at.place());
  RecordFile opened(fileDef(FileId::Paralela), at.place());
  ASSERT_TRUE(opened.create());
  ASSERT_TRUE(opened.open());
  // The three files are an unopened Paralela, an unopened Kupec and an opened Paralela.
  for (RecordFile* f : {&offers, &buyer, &opened}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(f->def().label) + (f->isOpen() ? " open: " : ": ") + c.command);
      EXPECT_EQ(f->send(c.command), c.accepted);
      // An accepted command leaves the error code at None.
      EXPECT_EQ(f->error().code, c.accepted ? err::None : err::DriverError);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, StoreFill, test::bothBackends(), test::backendName);

}  // namespace
}  // namespace tdx
