#pragma once
// A tender on a database server: one schema, reached through this
// program's link to the server.
//
// A tender is named by a libpq connection string, so a password file, SSL
// and libpq's environment variables work as everywhere. Its schema is the
// first one of the connection's search_path (set it in the string with
// options='-c search_path=NAME', in PGOPTIONS, or for the role on the
// server); "$user" there means the user's own schema.

#include <memory>
#include <string>

#include "records/errors.h"
#include "records/server_link.h"

namespace tdx::store {

class ServerTender {
 public:
  // Connects (or uses this program's link to the same server) and finds
  // the tender's schema. nullptr with `e` when that fails.
  static std::shared_ptr<ServerTender> connect(const std::string& conninfo, err::Error& e);

  const std::string& schema() const { return schema_; }
  ServerLink& link() { return *link_; }
  // For messages: schema "x" (database d on h).
  std::string describe() const { return description_; }

  // Whether the schema exists, and the record files in it by table name
  // (with their marks), in name order.
  err::Error schemaExists(bool& exists);
  // 3 naming the schema, for when it is missing.
  err::Error noSchema() const;
  err::Error tables(std::vector<std::pair<std::string, std::string>>& out);

 private:
  std::shared_ptr<ServerLink> link_;
  std::string schema_, description_;
};

// The first schema of a search_path setting as the server reads it:
// quoted names kept as written, others folded to lower case, "$user" the
// user's name. Empty when the path names none.
std::string firstSchemaOf(const std::string& searchPath, const std::string& user);

// Whether a text reads as a libpq connection string; `why` when not.
bool checkConnectionString(const std::string& conninfo, std::string& why);

// The place operations of records/record_place.h on a server.
err::Error serverTableExists(ServerTender& t, const std::string& table, bool& exists);
err::Error serverRename(ServerTender& t, const std::string& from, const std::string& to);
err::Error serverDropPrefixed(ServerTender& t, const std::string& prefix);

}  // namespace tdx::store
