#pragma once
// Thin owners of libpq handles for the server backend: a connection with
// its statements prepared once by their text, parameters and results in
// binary form (numbers as 8-byte integers, texts as UTF-8, collation keys
// as bytea), and the translation of the server's failures into the store's
// error codes.

#include <libpq-fe.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "records/errors.h"

namespace tdx::store::pg {

struct ResultClear {
  void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultClear>;

// Type oids of the server's built-in types (fixed by the server).
inline constexpr Oid kInt8 = 20, kText = 25, kBytea = 17;

// Parameters of one statement, all in binary format.
class Params {
 public:
  void int8(std::int64_t v);
  void text(std::string_view utf8) { add(kText, utf8); }
  void bytea(std::string_view bytes) { add(kBytea, bytes); }
  void clear();
  // Appends parameter `i` of another list.
  void copyFrom(const Params& other, int i);
  int count() const { return int(types_.size()); }
  const Oid* types() const { return types_.data(); }
  // Pointers into the values; valid until the next change.
  const char* const* values() const;
  const int* lengths() const { return lengths_.data(); }
  const int* formats() const { return formats_.data(); }

 private:
  void add(Oid type, std::string_view bytes);
  std::string data_;
  std::vector<std::size_t> offsets_;
  std::vector<Oid> types_;
  std::vector<int> lengths_, formats_;
  mutable std::vector<const char*> pointers_;
};

// Values of a binary result.
std::int64_t int8At(const PGresult* r, int row, int column);
std::string_view bytesAt(const PGresult* r, int row, int column);

class Connection {
 public:
  // Connects with a libpq connection string; nullptr and `e` when it fails.
  static std::unique_ptr<Connection> open(const std::string& conninfo, err::Error& e);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  PGconn* get() const { return conn_; }
  bool broken() const { return PQstatus(conn_) != CONNECTION_OK; }
  bool inTransaction() const { return PQtransactionStatus(conn_) != PQTRANS_IDLE; }

  // Runs a statement, prepared on this connection the first time its text
  // is seen; results in binary form. nullptr with `e` on failure.
  Result run(const std::string& sql, const Params& params, err::Error& e);
  // As run(), for a write inside an open transaction: a failing statement
  // undoes only itself (as a failing statement does in SQLite), not the
  // whole batch. The savepoint around it costs no extra round trip: the
  // three statements go in one pipeline.
  Result runGuarded(const std::string& sql, const Params& params, err::Error& e);
  // Runs statements without parameters (text results); the failure, if any.
  err::Error exec(const std::string& sql);
  // The same, keeping the result (text form).
  Result query(const std::string& sql, err::Error& e);
  // Sends rows in the binary COPY format to a "COPY ... FROM STDIN (FORMAT
  // binary)" statement: `rows` holds the tuples without header and trailer.
  err::Error copyIn(const std::string& copySql, std::string_view rows);

 private:
  explicit Connection(PGconn* c) : conn_(c) {}
  // The name of the statement prepared for `sql`; empty with `e`.
  const std::string* prepare(const std::string& sql, const Params& params, err::Error& e);
  PGconn* conn_;
  std::unordered_map<std::string, std::string> prepared_;
};

// A failed result (or a lost connection) as a store error: 40 for a
// duplicate unique key, 3 for a missing schema, 5 for a refused privilege,
// otherwise 90 with the server's message and SQLSTATE.
err::Error fromResult(const Connection& c, const PGresult* r);
// A failure before any result (no connection, a broken one).
err::Error fromConnection(PGconn* conn, const std::string& what);

// An identifier quoted for the server ("paralela.dat" -> "\"paralela.dat\"").
std::string ident(std::string_view name);
// A text as a literal of the server ('it''s').
std::string literal(std::string_view text);

// The binary COPY format: the header and trailer around the tuples, and
// the fields of one tuple.
std::string_view copyHeader();
std::string_view copyTrailer();
class CopyTuple {
 public:
  CopyTuple(std::string& out, int fields);
  void int8(std::int64_t v);
  void bytes(std::string_view b);  // a text's UTF-8 or a bytea

 private:
  std::string& out_;
};

}  // namespace tdx::store::pg
