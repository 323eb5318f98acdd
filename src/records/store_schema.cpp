/*
 * Turns a FileDef into the SQL text of one STRICT SQLite table, its indexes and its select, insert
 * and update statements, and creates, checks or repairs a database against that text. The Schema
 * constructor builds everything once: the field columns, the derived text columns that keys need,
 * and one KeyPlan per key. verifySchema reads sqlite_schema through readIndexes and compares the
 * table SQL, the application id, each index's SQL and the collation fingerprint kept in
 * user_version. createSchema writes the same objects in one transaction, and rebuildKeys
 * recomputes derived columns and reindexes or recreates indexes inside a savepoint. The
 * comparisons are exact string equality, so any change to the SQL text built here makes existing
 * files fail verifySchema.
 */
#include "records/store_schema.h"

#include <cstdint>
#include <map>

#include "records/cp1250.h"
#include "records/record_values.h"
#include "records/store_errors.h"
#include "records/store_sqlite.h"

namespace tdx::store {

// For example, {"a","b"} with "," gives "a,b"; an empty vector gives an empty string.
std::string joined(const std::vector<std::string>& parts, const char* sep) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += sep;
    out += parts[i];
  }
  return out;
}

// Drops the first and last character whatever they are, so "\"K1\"" becomes K1. Strings shorter
// than two characters come back unchanged.
std::string unquoted(const std::string& q) { return q.size() >= 2 ? q.substr(1, q.size() - 2) : q; }

namespace {

using values::isText;

// Only these two types exist, which fits the STRICT table.
const char* sqlType(FieldType t) { return isText(t) ? "TEXT" : "INTEGER"; }

// For example, field NAME gives _ck_NAME for Collation and _cb_NAME for Bytes; callers quote the
// result.
std::string derivedName(const FieldDef& f, ValueKind kind) {
  return (kind == ValueKind::Collation ? "_ck_" : "_cb_") + std::string(f.name);
}

// Returns the first column of the first row. rc becomes SQLITE_OK when a row came back; otherwise
// it keeps the prepare or step code, with SQLITE_DONE when there was no row, and the value is 0.
std::int64_t pragmaInt(sqlite3* db, const char* sql, int& rc) {
  sqlite3_stmt* s = nullptr;
  rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
  std::int64_t v = 0;
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
      v = sqlite3_column_int64(s, 0);
      rc = SQLITE_OK;
    }
  }
  sqlite3_finalize(s);
  return v;
}

// The SQL of every index on our table, by name (NULL sql: an index SQLite
// made for a constraint, which our table never has).
err::Error readIndexes(sqlite3* db, const Schema& s, std::map<std::string, std::string>& out,
                       std::string* tableSql, bool* tableFound) {
  sqlite3_stmt* q = nullptr;
  int rc = sqlite3_prepare_v2(db, "SELECT type,name,tbl_name,sql FROM sqlite_schema", -1, &q, nullptr);
  if (rc != SQLITE_OK) return fromSqlite(db, rc, Phase::Open);
  std::string label(s.def().label);
  // Scans every schema row. Only the table named by the label and the indexes on that table are
  // kept.
  while ((rc = sqlite3_step(q)) == SQLITE_ROW) {
    std::string_view type = columnText(q, 0), name = columnText(q, 1), tbl = columnText(q, 2);
    std::string sql(columnText(q, 3));
    if (type == "table" && name == label) {
      if (tableFound) *tableFound = true;
      if (tableSql) *tableSql = sql;
    } else if (type == "index" && tbl == label) {
      // A NULL sql is stored as a marker that no real index SQL equals. rebuildKeysIn skips names
      // carrying it.
      out[std::string(name)] = sqlite3_column_type(q, 3) == SQLITE_NULL ? std::string("\x01") : sql;
    }
  }
  sqlite3_finalize(q);
  // Any step result other than SQLITE_DONE ends the scan as an open error.
  if (rc != SQLITE_DONE) return fromSqlite(db, rc, Phase::Open);
  return {};
}

}  // namespace

