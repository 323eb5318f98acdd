/*
 * Copies a table byte for byte, in 256 KiB blocks, from a file opened under a shared lock into one
 * created or emptied under an exclusive lock, and syncs it before closing. Any read, write or sync
 * failure closes and deletes the target and returns the failing file's error.
 */
#include "exchange/table_copy.h"

#include <string>
#include <system_error>

#include "exchange/raw_file.h"

namespace tdx::dbf {

bool copyTable(const std::filesystem::path& from, const std::filesystem::path& to, err::Error& error) {
  error.clear();
  RawFile source;
  if (!source.open(from, RawFile::Open::Read, Share::DenyNone)) {
    error = source.error();
    return false;
  }
  RawFile target;
  if (!target.open(to, RawFile::Open::Create, Share::DenyAll) || !target.truncate(0)) {
    error = target.error();
    return false;
  }
  auto abandon = [&](const err::Error& e) {
    target.close();
    std::error_code ignored;
    std::filesystem::remove(to, ignored);
    error = e;
    return false;
  };
  std::string buffer(256 * 1024, '\0');
  std::uint64_t offset = 0;
  for (;;) {
    std::size_t got = 0;
    if (!source.readAt(offset, buffer.data(), buffer.size(), got)) return abandon(source.error());
    if (got == 0) break;
    // The same offset serves both files, so the target mirrors the source block for block.
    if (!target.writeAt(offset, buffer.data(), got)) return abandon(target.error());
    offset += got;
  }
  if (!target.sync()) return abandon(target.error());
  target.close();
  return true;
}

}  // namespace tdx::dbf
