// ServerFile: reading, in a sequence (next, previous, with read-ahead) or
// by key or position, and the rows of ordered views.
//
// A page from any place in a key is one index seek: the server compares
// the key's columns (and for a DUP key the row id) as one row value, which
// its B-tree searches directly, forwards or backwards.

#include "records/server_codec.h"
#include "records/server_file.h"
#include "records/store.h"
#include "records/store_errors.h"

namespace tdx::store {

namespace {

// None reads from an end. AfterRow reads strictly past a row, FromValue at or past a key value (or
// an id in file order), and Ties only rows equal to the key value.
enum class Bound { None, AfterRow, FromValue, Ties };

// A list of placeholders from $first on.
std::string marks(int first, std::size_t n) {
  std::vector<std::string> m;
  // marks(3, 2) gives "$3,$4".
  for (std::size_t i = 0; i < n; ++i) m.push_back("$" + std::to_string(first + int(i)));
  return joined(m, ",");
}

// "(a,b) > ($1,$2)", or "a > $1" for one column.
std::string rowCompare(const std::vector<std::string>& cols, const char* op, int& param) {
  // With cols {a,b}, op ">" and param 1 this gives "ROW(a,b)>ROW($1,$2)", and param becomes 3.
  std::string sql = cols.size() == 1 ? cols[0] + op + "$" + std::to_string(param)
                                     : "ROW(" + joined(cols, ",") + ")" + op + "ROW(" + marks(param, cols.size()) + ")";
  param += int(cols.size());
  return sql;
}

// The key's columns follow the table's columns, where readBatch reads them back. Placeholders are
// numbered in the order readBatch binds: bound values, then filter values, then the limit.
std::string seekSql(const ServerTable& t, const KeyPlan* key, const Filter& filter, Bound bound, bool forward) {
  std::string sql = "SELECT " + t.selectColumns();
  std::vector<std::string> comps;
  if (key)
    for (const auto& c : key->components) comps.push_back(c.column);
  for (const auto& c : comps) sql += "," + c;
  sql += " FROM " + t.qualified();
  std::vector<std::string> terms;
  if (key && !key->optWhere.empty()) terms.push_back(key->optWhere);
  int param = 1;
  // In file order and for a DUP key, _id joins the bound and the ordering. This gives equal keys a
  // total order, so paging past a row never skips or repeats its ties.
  const bool withId = !key || key->def->dup;
  switch (bound) {
    case Bound::None:
      break;
    case Bound::AfterRow: {
      auto cols = comps;
      if (withId) cols.push_back("\"_id\"");
      terms.push_back(rowCompare(cols, forward ? ">" : "<", param));
      break;
    }
    case Bound::FromValue:
      terms.push_back(key ? rowCompare(comps, forward ? ">=" : "<=", param)
                          : rowCompare({"\"_id\""}, forward ? ">=" : "<=", param));
      break;
    case Bound::Ties:
      for (const auto& c : comps) terms.push_back(c + "=$" + std::to_string(param++));
      break;
  }
  // The filter's terms (" AND ..." each) come with '?' for their parameters.
  std::string where = joined(terms, " AND ");
  // The filter's text starts with " AND", so it needs a term before it when there is no other.
  if (where.empty() && !filter.sql.empty()) where = "TRUE";
  // Each '?' becomes the next numbered placeholder after those of the bound.
  for (char ch : filter.sql) where += ch == '?' ? "$" + std::to_string(param++) : std::string(1, ch);
  if (!where.empty()) sql += " WHERE " + where;
  const char* dir = forward ? "" : " DESC";
  std::vector<std::string> order;
  for (const auto& c : comps) order.push_back(c + dir);
  if (withId) order.push_back(std::string("\"_id\"") + dir);
  sql += " ORDER BY " + joined(order, ",") + " LIMIT $" + std::to_string(param);
  return sql;
}

void addFilterParams(pg::Params& p, const Filter& filter) {
  for (const auto& f : filter.params) {
    switch (f.kind) {
      case Param::Kind::Int:
        p.int8(f.number);
        break;
      case Param::Kind::Text:
        p.text(f.bytes);
        break;
      case Param::Kind::Blob:
        p.bytea(f.bytes);
        break;
    }
  }
}

}  // namespace

err::Error ServerFile::readBatch(const KeyPlan* key, const Filter& filter, const Cursor& cursor, bool forward, int n,
                                 RowBatch& out, bool tiesOnly) {
  // out.rows is reused and only grows; out.count says how many of its rows are valid.
  out.count = 0;
  if (n <= 0) return {};
  err::Error e;
  pg::Connection* c = conn(e);
  if (!c) return e;
  // Rows still waiting for their COPY are sent first, so the read sees them.
  if ((e = sendPendingRows())) return e;
  using At = Cursor::At;
  pg::Params p;
  Bound bound = Bound::None;
  if (cursor.at == At::Row) {
    bound = Bound::AfterRow;
    if (key) {
      // A bookmark must carry one value per key component, or the placeholders of seekSql would
      // not line up.
      if (cursor.key.size() != key->components.size()) return mismatch("a bookmark that does not belong to this key");
      for (const auto& v : cursor.key) keyParam(p, v);
    }
    // The row's id is bound exactly where seekSql adds _id to the bound.
    if (!key || key->def->dup) p.int8(cursor.id);
  } else if (cursor.at == At::From) {
    bound = tiesOnly ? Bound::Ties : Bound::FromValue;
    if (key) {
      if (cursor.key.size() != key->components.size()) return mismatch("a bookmark that does not belong to this key");
      for (const auto& v : cursor.key) keyParam(p, v);
    } else {
      // Without a key, the From bound is an id.
      p.int8(cursor.id);
    }
  }
  addFilterParams(p, filter);
  p.int8(n);
  auto r = c->run(seekSql(table_, key, filter, bound, forward), p, e);
  if (!r) return e;
  const int rows = PQntuples(r.get());
  // The key's column values follow the fields in the result.
  const int keyColumn = Schema::kFirstFieldColumn + int(def().fields.size());
  for (int i = 0; i < rows; ++i) {
    if (out.count == out.rows.size()) out.rows.emplace_back(def());
    Row& row = out.rows[out.count];
    row.id = pg::int8At(r.get(), i, Schema::kIdColumn);
    row.rev = pg::int8At(r.get(), i, Schema::kRevColumn);
    if ((e = readRecordFrom(r.get(), i, schema_, row.record))) return e;
    if (key) readKeyFrom(r.get(), i, *key, keyColumn, row.key);
    else row.key.clear();
    ++out.count;
  }
  return {};
}

err::Error ServerFile::readById(std::int64_t id, Row& out, bool& found) {
  found = false;
  err::Error e;
  pg::Connection* c = conn(e);
  if (!c) return e;
  if ((e = sendPendingRows())) return e;
  pg::Params p;
  p.int8(id);
  auto r = c->run("SELECT " + table_.selectColumns() + " FROM " + table_.qualified() + " WHERE \"_id\"=$1", p, e);
  if (!r) return e;
  if (PQntuples(r.get()) == 0) return {};
  out.id = id;
  out.rev = pg::int8At(r.get(), 0, Schema::kRevColumn);
  out.record.clear();
  if ((e = readRecordFrom(r.get(), 0, schema_, out.record))) return e;
  found = true;
  return {};
}

err::Error ServerFile::viewRows(const KeyPlan* key, const Filter& filter, const Cursor& cursor, bool forward, int n,
                                std::vector<Row>& out) {
  RowBatch batch;
  auto e = readBatch(key, filter, cursor, forward, n, batch);
  // Reused rows beyond the count are dropped, so callers see only the rows read.
  batch.rows.erase(batch.rows.begin() + std::ptrdiff_t(batch.count), batch.rows.end());
  out = std::move(batch.rows);
  return e;
}

err::Error ServerFile::viewCount(const KeyPlan* key, const Filter& filter, std::int64_t& count) {
  count = 0;
  err::Error e;
  pg::Connection* c = conn(e);
  if (!c) return e;
  if ((e = sendPendingRows())) return e;
  std::string sql = "SELECT count(*) FROM " + table_.qualified();
  // With no key condition, TRUE lets the filter's leading " AND" follow it.
  std::string where = key && !key->optWhere.empty() ? key->optWhere : std::string("TRUE");
  int param = 1;
  for (char ch : filter.sql) where += ch == '?' ? "$" + std::to_string(param++) : std::string(1, ch);
  sql += " WHERE " + where;
  pg::Params p;
  addFilterParams(p, filter);
  auto r = c->run(sql, p, e);
  if (!r) return e;
  count = pg::int8At(r.get(), 0, 0);
  return {};
}

bool ServerFile::setFileOrder() {
  if ((error_ = requireOpen())) return false;
  seq_.restart(nullptr);
  return true;
}

bool ServerFile::setKey(Key key) {
  if ((error_ = requireOpen())) return false;
  const KeyPlan* plan = schema_.key(key);
  if (!plan) {
    error_ = noSuchKey(def());
    return false;
  }
  seq_.restart(plan);
  return true;
}

bool ServerFile::setKey(Key key, const RecordBuffer& from) {
  if (!setKey(key)) return false;
  if (from.def().id != def().id) {
    error_ = notOurs(def(), from);
    return false;
  }
  // next() then reads first the record at or past the buffer's key value.
  seq_.cursor = Cursor{Cursor::At::From, keyValuesOf(*seq_.key, from), 0};
  return true;
}

bool ServerFile::setPosition(Position pos) {
  if (!setFileOrder()) return false;
  // The position becomes a From bound on the id, so next() returns that row first, if it still
  // exists.
  seq_.cursor = Cursor{Cursor::At::From, {}, pos.id};
  return true;
}

bool ServerFile::next(RecordBuffer& buf) { return step(true, buf); }

bool ServerFile::previous(RecordBuffer& buf) { return step(false, buf); }

bool ServerFile::step(bool forward, RecordBuffer& buf) {
  if ((error_ = requireOpen(buf))) return false;
  Row* row = nullptr;
  // Read-ahead pages go into seq_.ahead, reading from seq_.cursor in the step's direction.
  auto read = [&](int n) { return readBatch(seq_.key, Filter{}, seq_.cursor, forward, n, seq_.ahead); };
  if ((error_ = seq_.step(forward, row, read))) return false;
  if (!row) {
    error_ = err::Error::of(err::EndOfFile);
    return false;
  }
  buf = row->record;
  current_ = Position{row->id};
  currentRev_ = row->rev;
  return true;
}

bool ServerFile::get(Key key, RecordBuffer& buf) {
  if ((error_ = requireOpen(buf))) return false;
  const KeyPlan* plan = schema_.key(key);
  if (!plan) {
    error_ = noSuchKey(def());
    return false;
  }
  RowBatch rows;
  Cursor at{Cursor::At::From, keyValuesOf(*plan, buf), 0};
  // Ties with a limit of 1 match only an equal key. For a DUP key this gives the lowest id.
  if ((error_ = readBatch(plan, Filter{}, at, true, 1, rows, true))) return false;
  if (rows.count == 0) {
    error_ = err::Error::of(err::RecordNotFound);
    return false;
  }
  buf = rows.rows.front().record;
  current_ = Position{rows.rows.front().id};
  currentRev_ = rows.rows.front().rev;
  return true;
}

bool ServerFile::reget(Position pos, RecordBuffer& buf) {
  if ((error_ = requireOpen(buf))) return false;
  Row row(def());
  bool found = false;
  if ((error_ = readById(pos.id, row, found))) return false;
  if (!found) {
    error_ = err::Error::of(err::RecordNotFound);
    return false;
  }
  buf = row.record;
  current_ = pos;
  currentRev_ = row.rev;
  return true;
}

std::int64_t ServerFile::records() {
  if ((error_ = requireOpen())) return 0;
  std::int64_t n = 0;
  error_ = viewCount(nullptr, Filter{}, n);
  return n;
}

// This is only an estimate: the record count times the fixed record size.
std::int64_t ServerFile::bytes() { return records() * def().recordSize; }

}  // namespace tdx::store
