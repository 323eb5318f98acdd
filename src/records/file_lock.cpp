#include "records/file_lock.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "records/platform_file.h"
#include "records/store_errors.h"

namespace tdx::store {

using platform::FileIdentity;
using platform::SystemError;

struct FileLock::Entry {
  FileIdentity id;  // of the file, not of its name
  platform::File file;
  int shared = 0;
  bool exclusive = false;
};

namespace {

std::mutex gMutex;
std::vector<std::unique_ptr<FileLock::Entry>>& table() {
  static std::vector<std::unique_ptr<FileLock::Entry>> t;
  return t;
}

FileLock::Entry* find(const FileIdentity& id) {
  for (auto& e : table())
    if (e->id == id) return e.get();
  return nullptr;
}

void forget(FileLock::Entry* entry) {
  auto& t = table();
  for (auto it = t.begin(); it != t.end(); ++it)
    if (it->get() == entry) {
      t.erase(it);
      return;
    }
}

err::Error locked() { return err::Error::of(err::FileLocked); }

}  // namespace

FileLock& FileLock::operator=(FileLock&& o) noexcept {
  if (this != &o) {
    release();
    entry_ = o.entry_;
    kind_ = o.kind_;
    o.entry_ = nullptr;
  }
  return *this;
}

err::Error FileLock::acquire(const std::filesystem::path& path, LockKind kind) {
  release();
  std::lock_guard guard(gMutex);
  // The file's identity comes from its name first (which opens nothing on
  // POSIX): when this program already holds it, no new descriptor may be
  // opened, as closing it would drop SQLite's locks on the file.
  for (int attempt = 0; attempt < 8; ++attempt) {
    FileIdentity byName;
    if (auto e = platform::identify(path, byName)) return fromSystem(e, path.string());
    if (Entry* e = find(byName)) {
      if (e->exclusive || kind == LockKind::Exclusive) return locked();
      ++e->shared;
      entry_ = e;
      kind_ = kind;
      return {};
    }
    platform::File file;
    if (auto e = file.open(path, platform::File::Open::Read)) return fromSystem(e, path.string());
    FileIdentity opened;
    if (auto e = file.identity(opened)) return fromSystem(e, path.string());
    if (opened != byName) continue;  // replaced between the two looks; nobody here holds it yet
    if (auto e = file.lock(kind)) return fromSystem(e, path.string());
    // A file replaced by another program's create between our open and our
    // lock would leave us holding a name nobody else sees: look again.
    FileIdentity again;
    if (platform::identify(path, again) || again != opened) continue;
    auto entry = std::make_unique<Entry>();
    entry->id = opened;
    entry->file = std::move(file);
    if (kind == LockKind::Exclusive) entry->exclusive = true;
    else entry->shared = 1;
    entry_ = entry.get();
    kind_ = kind;
    table().push_back(std::move(entry));
    return {};
  }
  return locked();
}

void FileLock::release() {
  if (!entry_) return;
  std::lock_guard guard(gMutex);
  if (kind_ == LockKind::Exclusive) entry_->exclusive = false;
  else --entry_->shared;
  if (!entry_->exclusive && entry_->shared == 0) {
    // Only now, with no connection of ours left on the file, may the
    // descriptor close (on POSIX it takes every lock of ours on the file
    // along).
    forget(entry_);
  }
  entry_ = nullptr;
}

std::string FileLock::readPrefix(std::size_t n) const {
  std::string bytes;
  if (!entry_) return bytes;
  std::uint64_t size = 0;
  if (entry_->file.size(size)) return bytes;
  if (size < n) n = std::size_t(size);
  bytes.resize(n);
  std::size_t got = 0;
  entry_->file.readAt(0, bytes.data(), n, got);  // a failure reads as a shorter file
  bytes.resize(got);
  return bytes;
}

int FileLock::holdersInProcess(const std::filesystem::path& path) {
  std::lock_guard guard(gMutex);
  FileIdentity id;
  if (platform::identify(path, id)) return 0;
  Entry* e = find(id);
  return e ? e->shared + (e->exclusive ? 1 : 0) : 0;
}

}  // namespace tdx::store
