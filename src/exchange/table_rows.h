#pragma once
// The rows of an exchange table in file order, whichever file holds them: a
// dBase table, or the first sheet of a workbook whose heading row names the
// table's columns. An import reads its rows through this and does not care
// which of the two it has.
//
// Each row arrives as a record of the table's layout: texts in Windows-1250
// cut to their columns, numbers exact with the text they were read from
// (Record::numberText), and what could not be read marked on its field
// (Record::problem) for the reader of the row to judge.

#include <cstdint>

#include "exchange/dbf_record.h"
#include "records/errors.h"

namespace tdx::dbf {

class Table;

class RowReader {
 public:
  virtual ~RowReader() = default;
  // Starts again at the first row.
  virtual bool rewind() = 0;
  // The next row; false at the end (33) or when the file cannot be read
  // further (any other error, with the reason in driverText).
  virtual bool readNext(Record& row) = 0;
  // The row last read as the file's own program numbers it: the record
  // number of a table (deleted rows counted), the row of a sheet.
  virtual std::uint32_t rowNumber() const = 0;
  // Progress: the bytes of the file behind the rows read so far, of all.
  virtual std::uint64_t bytesRead() const = 0;
  virtual std::uint64_t totalBytes() const = 0;
  virtual const err::Error& error() const = 0;
};

// A dBase table's live rows.
class TableRows final : public RowReader {
 public:
  explicit TableRows(Table& table) : table_(&table) {}
  bool rewind() override;
  bool readNext(Record& row) override;
  std::uint32_t rowNumber() const override;
  std::uint64_t bytesRead() const override;
  std::uint64_t totalBytes() const override;
  const err::Error& error() const override;

 private:
  Table* table_;
};

}  // namespace tdx::dbf