Schema::Schema(const FileDef& def) : def_(&def), table_(quoted(def.label)) {
  for (const auto& f : def.fields) fieldColumns_.push_back(quoted(f.name));

  // Derived columns in field order, each made once even when several keys
  // order by the same text.
  auto wants = [&](int field, ValueKind kind) {
    for (const auto& k : def.keys)
      for (int c : k.components)
        if (c == field && (k.nocase ? ValueKind::Collation : ValueKind::Bytes) == kind) return true;
    return false;
  };
  // Collation comes before Bytes within a field. A field used by one nocase key and one
  // case-sensitive key gets _ck_ then _cb_, and this order fixes both the table's column order and
  // the insert parameters.
  for (int i = 0; i < int(def.fields.size()); ++i) {
    if (!isText(def.fields[i].type)) continue;
    for (ValueKind kind : {ValueKind::Collation, ValueKind::Bytes})
      if (wants(i, kind)) derived_.push_back({i, kind, quoted(derivedName(def.fields[i], kind))});
  }

  // The order is _id, the fields, _rev, then the derived columns. verifySchema compares the
  // resulting text verbatim with what the database holds.
  std::vector<std::string> columns{"\"_id\" INTEGER PRIMARY KEY AUTOINCREMENT"};
  for (std::size_t i = 0; i < def.fields.size(); ++i)
    columns.push_back(fieldColumns_[i] + " " + sqlType(def.fields[i].type) + " NOT NULL");
  columns.push_back("\"_rev\" INTEGER NOT NULL");
  for (const auto& d : derived_) columns.push_back(d.column + " BLOB NOT NULL");
  createTable_ = "CREATE TABLE " + table_ + "(" + joined(columns, ", ") + ") STRICT";

  // This order is what kIdColumn, kRevColumn and kFirstFieldColumn index.
  std::vector<std::string> selected{"\"_id\"", "\"_rev\""};
  for (const auto& c : fieldColumns_) selected.push_back(c);
  select_ = joined(selected, ",");

  std::vector<std::string> written = fieldColumns_;
  for (const auto& d : derived_) written.push_back(d.column);
  std::vector<std::string> marks(written.size(), "?");
  // The revision is written as the literal 1. For example, two fields and one derived column give
  // three marks, followed by 1.
  insert_ = "INSERT INTO " + table_ + "(" + joined(written, ",") + ",\"_rev\") VALUES(" + joined(marks, ",") + ",1)";
  std::vector<std::string> sets;
  for (const auto& c : written) sets.push_back(c + "=?");
  // The row id and the revision read are bound last. A row written since it was read no longer
  // matches the revision, so the update changes nothing.
  update_ = "UPDATE " + table_ + " SET " + joined(sets, ",") + ",\"_rev\"=\"_rev\"+1 WHERE \"_id\"=? AND \"_rev\"=?";

  for (const auto& k : def.keys) {
    KeyPlan plan{&k, quoted(k.name), {}, {}, {}};
    std::vector<std::string> cols, blanks;
    for (int c : k.components) {
      const auto& f = def.fields[c];
      // A text component orders by its derived column, chosen by the key's case mode. Its blank
      // test is the empty string, while a number's blank test is 0.
      if (isText(f.type)) {
        ValueKind kind = k.nocase ? ValueKind::Collation : ValueKind::Bytes;
        plan.components.push_back({c, kind, quoted(derivedName(f, kind))});
        blanks.push_back(fieldColumns_[c] + "<>''");
      } else {
        plan.components.push_back({c, ValueKind::Int, fieldColumns_[c]});
        blanks.push_back(fieldColumns_[c] + "<>0");
      }
      cols.push_back(plan.components.back().column);
    }
    // An OPT key indexes a row only when at least one component is not blank.
    if (k.opt) plan.optWhere = "(" + joined(blanks, " OR ") + ")";
    // For example, a unique nocase OPT key K on NAME in table T gives CREATE UNIQUE INDEX "K" ON
    // "T"("_ck_NAME") WHERE ("NAME"<>'').
    plan.createSql = std::string(k.dup ? "CREATE INDEX " : "CREATE UNIQUE INDEX ") + plan.index + " ON " + table_ +
                     "(" + joined(cols, ",") + ")" + (k.opt ? " WHERE " + plan.optWhere : "");
    keys_.push_back(std::move(plan));
  }
}

