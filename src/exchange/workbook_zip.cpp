/*
 * Wraps a minizip handle. open checks the path and opens the archive; openPart finds an entry
 * without regard to case, checks its header and starts inflating it; read streams it, counting
 * bytes against the limit, and checks the CRC at the end. One part is open at a time: has,
 * openPart and close end it first. Every error starts with the file's name.
 */
#include "exchange/workbook_zip.h"

#include <minizip/unzip.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "exchange/exchange_error.h"

namespace tdx::xlsx {

namespace {
unzFile zipOf(void* h) { return static_cast<unzFile>(h); }
// minizip's case-sensitivity argument, where 2 means without case.
constexpr int kCaseInsensitive = 2;
}  // namespace

Zip::~Zip() { close(); }

bool Zip::fail(const std::string& why) {
  error_ = exchangeFailure(err::InvalidFile, name_ + ": " + why);
  return false;
}

bool Zip::open(const std::filesystem::path& path) {
  close();
  error_.clear();
  name_ = path.filename().string();
  std::error_code ec;
  auto status = std::filesystem::status(path, ec);
  // A path whose status cannot be read counts as missing (ENOENT).
  if (ec || !std::filesystem::exists(status)) {
    error_ = systemFailure(ENOENT, name_);
    return false;
  }
  if (!std::filesystem::is_regular_file(status)) return fail("not a file");
  // Whether the system lets us read it, told as the system tells it: the
  // zip library only says that it could not.
  if (std::FILE* probe = std::fopen(path.string().c_str(), "rb")) {
    std::fclose(probe);
  } else {
    error_ = systemFailure(errno, name_);
    return false;
  }
  handle_ = unzOpen64(path.string().c_str());
  if (!handle_) return fail("not a workbook (no zip archive)");
  return true;
}

void Zip::close() {
  closePart();
  if (handle_) unzClose(zipOf(handle_));
  handle_ = nullptr;
}

bool Zip::has(const std::string& part) {
  // Locating a file moves minizip's current entry, so the part being read must be closed first.
  closePart();
  return handle_ && unzLocateFile(zipOf(handle_), part.c_str(), kCaseInsensitive) == UNZ_OK;
}

bool Zip::openPart(const std::string& part, std::uint64_t limit) {
  closePart();
  error_.clear();
  if (!handle_) return fail("not open");
  part_ = part;
  if (unzLocateFile(zipOf(handle_), part.c_str(), kCaseInsensitive) != UNZ_OK) return fail("has no part " + part);
  unz_file_info64 info{};
  if (unzGetCurrentFileInfo64(zipOf(handle_), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
    return fail("part " + part + " is damaged");
  // Bit 0 of the entry's general-purpose flag marks encryption.
  if (info.flag & 1) return fail("part " + part + " is encrypted");
  // The limit is named in whole MiB: 64 << 20 shows as 64.
  if (info.uncompressed_size > limit)
    return fail("part " + part + " is larger than " + std::to_string(limit >> 20) + " MiB");
  if (unzOpenCurrentFile(zipOf(handle_)) != UNZ_OK) return fail("part " + part + " cannot be unpacked");
  partOpen_ = true;
  partSize_ = info.uncompressed_size;
  partRead_ = 0;
  limit_ = limit;
  return true;
}

bool Zip::read(char* buffer, std::size_t n, std::size_t& got) {
  got = 0;
  if (!partOpen_) return fail("no part open");
  // unzReadCurrentFile takes an unsigned count, so a request is cut to 1 GiB.
  if (n > 1u << 30) n = 1u << 30;
  int r = unzReadCurrentFile(zipOf(handle_), buffer, unsigned(n));
  if (r < 0) return fail("part " + part_ + " is damaged (unpacking failed)");
  // got stays 0 and true is returned, which callers read as the end.
  if (r == 0) {
    // The end: only now can the CRC tell whether the bytes were the ones
    // that were packed.
    partOpen_ = false;
    if (unzCloseCurrentFile(zipOf(handle_)) != UNZ_OK) return fail("part " + part_ + " is damaged (CRC)");
    return true;
  }
  partRead_ += std::uint64_t(r);
  // The stated size can differ from what inflates, so the bytes actually read are bounded too.
  if (partRead_ > limit_) return fail("part " + part_ + " unpacks to more than " + std::to_string(limit_ >> 20) + " MiB");
  got = std::size_t(r);
  return true;
}

void Zip::closePart() {
  // A part left before its end is closed without its CRC deciding anything.
  if (partOpen_ && handle_) unzCloseCurrentFile(zipOf(handle_));
  partOpen_ = false;
}

}  // namespace tdx::xlsx
