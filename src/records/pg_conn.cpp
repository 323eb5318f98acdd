/*
 * Params keeps every value of one statement, in binary form, in a single buffer. Connection
 * prepares each distinct SQL text once under a generated name and runs it with those parameters,
 * asking for binary results that int8At and bytesAt read. runGuarded wraps a write inside an open
 * transaction in a savepoint sent as one pipeline, so a failure undoes only that write. copyIn
 * streams tuples built by CopyTuple between copyHeader and copyTrailer. fromResult and
 * fromConnection turn libpq failures into store errors.
 */
#include "records/pg_conn.h"

#include <cstdlib>
#include <cstring>

namespace tdx::store::pg {

namespace {

// Appends the low `bytes` bytes of v, most significant first: v 0x0102 with bytes 4 gives 00 00 01
// 02.
void putBigEndian(std::string& out, std::uint64_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out += char((v >> (8 * i)) & 0xFF);
}

// SQLSTATE codes that mean something to the store.
constexpr const char* kUniqueViolation = "23505";
constexpr const char* kInvalidSchemaName = "3F000";
constexpr const char* kInsufficientPrivilege = "42501";

// Drops trailing newlines and blanks, then turns inner newlines into spaces, so a multi-line
// server message fits one error text.
std::string oneLine(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  for (auto& c : text)
    if (c == '\n') c = ' ';
  return text;
}

}  // namespace

void Params::int8(std::int64_t v) {
  std::string b;
  // The cast keeps the two's-complement bit pattern: -1 becomes eight 0xFF bytes.
  putBigEndian(b, std::uint64_t(v), 8);
  add(kInt8, b);
}

void Params::add(Oid type, std::string_view bytes) {
  // All values share data_, and offsets are kept instead of pointers because appending may move
  // the buffer.
  offsets_.push_back(data_.size());
  data_.append(bytes);
  types_.push_back(type);
  lengths_.push_back(int(bytes.size()));
  // Format 1 marks every parameter as binary.
  formats_.push_back(1);
}

void Params::copyFrom(const Params& other, int i) {
  // Copies the bytes by offset and length, so `other` may change or be cleared afterwards.
  auto at = other.offsets_[std::size_t(i)];
  add(other.types_[std::size_t(i)], std::string_view(other.data_).substr(at, std::size_t(other.lengths_[std::size_t(i)])));
}

void Params::clear() {
  data_.clear();
  offsets_.clear();
  types_.clear();
  lengths_.clear();
  formats_.clear();
}

const char* const* Params::values() const {
  // The pointers are rebuilt from the offsets on each call, which is why they hold only until the
  // next add or clear.
  pointers_.resize(offsets_.size());
  for (std::size_t i = 0; i < offsets_.size(); ++i) pointers_[i] = data_.data() + offsets_[i];
  return pointers_.data();
}

std::int64_t int8At(const PGresult* r, int row, int column) {
  const auto* p = reinterpret_cast<const unsigned char*>(PQgetvalue(r, row, column));
  std::uint64_t v = 0;
  // Reads the first eight bytes big-endian, so the column must be an int8 in a binary result.
  for (int i = 0; i < 8; ++i) v = (v << 8) | p[i];
  return std::int64_t(v);
}

std::string_view bytesAt(const PGresult* r, int row, int column) {
  return std::string_view(PQgetvalue(r, row, column), std::size_t(PQgetlength(r, row, column)));
}

std::unique_ptr<Connection> Connection::open(const std::string& conninfo, err::Error& e) {
  // A server that does not answer is given up after a while, not waited for
  // as long as the network would: unless the string or the environment
  // says otherwise (the string's own settings come after this one).
  const char* timeout = std::getenv("PGCONNECT_TIMEOUT") ? nullptr : "10";
  // The third argument of PQconnectdbParams, 1, makes libpq parse the dbname value as a whole
  // connection string whose settings override the earlier keywords, so a connect_timeout in
  // conninfo beats the default of 10.
  const char* keywords[] = {"connect_timeout", "dbname", nullptr};
  const char* values[] = {timeout ? timeout : std::getenv("PGCONNECT_TIMEOUT"), conninfo.c_str(), nullptr};
  PGconn* c = PQconnectdbParams(keywords, values, 1);
  if (!c || PQstatus(c) != CONNECTION_OK) {
    e = fromConnection(c, "cannot connect to the database server");
    PQfinish(c);
    return nullptr;
  }
  std::unique_ptr<Connection> conn(new Connection(c));
  // Texts travel as UTF-8 whatever the server keeps; a write is durable
  // when it returns; a row another program holds in its open batch makes a
  // write give up after a while rather than wait for ever (the program
  // waiting may be the very one that holds it).
  if (auto fail = conn->exec("SET client_encoding='UTF8'; SET synchronous_commit=on; SET lock_timeout='3s'; "
                             "SET standard_conforming_strings=on; SET client_min_messages=warning")) {
    e = fail;
    return nullptr;
  }
  return conn;
}

Connection::~Connection() { PQfinish(conn_); }

// Statements are named tdx1, tdx2, and so on, from the cache size, and are cached by SQL text, so
// the parameter types of the first call fix those of every later call with that text. A failed
// prepare adds no entry.
const std::string* Connection::prepare(const std::string& sql, const Params& params, err::Error& e) {
  auto it = prepared_.find(sql);
  if (it == prepared_.end()) {
    std::string name = "tdx" + std::to_string(prepared_.size() + 1);
    Result prep(PQprepare(conn_, name.c_str(), sql.c_str(), params.count(), params.types()));
    if (PQresultStatus(prep.get()) != PGRES_COMMAND_OK) {
      e = fromResult(*this, prep.get());
      return nullptr;
    }
    it = prepared_.emplace(sql, std::move(name)).first;
  }
  return &it->second;
}

Result Connection::run(const std::string& sql, const Params& params, err::Error& e) {
  const std::string* name = prepare(sql, params, e);
  if (!name) return nullptr;
  // The last argument, 1, asks for binary results.
  Result r(PQexecPrepared(conn_, name->c_str(), params.count(), params.values(), params.lengths(),
                          params.formats(), 1));
  auto status = PQresultStatus(r.get());
  if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
    e = fromResult(*this, r.get());
    return nullptr;
  }
  return r;
}

