#pragma once
// A record file in a folder: one SQLite database (records/store.h tells the
// rules, records/store_impl.h holds its open state). Opened, copied,
// rebuilt and closed in store.cpp, created and replaced whole in
// store_create.cpp, read in store_read.cpp, written in store_write.cpp and
// store_put_changed.cpp, filled in store_fill.cpp.

#include <filesystem>
#include <memory>
#include <string>

#include "records/store_backend.h"

namespace tdx {

class SqliteFile final : public store::FileBackend {
 public:
  SqliteFile(const FileDef& def, std::filesystem::path folder);
  ~SqliteFile() override;  // closes

  std::filesystem::path path() const override;
  bool open(OpenMode mode, std::string_view password) override;
  bool create(std::string_view password) override;
  bool createIfMissing(std::string_view password, bool* created) override;
  bool hold(std::string_view password, bool* created) override;
  bool replaceWith(FileBackend& filled, std::string_view keepAs) override;
  bool close() override;
  bool isOpen() const override;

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

  const store::Schema& schema() const override;
  std::optional<std::string> textExpression(store::ValueKind kind, const std::string& column) const override;
  err::Error viewRows(const store::KeyPlan* key, const store::Filter& filter, const store::Cursor& cursor,
                      bool forward, int n, std::vector<store::Row>& out) override;
  err::Error viewCount(const store::KeyPlan* key, const store::Filter& filter, std::int64_t& count) override;

  struct Impl;

 private:
  // put() and putChanged() after their own checks: runs `updateSql` (the
  // record bound as for a full update) over the current record.
  bool writeBack(RecordBuffer& buf, const std::string& updateSql);
  // next() and previous(): one record on in file or key order.
  bool step(RecordBuffer& buf, bool forward);
  std::filesystem::path folder_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tdx
