/*
 * Turns a typed code point into UTF-8; characterBytes rejects control characters, surrogates and
 * values past U+10FFFF, then calls cp1250::fromUtf8.
 */
#include "runtime/typed_character.h"

#include "records/cp1250.h"

namespace tdx::rt {

std::string characterUtf8(char32_t c) {
  std::string out;
  cp1250::appendUtf8(out, c);
  return out;
}

std::optional<std::string> characterBytes(char32_t c) {
  if (c < 0x20 || c == 0x7F || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return std::nullopt;
  return cp1250::fromUtf8(characterUtf8(c));
}

}  // namespace tdx::rt