// Linear search. The pointer points into keys_, so it lives as long as this Schema.
const KeyPlan* Schema::key(Key id) const {
  for (const auto& k : keys_)
    if (k.def->id == id) return &k;
  return nullptr;
}

const DerivedColumn* Schema::derivedOf(int field, ValueKind kind) const {
  for (const auto& d : derived_)
    if (d.field == field && d.kind == kind) return &d;
  return nullptr;
}

// Computed once per process, on the first call. Mixing 0xFF after each string makes the string
// boundaries count. The mask and the low bit give a positive, nonzero int.
int collationFingerprint() {
  static const int value = [] {
    // FNV-1a over the key of every single byte and of a few pairs: any change
    // to the weights shows.
    std::uint32_t h = 2166136261u;
    auto mix = [&](const std::string& s) {
      for (unsigned char c : s) h = (h ^ c) * 16777619u;
      h = (h ^ 0xFFu) * 16777619u;
    };
    for (int b = 1; b < 256; ++b) mix(cp1250::collationKey(std::string(1, char(b))));
    mix(cp1250::collationKey("\xE8" "aj ") );
    mix(cp1250::collationKey("Dz\x9E"));
    return int((h & 0x7FFFFFFFu) | 1u);
  }();
  return value;
}

// The table is checked first: it must exist, match the SQL text and carry the application id.
// Indexes and the fingerprint are checked only when keys is set.
err::Error verifySchema(sqlite3* db, const Schema& s, bool keys) {
  std::map<std::string, std::string> indexes;
  std::string tableSql;
  bool found = false;
  if (auto e = readIndexes(db, s, indexes, &tableSql, &found)) return e;
  auto foreign = [&](const std::string& why) {
    return err::Error::driver(err::InvalidFile, 0, std::string(s.def().diskName) + ": " + why);
  };
  if (!found) return foreign("no table " + std::string(s.def().label));
  if (tableSql != s.createTableSql()) return foreign("the columns do not match the layout");
  int rc = 0;
  if (pragmaInt(db, "PRAGMA application_id", rc) != kApplicationId || rc != SQLITE_OK)
    return rc != SQLITE_OK ? fromSqlite(db, rc, Phase::Open) : foreign("not a record file");
  if (!keys) return {};

  auto invalid = [&](const std::string& why) {
    return err::Error::driver(err::InvalidKey, 0, std::string(s.def().diskName) + ": " + why);
  };
  for (const auto& k : s.keys()) {
    auto it = indexes.find(unquoted(k.index));
    if (it == indexes.end()) return invalid("key " + std::string(k.def->name) + " is missing");
    if (it->second != k.createSql) return invalid("key " + std::string(k.def->name) + " is not as declared");
    // Matched indexes are removed from the map, so only indexes that are no key of the file are
    // left.
    indexes.erase(it);
  }
  // Only the first leftover in name order is reported.
  if (!indexes.empty()) return invalid("index " + indexes.begin()->first + " is not one of the file's keys");
  // A file without derived columns never has its fingerprint checked.
  if (!s.derived().empty()) {
    auto version = pragmaInt(db, "PRAGMA user_version", rc);
    if (rc != SQLITE_OK) return fromSqlite(db, rc, Phase::Open);
    if (version != collationFingerprint()) return invalid("the keys were built with another collation");
  }
  return {};
}

err::Error createSchema(sqlite3* db, const Schema& s) {
  std::string sql = "BEGIN;" + s.createTableSql() + ";";
  for (const auto& k : s.keys()) sql += k.createSql + ";";
  sql += "PRAGMA application_id=" + std::to_string(kApplicationId) + ";";
  sql += "PRAGMA user_version=" + std::to_string(collationFingerprint()) + ";COMMIT;";
  int rc = exec(db, sql.c_str());
  if (rc != SQLITE_OK) {
    auto e = fromSqlite(db, rc, Phase::Write);
    exec(db, "ROLLBACK");
    return e;
  }
  return {};
}

