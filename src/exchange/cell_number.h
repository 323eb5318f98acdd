#pragma once
// The numbers of workbook cells, read without ever becoming a double.
//
// A spreadsheet keeps a number as a binary double and writes it into the
// sheet as decimal text of up to 17 significant digits ("9.199999999999999"
// for 9.2, "1E-05", "0.30000000000000004"). A double carries 15 significant
// decimal digits faithfully; the digits after them are the binary tail, not
// anything a person typed. So a cell is read from its text exactly and then
// rounded half away from zero to 15 significant digits: every number of up
// to 15 significant digits (each column of our tables: at most 14 digits,
// KOLI's 15) comes back as itself, whichever writer wrote its double and
// with how many digits.
//
// And the other way: the double a writer gets for a value of our columns is
// the one nearest to it (Decimal::toDouble), so it reads back exactly. Why:
// for x of at most 15 significant digits, the nearest double lies within
// 2^-53 |x| of x, a ninth of a unit of x's 15th digit at most; printing it
// with 16 digits ("%.16G", libxlsxwriter) moves it by half a unit of the
// 16th digit, with 17 or the shortest text that reads back by less. So the
// text is within 0.17 units of x's last digit, and rounding it to 15
// digits gives x.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tdx::xlsx {

// The plain decimal text ("-12.5", "0.0001", "1234") of a cell's stored
// number, times 100 when `percent` (the cell shows its value as a percentage
// and our columns hold the percentage itself). nullopt when the text is not
// a number ("NaN", "INF", "12,5", junk) or when its integer part would have
// more than 30 digits.
std::optional<std::string> cellNumberText(std::string_view stored, bool percent = false);

// A cell reference "AB12": column (1-based, A = 1) and row (1-based).
// False when it is not one or lies beyond the largest sheet a spreadsheet
// has (column XFD = 16384, row 1048576).
bool parseCellReference(std::string_view ref, int& column, std::uint32_t& row);
inline constexpr int kMaxColumns = 16384;
inline constexpr std::uint32_t kMaxRows = 1048576;

// "A", "Z", "AA" for columns 1, 26, 27.
std::string columnLetters(int column);

}  // namespace tdx::xlsx
