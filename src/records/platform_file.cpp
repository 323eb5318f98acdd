/*
 * Implements File and the free helpers over one of two back ends chosen at compile time: Win32
 * handles with per-call OVERLAPPED offsets and a one-byte LockFileEx lock, or POSIX descriptors
 * with pread, pwrite and flock. Every system failure passes through fromErrno or winError into a
 * SystemError whose Kind callers act on, keeping the raw code and a text. Reads and writes name
 * their offset each time, so no call depends on a file position another left behind. A File must
 * be opened before lock, readAt, writeAt and the rest; close, the destructor and a move onto an
 * open File drop its lock with its handle.
 */
#include "records/platform_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tdx::platform {

using Kind = SystemError::Kind;

// errno 0 yields an empty SystemError. Codes not listed keep Kind::Other but still carry their
// number and strerror text. Locked is never chosen here; lock() sets it.
SystemError fromErrno(int errnum) {
  Kind kind = Kind::Other;
  switch (errnum) {
    case 0:
      return {};
    case ENOENT:
      kind = Kind::NotFound;
      break;
    case ENOTDIR:
      kind = Kind::NoPath;
      break;
    case EACCES:
    case EPERM:
    case EROFS:
      kind = Kind::Denied;
      break;
    case EEXIST:
      kind = Kind::Exists;
      break;
    case EISDIR:
      kind = Kind::IsFolder;
      break;
    default:
      break;
  }
  return {kind, errnum, std::strerror(errnum)};
}

// Delegates to move assignment, whose close() on the freshly made, unopened File does nothing.
File::File(File&& other) noexcept { *this = std::move(other); }

#ifdef _WIN32

namespace {

// Beyond any file and beyond the bytes SQLite locks near the 1 GiB mark:
// Windows locks are mandatory, and this one must never block a read or write.
constexpr DWORD kLockOffsetHigh = 0x7FFF0000;
// Opening with every share mode leaves the lock alone to decide who may use the file.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE asHandle(void* h) { return static_cast<HANDLE>(h); }

// FormatMessageW allocates the wide text itself. It is converted to UTF-8 and stripped of its
// trailing CR, LF and period, and an empty result falls back to the number.
std::string describe(DWORD code) {
  wchar_t* wide = nullptr;
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, code, 0, reinterpret_cast<wchar_t*>(&wide), 0, nullptr);
  std::string text;
  if (n > 0 && wide) {
    // The first call only measures the UTF-8 length; the second converts into the sized string.
    int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, int(n), nullptr, 0, nullptr, nullptr);
    text.resize(std::size_t(bytes > 0 ? bytes : 0));
    if (bytes > 0) WideCharToMultiByte(CP_UTF8, 0, wide, int(n), text.data(), bytes, nullptr, nullptr);
  }
  if (wide) LocalFree(wide);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.')) text.pop_back();
  if (text.empty()) text = "Windows error " + std::to_string(code);
  return text;
}

// Sharing and lock violations both map to Locked, so a program holding its own share mode reads as
// a held lock.
SystemError winError(DWORD code) {
  Kind kind = Kind::Other;
  switch (code) {
    case ERROR_SUCCESS:
      return {};
    case ERROR_FILE_NOT_FOUND:
      kind = Kind::NotFound;
      break;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_DIRECTORY:
      kind = Kind::NoPath;
      break;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
      kind = Kind::Denied;
      break;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      kind = Kind::Locked;
      break;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      kind = Kind::Exists;
      break;
    default:
      break;
  }
  return {kind, int(code), describe(code)};
}

SystemError lastError() { return winError(GetLastError()); }

}  // namespace

SystemError fromErrorCode(const std::error_code& ec) {
  if (!ec) return {};
  // On Windows, system_category carries GetLastError codes; any other category is treated as errno
  // values.
  if (ec.category() == std::system_category()) return winError(DWORD(ec.value()));
  return fromErrno(ec.value());
}

namespace {

// Splits a 64-bit offset into two 32-bit halves. Passing OVERLAPPED on a synchronous handle
// positions that one call without using the file pointer.
OVERLAPPED at(std::uint64_t offset) {
  OVERLAPPED ov{};
  ov.Offset = DWORD(offset & 0xFFFFFFFFu);
  ov.OffsetHigh = DWORD(offset >> 32);
  return ov;
}

// One call moves at most this much, well inside a DWORD.
constexpr std::size_t kChunk = std::size_t(1) << 30;

}  // namespace