namespace {
err::Error rebuildKeysIn(sqlite3* db, const Schema& s, const KeyPlan* only);
}  // namespace

// A negative cache_size counts KiB, so -65536 asks for a cache of 64 MiB. The earlier value is
// restored whether or not the rebuild succeeded.
err::Error rebuildKeys(sqlite3* db, const Schema& s, const KeyPlan* only) {
  // Every index is built from a full pass over the table: with the whole
  // table in the page cache the passes after the first read no file.
  int rc = 0;
  auto cacheSize = pragmaInt(db, "PRAGMA cache_size", rc);
  exec(db, "PRAGMA cache_size=-65536");
  auto e = rebuildKeysIn(db, s, only);
  exec(db, ("PRAGMA cache_size=" + std::to_string(cacheSize)).c_str());
  return e;
}

namespace {

err::Error rebuildKeysIn(sqlite3* db, const Schema& s, const KeyPlan* only) {
  // Everything below is undone together. fail() rolls back to the savepoint and releases it before
  // returning the error.
  int rc = exec(db, "SAVEPOINT tdx_build");
  if (rc != SQLITE_OK) return fromSqlite(db, rc, Phase::Write);
  auto fail = [&](int code) {
    auto e = fromSqlite(db, code, Phase::Write);
    exec(db, "ROLLBACK TO tdx_build; RELEASE tdx_build");
    return e;
  };

  if (!s.derived().empty()) {
    auto version = pragmaInt(db, "PRAGMA user_version", rc);
    if (rc != SQLITE_OK) return fail(rc);
    // When the stored fingerprint differs, every derived column is recomputed from its field by
    // the tdx_ck or tdx_cp SQL function, and the new fingerprint is written in the same exec.
    if (version != collationFingerprint()) {
      std::string sql = "UPDATE " + s.table() + " SET ";
      for (std::size_t i = 0; i < s.derived().size(); ++i) {
        const auto& d = s.derived()[i];
        if (i) sql += ",";
        sql += d.column + "=" + (d.kind == ValueKind::Collation ? "tdx_ck(" : "tdx_cp(") +
               s.fieldColumns()[d.field] + ")";
      }
      sql += ";PRAGMA user_version=" + std::to_string(collationFingerprint());
      if ((rc = exec(db, sql.c_str())) != SQLITE_OK) return fail(rc);
    }
  }

  std::map<std::string, std::string> indexes;
  if (auto e = readIndexes(db, s, indexes, nullptr, nullptr)) {
    exec(db, "ROLLBACK TO tdx_build; RELEASE tdx_build");
    return e;
  }
  for (const auto& k : s.keys()) {
    // With only set, every other key is skipped, and its index is neither rebuilt nor dropped.
    if (only && &k != only) continue;
    auto it = indexes.find(unquoted(k.index));
    std::string sql;
    // An index whose SQL matches is only reindexed. A missing or different index is dropped if
    // present and then created from the plan.
    if (it != indexes.end() && it->second == k.createSql) sql = "REINDEX main." + k.index;
    else sql = "DROP INDEX IF EXISTS main." + k.index + ";" + k.createSql;
    if (it != indexes.end()) indexes.erase(it);
    if ((rc = exec(db, sql.c_str())) != SQLITE_OK) return fail(rc);
  }
  if (!only) {
    // Indexes that are not keys of the file could refuse our writes.
    for (const auto& [name, sql] : indexes) {
      // Constraint indexes cannot be dropped.
      if (sql == "\x01") continue;  // belongs to a constraint; cannot be dropped
      std::string drop = "DROP INDEX main." + quoted(name);
      if ((rc = exec(db, drop.c_str())) != SQLITE_OK) return fail(rc);
    }
  }
  // Releasing the savepoint keeps the changes; a failed release is rolled back through fail().
  if ((rc = exec(db, "RELEASE tdx_build")) != SQLITE_OK) return fail(rc);
  return {};
}

}  // namespace

}  // namespace tdx::store
