#pragma once
// This program's link to one database server (one connection string).
//
// Every open of every record file on that server shares the link's main
// connection for its reads and its single writes, each a transaction of
// its own. A file in streamed writing takes a connection of its own for its
// open batch (spare connections are kept for the next one), so the batch
// never swallows another file's writes.
//
// Sharing modes hold across workstations through advisory locks of the
// main connection, one per file (shared or exclusive): the server releases
// them when the connection ends, so a workstation whose program ends or
// whose connection drops lets go of its files. Within this program a table
// of the files held counts the opens, like records/file_lock.h does for the
// files in a folder.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "records/errors.h"
#include "records/file_lock.h"
#include "records/pg_conn.h"

namespace tdx::store {

class ServerLink {
 public:
  // The link to the server a connection string names: this program's one,
  // made on first use. nullptr with `e` when the server cannot be reached.
  static std::shared_ptr<ServerLink> to(const std::string& conninfo, err::Error& e);
  ~ServerLink();

  const std::string& conninfo() const { return conninfo_; }
  // The main connection; `e` when it was lost (the locks it held went with
  // it, so the link is not made again behind the program's back).
  pg::Connection* main(err::Error& e);
  // A connection for one streamed batch or one long copy, and back.
  std::unique_ptr<pg::Connection> spare(err::Error& e);
  void giveBack(std::unique_ptr<pg::Connection> c);

  // Takes a hold on a name (a file of a schema): 32 while the hold
  // conflicts with another open here or on another workstation.
  err::Error hold(const std::string& name, LockKind kind);
  void release(const std::string& name, LockKind kind);
  // Opens of a name in this program (for tests and diagnostics).
  int holders(const std::string& name) const;

 private:
  explicit ServerLink(std::string conninfo) : conninfo_(std::move(conninfo)) {}
  struct Held {
    int shared = 0;
    bool exclusive = false;
  };
  std::string conninfo_;
  std::unique_ptr<pg::Connection> main_;
  std::vector<std::unique_ptr<pg::Connection>> spares_;
  std::map<std::string, Held> held_;
};

// The held name of a file: schema and table.
std::string heldName(const std::string& schema, const std::string& table);

}  // namespace tdx::store