SystemError identify(const std::filesystem::path& path, FileIdentity& out) {
  // On Windows a lock belongs to its handle, so a probing handle may come
  // and go without disturbing anybody's locks, SQLite's included.
  HANDLE h = CreateFileW(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return lastError();
  BY_HANDLE_FILE_INFORMATION info;
  SystemError e;
  if (GetFileInformationByHandle(h, &info)) {
    out.volume = info.dwVolumeSerialNumber;
    // The volume serial and the 64-bit file index joined from its halves identify the file
    // whatever its name.
    out.file = (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  } else {
    e = lastError();
  }
  CloseHandle(h);
  return e;
}

// Windows has no folder sync, so success is returned at once.
SystemError syncFolder(const std::filesystem::path&) { return {}; }

unsigned long processId() { return GetCurrentProcessId(); }

// Closing first drops this File's own handle and lock; the source is left closed and unlocked.
File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    close();
    handle_ = std::exchange(other.handle_, INVALID_HANDLE_VALUE);
    locked_ = std::exchange(other.locked_, false);
    lockedExclusive_ = std::exchange(other.lockedExclusive_, false);
  }
  return *this;
}

bool File::isOpen() const { return asHandle(handle_) != INVALID_HANDLE_VALUE; }

SystemError File::open(const std::filesystem::path& path, Open how) {
  close();
  DWORD access = how == Open::Read ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
  // Read and ReadWrite open only an existing file, Create opens or makes one, and CreateNew fails
  // when the name is taken.
  DWORD disposition = how == Open::Create ? OPEN_ALWAYS : how == Open::CreateNew ? CREATE_NEW : OPEN_EXISTING;
  HANDLE h = CreateFileW(path.c_str(), access, kShareAll, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD code = GetLastError();
    // A folder cannot be opened as a file: say so, as on POSIX.
    DWORD attributes = GetFileAttributesW(path.c_str());
    // Windows reports opening a folder as ACCESS_DENIED, so the attributes tell a folder apart
    // from a real refusal.
    if (code == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY))
      return {Kind::IsFolder, int(code), "is a folder"};
    return winError(code);
  }
  handle_ = h;
  return {};
}

void File::close() {
  if (isOpen()) CloseHandle(asHandle(handle_));  // also drops the lock
  handle_ = INVALID_HANDLE_VALUE;
  locked_ = lockedExclusive_ = false;
}

SystemError File::lock(LockKind kind) {
  // The held lock is released before a new one is taken, so a refused upgrade leaves no lock at
  // all.
  if (locked_) {
    OVERLAPPED ov = at(std::uint64_t(kLockOffsetHigh) << 32);
    UnlockFileEx(asHandle(handle_), 0, 1, 0, &ov);
    locked_ = lockedExclusive_ = false;
  }
  OVERLAPPED ov = at(std::uint64_t(kLockOffsetHigh) << 32);
  // LOCKFILE_FAIL_IMMEDIATELY makes a held lock fail the call instead of waiting.
  DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (kind == LockKind::Exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
  if (!LockFileEx(asHandle(handle_), flags, 0, 1, 0, &ov)) return lastError();  // ERROR_LOCK_VIOLATION: Locked
  locked_ = true;
  lockedExclusive_ = kind == LockKind::Exclusive;
  return {};
}

SystemError File::readAt(std::uint64_t offset, void* buf, std::size_t n, std::size_t& got) {
  got = 0;
  auto* p = static_cast<char*>(buf);
  // The loop covers transfers larger than kChunk and short reads; ERROR_HANDLE_EOF or zero bytes
  // ends it with a short `got`.
  while (got < n) {
    OVERLAPPED ov = at(offset + got);
    DWORD done = 0;
    if (!ReadFile(asHandle(handle_), p + got, DWORD(std::min(n - got, kChunk)), &done, &ov)) {
      DWORD code = GetLastError();
      if (code == ERROR_HANDLE_EOF) break;
      return winError(code);
    }
    if (done == 0) break;
    got += done;
  }
  return {};
}

SystemError File::writeAt(std::uint64_t offset, const void* buf, std::size_t n) {
  const auto* p = static_cast<const char*>(buf);
  std::size_t written = 0;
  while (written < n) {
    OVERLAPPED ov = at(offset + written);
    DWORD done = 0;
    if (!WriteFile(asHandle(handle_), p + written, DWORD(std::min(n - written, kChunk)), &done, &ov))
      return lastError();
    // A write that moves nothing would loop for ever, so it is reported as a write fault.
    if (done == 0) return winError(ERROR_WRITE_FAULT);
    written += done;
  }
  return {};
}

SystemError File::size(std::uint64_t& out) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(asHandle(handle_), &size)) return lastError();
  out = std::uint64_t(size.QuadPart);
  return {};
}

SystemError File::truncate(std::uint64_t size) {
  LARGE_INTEGER to;
  to.QuadPart = LONGLONG(size);
  // Every read and write names its offset, so moving the file pointer here
  // disturbs nothing.
  if (!SetFilePointerEx(asHandle(handle_), to, nullptr, FILE_BEGIN) || !SetEndOfFile(asHandle(handle_)))
    return lastError();
  return {};
}

// Windows has one flush for both data and attributes.
SystemError File::syncData() { return sync(); }

SystemError File::sync() {
  if (!FlushFileBuffers(asHandle(handle_))) return lastError();
  return {};
}

SystemError File::identity(FileIdentity& out) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(asHandle(handle_), &info)) return lastError();
  out.volume = info.dwVolumeSerialNumber;
  out.file = (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return {};
}

