#pragma once
// Numbers written as text in the exchange files: the numeric columns of the
// dBase tables and the price fields of the semicolon file.
//
// The rule: optional leading blanks, an optional "-", digits, optionally one
// decimal separator ("," or "." alike, so 12,5 and 12.5 are the same value)
// and more digits. Reading stops at the first character that does not fit;
// a text without digits reads as 0 ("abc", "", "-", "*****"). No thousands
// separators, no "+", no exponent: "1.5E3" reads as 1.5 and " 7x" as 7.
//
// The result is exact (never through a double). A number has room for 37
// significant digits: a longer integer part keeps its leading 37 digits and
// the rest of the text is not read, and decimals beyond what fits next to the
// integer part (at most 18) are dropped. No column or field holds such a
// value, so storing it still fails visibly instead of passing as another
// plausible number; rounding to the places of any field is unaffected.

#include <optional>
#include <string_view>

#include "records/decimal.h"

namespace tdx {

Decimal readNumber(std::string_view text);

// The offer imports must not take part of a text for the whole: a
// spreadsheet's "1.234,5678" would read as 1.234 and a heading "NCENA" as
// 0, both without a word. This reading accepts only blanks around one
// number of the rule above (digits on at least one side of the separator)
// and blanks alone, which read as 0; anything else is nullopt.
std::optional<Decimal> readWholeNumber(std::string_view text);
// The same test without the reading, for a field whose value is read
// already.
bool isWholeNumber(std::string_view text);

}  // namespace tdx
