#pragma once
// The small value types of the store's interface: how a file is opened and
// where a record stands.

#include <cstdint>

namespace tdx {

enum class Access { ReadWrite, ReadOnly };
enum class Share { DenyNone, DenyWrite, DenyAll };
struct OpenMode {
  Access access = Access::ReadWrite;
  Share share = Share::DenyNone;
  static OpenMode shared() { return {}; }
  static OpenMode exclusive() { return {Access::ReadWrite, Share::DenyAll}; }
};

// Where a record stands in its file (its row id); 0 is no record.
struct Position {
  std::int64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const Position&) const = default;
};

}  // namespace tdx
