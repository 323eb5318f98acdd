#pragma once
// The sealed buyer file on a server: its sealed image is kept there as it
// is, byte for byte the file of a folder (records/sealed_image.h), so it
// opens only with its owner password and the server never sees its
// contents. Opening fetches the image into a private folder and opens it
// there as a file of a folder does; an exclusive open that changed it
// stores the newly sealed image back at close.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "records/file_lock.h"
#include "records/record_place.h"
#include "records/server_table.h"
#include "records/store_backend.h"
#include "records/store_schema.h"

namespace tdx {
class SqliteFile;
}

namespace tdx::store {

class ServerSealedFile final : public FileBackend {
 public:
  ServerSealedFile(const FileDef& def, const RecordPlace& place);
  ~ServerSealedFile() override;

  std::filesystem::path path() const override { return {}; }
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

  const Schema& schema() const override { return schema_; }
  std::optional<std::string> textExpression(ValueKind kind, const std::string& column) const override;
  err::Error viewRows(const KeyPlan* key, const Filter& filter, const Cursor& cursor, bool forward, int n,
                      std::vector<Row>& out) override;
  err::Error viewCount(const KeyPlan* key, const Filter& filter, std::int64_t& count) override;

  // The sealed image as the server keeps it (2 when there is none).
  err::Error fetchImage(std::string& image);
  // Stores a sealed image as the file, replacing what was there.
  static err::Error storeImage(const FileDef& def, const RecordPlace& place, std::string_view image);

 private:
  // Runs an operation of the file opened in the private folder and takes
  // over its error and current record.
  template <class Op>
  bool inner(Op op);
  // The image of the file as sealed in the private folder.
  err::Error readImage(std::string& image) const;
  // A new, empty file made in a private folder and stored as the file.
  err::Error storeNew(std::string_view password);
  void discard();
  // The sealed file made empty under a hold of its name where it is
  // missing; the hold kept or let go of.
  err::Error makeWhereMissing(std::string_view password, bool keepHeld, bool& made);

  RecordPlace place_;
  Schema schema_;
  std::string table_, heldName_;
  std::optional<LockKind> held_;
  std::filesystem::path folder_;  // the private folder while open
  std::unique_ptr<SqliteFile> file_;
  std::string fetched_;
};

// Within the open transaction on `c`: a sealed image as the table
// `qualified` (schema and name, quoted), replacing what was there.
err::Error putSealedImage(pg::Connection& c, const std::string& qualified, const FileDef& def, std::string_view image);

}  // namespace tdx::store
