// SqliteFile: making a file anew, and putting a whole new file in the place
// of another, always under the lock.
//
// A new file is built under a temporary name beside its target and held
// exclusively from its first byte (store_files.h, makeHeldTemp). Since a
// lock belongs to the file and not to its name, the hold stays with the new
// file when it is renamed or linked into place: at no moment does the name
// show a file that another program could open before we let it go. The old
// file stays held until the new one has its name, so whoever comes by the
// name meets one held file or the other and is refused (32), never a
// missing file or a half-written one.
#include "records/pause_point.h"
#include "records/sealed_image.h"
#include "records/store_files.h"
#include "records/store_impl.h"

namespace tdx {

namespace fs = std::filesystem;
using namespace store;

namespace {

// The new, empty file of the layout under a held temporary name.
err::Error buildHeld(const Schema& schema, const fs::path& target, std::string_view password, fs::path& temp,
                     FileLock& hold) {
  removeLeftoverTemps(target);
  if (auto e = makeHeldTemp(target, temp, hold)) return e;
  err::Error e;
  if (!schema.def().ownerPassword.empty()) {
    auto db = openMemory(e);
    std::string sealed;
    if (db && !(e = createSchema(db.get(), schema)) && !(e = sealDatabase(db.get(), password, sealed)))
      e = writeDurably(temp, sealed);
  } else {
    e = buildEmptyFile(temp, schema);
  }
  if (e) {
    hold.release();
    removeTemp(temp);
  }
  return e;
}

enum class Creation { Replace, IfMissing, Held };

// Tries a few times over: a file may appear or vanish between our look at
// the folder and our step, each time because another program did the same.
constexpr int kAttempts = 4;

// `created` tells whether this call made the file (Held and IfMissing).
// Held leaves the file held in `s`.
err::Error createFile(SqliteFile::Impl& s, const fs::path& folder, std::string_view password, Creation how,
                      bool& created) {
  created = false;
  const FileDef& def = s.schema.def();
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return noFolder(folder);
  if (!def.ownerPassword.empty() && password.empty()) return err::Error::of(err::InvalidPassword);
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    bool exists = false;
    const fs::path target = resolve(folder, def.diskName, &exists);
    if (exists) {
      if (how == Creation::IfMissing) return {};
      FileLock old;
      if (auto e = old.acquire(target, LockKind::Exclusive)) {
        if (e.code == err::FileNotFound) continue;  // gone meanwhile
        return e;
      }
      if (how == Creation::Held) {
        s.lock = std::move(old);
        s.file = target;
        return {};
      }
      fs::path temp;
      FileLock fresh;
      if (auto e = buildHeld(s.schema, target, password, temp, fresh)) return e;
      pausePoint("create.replace");
      auto e = replaceFile(temp, target);
      if (e) removeTemp(temp);
      return e;
    }
    fs::path temp;
    FileLock fresh;
    if (auto e = buildHeld(s.schema, target, password, temp, fresh)) return e;
    pausePoint("create.place");
    bool placed = false;
    auto e = placeWhereMissing(temp, target, placed);
    if (e || !placed) removeTemp(temp);
    if (e) return e;
    if (!placed) {
      if (how == Creation::IfMissing) return {};
      continue;  // somebody else's now: held or replaced as any existing file
    }
    created = true;
    if (how == Creation::Held) {
      s.lock = std::move(fresh);
      s.file = target;
    }
    return {};
  }
  return err::Error::of(err::FileLocked);
}

}  // namespace

bool SqliteFile::create(std::string_view password) {
  if (impl_->db || impl_->lock.held()) {
    error_ = err::Error::of(err::FileLocked);
    return false;
  }
  bool created = false;
  error_ = createFile(*impl_, folder_, password, Creation::Replace, created);
  return !error_;
}

bool SqliteFile::createIfMissing(std::string_view password, bool* created) {
  if (impl_->db || impl_->lock.held()) {
    error_ = err::Error::of(err::FileLocked);
    return false;
  }
  bool made = false;
  error_ = createFile(*impl_, folder_, password, Creation::IfMissing, made);
  if (created) *created = made;
  return !error_;
}

bool SqliteFile::hold(std::string_view password, bool* created) {
  if (impl_->db || impl_->lock.held()) {
    error_ = err::Error::of(err::AlreadyOpen);
    return false;
  }
  bool made = false;
  error_ = createFile(*impl_, folder_, password, Creation::Held, made);
  if (created) *created = made;
  current_ = {};
  return !error_;
}

bool SqliteFile::replaceWith(FileBackend& other, std::string_view keepAs) {
  auto* filled = dynamic_cast<SqliteFile*>(&other);
  auto& s = *impl_;
  if (!filled || filled == this || filled->def_ != def_ || !s.lock.held() || (s.db && !s.exclusive) ||
      !filled->impl_->db || !filled->impl_->exclusive) {
    error_ = notReplaceable();
    return false;
  }
  auto& f = *filled->impl_;
  removeLeftoverTemps(s.file);
  // The new content on the disk first: committed (every commit syncs), or,
  // for a sealed file, sealed into a synced file of its own.
  err::Error e = commitPending(f);
  fs::path fresh;
  FileLock freshHold;
  bool freshIsTemp = false;
  if (!e && f.sealed) {
    std::string bytes;
    e = sealDatabase(f.handle(), f.password, bytes);
    if (!e) e = makeHeldTemp(s.file, fresh, freshHold);
    if (!e) {
      freshIsTemp = true;
      e = writeDurably(fresh, bytes);
    }
  } else if (!e) {
    fresh = f.file;
    freshHold = std::move(f.lock);
  }
  // What goes into the new file never goes back into the old one.
  f.dirty = false;
  dropConnection(f);
  f.lock.release();
  filled->current_ = {};

  // The old file is let go of by its connection only: its hold stays until
  // the new file has the name.
  if (s.db) {
    auto committed = commitPending(s);
    if (!e) e = committed;
    s.dirty = false;
    dropConnection(s);
  }
  if (!e && !keepAs.empty()) e = keepUnderName(s.file, resolve(folder_, keepAs));
  pausePoint("replace.swap");
  if (!e) e = replaceFile(fresh, s.file);
  if (e && freshIsTemp) removeTemp(fresh);
  freshHold.release();
  s.lock.release();
  current_ = {};
  error_ = e;
  return !error_;
}

}  // namespace tdx