Result Connection::runGuarded(const std::string& sql, const Params& params, err::Error& e) {
  // Outside a transaction a statement is its own transaction, so a failure already undoes only
  // itself and no savepoint is needed.
  if (!inTransaction()) return run(sql, params, e);
  const std::string* name = prepare(sql, params, e);
  if (!name) return nullptr;
  if (PQenterPipelineMode(conn_) != 1) {
    e = fromConnection(conn_, "cannot send a write");
    return nullptr;
  }
  // The savepoint, the write and the release are queued, and the single sync sends them together
  // and marks the pipeline's end.
  PQsendQueryParams(conn_, "SAVEPOINT tdx_write", 0, nullptr, nullptr, nullptr, nullptr, 1);
  PQsendQueryPrepared(conn_, name->c_str(), params.count(), params.values(), params.lengths(), params.formats(), 1);
  PQsendQueryParams(conn_, "RELEASE SAVEPOINT tdx_write", 0, nullptr, nullptr, nullptr, nullptr, 1);
  PQpipelineSync(conn_);
  // Each statement's results end with a null; the pipeline ends with its
  // sync. The write's own result is the second statement's.
  Result mine;
  bool synced = false;
  // PQgetResult gives a null after each statement's results, so the count of nulls tells which
  // statement a result belongs to, and index 1 is the write's. After a failed write the server
  // aborts the rest of the pipeline up to the sync.
  for (int statement = 0; statement < 3 && !synced; ++statement) {
    while (PGresult* raw = PQgetResult(conn_)) {
      Result r(raw);
      if (PQresultStatus(raw) == PGRES_PIPELINE_SYNC) {
        synced = true;
        break;
      }
      // Only the write's first result is kept; every other Result clears itself as it leaves
      // scope.
      if (statement == 1 && !mine) mine = std::move(r);
    }
  }
  // Drains what is left until the sync arrives, giving up only when the connection is lost.
  while (!synced) {
    PGresult* raw = PQgetResult(conn_);
    if (!raw) {
      if (broken()) break;
      continue;
    }
    synced = PQresultStatus(raw) == PGRES_PIPELINE_SYNC;
    PQclear(raw);
  }
  PQexitPipelineMode(conn_);
  // A missing write result counts as a failure.
  auto status = mine ? PQresultStatus(mine.get()) : PGRES_FATAL_ERROR;
  if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
    // The error is taken from the write's own result before the rollback runs, so `e` describes
    // the write.
    e = fromResult(*this, mine.get());
    // Back to where the batch stood before this write.
    exec("ROLLBACK TO SAVEPOINT tdx_write; RELEASE SAVEPOINT tdx_write");
    return nullptr;
  }
  return mine;
}

err::Error Connection::exec(const std::string& sql) {
  err::Error e;
  query(sql, e);
  return e;
}

// PQexec runs several statements separated by semicolons, stops at the first that fails, and
// returns the last result.
Result Connection::query(const std::string& sql, err::Error& e) {
  Result r(PQexec(conn_, sql.c_str()));
  auto status = PQresultStatus(r.get());
  if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
    e = fromResult(*this, r.get());
    return nullptr;
  }
  return r;
}

