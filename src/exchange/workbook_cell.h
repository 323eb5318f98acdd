#pragma once
// One cell of a sheet as the reader meets it, and what it puts into a field
// of a row: the rules of workbook_reader.h for a single cell.

#include <cstdint>
#include <string>
#include <string_view>

#include "exchange/dbf_record.h"

namespace tdx::xlsx {

struct Cell {
  // As the sheet stores it.
  enum class Kind { Empty, Number, Text, Boolean, Error, NotCalculated };
  Kind kind = Kind::Empty;
  // Number: the plain decimal text (cellNumberText), or the stored text
  // when it is none. Text: UTF-8. Boolean: "TRUE" or "FALSE". Error: its
  // value ("#DIV/0!"). NotCalculated: the formula.
  std::string value;
  bool tooLong = false;   // a Text longer than any cell of ours, cut

  void clear() {
    kind = Kind::Empty;
    value.clear();
    tooLong = false;
  }
  // Nothing in it but blanks.
  bool blank() const;
};

// Puts the cell into column `col` of the row, or marks the field with what
// keeps it from going there.
void putCell(const Cell& cell, int col, dbf::Record& row);

}  // namespace tdx::xlsx
