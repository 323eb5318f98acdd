/*
 * Reads the Server entry of the [Store] section from a settings file's text, one line at a time,
 * with views into the text rather than copies. Each line is trimmed, blank and comment lines are
 * skipped, and a section header decides whether the entries after it count. The first Server entry
 * in a Store section is kept. Any later one, or one that is empty, too long or holds a control
 * character, turns the result into an error that names its line.
 */
#include "app/store_setting.h"

namespace tdx::app {

namespace {

// A trailing carriage return is dropped too, so "\r\n" line ends read like "\n".
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Folds only ASCII A to Z; every other byte, UTF-8 included, must match exactly.
bool sameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

StoreSetting parseStoreSetting(std::string_view text) {
  StoreSetting out;
  // Without this, a byte-order mark would stay on the first line and hide a "[Store]" header
  // written there.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  bool inStore = false;
  int lineNo = 0;
  int foundAt = 0;
  while (!text.empty()) {
    ++lineNo;
    std::size_t eol = text.find('\n');
    std::string_view raw = text.substr(0, eol);
    // On a last line without a line end, npos takes the rest of the text and empties it, which
    // ends the loop.
    text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
    std::string_view line = trim(raw);
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      // Any header, even one not closed by "]", ends a Store section; "[ store ]" still matches
      // because the inside is trimmed.
      inStore = line.back() == ']' && sameNoCase(trim(line.substr(1, line.size() - 2)), "Store");
      continue;
    }
    if (!inStore) continue;
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos || !sameNoCase(trim(line.substr(0, eq)), "Server")) continue;
    // Drops any server kept so far, so a refused result never carries a connection string beside
    // its error.
    auto fail = [&](const std::string& why) {
      out.server.reset();
      out.error = "line " + std::to_string(lineNo) + ": " + why;
      return out;
    };
    // Line numbers start at 1, so foundAt stays 0 until a Server entry is met.
    if (foundAt) return fail("a second Server entry in [Store] (the first is on line " + std::to_string(foundAt) + ")");
    foundAt = lineNo;
    if (raw.size() > kMaxSettingLine)
      return fail("the Server entry is longer than " + std::to_string(kMaxSettingLine) + " bytes");
    std::string_view value = trim(line.substr(eq + 1));
    if (value.empty()) return fail("the Server entry of [Store] is empty");
    for (unsigned char c : value)
      if (c < 0x20 || c == 0x7F) return fail("the Server entry holds a control character");
    out.server = std::string(value);
  }
  return out;
}

}  // namespace tdx::app