err::Error Connection::copyIn(const std::string& copySql, std::string_view rows) {
  Result start(PQexec(conn_, copySql.c_str()));
  // copySql must put the server into COPY IN; any other status is returned as the error.
  if (PQresultStatus(start.get()) != PGRES_COPY_IN) return fromResult(*this, start.get());
  auto send = [&](std::string_view bytes) {
    // Large blocks go in pieces, so the client's buffer stays small.
    constexpr std::size_t kPiece = 1 << 20;
    // Pieces are 1 MiB: 2.5 MiB of rows go in three calls of 1, 1 and 0.5 MiB.
    for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
      auto piece = bytes.substr(at, kPiece);
      if (PQputCopyData(conn_, piece.data(), int(piece.size())) != 1) return false;
    }
    return true;
  };
  // The header, rows and trailer go in that order, and the && stops at the first send that fails.
  bool sent = send(copyHeader()) && send(rows) && send(copyTrailer());
  // A non-null message makes the server fail the COPY rather than keep the rows already sent.
  PQputCopyEnd(conn_, sent ? nullptr : "the client could not send the rows");
  err::Error e;
  // Every result is drained so the connection is ready for the next command; the first failure is
  // the one kept.
  while (PGresult* raw = PQgetResult(conn_)) {
    Result r(raw);
    if (PQresultStatus(raw) != PGRES_COMMAND_OK && !e) e = fromResult(*this, raw);
  }
  if (!sent && !e) e = fromConnection(conn_, "sending rows to the server");
  return e;
}

err::Error fromResult(const Connection& c, const PGresult* r) {
  // A null result or a broken connection reports libpq's connection message instead of a server
  // one.
  if (!r || c.broken()) return fromConnection(c.get(), "the connection to the database server was lost");
  const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
  std::string sqlstate = state ? state : "";
  std::string text = oneLine(PQresultErrorMessage(r));
  if (text.empty()) text = PQresStatus(PQresultStatus(r));
  if (!sqlstate.empty()) text += " [" + sqlstate + "]";
  int code = err::FileSystem;
  if (sqlstate == kUniqueViolation) code = err::DuplicateKey;
  else if (sqlstate == kInvalidSchemaName) code = err::PathNotFound;
  else if (sqlstate == kInsufficientPrivilege) code = err::AccessDenied;
  int driverCode = 0;
  // Only all-digit SQLSTATEs become a driver code: "23505" gives 23505, while "3F000" keeps 0.
  if (sqlstate.size() == 5 && sqlstate.find_first_not_of("0123456789") == std::string::npos)
    driverCode = std::stoi(sqlstate);
  return err::Error::driver(code, driverCode, "server: " + text);
}

err::Error fromConnection(PGconn* conn, const std::string& what) {
  std::string text = what;
  if (conn) {
    auto message = oneLine(PQerrorMessage(conn));
    if (!message.empty()) text += ": " + message;
  }
  return err::Error::driver(err::FileSystem, 0, "server: " + text);
}

// An embedded quote is doubled: a"b becomes "a""b".
std::string ident(std::string_view name) {
  std::string q = "\"";
  for (char c : name) {
    if (c == '"') q += '"';
    q += c;
  }
  return q + "\"";
}

// Only quotes are doubled; backslashes stay as they are, which matches
// standard_conforming_strings=on as open() sets it.
std::string literal(std::string_view text) {
  std::string q = "'";
  for (char c : text) {
    if (c == '\'') q += '\'';
    q += c;
  }
  return q + "'";
}

std::string_view copyHeader() {
  static const char kHeader[] = "PGCOPY\n\377\r\n\0\0\0\0\0\0\0\0\0";
  // The length is given explicitly because the literal holds zero bytes, at which a C-string
  // length would stop.
  return std::string_view(kHeader, 19);
}

std::string_view copyTrailer() {
  static const char kTrailer[] = "\377\377";
  return std::string_view(kTrailer, 2);
}

// Starts a tuple with its 2-byte field count; the caller must then add exactly `fields` fields.
CopyTuple::CopyTuple(std::string& out, int fields) : out_(out) { putBigEndian(out_, std::uint64_t(fields), 2); }

void CopyTuple::int8(std::int64_t v) {
  // Each field is its 4-byte length followed by the value: 8, then the integer.
  putBigEndian(out_, 8, 4);
  putBigEndian(out_, std::uint64_t(v), 8);
}

void CopyTuple::bytes(std::string_view b) {
  // The 4-byte length comes first, then the raw bytes.
  putBigEndian(out_, b.size(), 4);
  out_.append(b);
}

}  // namespace tdx::store::pg
