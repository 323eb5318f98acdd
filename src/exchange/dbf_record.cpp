/*
 * Holds one dBase row in memory. All character columns share one blank-padded byte string, and
 * each column also has a slot for its exact decimal, the bytes a number was read from, and an
 * entry in a short list of problems. Each typed accessor first calls checked, which throws
 * logic_error for a missing index or a wrong column type, and then reads or writes its slot.
 * Setting a number in memory drops the bytes it was read from, and clear resets everything for the
 * next row of the same layout.
 */
#include "exchange/dbf_record.h"

#include <stdexcept>

#include "exchange/number_text.h"

namespace tdx::dbf {

// Character columns are packed back to back and numeric ones get -1. For kLog, IMEZD starts at 0,
// IDZDR at 100 and SIFR at 106, so text_ is 114 blanks.
Record::Record(const Layout& layout)
    : layout_(&layout), numbers_(layout.columns.size()), asRead_(layout.columns.size()) {
  int offset = 0;
  for (const auto& c : layout.columns) {
    textOffset_.push_back(c.type == ColumnType::Character ? offset : -1);
    if (c.type == ColumnType::Character) offset += c.width;
  }
  text_.assign(std::size_t(offset), ' ');
}

int Record::column(std::string_view name) const {
  if (auto i = layout_->find(name)) return *i;
  throw std::logic_error(std::string(layout_->label) + " has no column " + std::string(name));
}

// The bounds check here also protects the textOffset_, numbers_ and asRead_ indexing that follows
// it.
const Column& Record::checked(int col, ColumnType type) const {
  if (col < 0 || std::size_t(col) >= layout_->columns.size())
    throw std::logic_error(std::string(layout_->label) + " has no column " + std::to_string(col));
  const Column& c = layout_->columns[std::size_t(col)];
  if (c.type != type)
    throw std::logic_error(std::string(layout_->label) + "." + std::string(c.name) + " is not a " +
                           (type == ColumnType::Character ? "character" : "numeric") + " column");
  return c;
}

std::string_view Record::text(int col) const {
  const Column& c = checked(col, ColumnType::Character);
  // A view into the record's own bytes, not a copy, padding included.
  return std::string_view(text_).substr(std::size_t(textOffset_[std::size_t(col)]), std::size_t(c.width));
}

void Record::setText(int col, std::string_view bytes) {
  const Column& c = checked(col, ColumnType::Character);
  auto width = std::size_t(c.width);
  auto n = bytes.size() < width ? bytes.size() : width;
  auto at = std::size_t(textOffset_[std::size_t(col)]);
  // "AB" in a column 6 wide becomes "AB" and four blanks; a 10-byte value in a column 8 wide keeps
  // its first 8 bytes.
  text_.replace(at, n, bytes.data(), n);
  text_.replace(at + n, width - n, width - n, ' ');
}

const Decimal& Record::number(int col) const {
  checked(col, ColumnType::Numeric);
  return numbers_[std::size_t(col)];
}

void Record::setNumber(int col, const Decimal& value) {
  checked(col, ColumnType::Numeric);
  numbers_[std::size_t(col)] = value;
  // Otherwise numberText would still return the old field's bytes for a value that has changed.
  asRead_[std::size_t(col)].clear();
}

void Record::setNumberAsRead(int col, std::string_view field) {
  checked(col, ColumnType::Numeric);
  numbers_[std::size_t(col)] = readNumber(field);
  asRead_[std::size_t(col)].assign(field);
}

std::string_view Record::numberText(int col) const {
  checked(col, ColumnType::Numeric);
  return asRead_[std::size_t(col)];
}

void Record::setNumberFromDouble(int col, double value) {
  const Column& c = checked(col, ColumnType::Numeric);
  // The column's decimals come from the layout, so 9.456 in a column with 2 decimals is held as
  // 9.46.
  numbers_[std::size_t(col)] = Decimal::fromDouble(value, c.decimals);
  asRead_[std::size_t(col)].clear();
}

// Checks only the index, not the type, since a problem can concern a column of either kind. A
// second problem for the same column replaces the first.
void Record::setProblem(int col, Problem problem, std::string_view shown) {
  if (col < 0 || std::size_t(col) >= layout_->columns.size())
    throw std::logic_error(std::string(layout_->label) + " has no column " + std::to_string(col));
  for (auto& p : problems_)
    if (p.col == col) {
      p.problem = problem;
      p.shown.assign(shown);
      return;
    }
  problems_.push_back({col, problem, std::string(shown)});
}

// Returns None for any column without an entry, an index out of range included, since nothing is
// checked here.
Record::Problem Record::problem(int col) const {
  for (const auto& p : problems_)
    if (p.col == col) return p.problem;
  return Problem::None;
}

std::string_view Record::problemText(int col) const {
  for (const auto& p : problems_)
    if (p.col == col) return p.shown;
  return {};
}

// The layout and the length of text_ stay, so offsets computed in the constructor remain valid.
void Record::clear() {
  text_.assign(text_.size(), ' ');
  for (auto& n : numbers_) n = Decimal();
  for (auto& t : asRead_) t.clear();
  problems_.clear();
  deleted_ = false;
}

}  // namespace tdx::dbf
