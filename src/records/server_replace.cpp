// The record files on a server made where missing, held by name, and
// replaced whole.
//
// A hold on a server is an advisory lock on the file's name (schema and
// table), not on the table: when a filled table is renamed to the name, in
// one transaction that also moves the old table aside or drops it, the
// hold on the name covers the new table from the first moment anyone can
// see it. Nobody meets the name without a whole table behind it.
#include "records/pause_point.h"
#include "records/server_file.h"
#include "records/server_sealed.h"
#include "records/server_table.h"
#include "records/store_errors.h"
#include "records/store_files.h"

namespace tdx::store {

namespace {

// One transaction: the old table under `keepAs` (when given), the filled
// table under the name.
err::Error swapTables(ServerTender& t, const std::string& filled, const std::string& name, const std::string& keepAs) {
  err::Error e;
  pg::Connection* c = t.link().main(e);
  if (!c) return e;
  if ((e = c->exec("BEGIN"))) return e;
  if (!keepAs.empty()) e = renameTable(*c, t.schema(), name, keepAs);
  if (!e) e = renameTable(*c, t.schema(), filled, name);
  if (!e) e = c->exec("COMMIT");
  if (e) c->exec("ROLLBACK");
  return e;
}

}  // namespace

err::Error ServerFile::shut() {
  err::Error e = own_ ? closeBatch() : err::Error{};
  if (own_) place_.tender()->link().giveBack(std::move(own_));
  open_ = streaming_ = inTransaction_ = keysSuspended_ = false;
  pendingRows_.clear();
  pendingCount_ = 0;
  seq_.dropReadAhead();
  seq_.ahead.rows.clear();
  current_ = {};
  currentRev_ = 0;
  return e;
}

err::Error ServerFile::makeWhereMissing(bool keepHeld, bool& made) {
  made = false;
  err::Error e;
  pg::Connection* c = conn(e);
  if (!c) return e;
  TableFacts facts;
  if ((e = lookUp(*c, facts, false))) return e;
  if (facts.tableFound && !keepHeld) return {};
  if ((e = hold(LockKind::Exclusive))) {
    // Held by another program, which is making it or has it open: it is
    // there, or will be, as far as a mere creation goes.
    if (!keepHeld && e.code == err::FileLocked) e.clear();
    return e;
  }
  // Looked at again under the hold: another program may have made it.
  if (!(e = lookUpTable(*c, table_.schemaName(), table_.name(), facts)) && !facts.tableFound) {
    e = c->exec("BEGIN;" + table_.createSql() + "COMMIT");
    if (e) c->exec("ROLLBACK");
    made = !e;
  }
  if (e || !keepHeld) letGo();
  return e;
}

bool ServerFile::createIfMissing(std::string_view, bool* created) {
  bool made = false;
  if (open_ || held_) error_ = err::Error::of(err::FileLocked);
  else error_ = makeWhereMissing(false, made);
  if (created) *created = made;
  return !error_;
}

bool ServerFile::hold(std::string_view, bool* created) {
  bool made = false;
  if (open_ || held_) error_ = err::Error::of(err::AlreadyOpen);
  else error_ = makeWhereMissing(true, made);
  if (created) *created = made;
  current_ = {};
  return !error_;
}

bool ServerFile::replaceWith(FileBackend& other, std::string_view keepAs) {
  auto* filled = dynamic_cast<ServerFile*>(&other);
  if (!filled || filled == this || &filled->def() != &def() || held_ != LockKind::Exclusive || !filled->open_ ||
      !filled->exclusive_ || filled->place_.tender() != place_.tender()) {
    error_ = notReplaceable();
    return false;
  }
  // The filled table committed, and let go of: only this program knows its
  // name beside the tender's.
  err::Error e;
  if (!filled->close()) e = filled->error();
  if (open_) {
    auto shutDown = shut();
    if (!e) e = shutDown;
  }
  pausePoint("replace.swap");
  if (!e)
    e = swapTables(*place_.tender(), filled->table_.name(), table_.name(),
                   keepAs.empty() ? std::string() : place_.tableName(keepAs));
  letGo();
  current_ = {};
  error_ = e;
  return !error_;
}

err::Error ServerSealedFile::makeWhereMissing(std::string_view password, bool keepHeld, bool& made) {
  made = false;
  bool exists = false;
  if (auto e = place_.tender()->schemaExists(exists)) return e;
  if (!exists)
    return place_.tender()->noSchema();
  if (auto e = serverTableExists(*place_.tender(), table_, exists)) return e;
  if (exists && !keepHeld) return {};
  if (auto e = place_.tender()->link().hold(heldName_, LockKind::Exclusive))
    return !keepHeld && e.code == err::FileLocked ? err::Error{} : e;
  held_ = LockKind::Exclusive;
  err::Error e = serverTableExists(*place_.tender(), table_, exists);
  if (!e && !exists) {
    e = storeNew(password);
    made = !e;
  }
  std::optional<LockKind> keep = (!e && keepHeld) ? held_ : std::nullopt;
  if (keep) held_.reset();  // discard() lets go of what it finds held
  discard();
  held_ = keep;
  return e;
}

bool ServerSealedFile::createIfMissing(std::string_view password, bool* created) {
  bool made = false;
  if (isOpen() || held_) error_ = err::Error::of(err::FileLocked);
  else if (password.empty()) error_ = err::Error::of(err::InvalidPassword);
  else error_ = makeWhereMissing(password, false, made);
  if (created) *created = made;
  return !error_;
}

bool ServerSealedFile::hold(std::string_view password, bool* created) {
  bool made = false;
  if (isOpen() || held_) error_ = err::Error::of(err::AlreadyOpen);
  else if (password.empty()) error_ = err::Error::of(err::InvalidPassword);
  else error_ = makeWhereMissing(password, true, made);
  if (created) *created = made;
  current_ = {};
  return !error_;
}

bool ServerSealedFile::replaceWith(FileBackend& other, std::string_view keepAs) {
  auto* filled = dynamic_cast<ServerSealedFile*>(&other);
  if (!filled || filled == this || &filled->def() != &def() || held_ != LockKind::Exclusive ||
      !filled->isOpen() || filled->held_ != LockKind::Exclusive || filled->place_.tender() != place_.tender()) {
    error_ = notReplaceable();
    return false;
  }
  err::Error e;
  // Its image stored in its own table, which then takes the name.
  if (!filled->close()) e = filled->error();
  if (isOpen()) {
    // Closed, and a changed image stored, but the name stays held.
    std::optional<LockKind> keep = held_;
    held_.reset();
    if (!close() && !e) e = error_;
    held_ = keep;
  }
  pausePoint("replace.swap");
  if (!e)
    e = swapTables(*place_.tender(), filled->table_, table_, keepAs.empty() ? std::string() : place_.tableName(keepAs));
  discard();
  current_ = {};
  error_ = e;
  return !error_;
}

}  // namespace tdx::store
