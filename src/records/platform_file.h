#pragma once
// The one place where the files this program reads and writes itself (the
// exchange tables, the locks on the record files, the temporary files of a
// replacement) meet the operating system. Everything that differs between
// POSIX and Windows is in platform_file.cpp; the code above it is the same on
// both.
//
// Locking is advisory and covers the whole file: a shared lock is refused
// while another holder has the exclusive one, an exclusive lock while anybody
// else holds it at all. It belongs to the open file, so two opens inside one
// program refuse each other just as two programs do. On Windows the lock is
// one byte far beyond the end of any file, so that it never blocks a read or
// a write, and the file is opened sharing everything, so that the lock alone
// decides; a program that opens the file with a share mode of its own (a
// spreadsheet) still refuses us, and that is reported as a lock.
//
// Paths are std::filesystem paths: wide characters on Windows, so that
// names outside the system's code page work there too.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

namespace tdx::platform {

// A failure in the system's own terms, with the meaning callers act on.
struct SystemError {
  enum class Kind {
    None,
    NotFound,      // the file is missing
    NoPath,        // a folder on the way is missing (or is no folder)
    Denied,        // no permission, or a read-only file system or file
    Locked,        // someone else holds a lock (or a share mode) that excludes ours
    Exists,        // a new file was wanted and the name is taken
    IsFolder,      // the path names a folder
    Other,
  };
  Kind kind = Kind::None;
  int code = 0;      // errno, or GetLastError() on Windows
  std::string text;  // the system's description of `code` (UTF-8)

  explicit operator bool() const { return kind != Kind::None; }
};

// The failure an errno value stands for (the C library keeps errno on
// Windows too).
SystemError fromErrno(int errnum);
// The failure a std::filesystem error stands for: errno values on POSIX,
// Windows' own codes there.
SystemError fromErrorCode(const std::error_code& ec);

// What identifies a file whatever name it is reached by.
struct FileIdentity {
  std::uint64_t volume = 0, file = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The identity of the file `path` names. On POSIX this opens nothing: closing
// any descriptor of a file drops every POSIX lock the process holds on it,
// SQLite's included.
SystemError identify(const std::filesystem::path& path, FileIdentity& out);

// Makes a rename in `folder` durable where the system allows it (POSIX
// folders can be synced; Windows has no such step).
SystemError syncFolder(const std::filesystem::path& folder);

// This process's id, for names of temporary files that must not collide with
// those of another running copy.
unsigned long processId();

enum class LockKind { Shared, Exclusive };

class File {
 public:
  enum class Open {
    Read,       // an existing file, for reading
    ReadWrite,  // an existing file
    Create,     // read-write, made when missing
    CreateNew,  // read-write, made here; Exists when the name is taken
  };

  File() = default;
  ~File() { close(); }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;

  // A folder is refused (IsFolder) on every system alike.
  SystemError open(const std::filesystem::path& path, Open how);
  void close();  // also drops the lock
  bool isOpen() const;

  // Takes the lock without waiting: Locked when refused. Changing a held
  // lock gives it up first (as flock does on Linux), so a refused upgrade
  // leaves no lock; take the shared one back if it is still wanted.
  SystemError lock(LockKind kind);

  // Reads up to n bytes; `got` is short only at the end of the file.
  SystemError readAt(std::uint64_t offset, void* buf, std::size_t n, std::size_t& got);
  SystemError writeAt(std::uint64_t offset, const void* buf, std::size_t n);
  SystemError size(std::uint64_t& out);
  SystemError truncate(std::uint64_t size);
  // The content (syncData) or the content and every attribute (sync) on the
  // disk; Windows has the one flush for both.
  SystemError syncData();
  SystemError sync();
  SystemError identity(FileIdentity& out);

 private:
#ifdef _WIN32
  void* handle_ = reinterpret_cast<void*>(-1);  // INVALID_HANDLE_VALUE
  bool locked_ = false;
  bool lockedExclusive_ = false;
#else
  int fd_ = -1;
#endif
};

}  // namespace tdx::platform
