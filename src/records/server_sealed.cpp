/*
 * Keeps a sealed record file on the server as a one-row bytea table and works on it through a
 * SqliteFile opened in a private temporary folder. open holds the table's name, fetches the image,
 * writes it into a fresh folder and opens it there; each record operation then goes through inner,
 * which copies back the inner file's error and position. close closes the inner file, reads the
 * image back from the folder and stores it only if its bytes differ from those fetched. discard
 * ends every path: it drops the inner file, removes the folder and lets go of any hold recorded in
 * held_.
 */
#include "records/server_sealed.h"

#include "records/sealed_image.h"
#include "records/server_tender.h"
#include "records/store_errors.h"
#include "records/store_files.h"
#include "records/store_sqlite_file.h"

namespace tdx::store {

namespace fs = std::filesystem;
using pg::ident;
using pg::literal;

// heldName_ is computed from table_, which works because table_ is declared before it and so is
// initialized first.
ServerSealedFile::ServerSealedFile(const FileDef& def, const RecordPlace& place)
    : FileBackend(def),
      place_(place),
      schema_(def),
      table_(place.tableName(def.diskName)),
      heldName_(heldName(place.tender()->schema(), table_)) {}

// discard runs even when nothing was open, because hold() can leave a name held with no file open.
ServerSealedFile::~ServerSealedFile() {
  if (isOpen()) close();
  discard();
}

// A file_ that exists but has been closed counts as not open, so inner refuses to run on it.
bool ServerSealedFile::isOpen() const { return file_ && file_->isOpen(); }

template <class Op>
bool ServerSealedFile::inner(Op op) {
  if (!isOpen()) {
    error_ = err::Error::of(err::FileNotOpen);
    return false;
  }
  // Error and position are copied after every call, whether it succeeded or not, so this object's
  // error() and current record always mirror the inner file's last operation.
  bool ok = op(*file_);
  error_ = file_->error();
  current_ = file_->position();
  return ok;
}

// Reads the file in the private folder whole, under a shared lock that ends when `lock` goes out
// of scope.
err::Error ServerSealedFile::readImage(std::string& image) const {
  FileLock lock;
  if (auto e = lock.acquire(folder_ / std::string(def().diskName), LockKind::Shared)) return e;
  image = lock.readAll();
  return {};
}

// The new folder is left in folder_ so that discard removes it later; the image read back is
// stored in its own transaction, replacing any table already under the name.
err::Error ServerSealedFile::storeNew(std::string_view password) {
  if (auto e = makeUniqueFolder(fs::temp_directory_path(), "tendrix-sealed", folder_)) return e;
  SqliteFile made(def(), folder_);
  if (!made.create(password)) return made.error();
  std::string image;
  if (auto e = readImage(image)) return e;
  return storeImage(def(), place_, image);
}

// The inner file is dropped before its folder is removed; errors from the removal are ignored.
// Callers that must keep the hold across this call clear held_ first and restore it afterwards.
void ServerSealedFile::discard() {
  file_.reset();
  if (!folder_.empty()) {
    std::error_code ec;
    fs::remove_all(folder_, ec);
    folder_.clear();
  }
  if (held_) place_.tender()->link().release(heldName_, *held_);
  held_.reset();
}

err::Error ServerSealedFile::fetchImage(std::string& image) {
  err::Error e;
  pg::Connection* c = place_.tender()->link().main(e);
  if (!c) return e;
  TableFacts facts;
  // A missing schema and a missing table give different errors, so the caller can tell them apart.
  if ((e = lookUpTable(*c, place_.tender()->schema(), table_, facts))) return e;
  if (!facts.schemaFound)
    return place_.tender()->noSchema();
  if (!facts.tableFound) return err::Error::of(err::FileNotFound);
  // The comment must equal this definition's sealed mark, so a plain record table, or one marked
  // for another label under the same name, is refused as InvalidFile.
  if (facts.comment != tableMark(def(), true))
    return err::Error::driver(err::InvalidFile, 0, table_ + ": not a sealed record file of " + std::string(def().label));
  // The image is fetched whole: one far larger than any buyer's file is
  // refused by its length first, as the file of a folder is by its size.
  const std::string limit = std::to_string(kMaxSealedFileBytes);
  // For an image over the limit the CASE yields NULL in the first column, so its bytes are never
  // sent, while the second column still carries the length for the message.
  auto r = c->run("SELECT CASE WHEN octet_length(\"image\")<=" + limit + " THEN \"image\" END, octet_length(\"image\") FROM " +
                      ident(place_.tender()->schema()) + "." + ident(table_),
                  pg::Params{}, e);
  if (!r) return e;
  // Zero rows, or more than one, count as no image.
  if (PQntuples(r.get()) != 1) return err::Error::driver(err::InvalidFile, 0, table_ + ": no sealed image");
  if (PQgetisnull(r.get(), 0, 0))
    return err::Error::driver(err::InvalidFile, 0,
                              table_ + ": " + std::string(PQgetvalue(r.get(), 0, 1)) +
                                  " bytes, more than a sealed file can hold (" + limit + ")");
  image.assign(pg::bytesAt(r.get(), 0, 0));
  return {};
}

err::Error ServerSealedFile::storeImage(const FileDef& def, const RecordPlace& place, std::string_view image) {
  err::Error e;
  auto* tender = place.tender();
  pg::Connection* c = tender->link().main(e);
  if (!c) return e;
  // Uses the main connection's own transaction; if the put or the COMMIT fails, a ROLLBACK is
  // sent, its result is ignored, and the first error is returned.
  if ((e = c->exec("BEGIN"))) return e;
  e = putSealedImage(*c, ident(tender->schema()) + "." + ident(place.tableName(def.diskName)), def, image);
  if (!e) e = c->exec("COMMIT");
  if (e) c->exec("ROLLBACK");
  return e;
}

err::Error putSealedImage(pg::Connection& c, const std::string& qualified, const FileDef& def, std::string_view image) {
  const std::string& q = qualified;
  // Because the drop and create run inside the caller's transaction, others keep seeing the old
  // table until COMMIT, and a failed insert that is rolled back leaves it untouched.
  if (auto e = c.exec("DROP TABLE IF EXISTS " + q + ";CREATE TABLE " + q + "(\"image\" bytea NOT NULL);COMMENT ON TABLE " +
                      q + " IS " + literal(tableMark(def, true))))
    return e;
  pg::Params p;
  p.bytea(image);
  err::Error e;
  c.run("INSERT INTO " + q + " VALUES($1)", p, e);
  return e;
}

bool ServerSealedFile::open(OpenMode mode, std::string_view password) {
  if (isOpen()) {
    error_ = err::Error::of(err::AlreadyOpen);
    return false;
  }
  current_ = {};
  error_ = [&]() -> err::Error {
    // A DenyNone open takes a shared hold so several readers may open at once; any other share
    // mode takes an exclusive hold.
    LockKind kind = mode.share == Share::DenyNone ? LockKind::Shared : LockKind::Exclusive;
    if (auto e = place_.tender()->link().hold(heldName_, kind)) return e;
    held_ = kind;
    // The image is fetched only after the hold is taken, and fetched_ keeps it so that close can
    // tell whether anything changed.
    if (auto e = fetchImage(fetched_)) return e;
    if (auto e = makeUniqueFolder(fs::temp_directory_path(), "tendrix-sealed", folder_)) return e;
    if (auto e = writeFileAtomically(folder_ / std::string(def().diskName), fetched_)) return e;
    file_ = std::make_unique<SqliteFile>(def(), folder_);
    if (!file_->open(mode, password)) return file_->error();
    return {};
  }();
  // Any failed step leaves a hold, a folder or an inner file behind; discard clears all three.
  if (error_) discard();
  return !error_;
}

bool ServerSealedFile::close() {
  // Closing a file that is not open still lets go of a hold left by hold() and reports success.
  if (!isOpen()) {
    discard();
    error_.clear();
    return true;
  }
  error_ = [&]() -> err::Error {
    if (!file_->close()) return file_->error();
    std::string now;
    if (auto e = readImage(now)) return e;
    // Sealed anew only when it changed (a fresh nonce makes every sealing
    // differ), so a reader never rewrites it.
    return now == fetched_ ? err::Error{} : storeImage(def(), place_, now);
  }();
  // discard runs even when storing failed, so the local copy is removed and error_ alone reports
  // the failure.
  discard();
  current_ = {};
  return !error_;
}

bool ServerSealedFile::create(std::string_view password) {
  if (isOpen()) {
    error_ = err::Error::of(err::FileLocked);
    return false;
  }
  error_ = [&]() -> err::Error {
    bool exists = false;
    if (auto e = place_.tender()->schemaExists(exists)) return e;
    if (!exists)
      return place_.tender()->noSchema();
    if (auto e = place_.tender()->link().hold(heldName_, LockKind::Exclusive)) return e;
    held_ = LockKind::Exclusive;
    // storeNew replaces whatever table stood under the name, so create overwrites an existing
    // file; the hold is let go by the discard that follows.
    return storeNew(password);
  }();
  discard();
  return !error_;
}

bool ServerSealedFile::copyTo(const fs::path& folder) {
  if (isOpen()) return inner([&](SqliteFile& f) { return f.copyTo(folder); });
  error_ = [&]() -> err::Error {
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
      return noFolder(folder);
    std::string image;
    if (auto e = fetchImage(image)) return e;
    fs::path target;
    FileLock hold;
    // `hold` locks the target until the end of this lambda, so the atomic write happens under it.
    if (auto e = holdCopyTarget(folder, def().diskName, target, hold)) return e;
    return writeFileAtomically(target, image);
  }();
  return !error_;
}

bool ServerSealedFile::build() {
  if (isOpen()) return inner([](SqliteFile& f) { return f.build(); });
  // A closed file is opened exclusively with the owner password, built, and closed again, which
  // stores the image if the build changed it.
  if (!open(OpenMode::exclusive(), def().ownerPassword)) return false;
  bool ok = inner([](SqliteFile& f) { return f.build(); });
  err::Error e = error_;
  // If the build succeeds but close fails, close's error is kept and false returned; if the build
  // fails, its own error is restored, whatever close did.
  if (!close() && ok) return false;
  error_ = e;
  return ok;
}

bool ServerSealedFile::build(Key key) {
  // On a closed file the single key cannot be built alone; the whole file is built instead.
  if (!isOpen()) return build();
  return inner([&](SqliteFile& f) { return f.build(key); });
}

bool ServerSealedFile::setFileOrder() { return inner([](SqliteFile& f) { return f.setFileOrder(); }); }
bool ServerSealedFile::setKey(Key key) { return inner([&](SqliteFile& f) { return f.setKey(key); }); }
bool ServerSealedFile::setKey(Key key, const RecordBuffer& from) {
  return inner([&](SqliteFile& f) { return f.setKey(key, from); });
}
bool ServerSealedFile::setPosition(Position pos) { return inner([&](SqliteFile& f) { return f.setPosition(pos); }); }
bool ServerSealedFile::next(RecordBuffer& buf) { return inner([&](SqliteFile& f) { return f.next(buf); }); }
bool ServerSealedFile::previous(RecordBuffer& buf) { return inner([&](SqliteFile& f) { return f.previous(buf); }); }
bool ServerSealedFile::get(Key key, RecordBuffer& buf) { return inner([&](SqliteFile& f) { return f.get(key, buf); }); }
bool ServerSealedFile::reget(Position pos, RecordBuffer& buf) {
  return inner([&](SqliteFile& f) { return f.reget(pos, buf); });
}
bool ServerSealedFile::add(RecordBuffer& buf) { return inner([&](SqliteFile& f) { return f.add(buf); }); }
bool ServerSealedFile::put(RecordBuffer& buf) { return inner([&](SqliteFile& f) { return f.put(buf); }); }
bool ServerSealedFile::putChanged(RecordBuffer& buf, const RecordBuffer& asRead) {
  return inner([&](SqliteFile& f) { return f.putChanged(buf, asRead); });
}
bool ServerSealedFile::erase() { return inner([](SqliteFile& f) { return f.erase(); }); }
std::int64_t ServerSealedFile::records() {
  std::int64_t n = 0;
  inner([&](SqliteFile& f) {
    n = f.records();
    // Success follows the inner file's error; when the file is not open, n stays 0.
    return !f.error();
  });
  return n;
}
// Counts the image as fetched at open, not changes made to the local copy since.
std::int64_t ServerSealedFile::bytes() { return std::int64_t(fetched_.size()); }
bool ServerSealedFile::suspendKeys() { return inner([](SqliteFile& f) { return f.suspendKeys(); }); }
bool ServerSealedFile::stream() { return inner([](SqliteFile& f) { return f.stream(); }); }
bool ServerSealedFile::flush() { return inner([](SqliteFile& f) { return f.flush(); }); }
bool ServerSealedFile::send(std::string_view command) {
  if (!isOpen()) {
    // With no file open, the command goes to the driver itself and its result becomes error_.
    error_ = driverCommand(command);
    return !error_;
  }
  return inner([&](SqliteFile& f) { return f.send(command); });
}

std::optional<std::string> ServerSealedFile::textExpression(ValueKind kind, const std::string& column) const {
  // A throwaway SqliteFile with an empty path answers this, so it works whether or not the file is
  // open.
  return SqliteFile(def(), fs::path()).textExpression(kind, column);
}

err::Error ServerSealedFile::viewRows(const KeyPlan* key, const Filter& filter, const Cursor& cursor, bool forward,
                                      int n, std::vector<Row>& out) {
  // These two pass straight through to the inner file and, unlike inner, leave error_ and the
  // current record as they were.
  if (!isOpen()) return err::Error::of(err::FileNotOpen);
  return file_->viewRows(key, filter, cursor, forward, n, out);
}

err::Error ServerSealedFile::viewCount(const KeyPlan* key, const Filter& filter, std::int64_t& count) {
  if (!isOpen()) return err::Error::of(err::FileNotOpen);
  return file_->viewCount(key, filter, count);
}

}  // namespace tdx::store
