#pragma once
// The first sheet of a workbook (Office Open XML, ".xlsx") read as the rows
// of one of our tables, streamed: the sheet is never held whole, only its
// shared texts and the styles of its cells.
//
// The heading row is the first row with anything in it. Its names find the
// layout's columns in any order (without regard to case and to blanks
// around them); columns of other names are passed over, and a column of the
// layout that the heading does not name stays blank or 0 in every row.
// Every later row with something in one of the found columns is a row of
// the table; empty ones, those after the last included, are passed over.
//
// A cell is read as the spreadsheet stored it: a number from its decimal
// text (cell_number.h; a percentage as the percent it shows), a text in
// Windows-1250 (a number column gets it as written, for the strict reading
// of its importer), a formula by the value it was last calculated to.
// What a column cannot take is marked on its field (Record::Problem): an
// error value ("#DIV/0!"), a formula never calculated, a letter outside
// the code page, a text wider than a text column. A sheet that is not what
// it claims (damaged zip or XML, a cell beyond XFD1048576, rows out of
// order, a shared text that is not there) is refused whole: 47 with the
// place and the reason.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string_view>

#include "exchange/dbf_layout.h"
#include "exchange/table_rows.h"

namespace tdx::xlsx {

class SheetReader final : public dbf::RowReader {
 public:
  SheetReader();
  ~SheetReader() override;
  SheetReader(const SheetReader&) = delete;
  SheetReader& operator=(const SheetReader&) = delete;

  // Opens the workbook and reads its heading. 2 when missing, 5 when not
  // permitted; 47 when it is no workbook we can read, when a name stands
  // twice in the heading or when the heading lacks a column of `required`.
  bool open(const std::filesystem::path& path, const dbf::Layout& layout,
            std::span<const std::string_view> required = {});
  void close();
  bool isOpen() const;
  // The sheet row of the heading (1 in a workbook we wrote).
  std::uint32_t headingRow() const;
  // Whether the sheet arrived as it was packed: its every byte unpacked and
  // held against the zip's checksum, without reading the XML (a tenth of
  // the time), and without moving the reading of the rows. 47 with the
  // reason when not.
  bool checkPacking();

  bool rewind() override;
  bool readNext(dbf::Record& row) override;
  std::uint32_t rowNumber() const override;
  // In bytes of the sheet's XML.
  std::uint64_t bytesRead() const override;
  std::uint64_t totalBytes() const override;
  const err::Error& error() const override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tdx::xlsx
