#pragma once
// Where a store test keeps its record files: a fresh folder, or a fresh
// schema on the test server, so one test body proves both backends.
//
// The test server is named by TENDRIX_TEST_SERVER, a libpq connection
// string (scripts/test-server.sh starts a throwaway one and prints it).
// Without it the server cases are skipped with a line that says so; with
// TENDRIX_REQUIRE_SERVER=1 (as CI sets it) a missing server fails them.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "records/record_place.h"
#include "support/temp_folder.h"

namespace tdx::test {

enum class Backend { Files, Server };

// For INSTANTIATE_TEST_SUITE_P: "Files" and "Server".
std::string backendName(const ::testing::TestParamInfo<Backend>& info);
inline auto bothBackends() { return ::testing::Values(Backend::Files, Backend::Server); }

// The test server's connection string; empty when none is named.
std::string testServer();
// What a test says when it cannot run for want of a server.
std::string noServerReason();
bool serverRequired();

class TestPlace {
 public:
  // Files: a temporary folder. Server: a new schema "tdx_<tag>_<n>" on the
  // test server, dropped with the object.
  TestPlace(Backend backend, const std::string& tag);
  ~TestPlace();
  TestPlace(const TestPlace&) = delete;
  TestPlace& operator=(const TestPlace&) = delete;

  // False when the server is wanted and cannot be had; why() says why.
  bool ready() const { return ready_; }
  const std::string& why() const { return why_; }
  Backend backend() const { return backend_; }
  const RecordPlace& place() const { return *place_; }
  // A folder for everything that is not a record file (always local).
  const std::filesystem::path& folder() const { return folder_.path(); }
  // How another program reaches the same place: the folder, or a
  // connection string naming the schema.
  std::string address() const;
  const std::string& schema() const { return schema_; }
  // The connection string that names the schema (server only).
  const std::string& conninfo() const { return conninfo_; }

 private:
  Backend backend_;
  TempFolder folder_;
  std::unique_ptr<RecordPlace> place_;
  std::string schema_, conninfo_, why_;
  bool ready_ = false;
};

// The place another program was handed by address().
RecordPlace placeAt(const std::string& address);

// A connection string naming a schema of the test server.
std::string serverFor(const std::string& schema);

}  // namespace tdx::test

// In SetUp or at the top of a test: skip (or, where a server is required,
// fail) when the place cannot be had.
#define TDX_NEED_PLACE(p)                                          \
  do {                                                             \
    if (!(p).ready()) {                                            \
      if (::tdx::test::serverRequired()) FAIL() << (p).why();      \
      GTEST_SKIP() << (p).why();                                   \
    }                                                              \
  } while (0)
