// What the store does with the files themselves: foreign, damaged and
// edited files, damaged keys, the sealed buyer file, creation, and what the
// sqlite3 shell sees.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "records/cp1250.h"
#include "records/layouts.h"
#include "records/store.h"
#include "support/commands.h"
#include "support/temp_folder.h"

namespace tdx {
namespace {

namespace fs = std::filesystem;

// Converts test text to Windows-1250 bytes and dereferences the result unchecked, so every string
// given here must be representable.
std::string cp(const char* utf8) { return *cp1250::fromUtf8(utf8); }

// Edits the database file with sqlite directly, without the store, to make files the store did not
// write itself. A failing statement is reported with the engine's message and the SQL.
void rawExec(const fs::path& db, const std::string& sql) {
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
  char* msg = nullptr;
  EXPECT_EQ(sqlite3_exec(h, sql.c_str(), nullptr, nullptr, &msg), SQLITE_OK) << (msg ? msg : "") << "\n" << sql;
  sqlite3_free(msg);
  sqlite3_close(h);
}

// Output of a shell command with its errors, and whether it succeeded.
std::pair<bool, std::string> shell(const std::string& command) {
  std::string out;
  bool ok = tdx::test::runCommand(command + " 2>&1", out);
  return {ok, out};
}

// A zero exit status from "sqlite3 -version" is taken to mean the shell can be run.
bool haveSqliteShell() { return std::system("sqlite3 -version >/dev/null 2>&1") == 0; }

// The names are sorted so that comparisons against expected lists do not depend on directory
// order.
std::vector<std::string> filesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class StoreFiles : public ::testing::Test {
 protected:
  // The fixture is built anew for each test, so each test works in its own folder.
  test::TempFolder dir{"store-files"};

  // A paralela.dat of ours with a few offers.
  void makeOffers(int n = 3) {
    RecordFile f(fileDef(FileId::Paralela), dir.path());
    ASSERT_TRUE(f.create()) << f.error().describe();
    ASSERT_TRUE(f.open());
    ASSERT_TRUE(f.stream());
    for (int i = 0; i < n; ++i) {
      RecordBuffer b(FileId::Paralela);
      b.clear();
      auto& p = b.as<Paralela>();
      p.skup = 1;
      p.sifr = i + 1;
      p.imezd = cp("Lekarna Čebelica");
      p.ean = "38300000" + std::to_string(10000 + i);
      p.idzdr = "A" + std::to_string(10000 + i);
      p.bcena = *Decimal::parse("12.3456");
      ASSERT_TRUE(f.add(b)) << f.error().describe();
    }
    ASSERT_TRUE(f.close());
  }
  fs::path offers() const { return dir / "paralela.dat"; }
  // Opens and reads every record; the first error, or 0.
  int openAndReadAll(RecordFile& f) {
    if (!f.open()) return f.error().code;
    RecordBuffer b(FileId::Paralela);
    f.setFileOrder();
    while (f.next(b)) {
    }
    if (f.error().code != err::EndOfFile) return f.error().code;
    for (const auto& k : f.def().keys) {
      f.setKey(k.id);
      while (f.previous(b)) {
      }
      if (f.error().code != err::EndOfFile) return f.error().code;
    }
    return 0;
  }
};

// A missing file in an existing folder is FileNotFound. A missing folder is PathNotFound. open
// leaves the folder empty either way.
TEST_F(StoreFiles, MissingFilesAreNeverCreatedByOpen) {
  RecordFile f(fileDef(FileId::Paralela), dir.path());
  EXPECT_FALSE(f.open());
  EXPECT_EQ(f.error().code, err::FileNotFound);
  EXPECT_TRUE(filesIn(dir.path()).empty());
  RecordFile nowhere(fileDef(FileId::Paralela), dir / "missing");
  EXPECT_FALSE(nowhere.open());
  EXPECT_EQ(nowhere.error().code, err::PathNotFound);
  EXPECT_FALSE(recordFileExists(fileDef(FileId::Paralela), dir.path()));
}

// 200 offers make the real file long enough that the halved and garbage-padded copies still have
// database-like content. Each variant must be refused as InvalidFile with its bytes unchanged and
// no companion file left beside it.
TEST_F(StoreFiles, FilesThatAreNotOursAreRefusedAndLeftAsTheyWere) {
  makeOffers(200);
  const std::string good = test::readFile(offers());
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::vector<Case> cases = {
      {"empty", ""},
      {"text", "PAR;SKUP;POSK\n1;2;3\n"},
      {"garbage after a database header", good.substr(0, 100) + std::string(8000, '\x5A')},
      {"truncated", good.substr(0, good.size() / 2)},
      {"cut inside the header", good.substr(0, 60)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::writeFile(offers(), c.bytes);
    RecordFile f(fileDef(FileId::Paralela), dir.path());
    int code = openAndReadAll(f);
    EXPECT_EQ(code, err::InvalidFile) << f.error().describe();
    f.close();
    EXPECT_EQ(test::readFile(offers()), c.bytes);
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"paralela.dat"});
  }
}

TEST_F(StoreFiles, TablesThatDoNotMatchTheLayoutAreInvalid) {
  struct Case {
    const char* what;
    const char* sql;
  };
  const Case cases[] = {
      {"another table", "CREATE TABLE OTHER(a)"},
      {"columns missing", "CREATE TABLE PARALELA(_id INTEGER PRIMARY KEY, SKUP INTEGER)"},
      {"a column retyped",
       "CREATE TABLE \"PARALELA\"(\"_id\" INTEGER PRIMARY KEY AUTOINCREMENT, \"SKUP\" TEXT NOT NULL)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(offers());
    // The application_id marks the database as a record file, so these refusals come from the
    // table check rather than from the mark.
    rawExec(offers(), std::string(c.sql) + "; PRAGMA application_id=1413765169;");
    auto before = test::readFile(offers());
    RecordFile f(fileDef(FileId::Paralela), dir.path());
    EXPECT_FALSE(f.open());
    EXPECT_EQ(f.error().code, err::InvalidFile);
    EXPECT_EQ(test::readFile(offers()), before);
  }
  // The right table in a database that is not marked as a record file.
  makeOffers();
  // A correct table with a different application_id is still refused, so the mark is checked on
  // its own.
  rawExec(offers(), "PRAGMA application_id=7");
  RecordFile f(fileDef(FileId::Paralela), dir.path());
  EXPECT_FALSE(f.open());
  EXPECT_EQ(f.error().code, err::InvalidFile);
}

// A database switched to WAL journaling is refused without the -wal or -shm companion files being
// created.
TEST_F(StoreFiles, WriteAheadLogDatabasesAreRefusedWithoutGrowingCompanions) {
  makeOffers();
  rawExec(offers(), "PRAGMA journal_mode=WAL");
  auto before = test::readFile(offers());
  RecordFile f(fileDef(FileId::Paralela), dir.path());
  EXPECT_FALSE(f.open());
  EXPECT_EQ(f.error().code, err::InvalidFile);
  EXPECT_EQ(test::readFile(offers()), before);
  EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"paralela.dat"});
}

