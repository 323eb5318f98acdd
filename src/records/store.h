#pragma once
// The store: the record files of a tender, behind one interface.
//
// By default each record file is one SQLite database under its disk name in
// the working folder ("podatki.dat", "zdravnet.tps", ...), one table with a
// column per field (texts as readable UTF-8, decimals as integers scaled by
// their places), keys as real indexes in the declared order and attributes,
// and a hidden revision per record for change detection. Rollback-journal
// mode, so a closed file is one file. A tender that several workstations
// share keeps the same tables in one schema of a PostgreSQL server instead
// (records/record_place.h says where a tender is); every rule below holds
// alike for both.
//
// A RecordFile is one open of one file by one context (window). Every
// operation returns true on success; otherwise error() tells what failed,
// with the codes of records/errors.h. The procedures see the store only
// through this interface, and never learn which backend is behind it.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/catalogue.h"
#include "records/errors.h"
#include "records/record_place.h"
#include "records/store_backend.h"
#include "records/store_types.h"

namespace tdx {

// A condition on one field for an ordered view: numbers compare as numbers
// (decimals by their scaled units), texts as Windows-1250 bytes without
// trailing blanks (case-insensitively when `nocase`).
struct Condition {
  enum class Op { Eq, Ne, Lt, Le, Gt, Ge };
  int field;  // index into FileDef::fields
  Op op = Op::Eq;
  std::int64_t number = 0;
  std::string text;
  bool nocase = false;
  static Condition eq(int field, std::int64_t v) { return {field, Op::Eq, v, {}, false}; }
  static Condition eqText(int field, std::string text, bool nocase = false) {
    return {field, Op::Eq, 0, std::move(text), nocase};
  }
};

class RecordFile;

// Where a row stands in an ordered view: opaque to callers.
struct Bookmark {
  std::vector<std::string> keyBytes;  // encoded key components
  std::int64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

// One row of an ordered view.
struct ViewRow {
  RecordBuffer record;
  Bookmark mark;
  Position position() const { return Position{mark.id}; }
};

// An ordered, filtered, range-limited reading of a file for browse lists,
// reports and batch runs. Reading a page from any place, forwards or
// backwards, is an index seek, never a scan of the file. The view holds no
// database statement open between calls, so writers are never blocked by a
// reader that stands still.
class OrderedView {
 public:
  // `order`: a key, or nullopt for file order. `where`: conditions ANDed
  // (a range on leading key components among them reads as a range).
  OrderedView(RecordFile& file, std::optional<Key> order, std::vector<Condition> where = {});
  ~OrderedView();
  OrderedView(OrderedView&&) noexcept;
  OrderedView& operator=(OrderedView&&) noexcept;

  // Up to n rows from the first row of the view (forwards), or ending at the
  // last (the rows come back in view order).
  bool first(int n, std::vector<ViewRow>& out);
  bool last(int n, std::vector<ViewRow>& out);
  // Up to n rows after / before a bookmark (exclusive), in view order.
  bool after(const Bookmark& mark, int n, std::vector<ViewRow>& out);
  bool before(const Bookmark& mark, int n, std::vector<ViewRow>& out);
  // Up to n rows from the first row whose key value is not less than the key
  // components in `from` (a locator: texts of a NOCASE key compare without
  // case and as prefixes sort first).
  bool from(const RecordBuffer& from, int n, std::vector<ViewRow>& out);
  // Same, with the leading key component given as text (name locators):
  // the first component that the view's equality conditions leave open.
  // A number that does not read starts at the first row.
  bool fromText(std::string_view leadingText, int n, std::vector<ViewRow>& out);
  // Rows in the view (for scroll bars and progress): a counted query.
  std::int64_t count();
  // The bookmark of a record as this view would order it.
  Bookmark markOf(const RecordBuffer& record, Position pos) const;
  const err::Error& error() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

class RecordFile {
 public:
  // A record file of a place: a folder (the SQLite files) or a tender's
  // schema on a server; a folder converts to its place.
  RecordFile(const FileDef& def, const RecordPlace& place);
  ~RecordFile();  // closes
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  const FileDef& def() const { return *def_; }
  // The file in its folder; empty for a file on a server.
  std::filesystem::path path() const { return b_->path(); }
  const err::Error& error() const { return b_->error(); }
  void clearError() { b_->clearError(); }
  // Opens an existing file: 2 when missing (nothing is created), 32 when the
  // sharing mode conflicts with an open elsewhere (another context or
  // program), 52 when this object is already open (or holds the file), 47
  // when it is not a database of ours or its columns do not match the
  // layout, 46 when a key is missing or damaged, 91 when an encrypted file's
  // password is wrong. DenyWrite is held like DenyAll. A file left with a
  // hot journal by a program killed in a commit is rolled back first,
  // whatever the access asked for. An encrypted file is read into memory
  // (refused with 47 when larger than a sealed file can be); only an
  // exclusive open may change it (5 otherwise), and close() seals the
  // changes back.
  bool open(OpenMode mode = OpenMode::shared(), std::string_view password = {}) { return b_->open(mode, password); }
  // Creates the file anew, empty (an existing file is replaced, in whatever
  // case it is named; a new one gets the lower-case disk name). The file
  // must not be open anywhere, this object included (32). It is left
  // closed. An encrypted file is sealed with `password` (91 when empty).
  bool create(std::string_view password = {}) { return b_->create(password); }
  // Creates the file empty only when it is missing: a file of that name
  // that another program makes meanwhile is left alone (`created` false).
  // Left closed. Two programs that find a file missing at once must not
  // replace each other's, as create() would.
  bool createIfMissing(std::string_view password = {}, bool* created = nullptr) {
    return b_->createIfMissing(password, created);
  }
  // For replacing the file whole (replaceWith): holds it exclusively by
  // its name without reading it, whatever it holds (a file the store cannot
  // read is still somebody's, to be kept as a backup), so that nobody opens
  // it until the new file is in its place. A missing file is made empty
  // under the same hold (`created` true), so of two programs making it
  // only one succeeds; the other is refused with 32, as anyone is while the
  // file is held. Reads and writes fail with 37 until close().
  bool hold(std::string_view password = {}, bool* created = nullptr) { return b_->hold(password, created); }
  // Puts `filled` (a file of the same layout and place kind, open
  // exclusively, built beside this one: a staging folder on the same disk,
  // tables beside the tender's) in the place of this file, which this
  // object holds (an exclusive open, or hold()). With `keepAs` (a disk
  // name) the old file is kept under that name, replacing a file of it.
  // The new file is on the disk before it takes the name, in one step, and
  // the name stays held from before that step until after it: the name
  // always shows a whole file, old or new, and nobody else gets either in
  // between. Afterwards both objects are closed; on failure this file is as
  // it was.
  bool replaceWith(RecordFile& filled, std::string_view keepAs = {}) { return b_->replaceWith(*filled.b_, keepAs); }
  bool close() { return b_->close(); }
  bool isOpen() const { return b_->isOpen(); }

