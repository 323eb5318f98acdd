// SqliteFile: writing (add, put, erase) and streamed writing in one
// transaction per batch.
#include <string>

#include "records/store.h"
#include "records/store_codec.h"
#include "records/store_errors.h"
#include "records/store_impl.h"

namespace tdx {

using namespace store;

namespace store {

// Returned by beginWrite when a sealed file is open without exclusive access; the message names
// the table's disk name so the refusal points at the file.
err::Error sealedNeedsExclusive(const SqliteFile::Impl& s) {
  return err::Error::driver(err::AccessDenied, 0,
                            std::string(s.schema.def().diskName) + " is changed only when opened exclusively");
}

// After a write, successful or not: the read-ahead may be stale, and a
// failure may have rolled the streamed transaction back.
void afterWrite(SqliteFile::Impl& s, bool changed) {
  s.seq.dropReadAhead();
  if (changed) s.dirty = true;
  // An error can roll a whole transaction back, which puts SQLite into autocommit again. Clearing
  // inTransaction then makes the next write issue a fresh BEGIN IMMEDIATE, and keeps flush from
  // sending COMMIT with no transaction open.
  if (s.inTransaction && sqlite3_get_autocommit(s.handle())) s.inTransaction = false;
}

}  // namespace store

namespace {

// In streamed mode the first write opens the batch's transaction.
err::Error beginWrite(SqliteFile::Impl& s) {
  if (s.readOnly) return err::Error::of(err::AccessDenied);
  if (s.sealed && !s.exclusive) return sealedNeedsExclusive(s);
  // BEGIN IMMEDIATE takes the write lock at once, so a batch either gets the lock at its first
  // write or fails there. Outside streamed mode each statement runs in SQLite's own autocommit
  // transaction.
  if (s.streaming && !s.inTransaction) {
    int rc = exec(s.handle(), "BEGIN IMMEDIATE");
    if (rc != SQLITE_OK) return fromSqlite(s.handle(), rc, Phase::Write);
    s.inTransaction = true;
  }
  return {};
}

}  // namespace

bool SqliteFile::add(RecordBuffer& buf) {
  auto& s = *impl_;
  if (!s.db) {
    error_ = err::Error::of(err::FileNotOpen);
    return false;
  }
  // A buffer laid out for another file's definition would bind the wrong columns, so it is refused
  // before any transaction is opened.
  if (buf.def().id != def_->id) {
    error_ = notOurs(*def_, buf);
    return false;
  }
  // The assignment's result is what is tested, so any error from beginWrite stays in error_ for
  // the caller.
  if ((error_ = beginWrite(s))) return false;
  // Statements come from s.stmts by their SQL text. A null statement means none could be had, and
  // the connection's current error code gives the reason.
  sqlite3_stmt* stmt = s.stmts.get(s.handle(), s.schema.insertSql());
  if (!stmt) {
    error_ = fromSqlite(s.handle(), sqlite3_errcode(s.handle()), Phase::Write);
    return false;
  }
  {
    // StmtUse's scope ends with this block, before afterWrite and any later read on the
    // connection.
    StmtUse use(stmt);
    if ((error_ = bindRecord(stmt, s.schema, buf))) return false;
    int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE) error_ = fromSqlite(s.handle(), rc, Phase::Write);
  }
  // afterWrite runs on failure too, so the read-ahead is dropped and a rolled-back batch is
  // noticed; dirty is set only when the insert succeeded.
  afterWrite(s, !error_);
  if (error_) return false;
  // The new row becomes the current record at revision 1, so a put straight after the add passes
  // the revision check of the update.
  current_ = Position{sqlite3_last_insert_rowid(s.handle())};
  s.currentRev = 1;
  return true;
}

bool SqliteFile::put(RecordBuffer& buf) {
  if (!impl_->db) {
    error_ = err::Error::of(err::FileNotOpen);
    return false;
  }
  if (buf.def().id != def_->id) {
    error_ = notOurs(*def_, buf);
    return false;
  }
  // writeBack takes the SQL text, so any update statement that ends with the _id and revision
  // parameters goes through the same revision-checked path.
  return writeBack(buf, impl_->schema.updateSql());
}

