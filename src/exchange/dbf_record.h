#pragma once
// One row of a dBase table in memory.
//
// Character columns are fixed-length Windows-1250 byte fields of the
// layout's width, blank-padded; numeric columns hold the exact decimal value.
// The tables were declared with doubles in memory; we keep the exact value
// and convert to a double only where a procedure asks for one (the *Double
// accessors, which round to the column's decimals on the way in).
//
// Columns are reached by index or by name (without regard to case). Asking
// for a column that is not in the layout, or for text of a numeric column, is
// a programming error and throws std::logic_error.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/dbf_layout.h"
#include "records/decimal.h"

namespace tdx::dbf {

class Record {
 public:
  explicit Record(const Layout& layout);

  const Layout& layout() const { return *layout_; }
  int column(std::string_view name) const;

  // The whole field, padding included.
  std::string_view text(int col) const;
  std::string_view text(std::string_view name) const { return text(column(name)); }
  // Byte for byte; a longer value is cut to the width, a shorter one padded.
  void setText(int col, std::string_view bytes);
  void setText(std::string_view name, std::string_view bytes) { setText(column(name), bytes); }

  const Decimal& number(int col) const;
  const Decimal& number(std::string_view name) const { return number(column(name)); }
  // Held as given; rounding to the column happens when the row is written,
  // and a value that does not fit is refused there.
  void setNumber(int col, const Decimal& value);
  void setNumber(std::string_view name, const Decimal& value) { setNumber(column(name), value); }
  // A numeric field read from a table: its value as readNumber gives it,
  // and the field's bytes as they stood (the table's width, which a
  // spreadsheet may have changed), for a reader that must not take
  // "1.234,5678" for its leading 1.234 (see readWholeNumber).
  void setNumberAsRead(int col, std::string_view field);
  // Those bytes; empty for a number set in memory.
  std::string_view numberText(int col) const;
  std::string_view numberText(std::string_view name) const { return numberText(column(name)); }

  double numberAsDouble(int col) const { return number(col).toDouble(); }
  // The double rounded half away from zero to the column's decimals;
  // throws DecimalOverflow for NaN, infinities and huge values.
  void setNumberFromDouble(int col, double value);

  // A field whose source held something the column cannot take as it
  // stands: a workbook cell with an error value, a formula never
  // calculated, a letter outside the code page, a text wider than the
  // column. The field itself stays blank or 0; the reader of the row
  // decides whether it needed that field. `shown` is the cell as the
  // spreadsheet holds it (UTF-8).
  enum class Problem : std::uint8_t { None, ErrorValue, NotCalculated, OutsideCodePage, TooLong };
  void setProblem(int col, Problem problem, std::string_view shown);
  Problem problem(int col) const;
  std::string_view problemText(int col) const;

  bool deleted() const { return deleted_; }
  void setDeleted(bool d) { deleted_ = d; }

  // Texts blank, numbers 0, not deleted.
  void clear();

 private:
  const Column& checked(int col, ColumnType type) const;
  const Layout* layout_;
  std::vector<int> textOffset_;  // per column, into text_; -1 for numeric columns
  std::string text_;
  std::vector<Decimal> numbers_;  // per column; unused for character columns
  std::vector<std::string> asRead_;  // per column: a number's bytes as read
  struct Unreadable {
    int col;
    Problem problem;
    std::string shown;
  };
  std::vector<Unreadable> problems_;  // rarely more than none
  bool deleted_ = false;
};

}  // namespace tdx::dbf