#else

// On POSIX both std::filesystem and the system calls report errno values.
SystemError fromErrorCode(const std::error_code& ec) { return ec ? fromErrno(ec.value()) : SystemError{}; }

SystemError identify(const std::filesystem::path& path, FileIdentity& out) {
  struct stat st {};
  // stat follows symbolic links, so a link yields the identity of its target.
  if (::stat(path.c_str(), &st) != 0) return fromErrno(errno);
  out.volume = std::uint64_t(st.st_dev);
  out.file = std::uint64_t(st.st_ino);
  return {};
}

SystemError syncFolder(const std::filesystem::path& folder) {
  // An empty folder means the current directory; O_DIRECTORY refuses a path that is not a folder.
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return fromErrno(errno);
  int rc = ::fsync(fd);
  // errno is saved before close(), which could overwrite it.
  int e = errno;
  ::close(fd);
  // Some file systems cannot sync a folder; the rename itself stood.
  if (rc != 0 && e != EINVAL && e != ENOTSUP) return fromErrno(e);
  return {};
}

unsigned long processId() { return static_cast<unsigned long>(::getpid()); }

// Closing first drops this File's descriptor and lock; the source is left with -1.
File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

bool File::isOpen() const { return fd_ >= 0; }

SystemError File::open(const std::filesystem::path& path, Open how) {
  close();
  // O_CLOEXEC keeps the descriptor out of child processes.
  int flags = O_CLOEXEC | (how == Open::Read ? O_RDONLY : O_RDWR);
  if (how == Open::Create) flags |= O_CREAT;
  if (how == Open::CreateNew) flags |= O_CREAT | O_EXCL;
  // A new file of ours only ever replaces a record file, so it gets the
  // permissions SQLite gives those.
  int fd = ::open(path.c_str(), flags, how == Open::CreateNew ? 0644 : 0666);
  if (fd < 0) return fromErrno(errno);
  struct stat st {};
  // A read-only open of a folder succeeds on POSIX, so fstat catches it and the descriptor is
  // closed before reporting IsFolder.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return fromErrno(EISDIR);
  }
  fd_ = fd;
  return {};
}

void File::close() {
  if (fd_ >= 0) ::close(fd_);  // also drops the lock
  fd_ = -1;
}

SystemError File::lock(LockKind kind) {
  // LOCK_NB returns at once instead of waiting. flock locks the whole file and belongs to the open
  // file description, so two opens in one process refuse each other.
  if (::flock(fd_, (kind == LockKind::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) return {};
  SystemError e = fromErrno(errno);
  // Only EWOULDBLOCK means the lock is held elsewhere; other failures keep the kind fromErrno
  // gave.
  if (e.code == EWOULDBLOCK) e.kind = Kind::Locked;
  return e;
}

SystemError File::readAt(std::uint64_t offset, void* buf, std::size_t n, std::size_t& got) {
  got = 0;
  auto* p = static_cast<char*>(buf);
  while (got < n) {
    // pread leaves the descriptor's offset alone. The loop retries after EINTR and continues after
    // a short read.
    ssize_t r = ::pread(fd_, p + got, n - got, off_t(offset + got));
    if (r < 0) {
      if (errno == EINTR) continue;
      return fromErrno(errno);
    }
    // Zero bytes means the end of the file, leaving `got` short.
    if (r == 0) break;
    got += std::size_t(r);
  }
  return {};
}

SystemError File::writeAt(std::uint64_t offset, const void* buf, std::size_t n) {
  const auto* p = static_cast<const char*>(buf);
  std::size_t done = 0;
  while (done < n) {
    ssize_t r = ::pwrite(fd_, p + done, n - done, off_t(offset + done));
    if (r < 0) {
      if (errno == EINTR) continue;
      return fromErrno(errno);
    }
    // A pwrite that moves nothing would loop for ever, so it is reported as EIO.
    if (r == 0) return fromErrno(EIO);
    done += std::size_t(r);
  }
  return {};
}

SystemError File::size(std::uint64_t& out) {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return fromErrno(errno);
  out = std::uint64_t(st.st_size);
  return {};
}

SystemError File::truncate(std::uint64_t size) {
  if (::ftruncate(fd_, off_t(size)) != 0) return fromErrno(errno);
  return {};
}

SystemError File::syncData() {
  // fdatasync flushes the content and what is needed to read it back, such as the size, but can
  // skip times.
  if (::fdatasync(fd_) != 0) return fromErrno(errno);
  return {};
}

SystemError File::sync() {
  if (::fsync(fd_) != 0) return fromErrno(errno);
  return {};
}

// Device and inode number identify the open file even after a rename.
SystemError File::identity(FileIdentity& out) {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return fromErrno(errno);
  out.volume = std::uint64_t(st.st_dev);
  out.file = std::uint64_t(st.st_ino);
  return {};
}

#endif

}  // namespace tdx::platform
