// SqliteFile: reading, in a sequence (next, previous, with read-ahead) or
// by key or position.
#include <vector>

#include "records/store.h"
#include "records/store_errors.h"
#include "records/store_impl.h"

namespace tdx {

using namespace store;

// Restarts the shared sequence with no key plan, so the next and previous calls walk the file in
// row-id order. It refuses on a closed database and clears any earlier error on success.
bool SqliteFile::setFileOrder() {
  if (!impl_->db) {
    error_ = err::Error::of(err::FileNotOpen);
    return false;
  }
  impl_->seq.restart(nullptr);
  error_.clear();
  return true;
}

// An unknown key sets noSuchKey and leaves the sequence as it was. A known key restarts the
// sequence on that key's plan.
bool SqliteFile::setKey(Key key) {
  if (!impl_->db) {
    error_ = err::Error::of(err::FileNotOpen);
    return false;
  }
  const KeyPlan* plan = impl_->schema.key(key);
  if (!plan) {
    error_ = noSuchKey(*def_);
    return false;
  }
  impl_->seq.restart(plan);
  error_.clear();
  return true;
}

// setKey(key) runs first, so the sequence is already restarted on the new key even when the buffer
// then turns out to belong to another file definition.
bool SqliteFile::setKey(Key key, const RecordBuffer& from) {
  if (!setKey(key)) return false;
  if (from.def().id != def_->id) {
    error_ = notOurs(*def_, from);
    return false;
  }
  // Places the cursor at the buffer's values for the key's components, with row id 0, so the next
  // step reads from the first row at or after those values.
  impl_->seq.cursor = Cursor{Cursor::At::From, keyValuesOf(*impl_->seq.key, from), 0};
  return true;
}

// Restarts in file order, then seeks from row id pos.id with no key values.
bool SqliteFile::setPosition(Position pos) {
  if (!setFileOrder()) return false;
  impl_->seq.cursor = Cursor{Cursor::At::From, {}, pos.id};
  return true;
}

// next() and previous() share this method. The lambda gives seq.step a way to fetch n rows in the
// chosen direction, with no filter, into seq.ahead; seq.step decides when a fetch is needed.
bool SqliteFile::step(RecordBuffer& buf, bool forward) {
  if (!impl_->db) {
    error_ = err::Error::of(err::FileNotOpen);
    return false;
  }
  if (buf.def().id != def_->id) {
    error_ = notOurs(*def_, buf);
    return false;
  }
  Row* row = nullptr;
  auto& s = *impl_;
  auto read = [&](int n) {
    return readRows(s.handle(), s.stmts, s.schema, s.seq.key, Filter{}, s.seq.cursor, forward, n, s.seq.ahead);
  };
  // An error from the sequence ends the step. No row and no error means the sequence has run out
  // in that direction.
  if ((error_ = s.seq.step(forward, row, read))) return false;
  if (!row) {
    error_ = err::Error::of(err::EndOfFile);
    return false;
  }
  // The position and revision are kept in the shared state for the write methods.
  buf = row->record;
  current_ = Position{row->id};
  s.currentRev = row->rev;
  return true;
}

bool SqliteFile::next(RecordBuffer& buf) { return step(buf, true); }

bool SqliteFile::previous(RecordBuffer& buf) { return step(buf, false); }

// Seeks one row forward from the buffer's own key values, so an exact match or the next higher row
// is returned. The sequence set by setKey or setPosition is left untouched.
bool SqliteFile::get(Key key, RecordBuffer& buf) {
  auto& s = *impl_;
  if (!s.db) {
    error_ = err::Error::of(err::FileNotOpen);
    return false;
  }
  if (buf.def().id != def_->id) {
    error_ = notOurs(*def_, buf);
    return false;
  }
  const KeyPlan* plan = s.schema.key(key);
  if (!plan) {
    error_ = noSuchKey(*def_);
    return false;
  }
  Cursor at{Cursor::At::From, keyValuesOf(*plan, buf), 0};
  std::vector<Row> rows;
  if ((error_ = readRows(s.handle(), s.stmts, s.schema, plan, Filter{}, at, true, 1, rows, true))) return false;
  // An empty read means no row stands at or after those values.
  if (rows.empty()) {
    error_ = err::Error::of(err::RecordNotFound);
    return false;
  }
  buf = std::move(rows.front().record);
  current_ = Position{rows.front().id};
  s.currentRev = rows.front().rev;
  return true;
}

// Reads by row id alone; a row id with no row gives RecordNotFound.
bool SqliteFile::reget(Position pos, RecordBuffer& buf) {
  auto& s = *impl_;
  if (!s.db) {
    error_ = err::Error::of(err::FileNotOpen);
    return false;
  }
  if (buf.def().id != def_->id) {
    error_ = notOurs(*def_, buf);
    return false;
  }
  Row row(*def_);
  bool found = false;
  if ((error_ = readById(s.handle(), s.stmts, s.schema, pos.id, row, found))) return false;
  if (!found) {
    error_ = err::Error::of(err::RecordNotFound);
    return false;
  }
  buf = std::move(row.record);
  current_ = pos;
  s.currentRev = row.rev;
  return true;
}

// Counts all rows with no key and an empty filter. It returns 0 both on a closed file and on a
// failed count, so callers must check the error to tell these apart.
std::int64_t SqliteFile::records() {
  auto& s = *impl_;
  if (!s.db) {
    error_ = err::Error::of(err::FileNotOpen);
    return 0;
  }
  std::int64_t n = 0;
  error_ = countRows(s.handle(), s.stmts, s.schema, nullptr, Filter{}, n);
  return n;
}

}  // namespace tdx
