// What the store does with the tables of a server tender that the shared
// cases cannot show: a schema or table that is missing or not ours, damaged
// keys and their rebuild, the sealed buyer file kept as its image, the
// place's renames, and a connection that is lost.

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include "records/cp1250.h"
#include "records/layouts.h"
#include "records/server_tender.h"
#include "records/store.h"
#include "support/test_places.h"

namespace tdx {
namespace {

// Runs SQL on the test server as an outsider would (a tool, an admin).
std::string outside(const std::string& schema, const std::string& sql) {
  // Opens a connection of its own for each call, so the SQL runs in a session apart from any the
  // store holds, on the server that test::serverFor gives for the schema.
  PGconn* c = PQconnectdb(test::serverFor(schema).c_str());
  std::string error;
  // Setting client_min_messages to warning first keeps notices such as those of DROP TABLE IF
  // EXISTS quiet; when several statements are sent together, PQexec returns only the last one's
  // result.
  PGresult* r = PQexec(c, ("SET client_min_messages=warning;" + sql).c_str());
  // A command and a query both count as success; any other status keeps the server's message for
  // the check below, which names the SQL that failed.
  if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK) error = PQresultErrorMessage(r);
  // Only the first column of the first row is returned, and an empty string when there is no row,
  // so a count(*) query gives text such as "0".
  std::string value = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) ? PQgetvalue(r, 0, 0) : "";
  PQclear(r);
  PQfinish(c);
  // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions that
  // return void.
  EXPECT_EQ(error, "") << sql;
  return value;
}

class StoreServer : public ::testing::Test {
 protected:
  void SetUp() override { TDX_NEED_PLACE(at); }
  test::TestPlace at{test::Backend::Server, "server"};

  RecordFile offers() { return RecordFile(fileDef(FileId::Paralela), at.place()); }
  // Offers get sifr 1..n and an EAN of "38300000" followed by 10000+i, so i=3 gives
  // "3830000010003", the EAN the key rebuild test looks up.
  void makeOffers(int n) {
    auto f = offers();
    ASSERT_TRUE(f.create() && f.open()) << f.error().describe();
    for (int i = 0; i < n; ++i) {
      RecordBuffer b(FileId::Paralela);
      b.clear();
      b.as<Paralela>().sifr = i + 1;
      b.as<Paralela>().ean = "38300000" + std::to_string(10000 + i);
      // The name is stored as CP1250 bytes, which the condition test later compares byte for byte.
      b.as<Paralela>().imezd = *cp1250::fromUtf8("Čaj " + std::to_string(i));
      ASSERT_TRUE(f.add(b)) << f.error().describe();
    }
  }
  // Counts the records that next() reaches after setKey; a failed setKey is recorded but still
  // returns a count, usually 0.
  int countByKey(RecordFile& f, Key key) {
    RecordBuffer b(FileId::Paralela);
    int n = 0;
    EXPECT_TRUE(f.setKey(key));
    while (f.next(b)) ++n;
    return n;
  }
};

// A missing table gives FileNotFound, and a missing schema gives PathNotFound for both open and
// create; the pg_namespace count shows that create made no schema.
TEST_F(StoreServer, MissingSchemasAndTablesAreReportedAndNeverMade) {
  auto f = offers();
  EXPECT_FALSE(f.open());
  EXPECT_EQ(f.error().code, err::FileNotFound);
  EXPECT_FALSE(recordFileExists(fileDef(FileId::Paralela), at.place()));

  err::Error e;
  auto elsewhere = store::ServerTender::connect(test::serverFor(at.schema() + "_none"), e);
  ASSERT_TRUE(elsewhere) << e.describe();
  RecordFile g(fileDef(FileId::Paralela), RecordPlace::onServer(elsewhere));
  EXPECT_FALSE(g.open());
  EXPECT_EQ(g.error().code, err::PathNotFound);
  EXPECT_FALSE(g.create());
  EXPECT_EQ(g.error().code, err::PathNotFound);
  EXPECT_EQ(outside(at.schema(), "SELECT count(*) FROM pg_namespace WHERE nspname='" + at.schema() + "_none'"), "0");
}

