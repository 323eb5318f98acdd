/*
 * Turns a cell's stored number text into plain decimal text without going through a double. The
 * sign, the digits without leading zeros, and the count of digits before the point are collected.
 * An exponent or a percentage only moves that point. The digits are then rounded to 15 significant
 * and written out again. Also converts cell references such as "AB12" to 1-based column and row
 * numbers and back.
 */
#include "exchange/cell_number.h"

#include <cstdint>

namespace tdx::xlsx {

namespace {

constexpr int kSignificant = 15;
constexpr int kMaxIntegerDigits = 30;
// Below 10^-24 a value is 0 at the places of every field, and readNumber
// keeps 18 decimals at most anyway.
constexpr int kMinExponent = -24;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view trimmed(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

std::optional<std::string> cellNumberText(std::string_view stored, bool percent) {
  std::string_view s = trimmed(stored);
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  // The digits without the point; `point` digits of them are before it.
  std::string digits;
  long point = 0;
  bool any = false;
  for (; i < s.size() && isDigit(s[i]); ++i, any = true) {
    if (digits.empty() && s[i] == '0') continue;  // leading zeros say nothing
    digits += s[i];
    ++point;
  }
  if (i < s.size() && s[i] == '.') {
    for (++i; i < s.size() && isDigit(s[i]); ++i, any = true) {
      // Zeros right after the point move it left: "0.0045" gives digits "45" and point -2, written
      // back as "0.0045".
      if (digits.empty() && s[i] == '0') {
        --point;
        continue;
      }
      digits += s[i];
    }
  }
  if (!any) return std::nullopt;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e')) {
    ++i;
    bool negativeExponent = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negativeExponent = s[i++] == '-';
    // "1E" and "1E-" are refused here; "1Ex" fails at the end-of-text check below.
    if (i == s.size()) return std::nullopt;
    long exponent = 0;
    for (; i < s.size() && isDigit(s[i]); ++i)
      if (exponent < 100000) exponent = exponent * 10 + (s[i] - '0');
    point += negativeExponent ? -exponent : exponent;
  }
  if (i != s.size()) return std::nullopt;
  // Times 100 only moves the point: "0.095" becomes "9.5".
  if (percent) point += 2;

  // 15 significant digits, the first dropped one deciding (half away from
  // zero: the text is exact, so a 5 there is at least half).
  if (digits.size() > std::size_t(kSignificant)) {
    // "9.199999999999999" has 16 digits; the 16th is 9, so the 15 kept are rounded up. The carry
    // turns the nines to zeros and the 1 into 2, and after stripping zeros "92" with point 1 gives
    // "9.2".
    const bool up = digits[std::size_t(kSignificant)] >= '5';
    digits.resize(std::size_t(kSignificant));
    if (up) {
      std::size_t k = digits.size();
      while (k > 0 && digits[k - 1] == '9') digits[--k] = '0';
      // All fifteen digits were nines: the value becomes 1 followed by zeros, one place longer, so
      // the point moves one to the right.
      if (k == 0) {
        digits.insert(digits.begin(), '1');
        digits.pop_back();
        ++point;
      } else {
        ++digits[k - 1];
      }
    }
  }
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  // Returning "0" here also keeps a "-0" from being written.
  if (digits.empty() || point < kMinExponent) return std::string("0");
  if (point > kMaxIntegerDigits) return std::nullopt;

  std::string out = negative ? "-" : "";
  const long n = long(digits.size());
  // Example: digits "125" with point 2 give "12.5", with point 5 give "12500", and with point -1
  // give "0.0125".
  if (point <= 0) {
    out += "0.";
    out.append(std::size_t(-point), '0');
    out += digits;
  } else if (point >= n) {
    out += digits;
    out.append(std::size_t(point - n), '0');
  } else {
    out.append(digits, 0, std::size_t(point));
    out += '.';
    out.append(digits, std::size_t(point));
  }
  return out;
}

bool parseCellReference(std::string_view ref, int& column, std::uint32_t& row) {
  std::size_t i = 0;
  long col = 0;
  // Reads at most four letters; a fifth is then not a digit and fails the end check below.
  for (; i < ref.size() && i < 4; ++i) {
    char c = ref[i];
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (c < 'A' || c > 'Z') break;
    col = col * 26 + (c - 'A' + 1);
  }
  if (i == 0 || col > kMaxColumns) return false;
  std::uint64_t r = 0;
  const std::size_t digitsAt = i;
  for (; i < ref.size() && isDigit(ref[i]); ++i) {
    r = r * 10 + std::uint64_t(ref[i] - '0');
    // Checking inside the loop keeps r from overflowing on a long run of digits.
    if (r > kMaxRows) return false;
  }
  // Refuses "A" (no digits), "A1x" (text after the digits) and "A0" (row 0).
  if (i != ref.size() || i == digitsAt || r == 0) return false;
  column = int(col);
  row = std::uint32_t(r);
  return true;
}

std::string columnLetters(int column) {
  std::string s;
  // Bijective base 26: for 27, (27-1)%26 gives "A", then (27-1)/26 = 1 gives another "A", so "AA".
  // Zero or a negative column gives "".
  for (; column > 0; column = (column - 1) / 26) s.insert(s.begin(), char('A' + (column - 1) % 26));
  return s;
}

}  // namespace tdx::xlsx