// The corrupted offset is rounded down to a 4096-byte boundary near the middle of the file. For a
// 40960-byte file, at = (40960 / 4096 / 2) × 4096 = 20480. Masking driverCode with 0xFF keeps
// sqlite's primary result code out of an extended one.
TEST_F(StoreFiles, DamageFoundWhileReadingIsAFileSystemErrorWithTheEnginesWords) {
  makeOffers(400);
  auto bytes = test::readFile(offers());
  // Overwrite a page in the middle of the table's tree.
  std::size_t page = 4096, at = (bytes.size() / page / 2) * page;
  for (std::size_t i = 0; i < 200; ++i) bytes[at + i] = char(0xA5);
  test::writeFile(offers(), bytes);
  RecordFile f(fileDef(FileId::Paralela), dir.path());
  int code = openAndReadAll(f);
  EXPECT_EQ(code, err::FileSystem) << f.error().describe();
  EXPECT_EQ(f.error().driverCode & 0xFF, SQLITE_CORRUPT) << f.error().describe();
  f.close();
  EXPECT_EQ(test::readFile(offers()), bytes);
}

// Each case rebuilds a one-offer file and edits one column outside its field. open still succeeds,
// and the value is refused on the first read with FileSystem. The driver text names the field with
// a "PAR:" prefix.
TEST_F(StoreFiles, ValuesEditedToNotFitTheirFieldAreReportedNotCut) {
  makeOffers(1);
  struct Case {
    const char* what;
    const char* sql;
  };
  const Case cases[] = {
      {"a SHORT out of range", "UPDATE PARALELA SET SKUP=70000"},
      {"a DECIMAL with too many digits", "UPDATE PARALELA SET BCENA=100000000000"},
      {"a text too long", "UPDATE PARALELA SET IDZDR='1234567'"},
      {"a character outside Windows-1250", "UPDATE PARALELA SET IMEZD='水'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    makeOffers(1);
    rawExec(offers(), c.sql);
    RecordFile f(fileDef(FileId::Paralela), dir.path());
    ASSERT_TRUE(f.open()) << f.error().describe();
    RecordBuffer b(FileId::Paralela);
    EXPECT_FALSE(f.setFileOrder() && f.next(b));
    EXPECT_EQ(f.error().code, err::FileSystem);
    EXPECT_NE(f.error().driverText.find("PAR:"), std::string::npos) << f.error().driverText;
  }
}

// A text containing a byte with no Windows-1250 character is refused on add, and the record count
// stays 1.
TEST_F(StoreFiles, TextsWithoutACharacterAreRefusedOnWrite) {
  makeOffers(1);
  RecordFile f(fileDef(FileId::Paralela), dir.path());
  ASSERT_TRUE(f.open());
  RecordBuffer b(FileId::Paralela);
  b.clear();
  b.as<Paralela>().imezd = std::string("ab\x81", 3);  // unassigned in Windows-1250
  EXPECT_FALSE(f.add(b));
  EXPECT_EQ(f.error().code, err::FileSystem);
  EXPECT_EQ(f.records(), 1);

  RecordFile d(fileDef(FileId::Opism), dir.path());
  ASSERT_TRUE(d.create() && d.open());
  RecordBuffer m(FileId::Opism);
  m.clear();
  m.as<Opism>().sifr = 7;
  // A memo of exactly kOpismMemoMax characters is accepted, and one more is refused with
  // FieldOverflow. The stored record keeps the earlier memo.
  m.memo() = std::string(kOpismMemoMax, 'x');
  ASSERT_TRUE(d.add(m)) << d.error().describe();
  m.memo() += "y";
  EXPECT_FALSE(d.add(m));
  EXPECT_EQ(d.error().code, err::FieldOverflow);
  RecordBuffer back(FileId::Opism);
  back.as<Opism>().sifr = 7;
  ASSERT_TRUE(d.get(Key::OMAT_KSIFRA, back));
  EXPECT_EQ(back.memo(), std::string(kOpismMemoMax, 'x'));
}

// Each case damages the indexes in a different way, including a user_version the case text gives
// as another collation. open refuses with InvalidKey. build() then rebuilds them, and reading
// along KCRTNA finds all 5 offers.
TEST_F(StoreFiles, DamagedKeysAreReportedAndRebuilt) {
  struct Case {
    const char* what;
    const char* sql;
  };
  const Case cases[] = {
      {"a key missing", "DROP INDEX KCRTNA"},
      {"a key declared otherwise", "DROP INDEX KCRTNA; CREATE INDEX KCRTNA ON PARALELA(EAN)"},
      {"a foreign index", "CREATE UNIQUE INDEX extra ON PARALELA(SIFR)"},
      {"keys of another collation", "PRAGMA user_version=5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    makeOffers(5);
    rawExec(offers(), c.sql);
    RecordFile f(fileDef(FileId::Paralela), dir.path());
    EXPECT_FALSE(f.open());
    EXPECT_EQ(f.error().code, err::InvalidKey);
    ASSERT_TRUE(f.build()) << f.error().describe();
    ASSERT_TRUE(f.open()) << f.error().describe();
    RecordBuffer b(FileId::Paralela);
    ASSERT_TRUE(f.setKey(Key::PAR_KCRTNA));
    int n = 0;
    while (f.next(b)) ++n;
    EXPECT_EQ(n, 5);
  }
  // build() of a file someone else has open is refused.
  makeOffers(1);
  RecordFile holder(fileDef(FileId::Paralela), dir.path()), builder(fileDef(FileId::Paralela), dir.path());
  ASSERT_TRUE(holder.open());
  // A whole-file build needs the file to itself, so another open holding it makes it FileLocked.
  EXPECT_FALSE(builder.build());
  EXPECT_EQ(builder.error().code, err::FileLocked);
  // ... but an open file rebuilds its own keys, one or all.
  EXPECT_TRUE(holder.build(Key::PAR_KSKLOP)) << holder.error().describe();
  EXPECT_TRUE(holder.build()) << holder.error().describe();
}

// create on a file holding 10 offers leaves an empty file and no other files in the folder.
TEST_F(StoreFiles, CreateReplacesTheFileWholeAndLeavesNothingElse) {
  makeOffers(10);
  RecordFile f(fileDef(FileId::Paralela), dir.path());
  ASSERT_TRUE(f.create());
  EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"paralela.dat"});
  ASSERT_TRUE(f.open());
  EXPECT_EQ(f.records(), 0);
  f.close();
  // An existing file is found and replaced in whatever case it is named.
  fs::rename(offers(), dir / "PARALELA.DAT");
  EXPECT_TRUE(recordFileExists(fileDef(FileId::Paralela), dir.path()));
  ASSERT_TRUE(f.create());
  EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"PARALELA.DAT"});
  ASSERT_TRUE(f.open());
  EXPECT_EQ(f.path().filename(), "PARALELA.DAT");
}

