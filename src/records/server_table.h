#pragma once
// How a record file becomes a table of a tender's schema on the server, and
// the check that an existing table is exactly that.
//
// The table is named by the file's disk name ("paralela.dat") and has the
// columns of the SQLite files (records/store_schema.h) in their order:
// "_id" (an identity, never reused), the fields, "_rev", the derived
// collation-key columns; numbers are bigint, texts text, derived bytea.
// Its keys are indexes named "<table>/<key>" (a DUP key ends with "_id",
// which gives ties their order), its primary key "<table>/_id", its
// identity sequence "<table>/_seq"; so a table renamed takes all of them
// along. The comment "tendrix <LABEL> <collation>" marks it as ours.
//
// The sealed buyer file is a table of one row holding the sealed image as
// the file keeps it, marked "tendrix <LABEL> sealed".

#include <string>
#include <string_view>

#include "records/errors.h"
#include "records/pg_conn.h"
#include "records/store_schema.h"

namespace tdx::store {

class ServerTable {
 public:
  ServerTable(const Schema& schema, std::string schemaName, std::string table);

  const Schema& schema() const { return *schema_; }
  const std::string& schemaName() const { return schemaName_; }
  const std::string& name() const { return name_; }
  // "schema"."table"
  const std::string& qualified() const { return qualified_; }

  // "_id","_rev",<fields>: the columns every read selects, in this order.
  const std::string& selectColumns() const { return select_; }
  // Parameters: the fields, then the derived columns; returns "_id".
  const std::string& insertSql() const { return insert_; }
  // Same parameters, then the row id and the revision it was read with.
  const std::string& updateSql() const { return update_; }
  const std::string& copySql() const { return copy_; }
  const std::string& sequence() const { return sequence_; }

  // The table and (unless the rows come first) its keys, made in an empty
  // place (one script).
  std::string createSql(bool withKeys = true) const;
  std::string keySql(const KeyPlan& key) const;
  std::string dropKeySql(const KeyPlan& key) const;
  std::string indexName(const KeyPlan& key) const;

 private:
  const Schema* schema_;
  std::string schemaName_, name_, qualified_, sequence_;
  std::string select_, insert_, update_, copy_;
};

// The comment that marks a table as a record file of ours.
std::string tableMark(const FileDef& def, bool sealed);

// What the server holds under a table name.
struct TableFacts {
  bool schemaFound = false;
  bool tableFound = false;
  std::string comment;
};
err::Error lookUpTable(pg::Connection& c, const std::string& schemaName, const std::string& table, TableFacts& out);

// Checks an existing table against the file's layout: 47 when it is not
// marked as ours or its columns differ; with `keys`, 46 when a key is
// missing or different, an index is foreign, or the collation changed.
err::Error verifyTable(pg::Connection& c, const ServerTable& t, const std::string& comment, bool keys);

// Renames a table with its keys, primary key and sequence, dropping a
// table of the new name first. Runs inside the caller's transaction.
err::Error renameTable(pg::Connection& c, const std::string& schemaName, const std::string& from,
                       const std::string& to);

}  // namespace tdx::store
