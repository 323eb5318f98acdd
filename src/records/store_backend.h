#pragma once
// The seam between a record file and where it is kept. RecordFile and
// OrderedView (records/store.h) are what the program sees; behind them one
// FileBackend per open does the work: SqliteFile for a record file in a
// folder (records/store_sqlite_file.h), ServerFile for one in a schema of a
// database server (records/server_file.h), ServerSealedFile for the sealed
// buyer file on a server.
//
// Every operation means what its namesake on RecordFile means, with the
// same error codes; the last error and the current record live here, so
// both backends report them alike.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/catalogue.h"
#include "records/errors.h"
#include "records/store_types.h"

namespace tdx::store {

class Schema;
struct KeyPlan;
struct Filter;
struct Cursor;
struct Row;
enum class ValueKind;

class FileBackend {
 public:
  explicit FileBackend(const FileDef& def) : def_(&def) {}
  virtual ~FileBackend() = default;
  FileBackend(const FileBackend&) = delete;
  FileBackend& operator=(const FileBackend&) = delete;

  const FileDef& def() const { return *def_; }
  const err::Error& error() const { return error_; }
  void clearError() { error_.clear(); }
  Position position() const { return current_; }

  virtual std::filesystem::path path() const = 0;
  virtual bool open(OpenMode mode, std::string_view password) = 0;
  virtual bool create(std::string_view password) = 0;
  virtual bool createIfMissing(std::string_view password, bool* created) = 0;
  virtual bool hold(std::string_view password, bool* created) = 0;
  // `filled` is a backend of the same kind; anything else is refused (100).
  virtual bool replaceWith(FileBackend& filled, std::string_view keepAs) = 0;
  virtual bool close() = 0;
  virtual bool isOpen() const = 0;

  virtual bool setFileOrder() = 0;
  virtual bool setKey(Key key) = 0;
  virtual bool setKey(Key key, const RecordBuffer& from) = 0;
  virtual bool setPosition(Position pos) = 0;
  virtual bool next(RecordBuffer& buf) = 0;
  virtual bool previous(RecordBuffer& buf) = 0;
  virtual bool get(Key key, RecordBuffer& buf) = 0;
  virtual bool reget(Position pos, RecordBuffer& buf) = 0;

  virtual bool add(RecordBuffer& buf) = 0;
  virtual bool put(RecordBuffer& buf) = 0;
  virtual bool putChanged(RecordBuffer& buf, const RecordBuffer& asRead) = 0;
  virtual bool erase() = 0;
  virtual std::int64_t records() = 0;
  virtual std::int64_t bytes() = 0;

  virtual bool build() = 0;
  virtual bool build(Key key) = 0;
  virtual bool suspendKeys() = 0;
  virtual bool copyTo(const std::filesystem::path& folder) = 0;
  virtual bool stream() = 0;
  virtual bool flush() = 0;
  virtual bool send(std::string_view command) = 0;

  // What an ordered view needs of the file: its keys and columns, how a
  // text without a derived column compares (nullopt: it cannot be compared
  // that way here), and its rows read and counted through a filter.
  virtual const Schema& schema() const = 0;
  virtual std::optional<std::string> textExpression(ValueKind kind, const std::string& column) const = 0;
  virtual err::Error viewRows(const KeyPlan* key, const Filter& filter, const Cursor& cursor, bool forward, int n,
                              std::vector<Row>& out) = 0;
  virtual err::Error viewCount(const KeyPlan* key, const Filter& filter, std::int64_t& count) = 0;

 protected:
  const FileDef* def_;
  err::Error error_;
  Position current_;
};

}  // namespace tdx::store
