/*
 * Reads decimal numbers exactly from text by gathering every digit into one integer and dividing
 * by a power of ten for the decimal places. readWholeNumber first checks with isWholeNumber that
 * the whole text is one number or blanks, then reads it with readNumber.
 */
#include "exchange/number_text.h"

namespace tdx {

namespace {
constexpr int kMaxDigits = 37;  // below 10^37 an __int128 never overflows
constexpr int kMaxDecimals = 18;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

// Example: " -12,50" gives units 1250 and places 2, so the result is -1250/100, which is -12.5.
Decimal readNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && text[i] == '-') {
    negative = true;
    ++i;
  }
  Decimal::Int units = 0;
  int significant = 0;  // digits in `units`, leading zeros not counted
  bool full = false;
  for (; i < text.size() && isDigit(text[i]); ++i) {
    // After 37 significant digits the integer part stops, and `full` keeps the decimal part from
    // being read at all.
    if (significant == kMaxDigits) {
      full = true;
      break;
    }
    units = units * 10 + (text[i] - '0');
    // Leading zeros do not count: "0007" leaves significant at 1.
    if (units != 0) ++significant;
  }
  int places = 0;
  if (!full && i < text.size() && (text[i] == ',' || text[i] == '.')) {
    for (++i; i < text.size() && isDigit(text[i]); ++i) {
      // Digits beyond 18 places or beyond the digit room are passed over without being added, so a
      // longer decimal part is cut, not rounded.
      if (places == kMaxDecimals || significant == kMaxDigits) continue;
      units = units * 10 + (text[i] - '0');
      ++places;
      if (units != 0) ++significant;
    }
  }
  return Decimal::ratio(negative ? -units : units, pow10i(places));
}

// Counts digits on both sides of the separator and allows blanks only before and after the number.
// "12,5 " passes; "1.234,5678" fails because a second separator follows "1.234".
bool isWholeNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  const std::size_t start = i;
  if (i < text.size() && text[i] == '-') ++i;
  std::size_t digits = 0;
  for (; i < text.size() && isDigit(text[i]); ++i) ++digits;
  if (i < text.size() && (text[i] == ',' || text[i] == '.'))
    for (++i; i < text.size() && isDigit(text[i]); ++i) ++digits;
  const std::size_t end = i;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i != text.size()) return false;
  // Without digits only blanks will do: "-", "." or "-," is a sign or a
  // point without a number.
  return digits > 0 || end == start;
}

std::optional<Decimal> readWholeNumber(std::string_view text) {
  if (!isWholeNumber(text)) return std::nullopt;
  return readNumber(text);
}

}  // namespace tdx
