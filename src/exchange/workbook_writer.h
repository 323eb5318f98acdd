#pragma once
// A workbook (Office Open XML, ".xlsx") of one of our tables, written with
// libxlsxwriter in its constant-memory mode: each row goes to a temporary
// file as it comes, so memory does not grow with the rows.
//
// One sheet, named as the table. The first row holds the column names
// (bold, frozen, with an autofilter over all rows); each row of the table
// follows. Numbers are numeric cells formatted with their column's
// decimals ("0.0000"; a rate in percent as "0.00 %", the value staying the
// percent itself, as in the table); texts are text cells in Unicode,
// without the padding; blank texts are empty cells. Each column carries its
// format, so a value typed in later keeps it (a bar code with a leading
// zero stays text). Columns are as wide as their widest value, within
// reason.
//
// A number is handed over as the double nearest to it, which every reader
// of workbooks (ours among them, see cell_number.h) reads back as the same
// value: our columns have at most 15 significant digits.
//
// The workbook goes to its place only when closed: it is written beside it
// under a temporary name, made durable and renamed over it, so a failed or
// abandoned one leaves the previous workbook as it was.

#include <cstdint>
#include <filesystem>
#include <memory>

#include "exchange/dbf_layout.h"
#include "exchange/dbf_record.h"
#include "records/errors.h"

namespace tdx::xlsx {

class Writer {
 public:
  Writer();
  ~Writer();  // abandons an unclosed workbook
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  bool create(const std::filesystem::path& path, const dbf::Layout& layout);
  // A row of the layout's record.
  bool append(const dbf::Record& row);
  // Writes the workbook and puts it in place.
  bool close();
  void abandon();
  std::uint32_t rows() const;
  const err::Error& error() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The workbook of a dBase table: every live row of the table at `table`
// (read under a shared lock, so a table still being written is refused with
// 32), into `workbook`.
bool writeTableWorkbook(const std::filesystem::path& table, const dbf::Layout& layout,
                        const std::filesystem::path& workbook, err::Error& error);

}  // namespace tdx::xlsx
