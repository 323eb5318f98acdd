#pragma once
// The parts of a workbook the reader needs besides its first sheet: where
// that sheet is (the package relationships and the workbook's list of
// sheets), the shared texts its cells point to, and which cell styles show
// a number as a percentage.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/workbook_zip.h"
#include "records/errors.h"

namespace tdx::xlsx {

struct WorkbookParts {
  std::string sheet;          // "xl/worksheets/sheet1.xml"
  std::string sharedStrings;  // empty when the workbook has none
  std::string styles;         // likewise
};

// The first sheet in the workbook's order, with its workbook's shared texts
// and styles. False (error in `e`) when the package does not say.
bool findParts(Zip& zip, WorkbookParts& out, err::Error& e);

// The part a relationship's target names, from the part that holds the
// relationship ("" for the package): "xl/workbook.xml" and
// "worksheets/sheet1.xml" give "xl/worksheets/sheet1.xml".
std::string resolveTarget(std::string_view fromPart, std::string_view target);

// The shared texts, held in one block: a huge table costs its text and four
// bytes a text, and is refused beyond 128 MiB of text or 16 million texts.
// A text longer than 32 KiB (no cell of ours comes near) is kept only as
// "too long".
class SharedStrings {
 public:
  bool load(Zip& zip, const std::string& part, err::Error& e);
  std::size_t size() const { return ends_.size(); }
  std::string_view at(std::size_t i) const;
  bool tooLong(std::size_t i) const;

 private:
  std::string text_;
  std::vector<std::uint32_t> ends_;
  std::vector<std::uint32_t> tooLong_;  // indexes, ascending
};

// Per cell style (the `s` of a cell), whether it shows its number as a
// percentage: the built-in formats 0% and 0.00%, or a format of its own
// with a "%" outside quotes in its first section.
bool loadPercentStyles(Zip& zip, const std::string& part, std::vector<bool>& out, err::Error& e);
bool isPercentFormat(std::string_view formatCode);

// The longest text a cell keeps, in UTF-8 bytes.
inline constexpr std::size_t kMaxCellText = 32 * 1024;

}  // namespace tdx::xlsx
