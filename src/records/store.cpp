// SqliteFile: opening and closing a record file, rebuilding its keys and
// copying it (store_create.cpp creates and replaces, store_read.cpp reads,
// store_write.cpp writes).
#include "records/store.h"

#include <cstring>
#include <fstream>

#include "records/cp1250.h"
#include "records/sealed_image.h"
#include "records/store_errors.h"
#include "records/store_files.h"
#include "records/store_impl.h"

namespace tdx {

namespace fs = std::filesystem;
using namespace store;

namespace store {

err::Error driverSays(const std::string& text) { return err::Error::driver(err::DriverError, 0, text); }

err::Error driverCommand(std::string_view command) {
  auto eq = command.find('=');
  std::string name(cp1250::trimLeft(cp1250::trimRight(command.substr(0, eq))));
  for (auto& c : name) c = char(cp1250::upper((unsigned char)c));
  if (name == "QUICKSCAN" || name == "RECOVER") return {};
  return driverSays("unknown driver command " + std::string(command));
}

err::Error notOurs(const FileDef& def, const RecordBuffer& buf) {
  return driverSays("a record of " + std::string(buf.def().label) + " given to " + std::string(def.label));
}

err::Error noSuchKey(const FileDef& def) {
  return driverSays("not a key of " + std::string(def.label));
}

err::Error notReplaceable() {
  return driverSays("a whole file is replaced only by another of its layout, both held exclusively");
}

}  // namespace store

namespace store {

std::string utf8Path(const fs::path& p) {
  auto u = p.u8string();
  return std::string(reinterpret_cast<const char*>(u.data()), u.size());
}

void configure(sqlite3* db) {
  sqlite3_extended_result_codes(db, 1);
  // Tender files come from outside: nothing in a file's schema may run code
  // or change how the engine treats the file.
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  registerFunctions(db);
  // Pages of a browse list come from anywhere in the file; a cache of a
  // few megabytes keeps the indexes and the recently read rows at hand.
  exec(db, "PRAGMA cache_size=-16384");
}

err::Error setDurable(sqlite3* db, Phase phase) {
  int rc = exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL");
  return rc == SQLITE_OK ? err::Error{} : fromSqlite(db, rc, phase);
}

DbHandle openMemory(err::Error& e) {
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  DbHandle db(raw);
  if (rc != SQLITE_OK) {
    e = fromSqlite(raw, rc, Phase::Open);
    return nullptr;
  }
  configure(raw);
  return db;
}

err::Error sealDatabase(sqlite3* db, std::string_view password, std::string& sealed) {
  sqlite3_int64 size = 0;
  unsigned char* p = sqlite3_serialize(db, "main", &size, 0);
  if (!p) return fromSqlite(db, SQLITE_NOMEM, Phase::Write);
  std::string image(reinterpret_cast<const char*>(p), std::size_t(size));
  sqlite3_free(p);
  return sealImage(image, password, sealed);
}

err::Error writeSealed(sqlite3* db, std::string_view password, const fs::path& target) {
  std::string sealed;
  if (auto e = sealDatabase(db, password, sealed)) return e;
  return writeFileAtomically(target, sealed);
}

void removeTemp(const fs::path& temp) {
  std::error_code ec;
  fs::remove(temp, ec);
  fs::remove(journalOf(temp), ec);
}

err::Error buildEmptyFile(const fs::path& temp, const Schema& schema) {
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(utf8Path(temp).c_str(), &raw,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  DbHandle db(raw);
  if (rc != SQLITE_OK) return fromSqlite(raw, rc, Phase::Write);
  configure(raw);
  if (auto e = setDurable(raw, Phase::Write)) return e;
  if (auto e = createSchema(raw, schema)) return e;
  rc = sqlite3_close(db.release());
  if (rc != SQLITE_OK) return fromSqlite(nullptr, rc, Phase::Write);
  return {};
}

namespace {

// What a database file of ours must look like before the engine reads it:
// an SQLite header in rollback-journal mode. A file in WAL mode would grow
// companion files just by being read, and setting its journal mode would
// rewrite it.
err::Error checkHeader(const FileLock& lock, const FileDef& def) {
  auto h = lock.readPrefix(100);
  static const char kMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
  if (h.size() < 100 || std::memcmp(h.data(), kMagic, sizeof kMagic) != 0)
    return err::Error::driver(err::InvalidFile, SQLITE_NOTADB, std::string(def.diskName) + ": not a database");
  if (h[18] != 1 || h[19] != 1)
    return err::Error::driver(err::InvalidFile, SQLITE_NOTADB,
                              std::string(def.diskName) + ": not a rollback-journal database");
  return {};
}

// Copies a live database into a new file with the online backup: one step
// for the whole file, so the copy is one consistent state of the source.
err::Error backupInto(sqlite3* source, const fs::path& temp) {
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(utf8Path(temp).c_str(), &raw,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  DbHandle dest(raw);
  if (rc != SQLITE_OK) return fromSqlite(raw, rc, Phase::Write);
  if (auto e = setDurable(raw, Phase::Write)) return e;
  sqlite3_backup* b = sqlite3_backup_init(raw, "main", source, "main");
  if (!b) return fromSqlite(raw, sqlite3_errcode(raw), Phase::Write);
  for (int waited = 0;; waited += 50) {
    rc = sqlite3_backup_step(b, -1);
    if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && waited < kBusyTimeoutMs) {
      sqlite3_sleep(50);
      continue;
    }
    break;
  }
  int finish = sqlite3_backup_finish(b);
  if (rc != SQLITE_DONE) return fromSqlite(source, rc, Phase::Read);
  if (finish != SQLITE_OK) return fromSqlite(raw, finish, Phase::Write);
  rc = sqlite3_close(dest.release());
  if (rc != SQLITE_OK) return fromSqlite(nullptr, rc, Phase::Write);
  return {};
}

bool journalIsThere(const fs::path& file) {
  std::error_code ec;
  auto size = fs::file_size(journalOf(file), ec);
  return !ec && size > 0;
}

// A journal left by a program killed before it committed anything is not
// needed (SQLite rolls back a hot one itself on the first read) but would
// stay beside the file. It may go only while nobody writes: under our own
// write lock, taken without waiting, and only when it carries no header.
void clearStaleJournal(sqlite3* db, const fs::path& file) {
  auto journal = journalOf(file);
  std::error_code ec;
  if (!fs::exists(journal, ec)) return;
  sqlite3_busy_timeout(db, 0);
  if (exec(db, "BEGIN IMMEDIATE") == SQLITE_OK) {
    static const unsigned char kJournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
    char head[8] = {};
    std::ifstream in(journal, std::ios::binary);
    in.read(head, sizeof head);
    bool headed = in.gcount() == sizeof head && std::memcmp(head, kJournalMagic, sizeof head) == 0;
    in.close();
    if (!headed) fs::remove(journal, ec);
    exec(db, "COMMIT");
  }
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
}

// A program killed in the middle of a commit leaves a hot journal, which
// the first reader must roll back into the file before anyone may read it;
// a connection that may not write cannot. A reader that only asked to read
// rolls it back through a connection of its own that may write; where the
// file cannot be written at all, its open fails with the text that says
// the file needs recovering (see fromSqlite), never as a refused access.
void recoverForReading(const fs::path& file) {
  if (!journalIsThere(file)) return;
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(utf8Path(file).c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  DbHandle db(raw);
  if (rc != SQLITE_OK) return;
  configure(raw);
  exec(raw, "SELECT count(*) FROM sqlite_master");
}

// The sealed image, refused by its size before any of it is read: an
// image is decrypted and held in memory whole, so a file far larger than
// any buyer's file could ever be must not cost that memory to find out.
err::Error readSealed(const FileLock& lock, const fs::path& file, const FileDef& def, std::string& bytes) {
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  auto tooLarge = [&](std::uint64_t n) {
    return err::Error::driver(err::InvalidFile, 0,
                              std::string(def.diskName) + ": " + std::to_string(n) +
                                  " bytes, more than a sealed file can hold (" +
                                  std::to_string(kMaxSealedFileBytes) + ")");
  };
  if (!ec && size > kMaxSealedFileBytes) return tooLarge(size);
  // The size may have changed since: never more than the limit is read.
  bytes = lock.readPrefix(kMaxSealedFileBytes + 1);
  if (bytes.size() > kMaxSealedFileBytes) {
    bytes.clear();
    return tooLarge(kMaxSealedFileBytes + 1);
  }
  return {};
}

err::Error openSealed(const FileLock& lock, const fs::path& file, const FileDef& def, std::string_view password,
                      bool readOnly, DbHandle& db) {
  std::string image;
  {
    std::string sealed;
    if (auto e = readSealed(lock, file, def, sealed)) return e;
    if (auto e = unsealImage(sealed, password, image)) return e;
  }
  err::Error e;
  db = openMemory(e);
  if (!db) return e;
  auto* mem = static_cast<unsigned char*>(sqlite3_malloc64(image.size() ? image.size() : 1));
  if (!mem) return fromSqlite(db.get(), SQLITE_NOMEM, Phase::Open);
  std::memcpy(mem, image.data(), image.size());
  unsigned flags = SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE;
  if (readOnly) flags |= SQLITE_DESERIALIZE_READONLY;
  int rc = sqlite3_deserialize(db.get(), "main", mem, sqlite3_int64(image.size()), sqlite3_int64(image.size()),
                               flags);
  if (rc != SQLITE_OK) return fromSqlite(db.get(), rc, Phase::Open);
  return {};
}

}  // namespace

err::Error openImpl(SqliteFile::Impl& s, const fs::path& file, LockKind kind, bool readOnly,
                    std::string_view password, bool checkKeys) {
  const FileDef& def = s.schema.def();
  FileLock lock;
  if (auto e = lock.acquire(file, kind)) return e;
  bool sealed = !def.ownerPassword.empty();
  DbHandle db;
  if (sealed) {
    if (auto e = openSealed(lock, file, def, password, readOnly, db)) return e;
  } else {
    if (auto e = checkHeader(lock, def)) return e;
    if (readOnly) recoverForReading(file);
    sqlite3* raw = nullptr;
    int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX |
                SQLITE_OPEN_EXRESCODE;
    int rc = sqlite3_open_v2(utf8Path(file).c_str(), &raw, flags, nullptr);
    db.reset(raw);
    if (rc != SQLITE_OK) return fromSqlite(raw, rc, Phase::Open);
    configure(raw);
    if (auto e = setDurable(raw, Phase::Open)) return e;
  }
  if (auto e = verifySchema(db.get(), s.schema, checkKeys)) return e;
  if (!sealed && !readOnly) clearStaleJournal(db.get(), file);

  s.db = std::move(db);
  s.lock = std::move(lock);
  s.file = file;
  s.readOnly = readOnly;
  s.sealed = sealed;
  s.exclusive = kind == LockKind::Exclusive;
  s.dirty = false;
  s.password = sealed ? std::string(password) : std::string();
  s.streaming = s.inTransaction = false;
  s.seq.restart(nullptr);
  s.currentRev = 0;
  return {};
}

err::Error commitPending(SqliteFile::Impl& s) {
  if (!s.inTransaction) return {};
  int rc = exec(s.handle(), "COMMIT");
  if (rc == SQLITE_OK) {
    s.inTransaction = false;
    return {};
  }
  err::Error e = fromSqlite(s.handle(), rc, Phase::Write);
  exec(s.handle(), "ROLLBACK");
  s.inTransaction = false;
  return e;
}

void dropConnection(SqliteFile::Impl& s) {
  s.stmts.clear();
  s.db.reset();
  s.streaming = s.inTransaction = false;
  s.dirty = false;
  s.password.clear();
  s.seq.dropReadAhead();
  s.seq.ahead.rows.clear();
  s.currentRev = 0;
}

err::Error closeImpl(SqliteFile::Impl& s) {
  err::Error e = commitPending(s);
  if (s.sealed && s.dirty) {
    auto sealError = writeSealed(s.handle(), s.password, s.file);
    if (!e) e = sealError;
  }
  dropConnection(s);
  s.lock.release();
  return e;
}

}  // namespace store

SqliteFile::SqliteFile(const FileDef& def, fs::path folder)
    : FileBackend(def), folder_(std::move(folder)), impl_(std::make_unique<Impl>(def)) {}

SqliteFile::~SqliteFile() {
  if (impl_ && impl_->db) closeImpl(*impl_);
}

fs::path SqliteFile::path() const {
  if (impl_->db || impl_->lock.held()) return impl_->file;
  return resolve(folder_, def_->diskName);
}

bool SqliteFile::isOpen() const { return impl_->db != nullptr; }

bool SqliteFile::open(OpenMode mode, std::string_view password) {
  if (impl_->db || impl_->lock.held()) {
    error_ = err::Error::of(err::AlreadyOpen);
    return false;
  }
  std::error_code ec;
  if (!fs::is_directory(folder_, ec)) {
    error_ = noFolder(folder_);
    return false;
  }
  bool exists = false;
  auto file = resolve(folder_, def_->diskName, &exists);
  if (!exists) {
    error_ = err::Error::of(err::FileNotFound);
    return false;
  }
  LockKind kind = mode.share == Share::DenyNone ? LockKind::Shared : LockKind::Exclusive;
  error_ = openImpl(*impl_, file, kind, mode.access == Access::ReadOnly, password, true);
  current_ = {};
  return !error_;
}

bool SqliteFile::close() {
  if (!impl_->db) {
    impl_->lock.release();  // a hold for replacing the file whole
    error_.clear();
    return true;
  }
  error_ = closeImpl(*impl_);
  current_ = {};
  return !error_;
}

namespace {

err::Error buildImpl(SqliteFile::Impl& s, const fs::path& folder, const KeyPlan* only) {
  bool temporary = !s.db;
  if (temporary) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return noFolder(folder);
    bool exists = false;
    auto file = resolve(folder, s.schema.def().diskName, &exists);
    if (!exists) return err::Error::of(err::FileNotFound);
    // Opened without checking the keys: repairing them is the point.
    if (auto e = openImpl(s, file, LockKind::Exclusive, false, s.schema.def().ownerPassword, false)) return e;
  } else if (s.readOnly) {
    return err::Error::of(err::AccessDenied);
  } else if (s.sealed && !s.exclusive) {
    return sealedNeedsExclusive(s);
  }
  auto e = rebuildKeys(s.handle(), s.schema, only);
  if (!e) afterWrite(s, true);
  if (temporary) {
    auto closing = closeImpl(s);
    if (!e) e = closing;
  }
  return e;
}

}  // namespace

bool SqliteFile::build() {
  error_ = buildImpl(*impl_, folder_, nullptr);
  return !error_;
}

bool SqliteFile::build(Key key) {
  const KeyPlan* plan = impl_->schema.key(key);
  if (!plan) {
    error_ = noSuchKey(*def_);
    return false;
  }
  error_ = buildImpl(*impl_, folder_, plan);
  return !error_;
}

bool SqliteFile::copyTo(const fs::path& folder) {
  auto& s = *impl_;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    error_ = noFolder(folder);
    return false;
  }
  bool temporary = !s.db;
  if (temporary) {
    std::error_code ec2;
    if (!fs::is_directory(folder_, ec2)) {
      error_ = noFolder(folder_);
      return false;
    }
    bool exists = false;
    auto file = resolve(folder_, def_->diskName, &exists);
    if (!exists) {
      error_ = err::Error::of(err::FileNotFound);
      return false;
    }
    if ((error_ = openImpl(s, file, LockKind::Shared, true, def_->ownerPassword, false))) return false;
  }
  fs::path target;
  FileLock hold;
  err::Error e = holdCopyTarget(folder, def_->diskName, target, hold);
  if (!e) {
    if (s.sealed) {
      e = writeSealed(s.handle(), s.password, target);
    } else {
      // Held from its first byte: the copy is somebody's file the moment
      // its name appears, and a leftover of a killed copy is told from a
      // live one by the hold (see removeLeftoverTemps).
      fs::path temp;
      FileLock copyHold;
      e = makeHeldTemp(target, temp, copyHold);
      if (!e) {
        e = backupInto(s.handle(), temp);
        if (!e) e = replaceFile(temp, target);
        if (e) removeTemp(temp);
      }
    }
  }
  hold.release();
  if (temporary) closeImpl(s);
  error_ = e;
  return !error_;
}

bool SqliteFile::send(std::string_view command) {
  // QUICKSCAN: the store always reads ahead. RECOVER: SQLite recovers an
  // interrupted transaction by itself on the next open.
  error_ = driverCommand(command);
  return !error_;
}

}  // namespace tdx
