#pragma once
// Where the tender of a working folder keeps its record files: on the
// server named by --db, else by the folder's settings file
// (app/store_setting.h), else in the folder itself.

#include <filesystem>
#include <optional>
#include <string>

#include "records/record_place.h"

namespace tdx::app {

struct TenderPlaceRequest {
  std::filesystem::path folder;   // the working folder
  std::optional<std::string> db;  // --db CONNINFO
  // The tender's schema must already exist (not so for demo and push).
  bool mustExist = true;
};

// The place, or nullopt with `error`: a refused settings entry or
// connection string (saying where and why), a server that cannot be
// reached, a schema that is not there.
std::optional<RecordPlace> tenderPlace(const TenderPlaceRequest& req, std::string& error);

// A server place for a connection string (for push and pull, which name
// one explicitly).
std::optional<RecordPlace> serverPlace(const std::string& conninfo, const std::string& source, bool mustExist,
                                       std::string& error);

}  // namespace tdx::app
