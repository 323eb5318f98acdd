#pragma once
// The zip container of a workbook, read part by part (minizip).
//
// A part is streamed in pieces and never held whole, and no part may
// inflate beyond the limit its reader gives (nor beyond the size its entry
// states): a small damaged or hostile file cannot make us decompress
// without end. Part names compare without case, as the package format says.
// Encrypted parts and a CRC that does not match are refused.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "records/errors.h"

namespace tdx::xlsx {

class Zip {
 public:
  Zip() = default;
  ~Zip();
  Zip(const Zip&) = delete;
  Zip& operator=(const Zip&) = delete;

  // 2 when missing, 47 when it is not a zip archive.
  bool open(const std::filesystem::path& path);
  void close();
  bool isOpen() const { return handle_ != nullptr; }

  // Is there a part of that name ("xl/workbook.xml")? Ends the reading of
  // the open part.
  bool has(const std::string& part);
  // Starts reading a part; 47 when it is missing, encrypted or stated
  // larger than `limit` bytes.
  bool openPart(const std::string& part, std::uint64_t limit);
  // Up to n bytes of the open part; 0 at its end (its CRC checked then).
  // False when the part is damaged or passes its limit.
  bool read(char* buffer, std::size_t n, std::size_t& got);
  void closePart();
  // The uncompressed size the open part's entry states, and how much of
  // it has been read.
  std::uint64_t partSize() const { return partSize_; }
  std::uint64_t partRead() const { return partRead_; }

  const err::Error& error() const { return error_; }
  // "PARALDBF.xlsx", the start of every reason.
  const std::string& name() const { return name_; }

 private:
  bool fail(const std::string& why);
  void* handle_ = nullptr;
  bool partOpen_ = false;
  std::string part_;
  std::uint64_t partSize_ = 0;
  std::uint64_t partRead_ = 0;
  std::uint64_t limit_ = 0;
  std::string name_;
  err::Error error_;
};

}  // namespace tdx::xlsx
