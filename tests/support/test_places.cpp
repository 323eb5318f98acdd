/*
 * Builds the record place a store test runs against: a temporary folder, or a fresh schema on the
 * PostgreSQL test server named by the environment, reached through libpq and ServerTender.
 * TestPlace sets ready_ only once its place can be used; otherwise why_ keeps the reason.
 * address() and placeAt() let another program reach the same place through a prefixed string.
 */
#include "support/test_places.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include "records/server_tender.h"

namespace tdx::test {

std::string backendName(const ::testing::TestParamInfo<Backend>& info) {
  return info.param == Backend::Files ? "Files" : "Server";
}

std::string testServer() {
  const char* v = std::getenv("TENDRIX_TEST_SERVER");
  return v ? v : "";
}

bool serverRequired() {
  const char* v = std::getenv("TENDRIX_REQUIRE_SERVER");
  return v && std::string(v) == "1";
}

std::string noServerReason() {
  return "no database server for the server tests: set TENDRIX_TEST_SERVER to a libpq connection string "
         "(eval \"$(scripts/test-server.sh start)\" starts a throwaway one)";
}

// The schema becomes the connection's search path and its application name. For example, schema
// "tdx_lock_7_0" gives "<server> options='-c search_path=tdx_lock_7_0'
// application_name=tdx_lock_7_0".
std::string serverFor(const std::string& schema) {
  // Named after the schema too, so a test can find its own sessions.
  return testServer() + " options='-c search_path=" + schema + "' application_name=" + schema;
}

namespace {

// Runs one statement on the test server with a connection of its own.
std::string runOnServer(const std::string& sql) {
  PGconn* c = PQconnectdb(testServer().c_str());
  std::string error;
  if (PQstatus(c) != CONNECTION_OK) {
    error = PQerrorMessage(c);
  } else {
    // Raising the client message level keeps notices, such as those of DROP SCHEMA ... CASCADE,
    // off the test output. Only the status of the last statement is checked.
    PGresult* r = PQexec(c, ("SET client_min_messages=warning;" + sql).c_str());
    if (PQresultStatus(r) != PGRES_COMMAND_OK) error = PQresultErrorMessage(r);
    PQclear(r);
  }
  PQfinish(c);
  return error;
}

}  // namespace

TestPlace::TestPlace(Backend backend, const std::string& tag) : backend_(backend), folder_(tag) {
  // Until a server place is had (and for a test skipped without one), the
  // folder stands in, so that a fixture's members can be made.
  place_ = std::make_unique<RecordPlace>(folder_.path());
  if (backend == Backend::Files) {
    ready_ = true;
    return;
  }
  if (testServer().empty()) {
    why_ = noServerReason();
    return;
  }
  static std::atomic<int> counter{0};
  schema_ = "tdx_" + tag + "_" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
  for (auto& c : schema_)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  if (auto e = runOnServer("CREATE SCHEMA \"" + schema_ + "\""); !e.empty()) {
    why_ = "cannot make a schema on the test server: " + e;
    schema_.clear();
    return;
  }
  conninfo_ = serverFor(schema_);
  err::Error e;
  auto tender = store::ServerTender::connect(conninfo_, e);
  if (!tender) {
    why_ = "cannot reach the test server: " + e.describe();
    return;
  }
  place_ = std::make_unique<RecordPlace>(RecordPlace::onServer(tender));
  ready_ = true;
}

TestPlace::~TestPlace() {
  // The place is released before the schema it works in is dropped; the drop's error text is not
  // looked at.
  place_.reset();
  if (!schema_.empty()) runOnServer("DROP SCHEMA \"" + schema_ + "\" CASCADE");
}

std::string TestPlace::address() const {
  return backend_ == Backend::Files ? "folder:" + folder_.path().string() : "server:" + conninfo_;
}

RecordPlace placeAt(const std::string& address) {
  if (address.rfind("server:", 0) == 0) {
    err::Error e;
    auto tender = store::ServerTender::connect(address.substr(7), e);
    if (!tender) {
      ADD_FAILURE() << "cannot reach the test server: " << e.describe();
      return RecordPlace(std::filesystem::path("/nonexistent"));
    }
    return RecordPlace::onServer(tender);
  }
  // "server:" and "folder:" are both seven characters long, so substr(7) strips either prefix.
  return RecordPlace(std::filesystem::path(address.substr(7)));
}

}  // namespace tdx::test
