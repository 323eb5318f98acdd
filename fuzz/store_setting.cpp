// The settings entry that names a tender's server: any settings file either
// names a server, names none, or is refused with a line and a reason; a
// server it names is one line of printable text, never empty.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/store_setting.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto s = tdx::app::parseStoreSetting(text);
  if (!s) {
    if (s.server || s.error.rfind("line ", 0) != 0) std::abort();
    return 0;
  }
  if (!s.server) return 0;
  if (s.server->empty() || s.server->size() > tdx::app::kMaxSettingLine) std::abort();
  for (unsigned char c : *s.server)
    if (c < 0x20 || c == 0x7F) std::abort();
  if (s.server->front() == ' ' || s.server->back() == ' ') std::abort();
  return 0;
}
