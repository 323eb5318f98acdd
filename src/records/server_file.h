#pragma once
// A record file on a database server: one table of a tender's schema
// (records/server_table.h). Opened, created, rebuilt and copied in
// server_file.cpp, held and replaced whole in server_replace.cpp, read in
// server_read.cpp, written in server_write.cpp.
//
// Change detection is the SQLite files' own: every write raises the row's
// revision, and a put is an UPDATE conditional on the revision it read.
// Sharing modes are advisory locks of the link (records/server_link.h).
// A single write is its own transaction, committed before it returns; in
// streamed writing the writes go on a connection of the file's own, in one
// transaction per batch. Rows added to a file whose keys are suspended
// travel to the server in binary COPY blocks, the server's own bulk load.

#include <memory>
#include <optional>
#include <string>

#include "records/file_lock.h"
#include "records/record_place.h"
#include "records/server_table.h"
#include "records/server_tender.h"
#include "records/store_backend.h"
#include "records/store_range.h"
#include "records/store_schema.h"

namespace tdx {
class RecordFile;
}

namespace tdx::store {

class ServerFile final : public FileBackend {
 public:
  // `table`: the file's table in the place (its disk name unless given).
  ServerFile(const FileDef& def, const RecordPlace& place, std::optional<std::string> table = std::nullopt);
  ~ServerFile() override;

  std::filesystem::path path() const override { return {}; }
  bool open(OpenMode mode, std::string_view password) override;
  bool create(std::string_view password) override;
  bool createIfMissing(std::string_view password, bool* created) override;
  bool hold(std::string_view password, bool* created) override;
  bool replaceWith(FileBackend& filled, std::string_view keepAs) override;
  bool close() override;
  bool isOpen() const override { return open_; }

  bool setFileOrder() override;
  bool setKey(Key key) override;
  bool setKey(Key key, const RecordBuffer& from) override;
  bool setPosition(Position pos) override;
  bool next(RecordBuffer& buf) override;
  bool previous(RecordBuffer& buf) override;
  bool get(Key key, RecordBuffer& buf) override;
  bool reget(Position pos, RecordBuffer& buf) override;

  bool add(RecordBuffer& buf) override;
  bool put(RecordBuffer& buf) override;
  bool putChanged(RecordBuffer& buf, const RecordBuffer& asRead) override;
  bool erase() override;
  std::int64_t records() override;
  std::int64_t bytes() override;

  bool build() override;
  bool build(Key key) override;
  bool suspendKeys() override;
  bool copyTo(const std::filesystem::path& folder) override;
  bool stream() override;
  bool flush() override;
  bool send(std::string_view command) override;

  const Schema& schema() const override { return schema_; }
  std::optional<std::string> textExpression(ValueKind kind, const std::string& column) const override;
  err::Error viewRows(const KeyPlan* key, const Filter& filter, const Cursor& cursor, bool forward, int n,
                      std::vector<Row>& out) override;
  err::Error viewCount(const KeyPlan* key, const Filter& filter, std::int64_t& count) override;

  // Every row in file order into `out` (a record file of a folder, open and
  // streamed), as one snapshot of the server: the snapshot given (a
  // connection in a repeatable-read transaction), or one of its own.
  err::Error copyRowsInto(RecordFile& out, pg::Connection* snapshot = nullptr);
  // Whether the table is a record file of this layout (47 otherwise).
  err::Error checkLayout();

 private:
  pg::Connection* conn(err::Error& e);
  // What the server holds under the file's name: 3 without the schema,
  // with `mustExist` 2 without the table.
  err::Error lookUp(pg::Connection& c, TableFacts& facts, bool mustExist);
  err::Error requireOpen() const;
  // Open, and the buffer one of this file's (100 otherwise).
  err::Error requireOpen(const RecordBuffer& buf) const;
  err::Error hold(LockKind kind);
  void letGo();
  // close() without letting go of the file's name.
  err::Error shut();
  // The table made under a hold of its name where it is missing; the hold
  // kept or let go of.
  err::Error makeWhereMissing(bool keepHeld, bool& made);
  err::Error beginWrite();
  err::Error sendPendingRows();
  err::Error reserveIds();
  void afterWrite();
  err::Error closeBatch();
  err::Error rebuild(const KeyPlan* only);
  err::Error readBatch(const KeyPlan* key, const Filter& filter, const Cursor& cursor, bool forward, int n,
                       RowBatch& out, bool tiesOnly = false);
  err::Error readById(std::int64_t id, Row& out, bool& found);
  bool step(bool forward, RecordBuffer& buf);
  bool writeBack(RecordBuffer& buf, const std::string& sql, pg::Params& params);

  RecordPlace place_;
  Schema schema_;
  ServerTable table_;
  std::string heldName_;

  bool open_ = false, readOnly_ = false, exclusive_ = false;
  std::optional<LockKind> held_;

  // Streamed writing: a connection of the file's own, a transaction opened
  // by the first write after stream() or flush().
  bool streaming_ = false, inTransaction_ = false;
  std::unique_ptr<pg::Connection> own_;
  // With the keys suspended, added rows wait here for one COPY, their ids
  // taken from a block reserved from the table's sequence.
  bool keysSuspended_ = false;
  std::string pendingRows_;
  std::int64_t pendingCount_ = 0, nextId_ = 0, lastId_ = -1;

  Sequence seq_;
  std::int64_t currentRev_ = 0;
};

}  // namespace tdx::store
