// A tender on a server, used through the program as the user runs it:
// pushed there, worked on with run (an export, an import, the OBR-8),
// pulled back, with every step's result the same as on record files; an
// import killed midway; what push and pull refuse. Runs when a test server
// is named (support/test_places.h).

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "app/record_text.h"
#include "records/server_file.h"
#include "records/store.h"
#include "support/test_places.h"
#include "tendrix_runner.h"

namespace tdx::test {
namespace {

namespace fs = std::filesystem;

const char* const kLabels[] = {"PODATKI", "SKUPINE", "PSKUPINE", "OPISM",    "ZDRAPCEN",
                               "PARALELA", "PONUDNIK", "KUPEC",   "ZDRAVNET", "VERANT"};

RunResult ok(const std::vector<std::string>& args) {
  auto r = runTendrix(args);
  EXPECT_EQ(r.status, 0) << args[0] << " " << (args.size() > 1 ? args[1] : "") << ":\n" << r.out << r.err;
  return r;
}

std::string dump(const std::string& label, const fs::path& dir, const std::string& db = {}) {
  std::vector<std::string> args = {"dump", label, "--dir", dir.string()};
  if (!db.empty()) args.insert(args.end(), {"--db", db});
  return ok(args).out;
}

// The same procedures, on files or (with `db`) on the server.
void workOn(const fs::path& dir, const std::string& db) {
  std::vector<std::string> server;
  if (!db.empty()) server = {"--db", db};
  auto with = [&](std::vector<std::string> args) {
    args.insert(args.end(), server.begin(), server.end());
    return ok(args);
  };
  with({"run", "izparvdbf1", "--dir", dir.string()});
  with({"run", "uvparaladd", "--dir", dir.string(), "--answer", "Da"});
  with({"run", "rescenami", "--dir", dir.string(), "--group", "28", "--subgroup", "1", "--text"});
}

class ServerTender : public ::testing::Test {
 protected:
  void SetUp() override { TDX_NEED_PLACE(at); }
  TestPlace at{Backend::Server, "cli"};
  TempFolder files{"cli-files"};
};

TEST_F(ServerTender, PushedWorkedOnAndPulledBackReadsAsTheSameStepsOnFiles) {
  ok({"demo", files.path().string(), "--items", "300", "--registry", "600"});
  // The working folder of the server tender: the same tender's other files.
  const fs::path work = at.folder() / "work";
  fs::copy(files.path(), work);
  auto pushed = ok({"push", work.string(), "--db", at.conninfo()});
  EXPECT_NE(pushed.out.find("sealed"), std::string::npos) << pushed.out;
  for (const auto& def : allFiles()) fs::remove(work / std::string(def.diskName));

  workOn(files.path(), "");
  workOn(work, at.conninfo());
  // The export read the same offers, the report printed the same pages.
  EXPECT_TRUE(readFile(work / "PARALDBF.DBF") == readFile(files / "PARALDBF.DBF"));
  auto report = [&](const fs::path& dir, const std::string& db) {
    std::vector<std::string> args = {"run", "rescenami", "--dir", dir.string(), "--group", "28", "--subgroup", "1",
                                     "--text"};
    if (!db.empty()) args.insert(args.end(), {"--db", db});
    return ok(args).out;
  };
  EXPECT_TRUE(report(work, at.conninfo()) == report(files.path(), ""));
  // The replacing import kept its backup in the schema, not in the folder.
  EXPECT_FALSE(fs::exists(work / "paralela.bak"));
  for (const auto& def : allFiles()) EXPECT_FALSE(recordFileExists(def, work)) << def.diskName;

  const fs::path back = at.folder() / "back";
  ok({"pull", "--db", at.conninfo(), back.string()});
  for (const char* label : kLabels) {
    SCOPED_TRACE(label);
    const std::string onFiles = dump(label, files.path());
    EXPECT_TRUE(dump(label, back) == onFiles) << "pulled back";
    EXPECT_TRUE(dump(label, work, at.conninfo()) == onFiles) << "on the server";
  }
  EXPECT_TRUE(fs::exists(back / "paralela.bak"));

  // The eJN hand-over from the server writes record files, as from files.
  const fs::path portal = at.folder() / "portal";
  fs::create_directories(portal);
  ok({"run", "pcenik", "--dir", work.string(), "--db", at.conninfo(), "--to", portal.string(), "--answer", "Da"});
  for (const char* label : {"PODATKI", "PONUDNIK", "PARALELA"})
    EXPECT_TRUE(dump(label, portal) == dump(label, files.path())) << label;
}

TEST_F(ServerTender, PushAndPullRefuseToOverwriteAndChangeNothingWhenRefused) {
  ok({"demo", files.path().string(), "--items", "40", "--registry", "60"});
  ok({"push", files.path().string(), "--db", at.conninfo()});
  const std::string before = dump("PARALELA", files.path(), at.conninfo());

  struct Case {
    std::vector<std::string> args;
    int status;
    const char* says;
  };
  const fs::path empty = at.folder() / "empty";
  fs::create_directories(empty);
  const Case cases[] = {
      {{"push", files.path().string(), "--db", at.conninfo()}, 1, "already holds a tender"},
      {{"pull", "--db", at.conninfo(), files.path().string()}, 1, "already holds record files"},
      {{"push", empty.string(), "--db", at.conninfo(), "--replace"}, 1, "no record files in"},
      {{"push", files.path().string()}, 2, "no --db given"},
      {{"pull", "--db", "host='unclosed", empty.string()}, 1, "not a connection string"},
      {{"dump", "PARALELA", "--db", serverFor(at.schema() + "_missing")}, 1, "no tender on the server"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    auto r = runTendrix(c.args);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  EXPECT_TRUE(dump("PARALELA", files.path(), at.conninfo()) == before);
  EXPECT_TRUE(fs::is_empty(empty));

  // A file that a workstation has open is not replaced.
  {
    RecordFile held(fileDef(FileId::Paralela), at.place());
    ASSERT_TRUE(held.open());
    auto r = runTendrix({"push", files.path().string(), "--db", at.conninfo(), "--replace"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("paralela.dat: File Is Already Locked (32); nothing was pushed"), std::string::npos) << r.err;
  }
  ok({"push", files.path().string(), "--db", at.conninfo(), "--replace"});
  ok({"pull", "--db", at.conninfo(), files.path().string(), "--replace"});
  EXPECT_TRUE(dump("PARALELA", files.path()) == before);
}

// The rows of a record file of the server under any name (a backup), as
// dump prints them.
std::string rowsOf(const RecordPlace& place, const std::string& table) {
  const auto& def = fileDef(FileId::Paralela);
  store::ServerFile f(def, place, table);
  std::string text = app::rtext::headerLine(def) + "\n";
  RecordBuffer buf(def);
  if (!f.open(OpenMode::shared(), {}) || !f.setFileOrder()) return "cannot open " + table + ": " + f.error().describe();
  while (f.next(buf)) app::rtext::appendRecordLine(text, buf);
  return text;
}

TEST_F(ServerTender, AnImportKilledMidwayLeavesTheOffersAndTheirBackupWhole) {
  ok({"demo", files.path().string(), "--items", "4000", "--registry", "2000", "--offers", "40000"});
  ok({"push", files.path().string(), "--db", at.conninfo()});
  const fs::path work = files.path();
  ok({"run", "izparvdbf1", "--dir", work.string(), "--db", at.conninfo()});
  const std::string previous = dump("PARALELA", work, at.conninfo());
  const auto rows = std::count(previous.begin(), previous.end(), '\n') - 1;
  ASSERT_GT(rows, 30000);

  pid_t pid = fork();
  if (pid == 0) {
    const char* binary = std::getenv("TENDRIX_BINARY");
    freopen("/dev/null", "w", stdout);
    freopen("/dev/null", "w", stderr);
    execl(binary, binary, "run", "uvparaladd", "--dir", work.c_str(), "--db", at.conninfo().c_str(), "--answer", "Da",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(pid, 0);
  // Killed once the change log holds about half the rows.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  bool killed = false;
  int status = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    if (waitpid(pid, &status, WNOHANG) == pid) break;
    std::error_code ec;
    auto logged = fs::file_size(work / "LOG.DBF", ec);
    if (!ec && logged > std::uintmax_t(rows) * 162 / 2) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      killed = WIFSIGNALED(status);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(killed) << "the import ended before it could be killed";

  // The offers are empty or every row; the backup is the previous offers.
  const std::string now = dump("PARALELA", work, at.conninfo());
  const auto held = std::count(now.begin(), now.end(), '\n') - 1;
  EXPECT_TRUE(held == 0 || held == rows) << held << " offers";
  EXPECT_TRUE(rowsOf(at.place(), "paralela.bak") == previous) << "the backup is not the previous offers";

  // The next import replaces what the killed one left behind.
  ok({"run", "uvparaladd", "--dir", work.string(), "--db", at.conninfo(), "--answer", "Da"});
  const std::string again = dump("PARALELA", work, at.conninfo());
  EXPECT_EQ(std::count(again.begin(), again.end(), '\n') - 1, rows);
}

}  // namespace
}  // namespace tdx::test