  // Positioning for next/previous: before the first record in file order, in
  // key order, or before the first record whose key value is not less than
  // the key components in `from`. After the last record read, next fails
  // with 33. Without a value, previous reads from the last record; from a
  // value, it reads the last record whose key is not greater. Turning round
  // reads the record before (after) the one last read.
  bool setFileOrder() { return b_->setFileOrder(); }
  bool setKey(Key key) { return b_->setKey(key); }
  bool setKey(Key key, const RecordBuffer& from) { return b_->setKey(key, from); }
  // Continue in file order from a record (inclusive).
  bool setPosition(Position pos) { return b_->setPosition(pos); }
  bool next(RecordBuffer& buf) { return b_->next(buf); }
  bool previous(RecordBuffer& buf) { return b_->previous(buf); }

  // The first record whose key value equals the key components in `buf`
  // (35 when none); it becomes the current record.
  bool get(Key key, RecordBuffer& buf) { return b_->get(key, buf); }
  // Re-reads the record at a position (35 when it is gone).
  bool reget(Position pos, RecordBuffer& buf) { return b_->reget(pos, buf); }
  // The current record: the one last read or added.
  Position position() const { return b_->position(); }

  // Adds the buffer as a new record (40 on a duplicate unique key); it
  // becomes the current record.
  bool add(RecordBuffer& buf) { return b_->add(buf); }
  // Writes the buffer over the current record. When someone else changed the
  // record since it was read: 89, and the buffer now holds their version.
  bool put(RecordBuffer& buf) { return b_->put(buf); }
  // As put(), with the same errors and the same check that nobody changed
  // the record since it was read, but the SET list holds only the fields in
  // which `buf` differs from `asRead` (the record exactly as this open read
  // it): the database then leaves alone every key none of whose fields changed,
  // which makes rewriting the prices of many records far cheaper.
  bool putChanged(RecordBuffer& buf, const RecordBuffer& asRead) { return b_->putChanged(buf, asRead); }
  // Deletes the current record.
  bool erase() { return b_->erase(); }
  std::int64_t records() { return b_->records(); }

  // Rebuilds the keys (all, or one); opens the file exclusively by itself
  // when it is not open.
  bool build() { return b_->build(); }
  bool build(Key key) { return b_->build(key); }
  // Drops the keys of a file this open holds exclusively, for a writer that
  // fills a new file at once: the rows then go in without index upkeep and
  // build() makes every key again in one pass. Until then the file opens
  // nowhere else (46).
  bool suspendKeys() { return b_->suspendKeys(); }
  // Copies the file into a folder under its own name, as a record file in
  // that folder, consistent even while others write (SQLite's online backup;
  // from a server, one snapshot). The copy gets the lower-case disk
  // name, or replaces a file of that name in any case that nobody has open
  // (32 otherwise). An encrypted file's copy is sealed with the same
  // password. Opens the file shared by itself when it is not open.
  bool copyTo(const std::filesystem::path& folder) { return b_->copyTo(folder); }
  // Streamed writing: the writes until flush() (or close) form one
  // transaction. Batch runs flush at the end of every batch; the file stays
  // streamed after a flush, and the next write opens the next batch.
  bool stream() { return b_->stream(); }
  bool flush() { return b_->flush(); }
  // Driver options ("QUICKSCAN=on"): accepted and ignored.
  bool send(std::string_view command) { return b_->send(command); }

  // The file's size in bytes, for progress in bytes: on a server, the
  // records times the record size.
  std::int64_t bytes() { return b_->bytes(); }

  // For the store's own modules (ordered views).
  store::FileBackend& backend() { return *b_; }

 private:
  const FileDef* def_;
  std::unique_ptr<store::FileBackend> b_;
};

}  // namespace tdx