// The buyer file needs its password to be created. A shared open refuses writes with AccessDenied,
// so changes are made only through an exclusive open.
TEST_F(StoreFiles, BuyerFileOpensOnlyWithItsPassword) {
  const auto& def = fileDef(FileId::Kupec);
  {
    RecordFile f(def, dir.path());
    EXPECT_FALSE(f.create());
    EXPECT_EQ(f.error().code, err::InvalidPassword);
    ASSERT_TRUE(f.create(kKupecPassword)) << f.error().describe();
    RecordBuffer b(def);
    b.clear();
    // Every open holds its own copy of the sealed file: a shared one may
    // not change it, or two writers would undo each other at close.
    ASSERT_TRUE(f.open(OpenMode::shared(), kKupecPassword)) << f.error().describe();
    EXPECT_FALSE(f.add(b));
    EXPECT_EQ(f.error().code, err::AccessDenied);
    f.close();
    ASSERT_TRUE(f.open(OpenMode::exclusive(), kKupecPassword)) << f.error().describe();
    b.as<Kupec>().naz01 = cp("Splošna bolnišnica Celje");
    b.as<Kupec>().naz02 = cp("Zdravila 2027");
    ASSERT_TRUE(f.add(b)) << f.error().describe();
    ASSERT_TRUE(f.close()) << f.error().describe();
  }
  auto sealed = test::readFile(dir / "kupec.dat");
  // The written text does not appear in the file's bytes, so the content is not stored as plain
  // text.
  EXPECT_EQ(sealed.find("Zdravila"), std::string::npos);
  EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"kupec.dat"});

  // An empty password, another case and a different string are each refused with InvalidPassword.
  for (const char* wrong : {"", "ktr597", "KTR596"}) {
    RecordFile f(def, dir.path());
    EXPECT_FALSE(f.open(OpenMode::shared(), wrong));
    EXPECT_EQ(f.error().code, err::InvalidPassword) << wrong;
  }
  RecordFile f(def, dir.path());
  ASSERT_TRUE(f.open(OpenMode::shared(), kKupecPassword)) << f.error().describe();
  RecordBuffer b(def);
  ASSERT_TRUE(f.setFileOrder() && f.next(b));
  EXPECT_EQ(b.as<Kupec>().naz01.utf8(), "Splošna bolnišnica Celje");
  f.close();
  EXPECT_EQ(test::readFile(dir / "kupec.dat"), sealed) << "reading does not rewrite the file";

  // Damage: in the sealed content, in the header, or cut short.
  struct Case {
    const char* what;
    std::size_t at;
  };
  // Flipping one bit (0x40) near the end of the content, or at byte 2 of the header, must make
  // open fail with InvalidFile rather than read altered data.
  for (const Case& c : {Case{"content", sealed.size() - 5}, Case{"magic", 2}}) {
    auto bad = sealed;
    bad[c.at] = char(bad[c.at] ^ 0x40);
    test::writeFile(dir / "kupec.dat", bad);
    RecordFile g(def, dir.path());
    EXPECT_FALSE(g.open(OpenMode::shared(), kKupecPassword));
    EXPECT_EQ(g.error().code, err::InvalidFile) << c.what;
  }
  test::writeFile(dir / "kupec.dat", sealed.substr(0, 50));
  RecordFile g(def, dir.path());
  EXPECT_FALSE(g.open(OpenMode::shared(), kKupecPassword));
  EXPECT_EQ(g.error().code, err::InvalidFile);
}

