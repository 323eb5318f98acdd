/*
 * Wraps platform::File so that every operation returns a bool and leaves the reason in error_,
 * tagged with the file's base name for messages. open() picks the platform open mode, then takes
 * the shared or exclusive lock without waiting. The file and its exclusive_ flag are stored only
 * once both steps succeed, so a refused lock leaves the object closed. makeExclusive() upgrades a
 * shared open in place before writing.
 */
#include "exchange/raw_file.h"

#include <utility>

#include "exchange/exchange_error.h"

namespace tdx {

using platform::LockKind;
using platform::SystemError;

// The members start at their defaults, so the close() in the move assignment acts on a file that
// is not open.
RawFile::RawFile(RawFile&& other) noexcept { *this = std::move(other); }

RawFile& RawFile::operator=(RawFile&& other) noexcept {
  if (this != &other) {
    close();
    file_ = std::move(other.file_);
    // exchange resets the source's flag, so a moved-from object reports no exclusive lock.
    exclusive_ = std::exchange(other.exclusive_, false);
    name_ = std::move(other.name_);
    error_ = std::move(other.error_);
  }
  return *this;
}

bool RawFile::fail(const SystemError& e) {
  error_ = systemFailure(e, name_);
  return false;
}

bool RawFile::open(const std::filesystem::path& path, Open how, Share share) {
  close();
  error_.clear();
  name_ = path.filename().string();
  platform::File file;
  auto mode = how == Open::Read ? platform::File::Open::Read
              : how == Open::Create ? platform::File::Open::Create
                                    : platform::File::Open::ReadWrite;
  if (auto e = file.open(path, mode)) return fail(e);
  bool wantExclusive = share != Share::DenyNone;
  if (auto e = file.lock(wantExclusive ? LockKind::Exclusive : LockKind::Shared)) {
    // Only a refusal of the lock becomes FileLocked; any other lock failure is reported as a
    // system failure.
    if (e.kind == SystemError::Kind::Locked) {
      error_ = exchangeFailure(err::FileLocked, name_ + " is in use elsewhere");
      return false;
    }
    return fail(e);
  }
  // Stored only after the lock is held; on any earlier return file_ stays closed from the close()
  // at the top.
  file_ = std::move(file);
  exclusive_ = wantExclusive;
  return true;
}

void RawFile::close() {
  file_.close();  // also drops the lock
  exclusive_ = false;
}

bool RawFile::makeExclusive() {
  if (exclusive_) return true;
  if (!file_.lock(LockKind::Exclusive)) {
    exclusive_ = true;
    return true;
  }
  // The shared lock went before the exclusive one was tried.
  file_.lock(LockKind::Shared);
  error_ = exchangeFailure(err::FileLocked, name_ + " is open elsewhere and cannot be written");
  return false;
}

bool RawFile::readAt(std::uint64_t offset, void* buf, std::size_t n, std::size_t& got) {
  if (auto e = file_.readAt(offset, buf, n, got)) return fail(e);
  return true;
}

bool RawFile::writeAt(std::uint64_t offset, const void* buf, std::size_t n) {
  if (auto e = file_.writeAt(offset, buf, n)) return fail(e);
  return true;
}

bool RawFile::size(std::uint64_t& out) {
  if (auto e = file_.size(out)) return fail(e);
  return true;
}

bool RawFile::truncate(std::uint64_t size) {
  if (auto e = file_.truncate(size)) return fail(e);
  return true;
}

bool RawFile::sync() {
  if (auto e = file_.syncData()) return fail(e);
  return true;
}

}  // namespace tdx
