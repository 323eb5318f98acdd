// ServerFile: writing (add, put, erase), each write its own transaction or
// a step of the open streamed batch; rows added to a file whose keys are
// suspended go to the server in COPY blocks.
#include <cstdlib>
#include <cstring>

#include "records/server_codec.h"
#include "records/server_file.h"
#include "records/store_errors.h"

namespace tdx::store {

namespace {

// Rows of a bulk fill sent at once (about this many bytes), and ids
// reserved at once from the table's sequence.
constexpr std::size_t kCopyBlockBytes = 8u << 20;
constexpr std::int64_t kIdBlock = 4096;

bool fieldDiffers(const FieldDef& f, const RecordBuffer& a, const RecordBuffer& b) {
  if (f.type == FieldType::Memo) return a.memo() != b.memo();
  return std::memcmp(a.data() + f.offset, b.data() + f.offset, std::size_t(f.size)) != 0;
}

std::int64_t changedRows(const PGresult* r) { return std::atoll(PQcmdTuples(const_cast<PGresult*>(r))); }

}  // namespace

err::Error ServerFile::beginWrite() {
  if (readOnly_) return err::Error::of(err::AccessDenied);
  if (streaming_ && !inTransaction_) {
    if (auto e = own_->exec("BEGIN")) return e;
    inTransaction_ = true;
  }
  return {};
}

void ServerFile::afterWrite() {
  seq_.dropReadAhead();
}

err::Error ServerFile::reserveIds() {
  err::Error e;
  pg::Connection* c = conn(e);
  if (!c) return e;
  std::string seq = pg::literal(table_.sequence());
  auto r = c->query("SELECT setval(" + seq + ", nextval(" + seq + ") + " + std::to_string(kIdBlock - 1) + ")", e);
  if (!r) return e;
  lastId_ = std::atoll(PQgetvalue(r.get(), 0, 0));
  nextId_ = lastId_ - kIdBlock + 1;
  return {};
}

err::Error ServerFile::sendPendingRows() {
  if (pendingCount_ == 0) return {};
  err::Error e = own_->copyIn(table_.copySql(), pendingRows_);
  pendingRows_.clear();
  pendingCount_ = 0;
  return e;
}

bool ServerFile::add(RecordBuffer& buf) {
  if ((error_ = requireOpen(buf))) return false;
  if ((error_ = beginWrite())) return false;
  afterWrite();
  if (keysSuspended_ && inTransaction_) {
    // No key can refuse the row, so nothing is lost by sending it later.
    if (nextId_ > lastId_ && (error_ = reserveIds())) return false;
    if ((error_ = recordTuple(schema_, buf, nextId_, 1, pendingRows_))) return false;
    current_ = Position{nextId_++};
    currentRev_ = 1;
    if (++pendingCount_ && pendingRows_.size() >= kCopyBlockBytes && (error_ = sendPendingRows())) return false;
    return true;
  }
  if ((error_ = sendPendingRows())) return false;
  pg::Params p;
  if ((error_ = recordParams(schema_, buf, p))) return false;
  pg::Connection* c = conn(error_);
  if (!c) return false;
  auto r = c->runGuarded(table_.insertSql(), p, error_);
  if (!r) return false;
  current_ = Position{pg::int8At(r.get(), 0, 0)};
  currentRev_ = 1;
  return true;
}

bool ServerFile::writeBack(RecordBuffer& buf, const std::string& sql, pg::Params& params) {
  if (!current_) {
    error_ = err::Error::of(err::EndOfFile);
    return false;
  }
  if ((error_ = beginWrite())) return false;
  afterWrite();
  if ((error_ = sendPendingRows())) return false;
  params.int8(current_.id);
  params.int8(currentRev_);
  pg::Connection* c = conn(error_);
  if (!c) return false;
  auto r = c->runGuarded(sql, params, error_);
  if (!r) return false;
  if (changedRows(r.get()) > 0) {
    ++currentRev_;
    return true;
  }
  // Nothing matched the revision we read: the record changed or went away.
  Row theirs(def());
  bool found = false;
  if ((error_ = readById(current_.id, theirs, found))) return false;
  if (!found) {
    error_ = err::Error::of(err::RecordNotFound);
    return false;
  }
  buf = theirs.record;
  currentRev_ = theirs.rev;
  error_ = err::Error::of(err::ChangedByOther);
  return false;
}

bool ServerFile::put(RecordBuffer& buf) {
  if ((error_ = requireOpen(buf))) return false;
  pg::Params p;
  if ((error_ = recordParams(schema_, buf, p))) return false;
  return writeBack(buf, table_.updateSql(), p);
}

bool ServerFile::putChanged(RecordBuffer& buf, const RecordBuffer& asRead) {
  if ((error_ = requireOpen(buf)) || (error_ = requireOpen(asRead))) return false;
  pg::Params all;
  if ((error_ = recordParams(schema_, buf, all))) return false;
  // Only the changed fields (and their derived columns) are set: the
  // server then leaves alone every key none of whose fields changed. One
  // statement per set of changed fields, prepared once.
  const auto& fields = def().fields;
  std::vector<bool> changed(fields.size());
  pg::Params p;
  std::string sql = "UPDATE " + table_.qualified() + " SET ";
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (!(changed[i] = fieldDiffers(fields[i], buf, asRead))) continue;
    p.copyFrom(all, int(i));
    sql += schema_.fieldColumns()[i] + "=$" + std::to_string(p.count()) + ",";
  }
  int at = int(fields.size());
  for (const auto& d : schema_.derived()) {
    if (changed[std::size_t(d.field)]) {
      p.copyFrom(all, at);
      sql += d.column + "=$" + std::to_string(p.count()) + ",";
    }
    ++at;
  }
  sql += "\"_rev\"=\"_rev\"+1 WHERE \"_id\"=$" + std::to_string(p.count() + 1) + " AND \"_rev\"=$" +
         std::to_string(p.count() + 2);
  return writeBack(buf, sql, p);
}

bool ServerFile::erase() {
  if ((error_ = requireOpen())) return false;
  if (!current_) {
    error_ = err::Error::of(err::EndOfFile);
    return false;
  }
  if ((error_ = beginWrite())) return false;
  afterWrite();
  if ((error_ = sendPendingRows())) return false;
  pg::Params p;
  p.int8(current_.id);
  pg::Connection* c = conn(error_);
  if (!c) return false;
  auto r = c->runGuarded("DELETE FROM " + table_.qualified() + " WHERE \"_id\"=$1", p, error_);
  if (!r) return false;
  if (changedRows(r.get()) == 0) {
    error_ = err::Error::of(err::RecordNotFound);
    return false;
  }
  current_ = {};
  currentRev_ = 0;
  return true;
}

}  // namespace tdx::store
