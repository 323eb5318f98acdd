#include "exchange/workbook_cell.h"

#include "records/cp1250.h"

namespace tdx::xlsx {

namespace {

using Problem = dbf::Record::Problem;

// What a message shows of a cell: its start, when it is long.
std::string shown(std::string_view utf8) {
  constexpr std::size_t kShown = 80;
  if (utf8.size() <= kShown) return std::string(utf8);
  std::size_t n = kShown;
  while (n > 0 && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80) --n;
  return std::string(utf8.substr(0, n)) + "…";
}

}  // namespace

bool Cell::blank() const {
  if (kind == Kind::Empty) return true;
  if (kind != Kind::Text || tooLong) return false;
  return value.find_first_not_of(" \t\r\n") == std::string::npos;
}

void putCell(const Cell& cell, int col, dbf::Record& row) {
  const dbf::Column& column = row.layout().columns[std::size_t(col)];
  switch (cell.kind) {
    case Cell::Kind::Empty:
      return;
    case Cell::Kind::Error:
      return row.setProblem(col, Problem::ErrorValue, shown(cell.value));
    case Cell::Kind::NotCalculated:
      return row.setProblem(col, Problem::NotCalculated, shown(cell.value));
    default:
      break;
  }
  if (cell.tooLong) return row.setProblem(col, Problem::TooLong, shown(cell.value));
  std::string bad;
  auto bytes = cp1250::fromUtf8(cell.value, &bad);
  if (!bytes) return row.setProblem(col, Problem::OutsideCodePage, shown(cell.value));
  if (column.type == dbf::ColumnType::Numeric) {
    // As written: the importer's strict reading judges it.
    row.setNumberAsRead(col, *bytes);
    return;
  }
  // Blanks after a text are the padding of every text column; blanks
  // before it are the text's own.
  std::string_view text = cp1250::trimRight(*bytes);
  if (text.size() > std::size_t(column.width)) return row.setProblem(col, Problem::TooLong, shown(cell.value));
  row.setText(col, text);
}

}  // namespace tdx::xlsx