bool SqliteFile::writeBack(RecordBuffer& buf, const std::string& updateSql) {
  auto& s = *impl_;
  // With no current record (none read yet, or just erased) there is no row to update, and this is
  // reported as EndOfFile.
  if (!current_) {
    error_ = err::Error::of(err::EndOfFile);
    return false;
  }
  if ((error_ = beginWrite(s))) return false;
  sqlite3_stmt* stmt = s.stmts.get(s.handle(), updateSql);
  if (!stmt) {
    error_ = fromSqlite(s.handle(), sqlite3_errcode(s.handle()), Phase::Write);
    return false;
  }
  int changed = 0;
  {
    StmtUse use(stmt);
    if ((error_ = bindRecord(stmt, s.schema, buf))) return false;
    // bindRecord fills the record's fields and the schema's derived columns first, and the row id
    // and expected revision take the next two slots. With 5 fields and 2 derived columns, p is 8:
    // _id is bound at 8 and the revision at 9.
    int p = int(def_->fields.size() + s.schema.derived().size()) + 1;
    sqlite3_bind_int64(stmt, p, current_.id);
    sqlite3_bind_int64(stmt, p + 1, s.currentRev);
    int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE) error_ = fromSqlite(s.handle(), rc, Phase::Write);
    else changed = sqlite3_changes(s.handle());
  }
  // changed counts the rows hit. When it is 0 with no error, the WHERE on _id and revision matched
  // nothing.
  afterWrite(s, changed > 0);
  if (error_) return false;
  if (changed > 0) {
    // The local revision advances with the row the update just wrote, so the next put from this
    // position matches again.
    ++s.currentRev;
    return true;
  }
  // Nothing matched the revision we read: the record changed or went away.
  Row theirs(*def_);
  bool found = false;
  if ((error_ = readById(s.handle(), s.stmts, s.schema, current_.id, theirs, found))) return false;
  if (!found) {
    error_ = err::Error::of(err::RecordNotFound);
    return false;
  }
  // The caller's buffer gets the stored record and its revision. After ChangedByOther, a retried
  // put therefore compares against the row as it now is.
  buf = std::move(theirs.record);
  s.currentRev = theirs.rev;
  error_ = err::Error::of(err::ChangedByOther);
  return false;
}

bool SqliteFile::erase() {
  auto& s = *impl_;
  if (!s.db) {
    error_ = err::Error::of(err::FileNotOpen);
    return false;
  }
  if (!current_) {
    error_ = err::Error::of(err::EndOfFile);
    return false;
  }
  if ((error_ = beginWrite(s))) return false;
  // The delete matches on _id alone; unlike put, it carries no revision check.
  std::string sql = "DELETE FROM " + s.schema.table() + " WHERE \"_id\"=?";
  sqlite3_stmt* stmt = s.stmts.get(s.handle(), sql);
  if (!stmt) {
    error_ = fromSqlite(s.handle(), sqlite3_errcode(s.handle()), Phase::Write);
    return false;
  }
  int changed = 0;
  {
    StmtUse use(stmt);
    sqlite3_bind_int64(stmt, 1, current_.id);
    int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE) error_ = fromSqlite(s.handle(), rc, Phase::Write);
    else changed = sqlite3_changes(s.handle());
  }
  afterWrite(s, changed > 0);
  if (error_) return false;
  // A delete that hit no row means the row was already gone.
  if (changed == 0) {
    error_ = err::Error::of(err::RecordNotFound);
    return false;
  }
  // Clearing the position makes a following put or erase fail with EndOfFile instead of aiming at
  // a removed row.
  current_ = {};
  s.currentRev = 0;
  return true;
}

bool SqliteFile::stream() {
  auto& s = *impl_;
  if (!s.db) {
    error_ = err::Error::of(err::FileNotOpen);
    return false;
  }
  if (s.readOnly) {
    error_ = err::Error::of(err::AccessDenied);
    return false;
  }
  // Only the mode is set here; the transaction itself begins with the next write, in beginWrite.
  s.streaming = true;
  error_.clear();
  return true;
}

bool SqliteFile::flush() {
  auto& s = *impl_;
  if (!s.db) {
    error_ = err::Error::of(err::FileNotOpen);
    return false;
  }
  error_.clear();
  // With no batch open there is nothing to commit, and flush succeeds.
  if (!s.inTransaction) return true;
  int rc = exec(s.handle(), "COMMIT");
  if (rc != SQLITE_OK) error_ = fromSqlite(s.handle(), rc, Phase::Write);
  // The flag is read back from SQLite rather than set to false, because a failed COMMIT such as
  // SQLITE_BUSY can leave the transaction open for another try.
  s.inTransaction = !sqlite3_get_autocommit(s.handle());
  return !error_;
}

}  // namespace tdx
