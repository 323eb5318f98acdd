#include "records/server_link.h"

#include <cstdint>
#include <mutex>

namespace tdx::store {

namespace {

// Links by connection string. A link lives as long as a place uses it: the
// last place gone, its connection closes and its locks go with it.
std::mutex gMutex;
std::map<std::string, std::weak_ptr<ServerLink>>& links() {
  static std::map<std::string, std::weak_ptr<ServerLink>> m;
  return m;
}

// The advisory lock key of a name: 64 bits of FNV-1a, so that two names of
// one server meet only by an accident of one in 2^64.
std::int64_t lockKey(const std::string& name) {
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : "tendrix:" + name) h = (h ^ c) * 1099511628211ull;
  return std::int64_t(h);
}

// Spares kept beyond that are closed: a program seldom streams into more
// than a couple of files at once.
constexpr std::size_t kMaxSpares = 4;

}  // namespace

std::string heldName(const std::string& schema, const std::string& table) { return schema + "/" + table; }

std::shared_ptr<ServerLink> ServerLink::to(const std::string& conninfo, err::Error& e) {
  std::lock_guard guard(gMutex);
  auto& slot = links()[conninfo];
  if (auto live = slot.lock()) return live;
  auto main = pg::Connection::open(conninfo, e);
  if (!main) return nullptr;
  std::shared_ptr<ServerLink> link(new ServerLink(conninfo));
  link->main_ = std::move(main);
  slot = link;
  return link;
}

ServerLink::~ServerLink() {
  std::lock_guard guard(gMutex);
  auto it = links().find(conninfo_);
  if (it != links().end() && it->second.expired()) links().erase(it);
}

pg::Connection* ServerLink::main(err::Error& e) {
  if (main_->broken()) {
    e = pg::fromConnection(main_->get(), "the connection to the database server was lost");
    return nullptr;
  }
  return main_.get();
}

std::unique_ptr<pg::Connection> ServerLink::spare(err::Error& e) {
  while (!spares_.empty()) {
    auto c = std::move(spares_.back());
    spares_.pop_back();
    if (!c->broken()) return c;
  }
  return pg::Connection::open(conninfo_, e);
}

void ServerLink::giveBack(std::unique_ptr<pg::Connection> c) {
  if (!c || c->broken()) return;
  // A batch left open by a failure must not become the next one's.
  if (c->inTransaction() && c->exec("ROLLBACK")) return;
  if (spares_.size() < kMaxSpares) spares_.push_back(std::move(c));
}

err::Error ServerLink::hold(const std::string& name, LockKind kind) {
  auto it = held_.find(name);
  if (it != held_.end()) {
    Held& h = it->second;
    if (h.exclusive || kind == LockKind::Exclusive) return err::Error::of(err::FileLocked);
    ++h.shared;
    return {};
  }
  err::Error e;
  pg::Connection* c = main(e);
  if (!c) return e;
  pg::Params p;
  p.int8(lockKey(name));
  const char* sql = kind == LockKind::Exclusive ? "SELECT pg_try_advisory_lock($1)" : "SELECT pg_try_advisory_lock_shared($1)";
  auto r = c->run(sql, p, e);
  if (!r) return e;
  // A boolean in binary form is one byte.
  if (PQgetvalue(r.get(), 0, 0)[0] == 0) return err::Error::of(err::FileLocked);
  Held h;
  if (kind == LockKind::Exclusive) h.exclusive = true;
  else h.shared = 1;
  held_[name] = h;
  return {};
}

void ServerLink::release(const std::string& name, LockKind kind) {
  auto it = held_.find(name);
  if (it == held_.end()) return;
  Held& h = it->second;
  if (kind == LockKind::Shared && h.shared > 1) {
    --h.shared;
    return;
  }
  held_.erase(it);
  err::Error e;
  pg::Connection* c = main(e);
  if (!c) return;
  pg::Params p;
  p.int8(lockKey(name));
  c->run(kind == LockKind::Exclusive ? "SELECT pg_advisory_unlock($1)" : "SELECT pg_advisory_unlock_shared($1)", p,
         e);
}

int ServerLink::holders(const std::string& name) const {
  auto it = held_.find(name);
  if (it == held_.end()) return 0;
  return it->second.exclusive ? 1 : it->second.shared;
}

}  // namespace tdx::store
