// ServerFile: opening, creating and closing a record file on a server,
// rebuilding its keys, streamed batches and copies into a folder.
#include "records/server_file.h"

#include <cstdlib>

#include "records/cp1250.h"
#include "records/server_codec.h"
#include "records/store.h"
#include "records/store_errors.h"
#include "records/store_files.h"

namespace tdx::store {

namespace fs = std::filesystem;
using pg::ident;
using pg::literal;

namespace {

// Rows per read when a whole file is copied.
constexpr int kCopyBatch = 1024;

}  // namespace

// The table is the given name, or else the place's table name for the disk name. heldName_
// (schema/table) is the name under which the link takes this file's advisory locks.
ServerFile::ServerFile(const FileDef& def, const RecordPlace& place, std::optional<std::string> table)
    : FileBackend(def),
      place_(place),
      schema_(def),
      table_(schema_, place.tender()->schema(), table ? *table : place.tableName(def.diskName)),
      heldName_(heldName(place.tender()->schema(), table_.name())) {}

ServerFile::~ServerFile() { close(); }

// Returns the file's own connection whenever one is set, otherwise the link's main one. A broken
// own connection is reported and never replaced by the main connection.
pg::Connection* ServerFile::conn(err::Error& e) {
  if (own_) {
    if (own_->broken()) {
      e = pg::fromConnection(own_->get(), "the connection to the database server was lost");
      return nullptr;
    }
    return own_.get();
  }
  return place_.tender()->link().main(e);
}

err::Error ServerFile::lookUp(pg::Connection& c, TableFacts& facts, bool mustExist) {
  if (auto e = lookUpTable(c, table_.schemaName(), table_.name(), facts)) return e;
  if (!facts.schemaFound) return place_.tender()->noSchema();
  if (mustExist && !facts.tableFound) return err::Error::of(err::FileNotFound);
  return {};
}

err::Error ServerFile::requireOpen() const { return open_ ? err::Error{} : err::Error::of(err::FileNotOpen); }

err::Error ServerFile::requireOpen(const RecordBuffer& buf) const {
  if (!open_) return err::Error::of(err::FileNotOpen);
  return buf.def().id == def().id ? err::Error{} : notOurs(def(), buf);
}

// held_ is set only once the link grants the lock, so letGo releases only what was actually taken.
err::Error ServerFile::hold(LockKind kind) {
  if (auto e = place_.tender()->link().hold(heldName_, kind)) return e;
  held_ = kind;
  return {};
}

void ServerFile::letGo() {
  if (held_) place_.tender()->link().release(heldName_, *held_);
  held_.reset();
}

bool ServerFile::open(OpenMode mode, std::string_view) {
  if (open_) {
    error_ = err::Error::of(err::AlreadyOpen);
    return false;
  }
  error_ = [&]() -> err::Error {
    err::Error e;
    pg::Connection* c = conn(e);
    if (!c) return e;
    TableFacts facts;
    if ((e = lookUp(*c, facts, true))) return e;
    // DenyNone takes a shared lock; any other sharing mode takes an exclusive one. If verifying
    // the table fails, the lock is let go before the error is returned.
    if ((e = hold(mode.share == Share::DenyNone ? LockKind::Shared : LockKind::Exclusive))) return e;
    if ((e = verifyTable(*c, table_, facts.comment, true))) {
      letGo();
      return e;
    }
    return {};
  }();
  // The current position is cleared even when opening fails.
  current_ = {};
  if (error_) return false;
  open_ = true;
  readOnly_ = mode.access == Access::ReadOnly;
  exclusive_ = mode.share != Share::DenyNone;
  streaming_ = inTransaction_ = keysSuspended_ = false;
  pendingRows_.clear();
  pendingCount_ = 0;
  lastId_ = -1;
  // A new open reads in file order from the start, with no read-ahead and no pending COPY rows
  // left over from an earlier open.
  seq_.restart(nullptr);
  currentRev_ = 0;
  return true;
}

// inTransaction_ is cleared first, so a failing commit never leaves it set. Rows still waiting for
// their COPY are sent before COMMIT, and any failure rolls the whole batch back.
err::Error ServerFile::closeBatch() {
  if (!inTransaction_) return {};
  inTransaction_ = false;
  err::Error e = sendPendingRows();
  if (!e) e = own_->exec("COMMIT");
  if (e) own_->exec("ROLLBACK");
  return e;
}

bool ServerFile::close() {
  if (!open_) {
    letGo();  // a hold for replacing the file whole
    error_.clear();
    return true;
  }
  // shut closes without releasing the name; the lock is released after it in every case.
  error_ = shut();
  letGo();
  return !error_;
}

bool ServerFile::create(std::string_view) {
  if (open_) {
    error_ = err::Error::of(err::FileLocked);
    return false;
  }
  error_ = [&]() -> err::Error {
    err::Error e;
    pg::Connection* c = conn(e);
    if (!c) return e;
    TableFacts facts;
    if ((e = lookUp(*c, facts, false))) return e;
    // Held to the end: nobody may open the old table while it is replaced.
    if ((e = hold(LockKind::Exclusive))) return e;
    // The drop and the new table share one transaction. After a failure it is rolled back, and in
    // both cases the exclusive lock is let go.
    e = c->exec("BEGIN;DROP TABLE IF EXISTS " + table_.qualified() + ";" + table_.createSql() + "COMMIT");
    if (e) c->exec("ROLLBACK");
    letGo();
    return e;
  }();
  return !error_;
}

// Pending COPY rows are sent first, so they get keys too. The work joins a batch already open on
// the connection, otherwise it runs in a transaction of its own; fail rolls back only a
// transaction it began.
err::Error ServerFile::rebuild(const KeyPlan* only) {
  err::Error e;
  pg::Connection* c = conn(e);
  if (!c) return e;
  if ((e = sendPendingRows())) return e;
  TableFacts facts;
  if ((e = lookUpTable(*c, table_.schemaName(), table_.name(), facts))) return e;
  const std::string mark = tableMark(def(), false);
  bool inBatch = c->inTransaction();
  if (!inBatch && (e = c->exec("BEGIN"))) return e;
  auto fail = [&](err::Error why) {
    if (!inBatch) c->exec("ROLLBACK");
    return why;
  };
  // The table comment is compared with the current mark. Once the rows are rewritten the comment
  // is set to the mark, so a later rebuild skips this pass.
  if (facts.comment != mark && !schema_.derived().empty()) {
    // The derived columns were computed with another collation: every row
    // gets them anew (the server cannot compute them itself).
    std::string sql = "UPDATE " + table_.qualified() + " SET ";
    for (std::size_t i = 0; i < schema_.derived().size(); ++i)
      sql += (i ? "," : "") + schema_.derived()[i].column + "=$" + std::to_string(i + 1);
    sql += " WHERE \"_id\"=$" + std::to_string(schema_.derived().size() + 1);
    RowBatch rows;
    Cursor at = Cursor::start();
    for (;;) {
      if ((e = readBatch(nullptr, Filter{}, at, true, kCopyBatch, rows))) return fail(e);
      for (std::size_t r = 0; r < rows.count; ++r) {
        pg::Params p;
        for (const auto& d : schema_.derived()) {
          auto text = field::getText(rows.rows[r].record, def().fields[std::size_t(d.field)]);
          // A memo's text is taken from the record's memo with trailing characters trimmed by
          // trimRight, not from getText.
          if (def().fields[std::size_t(d.field)].type == FieldType::Memo)
            text = cp1250::trimRight(rows.rows[r].record.memo());
          if (d.kind == ValueKind::Collation) p.bytea(cp1250::collationKey(text));
          else p.bytea(text);
        }
        p.int8(rows.rows[r].id);
        if (!c->run(sql, p, e)) return fail(e);
      }
      // A short batch is the last one; otherwise reading resumes strictly after the last id read,
      // in file order.
      if (rows.count < std::size_t(kCopyBatch)) break;
      at = Cursor{Cursor::At::Row, {}, rows.rows[rows.count - 1].id};
    }
    if ((e = c->exec("COMMENT ON TABLE " + table_.qualified() + " IS " + literal(mark)))) return fail(e);
  }
  std::string sql;
  // A full rebuild drops every index except the primary key and then creates each key. A
  // single-key rebuild drops and recreates just that key.
  if (!only) {
    // Indexes that are not keys of the file could refuse our writes.
    auto r = c->query("SELECT ic.relname FROM pg_index i JOIN pg_class ic ON ic.oid=i.indexrelid WHERE i.indrelid=(" +
                          literal(table_.qualified()) + ")::regclass AND NOT i.indisprimary",
                      e);
    if (!r) return fail(e);
    for (int i = 0; i < PQntuples(r.get()); ++i)
      sql += "DROP INDEX " + ident(table_.schemaName()) + "." + ident(PQgetvalue(r.get(), i, 0)) + ";";
  }
  for (const auto& k : schema_.keys()) {
    if (only && &k != only) continue;
    if (only) sql += table_.dropKeySql(k) + ";";
    sql += table_.keySql(k) + ";";
  }
  if ((e = c->exec(sql))) return fail(e);
  if (!inBatch && (e = c->exec("COMMIT"))) return fail(e);
  // Only a full rebuild clears keysSuspended_, because suspendKeys dropped every key.
  if (!only) keysSuspended_ = false;
  return {};
}

bool ServerFile::build() {
  error_ = [&]() -> err::Error {
    // An open file is rebuilt in place unless it was opened read-only. A closed file is rebuilt
    // under an exclusive lock, verified without its keys.
    if (open_) return readOnly_ ? err::Error::of(err::AccessDenied) : rebuild(nullptr);
    err::Error e;
    pg::Connection* c = conn(e);
    if (!c) return e;
    TableFacts facts;
    if ((e = lookUp(*c, facts, true))) return e;
    // Without checking the keys: repairing them is the point.
    if ((e = hold(LockKind::Exclusive))) return e;
    e = verifyTable(*c, table_, facts.comment, false);
    if (!e) e = rebuild(nullptr);
    letGo();
    return e;
  }();
  // Rows read ahead before the rebuild are discarded.
  seq_.dropReadAhead();
  return !error_;
}

bool ServerFile::build(Key key) {
  const KeyPlan* plan = schema_.key(key);
  if (!plan) {
    error_ = noSuchKey(def());
    return false;
  }
  if (!open_) {
    // Rebuilding one key of a closed file rebuilds them all, as a repair.
    return build();
  }
  error_ = readOnly_ ? err::Error::of(err::AccessDenied) : rebuild(plan);
  seq_.dropReadAhead();
  return !error_;
}

bool ServerFile::suspendKeys() {
  error_ = [&]() -> err::Error {
    if (auto e = requireOpen()) return e;
    if (readOnly_) return err::Error::of(err::AccessDenied);
    err::Error e;
    pg::Connection* c = conn(e);
    if (!c) return e;
    std::string sql;
    // Every key index is dropped. While keysSuspended_ is set, added rows wait in pendingRows_ for
    // one COPY.
    for (const auto& k : schema_.keys()) sql += table_.dropKeySql(k) + ";";
    if ((e = c->exec(sql))) return e;
    keysSuspended_ = true;
    return {};
  }();
  seq_.dropReadAhead();
  return !error_;
}

bool ServerFile::stream() {
  error_ = [&]() -> err::Error {
    if (auto e = requireOpen()) return e;
    if (readOnly_) return err::Error::of(err::AccessDenied);
    // The spare connection is taken once and kept while the file stays open.
    if (!own_) {
      err::Error e;
      own_ = place_.tender()->link().spare(e);
      if (!own_) return e;
    }
    streaming_ = true;
    return {};
  }();
  return !error_;
}

bool ServerFile::flush() {
  if ((error_ = requireOpen())) return false;
  error_ = closeBatch();
  return !error_;
}

bool ServerFile::send(std::string_view command) {
  // QUICKSCAN: the store always reads ahead. RECOVER: the server rolls an
  // interrupted batch back by itself.
  error_ = driverCommand(command);
  return !error_;
}

std::optional<std::string> ServerFile::textExpression(ValueKind kind, const std::string& column) const {
  // Bytes-kind columns are compared as their Windows-1250 encoding; every other kind uses the
  // column itself.
  if (kind == ValueKind::Bytes) return "convert_to(" + column + ",'WIN1250')";
  return std::nullopt;
}

// The snapshot connection is swapped into own_, so readBatch reads through it by way of conn().
// Afterwards own_ is swapped back. A caller's connection is released without being deleted, and a
// connection of its own is committed and given back to the link.
err::Error ServerFile::copyRowsInto(RecordFile& out, pg::Connection* given) {
  // Rows still waiting for their COPY belong to this file's own batch.
  if (auto e = sendPendingRows()) return e;
  err::Error e;
  std::unique_ptr<pg::Connection> mine;
  if (!given) {
    mine = place_.tender()->link().spare(e);
    if (!mine) return e;
    if ((e = mine->exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"))) return e;
  }
  // The reads below go through the snapshot's connection.
  std::unique_ptr<pg::Connection> borrowed(given ? given : mine.release());
  std::swap(own_, borrowed);
  RowBatch rows;
  Cursor at = Cursor::start();
  for (;;) {
    if ((e = readBatch(nullptr, Filter{}, at, true, kCopyBatch, rows))) break;
    for (std::size_t r = 0; r < rows.count && !e; ++r)
      if (!out.add(rows.rows[r].record)) e = out.error();
    if (e || rows.count < std::size_t(kCopyBatch)) break;
    // out is flushed after each full batch, so its batches are sent as the reading goes on.
    if (!out.flush()) {
      e = out.error();
      break;
    }
    at = Cursor{Cursor::At::Row, {}, rows.rows[rows.count - 1].id};
  }
  std::swap(own_, borrowed);
  if (given) {
    (void)borrowed.release();  // the caller's
  } else {
    borrowed->exec("COMMIT");
    place_.tender()->link().giveBack(std::move(borrowed));
  }
  return e;
}

err::Error ServerFile::checkLayout() {
  err::Error e;
  pg::Connection* c = conn(e);
  if (!c) return e;
  TableFacts facts;
  if ((e = lookUp(*c, facts, true))) return e;
  return verifyTable(*c, table_, facts.comment, false);
}

// A closed file is opened read-only and shared for the copy, then closed again. The copy is built
// in a staging folder: create, open exclusive, suspend keys, stream, copy rows, flush, build keys,
// close. It then replaces the locked target, and the staging folder is removed whatever happened.
bool ServerFile::copyTo(const fs::path& folder) {
  error_ = [&]() -> err::Error {
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
      return noFolder(folder);
    bool temporary = !open_;
    if (temporary && !open(OpenMode{Access::ReadOnly, Share::DenyNone}, {})) return error_;
    fs::path target;
    FileLock destHold;
    err::Error e = holdCopyTarget(folder, def().diskName, target, destHold);
    // Built in a folder of its own beside the target, then put in place.
    fs::path staging;
    if (!e) e = makeUniqueFolder(folder, "tendrix-copy", staging);
    if (!e) {
      RecordFile out(def(), staging);
      bool ok = out.create() && out.open(OpenMode::exclusive()) && out.suspendKeys() && out.stream();
      if (!ok) e = out.error();
      if (!e) e = copyRowsInto(out);
      if (!e && !(out.flush() && out.build() && out.close())) e = out.error();
      // This close also runs on the paths where an earlier step failed.
      out.close();
      if (!e) e = replaceFile(resolve(staging, def().diskName), target);
    }
    if (!staging.empty()) fs::remove_all(staging, ec);
    destHold.release();
    if (temporary) close();
    return e;
  }();
  return !error_;
}

}  // namespace tdx::store
