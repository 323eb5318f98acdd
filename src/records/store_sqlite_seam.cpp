// SqliteFile: what ordered views and progress in bytes ask of it.
#include <system_error>

#include "records/store_errors.h"
#include "records/store_impl.h"

namespace tdx {

using namespace store;

const Schema& SqliteFile::schema() const { return impl_->schema; }

std::optional<std::string> SqliteFile::textExpression(ValueKind kind, const std::string& column) const {
  // This never returns nullopt. For example, Collation on "NAME" gives tdx_ck("NAME"), which lets
  // conditionTerm compare text fields that have no derived column.
  return (kind == ValueKind::Collation ? "tdx_ck(" : "tdx_cp(") + column + ")";
}

// Passes the view's key, filter and cursor straight to readRows. Unlike step(), it does not check
// that the database is open; OrderedView checks isOpen before calling.
err::Error SqliteFile::viewRows(const KeyPlan* key, const Filter& filter, const Cursor& cursor, bool forward, int n,
                                std::vector<Row>& out) {
  auto& s = *impl_;
  return readRows(s.handle(), s.stmts, s.schema, key, filter, cursor, forward, n, out);
}

err::Error SqliteFile::viewCount(const KeyPlan* key, const Filter& filter, std::int64_t& count) {
  auto& s = *impl_;
  return countRows(s.handle(), s.stmts, s.schema, key, filter, count);
}

// The size of the file at path(); any filesystem error gives 0.
std::int64_t SqliteFile::bytes() {
  std::error_code ec;
  auto size = std::filesystem::file_size(path(), ec);
  return ec ? 0 : std::int64_t(size);
}

}  // namespace tdx
