// The file access shared by the store and the exchange tables: what each
// kind of refusal is reported as, the lock rules between two opens, and the
// positioned reads and writes the tables are made of.

#include "records/platform_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "exchange/exchange_error.h"
#include "records/store_errors.h"
#include "support/temp_folder.h"

namespace tdx::platform {
namespace {

namespace fs = std::filesystem;
using Kind = SystemError::Kind;

// Each case asks open for something the file system refuses and checks three things. The refusal
// comes back as the expected kind, it carries the system's own non-empty text, and the File is
// left closed. The last case (CreateNew on the existing a.dbf) must report Exists without
// truncating the file.
TEST(PlatformFile, EachRefusalOfAnOpenHasItsKind) {
  test::TempFolder dir{"platform-open"};
  test::writeFile(dir / "a.dbf", "abc");
  fs::create_directory(dir / "folder");
  struct Case {
    const char* what;
    fs::path path;
    File::Open how;
    Kind expected;
  } cases[] = {
      {"a missing file", dir / "missing.dbf", File::Open::Read, Kind::NotFound},
      {"a missing file to write", dir / "missing.dbf", File::Open::ReadWrite, Kind::NotFound},
      {"a file taken as a folder", dir / "a.dbf" / "x.dbf", File::Open::Create, Kind::NoPath},
      {"a folder", dir / "folder", File::Open::Read, Kind::IsFolder},
      {"a taken name for a new file", dir / "a.dbf", File::Open::CreateNew, Kind::Exists},
  };
  for (const auto& c : cases) {
    File f;
    // A SystemError tests false when it holds no error, which is why the other tests use
    // ASSERT_FALSE on success.
    SystemError e = f.open(c.path, c.how);
    EXPECT_EQ(e.kind, c.expected) << c.what << ": " << e.text;
    EXPECT_FALSE(e.text.empty()) << c.what;
    EXPECT_FALSE(f.isOpen()) << c.what;
  }
  EXPECT_EQ(test::readFile(dir / "a.dbf"), "abc");  // the refused new file left it alone
}

// Two File objects hold the same path, one opened ReadWrite and one Read. Of the four pairings,
// only two shared locks coexist. A refused lock comes back from lock as an error of kind Locked.
TEST(PlatformFile, LocksBetweenTwoOpensOfOneFile) {
  test::TempFolder dir{"platform-lock"};
  const fs::path path = dir / "t.dbf";
  test::writeFile(path, "x");
  struct Case {
    LockKind first, second;
    bool secondGranted;
  } cases[] = {
      {LockKind::Shared, LockKind::Shared, true},
      {LockKind::Shared, LockKind::Exclusive, false},
      {LockKind::Exclusive, LockKind::Shared, false},
      {LockKind::Exclusive, LockKind::Exclusive, false},
  };
  for (const auto& c : cases) {
    // a and b are fresh in each pass, so the exclusive lock b takes at the end of a pass must be
    // gone when they go out of scope, or the next a.lock would be refused.
    File a, b;
    ASSERT_FALSE(a.open(path, File::Open::ReadWrite));
    ASSERT_FALSE(b.open(path, File::Open::Read));
    ASSERT_FALSE(a.lock(c.first));
    SystemError e = b.lock(c.second);
    EXPECT_EQ(bool(e), !c.secondGranted) << int(c.first) << " then " << int(c.second);
    if (e) {
      EXPECT_EQ(e.kind, Kind::Locked);
    }
    a.close();  // closing gives the lock up
    // Once a is closed, b can take Exclusive even where it already holds Shared (the first case),
    // so this also checks an upgrade.
    EXPECT_FALSE(b.lock(LockKind::Exclusive));
  }
}

// While b shares, a's upgrade from Shared to Exclusive is refused with Locked. After b closes, the
// same upgrade is granted.
TEST(PlatformFile, AnUpgradeIsGrantedOnlyToTheOnlyHolder) {
  test::TempFolder dir{"platform-upgrade"};
  const fs::path path = dir / "t.dbf";
  test::writeFile(path, "x");
  File a, b;
  ASSERT_FALSE(a.open(path, File::Open::ReadWrite));
  ASSERT_FALSE(b.open(path, File::Open::Read));
  ASSERT_FALSE(a.lock(LockKind::Shared));
  ASSERT_FALSE(b.lock(LockKind::Shared));
  EXPECT_EQ(a.lock(LockKind::Exclusive).kind, Kind::Locked);
  ASSERT_FALSE(a.lock(LockKind::Shared));  // taken back, as the exchange tables do
  b.close();
  EXPECT_FALSE(a.lock(LockKind::Exclusive));
}

// Writing "tail" at offset 10 after the 6-byte "header" leaves bytes 6 to 9 as a gap, so the size
// is 10 + 4 = 14.
TEST(PlatformFile, PositionedReadsAndWrites) {
  test::TempFolder dir{"platform-io"};
  const fs::path path = dir / "t.dbf";
  File f;
  ASSERT_FALSE(f.open(path, File::Open::Create));
  ASSERT_FALSE(f.writeAt(0, "header", 6));
  ASSERT_FALSE(f.writeAt(10, "tail", 4));  // past the end: the gap reads as zero bytes
  std::uint64_t size = 0;
  ASSERT_FALSE(f.size(size));
  EXPECT_EQ(size, 14u);

  char buf[32] = {};
  std::size_t got = 0;
  // Asking for 32 bytes from offset 4 returns the 10 that exist: "er", four zero bytes, then
  // "tail".
  ASSERT_FALSE(f.readAt(4, buf, sizeof buf, got));
  EXPECT_EQ(std::string(buf, got), std::string("er\0\0\0\0tail", 10));  // short only at the end
  // Reading wholly past the end succeeds with got = 0 rather than failing.
  ASSERT_FALSE(f.readAt(100, buf, sizeof buf, got));
  EXPECT_EQ(got, 0u);

  ASSERT_FALSE(f.truncate(3));
  ASSERT_FALSE(f.syncData());
  ASSERT_FALSE(f.sync());
  f.close();
  EXPECT_EQ(test::readFile(path), "hea");
}

// The identity of an open handle is compared with the identity the name resolves to now. After
// another file is renamed over "a", the name gives a different identity while f still holds the
// old file.
TEST(PlatformFile, AFileIsKnownByItsIdentityNotItsName) {
  test::TempFolder dir{"platform-identity"};
  test::writeFile(dir / "a", "1");
  File f;
  ASSERT_FALSE(f.open(dir / "a", File::Open::Read));
  FileIdentity opened, byName;
  ASSERT_FALSE(f.identity(opened));
  ASSERT_FALSE(identify(dir / "a", byName));
  EXPECT_EQ(opened, byName);

  test::writeFile(dir / "b", "2");
  fs::rename(dir / "b", dir / "a");  // replaced under the open file
  ASSERT_FALSE(identify(dir / "a", byName));
  EXPECT_NE(opened, byName);
  EXPECT_EQ(identify(dir / "gone", byName).kind, Kind::NotFound);
}

// Each kind must map to the same error code through the store's conversion (store::fromSystem) and
// the exchange tables' conversion (systemFailure). Exists and Other both fall back to FileSystem.
TEST(PlatformFile, EveryLayerReadsAKindAsTheSameCode) {
  struct Case {
    Kind kind;
    int code;
  } cases[] = {
      {Kind::NotFound, err::FileNotFound}, {Kind::NoPath, err::PathNotFound}, {Kind::Denied, err::AccessDenied},
      {Kind::Locked, err::FileLocked},     {Kind::Exists, err::FileSystem},   {Kind::Other, err::FileSystem},
  };
  for (const auto& c : cases) {
    SystemError e{c.kind, 99, "what the system says"};
    EXPECT_EQ(store::fromSystem(e, "x.dat").code, c.code) << int(c.kind);
    EXPECT_EQ(systemFailure(e, "x.dbf").code, c.code) << int(c.kind);
  }
  // An empty SystemError converts to no store error at all.
  EXPECT_FALSE(store::fromSystem({}, "x.dat"));
  // The exchange description joins the file name and the system text as "x.dbf: disk on fire".
  EXPECT_NE(systemFailure(SystemError{Kind::Other, 99, "disk on fire"}, "x.dbf").describe().find("x.dbf: disk on fire"),
            std::string::npos);

  std::error_code ec;
  // resize_file on a path in a folder that does not exist fails, and fromErrorCode maps that
  // std::error_code to NotFound.
  fs::resize_file("/nonexistent/tendrix", 0, ec);
  EXPECT_EQ(fromErrorCode(ec).kind, Kind::NotFound);
}

}  // namespace
}  // namespace tdx::platform