// Both open and build must refuse with InvalidFile, so a rebuild never touches a table whose mark
// or columns are not the layout's.
TEST_F(StoreServer, TablesThatAreNotOursOrDoNotMatchTheLayoutAreInvalidAndLeftAlone) {
  struct Case {
    const char* what;
    const char* sql;
  };
  const Case cases[] = {
      {"a table of someone else", "CREATE TABLE \"paralela.dat\"(a int)"},
      {"marked as another file", "CREATE TABLE \"paralela.dat\"(a int); COMMENT ON TABLE \"paralela.dat\" IS 'tendrix PODATKI 1'"},
      {"a column retyped", "ALTER TABLE \"paralela.dat\" ALTER COLUMN \"NCENA\" TYPE text"},
      {"a column missing", "ALTER TABLE \"paralela.dat\" DROP COLUMN \"EAN\" CASCADE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts with no table; the ALTER cases need a real offers table first, which the
    // prefix test on the SQL selects.
    outside(at.schema(), "DROP TABLE IF EXISTS \"paralela.dat\"");
    if (std::string(c.sql).rfind("ALTER", 0) == 0) makeOffers(2);
    outside(at.schema(), c.sql);
    auto f = offers();
    EXPECT_FALSE(f.open());
    EXPECT_EQ(f.error().code, err::InvalidFile) << f.error().describe();
    EXPECT_FALSE(f.build());
    EXPECT_EQ(f.error().code, err::InvalidFile);
  }
}

// Each case damages the keys of five fresh offers, and open then reports InvalidKey; after build
// the key again reaches all five and finds the offer with i=3 by its EAN.
TEST_F(StoreServer, DamagedKeysAreReportedAndRebuilt) {
  struct Case {
    const char* what;
    const char* sql;
  };
  const Case cases[] = {
      {"a key missing", "DROP INDEX \"paralela.dat/KCRTNA\""},
      {"a key declared otherwise",
       "DROP INDEX \"paralela.dat/KCRTNA\"; CREATE INDEX \"paralela.dat/KCRTNA\" ON \"paralela.dat\"(\"EAN\")"},
      {"a foreign index", "CREATE UNIQUE INDEX extra ON \"paralela.dat\"(\"SIFR\")"},
      {"keys of another collation, with their collation keys wrong",
       "COMMENT ON TABLE \"paralela.dat\" IS 'tendrix PARALELA 5'; UPDATE \"paralela.dat\" SET \"_ck_EAN\"='\\x00'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    makeOffers(5);
    outside(at.schema(), c.sql);
    auto f = offers();
    EXPECT_FALSE(f.open());
    EXPECT_EQ(f.error().code, err::InvalidKey) << f.error().describe();
    ASSERT_TRUE(f.build()) << f.error().describe();
    ASSERT_TRUE(f.open()) << f.error().describe();
    EXPECT_EQ(countByKey(f, Key::PAR_KCRTNA), 5);
    RecordBuffer probe(FileId::Paralela);
    probe.as<Paralela>().ean = "3830000010003";
    EXPECT_TRUE(f.get(Key::PAR_KCRTNA, probe)) << f.error().describe();
  }
  // Someone else's open keeps a rebuild out; an open file rebuilds its own.
  makeOffers(1);
  // Two contexts on the same file: while holder has it open, builder's build is refused with
  // FileLocked, but holder itself may rebuild one key or all of them.
  auto holder = offers(), builder = offers();
  ASSERT_TRUE(holder.open());
  EXPECT_FALSE(builder.build());
  EXPECT_EQ(builder.error().code, err::FileLocked);
  EXPECT_TRUE(holder.build(Key::PAR_KSKLOP)) << holder.error().describe();
  EXPECT_TRUE(holder.build()) << holder.error().describe();
}

// Without the password, create is refused with InvalidPassword; a shared open can read but not add
// (AccessDenied), and only an exclusive open can add.
TEST_F(StoreServer, TheBuyerFileIsKeptSealedAndOpensOnlyWithItsPassword) {
  const auto& def = fileDef(FileId::Kupec);
  {
    RecordFile f(def, at.place());
    EXPECT_FALSE(f.create());
    EXPECT_EQ(f.error().code, err::InvalidPassword);
    ASSERT_TRUE(f.create(kKupecPassword)) << f.error().describe();
    RecordBuffer b(def);
    b.clear();
    ASSERT_TRUE(f.open(OpenMode::shared(), kKupecPassword)) << f.error().describe();
    EXPECT_FALSE(f.add(b));
    EXPECT_EQ(f.error().code, err::AccessDenied);
    ASSERT_TRUE(f.close());
    ASSERT_TRUE(f.open(OpenMode::exclusive(), kKupecPassword)) << f.error().describe();
    b.as<Kupec>().naz01 = *cp1250::fromUtf8("Splošna bolnišnica Celje");
    ASSERT_TRUE(f.add(b)) << f.error().describe();
    ASSERT_TRUE(f.close()) << f.error().describe();
  }
  // The server holds the sealed image, byte for byte a sealed file: no
  // text of it is readable there.
  const std::string image = outside(at.schema(), "SELECT encode(image, 'escape') FROM \"kupec.dat\"");
  // encode with 'escape' turns the bytea into text; the image starts with the seal marker, and no
  // fragment of the stored name appears in it.
  EXPECT_EQ(image.rfind("TDXSEAL1", 0), 0u);
  EXPECT_EQ(image.find("bolni"), std::string::npos);

  // Both an empty password and another wrong one give InvalidPassword.
  for (const char* wrong : {"", "ktr597"}) {
    RecordFile f(def, at.place());
    EXPECT_FALSE(f.open(OpenMode::shared(), wrong));
    EXPECT_EQ(f.error().code, err::InvalidPassword) << wrong;
  }
  RecordFile f(def, at.place());
  ASSERT_TRUE(f.open(OpenMode::shared(), kKupecPassword));
  RecordBuffer b(def);
  ASSERT_TRUE(f.setFileOrder() && f.next(b));
  EXPECT_EQ(b.as<Kupec>().naz01.utf8(), "Splošna bolnišnica Celje");
  ASSERT_TRUE(f.close());
  // The image is compared with the one taken before the read, so a shared open and read must leave
  // the stored bytes unchanged.
  EXPECT_EQ(outside(at.schema(), "SELECT encode(image, 'escape') FROM \"kupec.dat\""), image)
      << "reading does not rewrite it";

  // Its copy into a folder is the same sealed file.
  test::TempFolder portal("server-portal");
  // The copy in the folder opens with the same password and gives the same name.
  ASSERT_TRUE(f.copyTo(portal.path())) << f.error().describe();
  RecordFile copy(def, portal.path());
  ASSERT_TRUE(copy.open(OpenMode::shared(), kKupecPassword)) << copy.error().describe();
  ASSERT_TRUE(copy.setFileOrder() && copy.next(b));
  EXPECT_EQ(b.as<Kupec>().naz01.utf8(), "Splošna bolnišnica Celje");
}

TEST_F(StoreServer, RenamesTakeTheKeysAlongAndReplaceWholeFiles) {
  makeOffers(3);
  const auto& def = fileDef(FileId::Paralela);
  // renameRecordFile and prepareBeside return an error that is false on success, hence
  // ASSERT_FALSE; once renamed, the offers no longer exist, so a second rename reports
  // FileNotFound.
  ASSERT_FALSE(renameRecordFile(at.place(), "paralela.dat", "paralela.bak"));
  EXPECT_FALSE(recordFileExists(def, at.place()));
  EXPECT_EQ(renameRecordFile(at.place(), "paralela.dat", "paralela.ba1").code, err::FileNotFound);

  // A new file beside, filled and put in place of the (missing) offers.
  RecordPlace beside = at.place().beside("paralela.uvoz");
  ASSERT_FALSE(prepareBeside(beside));
  {
    RecordFile filled(def, beside);
    // Keys are suspended and adds are streamed; flush commits the 7 rows, and build then restores
    // the keys before close.
    ASSERT_TRUE(filled.create() && filled.open(OpenMode::exclusive()) && filled.suspendKeys() && filled.stream());
    for (int i = 0; i < 7; ++i) {
      RecordBuffer b(def);
      b.clear();
      b.as<Paralela>().ean = "38300000" + std::to_string(20000 + i);
      ASSERT_TRUE(filled.add(b)) << filled.error().describe();
    }
    ASSERT_TRUE(filled.flush() && filled.build() && filled.close()) << filled.error().describe();
  }
  // The filled file takes the place of the offers, and clearBeside removes what is left beside it.
  ASSERT_FALSE(replaceRecordFile(def, beside, at.place()));
  clearBeside(beside);
  auto f = offers();
  ASSERT_TRUE(f.open()) << f.error().describe();
  EXPECT_EQ(f.records(), 7);
  EXPECT_EQ(countByKey(f, Key::PAR_KCRTNA), 7);
  // The first file, under its backup's name, kept its own keys.
  EXPECT_EQ(outside(at.schema(), "SELECT count(*) FROM pg_indexes WHERE schemaname=current_schema() AND tablename='paralela.bak'"), "4");
  EXPECT_EQ(outside(at.schema(), "SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid=c.relnamespace WHERE "
                                   "n.nspname=current_schema() AND relname LIKE 'paralela.uvoz%'"), "0");
}

// A case-blind text condition on PROIZ, a field no key orders, fails with DriverError whose text
// names PAR:PROIZ.
TEST_F(StoreServer, AConditionWithoutCaseOnATextNoKeyOrdersIsRefused) {
  makeOffers(2);
  auto f = offers();
  ASSERT_TRUE(f.open());
  const auto& def = fileDef(FileId::Paralela);
  OrderedView v(f, std::nullopt, {Condition::eqText(def.findField("PROIZ"), "x", true)});
  std::vector<ViewRow> rows;
  EXPECT_FALSE(v.first(10, rows));
  EXPECT_EQ(v.error().code, err::DriverError);
  EXPECT_NE(v.error().driverText.find("PAR:PROIZ"), std::string::npos) << v.error().driverText;
  // With case, it is compared as the file's bytes.
  OrderedView w(f, std::nullopt, {Condition{def.findField("IMEZD"), Condition::Op::Ge, 0, *cp1250::fromUtf8("Čaj 1")}});
  ASSERT_TRUE(w.first(10, rows)) << w.error().describe();
  EXPECT_EQ(rows.size(), 1u);
}

// After the server ends the sessions whose application_name is the schema, put fails with
// FileSystem and a driver text that mentions the server.
TEST_F(StoreServer, ALostConnectionIsAnErrorOfTheServerNotAnotherAnswer) {
  makeOffers(2);
  auto f = offers();
  ASSERT_TRUE(f.open());
  RecordBuffer b(FileId::Paralela);
  ASSERT_TRUE(f.setFileOrder() && f.next(b));
  // The server ends this test's sessions (an administrator, a restart).
  outside(at.schema(), "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE pid<>pg_backend_pid() AND "
                       "application_name='" + at.schema() + "'");
  b.as<Paralela>().sifr = 99;
  EXPECT_FALSE(f.put(b));
  EXPECT_EQ(f.error().code, err::FileSystem) << f.error().describe();
  EXPECT_NE(f.error().driverText.find("server"), std::string::npos) << f.error().driverText;
  // records() does not answer 0 as if the file were empty; it fails with the same FileSystem
  // error.
  EXPECT_FALSE(f.records() > 0);
  EXPECT_EQ(f.error().code, err::FileSystem);
}

}  // namespace
}  // namespace tdx
