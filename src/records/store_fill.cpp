// SqliteFile::suspendKeys: filling a new file without index upkeep.
#include "records/store.h"
#include "records/store_errors.h"
#include "records/store_impl.h"

namespace tdx {

using namespace store;

bool SqliteFile::suspendKeys() {
  auto& s = *impl_;
  if (!s.db) {
    error_ = err::Error::of(err::FileNotOpen);
    return false;
  }
  if (s.readOnly) {
    error_ = err::Error::of(err::AccessDenied);
    return false;
  }
  std::string sql;
  // IF EXISTS lets a second call, or an index already gone, pass without error.
  for (const auto& k : s.schema.keys()) sql += "DROP INDEX IF EXISTS main." + k.index + ";";
  int rc = exec(s.handle(), sql.c_str());
  error_ = rc == SQLITE_OK ? err::Error{} : fromSqlite(s.handle(), rc, Phase::Write);
  // Rows read ahead through a dropped index are forgotten.
  s.seq.dropReadAhead();
  // Autocommit back on means no transaction is open any more (a failure may have rolled the
  // streamed one back), so the flag follows the connection.
  if (s.inTransaction && sqlite3_get_autocommit(s.handle())) s.inTransaction = false;
  return !error_;
}

}  // namespace tdx
