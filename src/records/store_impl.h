#pragma once
// The open state behind a SqliteFile, shared by the store's own modules
// (the record file itself and its ordered views).

#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "records/file_lock.h"
#include "records/store_sqlite_file.h"
#include "records/store_range.h"
#include "records/store_schema.h"
#include "records/store_errors.h"
#include "records/store_sqlite.h"

namespace tdx {

struct SqliteFile::Impl {
  explicit Impl(const FileDef& def) : schema(def) {}

  store::Schema schema;
  store::DbHandle db;  // null while closed
  store::StmtCache stmts;
  // Held while open; without a connection (db null) it is a hold of the
  // file for replacing it whole (RecordFile::hold).
  store::FileLock lock;
  std::filesystem::path file;
  bool readOnly = false;

  // An encrypted file lives in memory while open and is sealed back at
  // close when it changed. Each open has its own copy, so only an exclusive
  // open may change it: two writers would each seal their own copy and the
  // last one would silently undo the other's writes.
  bool sealed = false;
  bool exclusive = false;
  bool dirty = false;
  std::string password;

  // Streamed writing: a transaction opened by the first write after
  // stream() or flush(), committed by the next flush() or close().
  bool streaming = false;
  bool inTransaction = false;

  store::Sequence seq;

  std::int64_t currentRev = 0;  // revision of the current record as read

  sqlite3* handle() const { return db.get(); }
};

// Shared by the record file's modules: store.cpp (opening), store_create.cpp
// (creating and replacing), store_read.cpp and store_write.cpp.
namespace store {

// Long enough for another program's commit, short enough that a context of
// this program waiting for another one (which cannot run meanwhile) gives
// up soon.
inline constexpr int kBusyTimeoutMs = 3000;

std::string utf8Path(const std::filesystem::path& p);
// Our settings on a new connection: the defensive engine, the busy timeout,
// the collation functions.
void configure(sqlite3* db);
// Rollback journal, a full sync at every commit.
err::Error setDurable(sqlite3* db, Phase phase);
DbHandle openMemory(err::Error& e);
// The database of a connection as the sealed bytes of its file.
err::Error sealDatabase(sqlite3* db, std::string_view password, std::string& sealed);
err::Error writeSealed(sqlite3* db, std::string_view password, const std::filesystem::path& target);
// A new, empty database file of the schema (the file may exist, empty).
err::Error buildEmptyFile(const std::filesystem::path& temp, const Schema& schema);
// A temporary database and its journal.
void removeTemp(const std::filesystem::path& temp);

// Opens `file` into `s`, taking its lock of `kind`.
err::Error openImpl(SqliteFile::Impl& s, const std::filesystem::path& file, LockKind kind, bool readOnly,
                    std::string_view password, bool checkKeys);
// Commits the streamed transaction, if one is open.
err::Error commitPending(SqliteFile::Impl& s);
// Closes the connection and forgets the open state, but keeps the lock.
void dropConnection(SqliteFile::Impl& s);
// Commits, seals a changed encrypted file back, closes, releases the lock.
err::Error closeImpl(SqliteFile::Impl& s);

// A sealed file opened for sharing is not changed.
err::Error sealedNeedsExclusive(const SqliteFile::Impl& s);
// After a write, successful or not: the read-ahead may be stale, and a
// failure may have rolled the streamed transaction back.
void afterWrite(SqliteFile::Impl& s, bool changed);

}  // namespace store

}  // namespace tdx