// Skipped when no sqlite3 shell can be run. Through the shell, NAZI prints as UTF-8 and CENA
// 1.2345 as the integer 12345, four decimal places scaled away.
TEST_F(StoreFiles, TheShellReadsPlainFilesButNotTheBuyerFile) {
  if (!haveSqliteShell()) GTEST_SKIP() << "no sqlite3 shell";
  RecordFile items(fileDef(FileId::Podatki), dir.path());
  ASSERT_TRUE(items.create() && items.open());
  RecordBuffer b(FileId::Podatki);
  b.clear();
  b.as<Podatki>().sifr = 12345678;
  b.as<Podatki>().nazi = cp("Čaj iz kamilice");
  b.as<Podatki>().cena = *Decimal::parse("1.2345");
  ASSERT_TRUE(items.add(b));
  items.close();
  auto [ok, out] = shell("sqlite3 " + (dir / "podatki.dat").string() + " \"select SIFR, NAZI, CENA from PODATKI\"");
  EXPECT_TRUE(ok) << out;
  EXPECT_EQ(out, "12345678|Čaj iz kamilice|12345\n");

  RecordFile buyer(fileDef(FileId::Kupec), dir.path());
  ASSERT_TRUE(buyer.create(kKupecPassword));
  auto [sealedOk, sealedOut] = shell("sqlite3 " + (dir / "kupec.dat").string() + " .tables");
  // Passes when the shell fails or lists no KUPEC table, so either outcome shows the table cannot
  // be read.
  EXPECT_FALSE(sealedOk && sealedOut.find("KUPEC") != std::string::npos) << sealedOut;
}

}  // namespace
}  // namespace tdx
