#pragma once
// An exchange table of the working folder as a batch run holds it: the
// table under its name (in any case), opened with recovery like a record
// file, recreated empty by the exports, and its indexes rebuilt at the end.
//
// A recreated table is written whole or not at all: its rows and its
// indexes go into files under staged names (staged_files.h), and only
// putInPlace() gives them the real names, together. Until then the previous
// table and indexes stay as they were, held by the run so that a second
// export is refused while one runs, and a killed or failed run leaves
// them so.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "exchange/dbf_layout.h"
#include "exchange/dbf_table.h"
#include "exchange/raw_file.h"
#include "runtime/foreign_file.h"
#include "transfer/staged_files.h"

namespace tdx::transfer {

class DbfFile : public rt::ForeignFile {
 public:
  DbfFile(const std::filesystem::path& folder, const dbf::Layout& layout);

  dbf::Table& table() { return table_; }
  const dbf::Layout& layout() const { return *layout_; }
  // The real name, whatever is being written.
  const std::filesystem::path& path() const { return path_; }

  std::string messageName() const override;
  bool isOpen() const override { return table_.isOpen(); }
  // Opens the real table (after completing what a killed run left).
  bool open() override;
  // A missing table made empty, whole.
  bool create() override;
  bool close() override;
  void send(std::string_view command) override { table_.send(command); }
  const err::Error& error() const override { return error_; }

  // The exports' recreation: the previous table held with all others
  // denied (a table someone has open refuses the recreation, 32), a new
  // empty one under a staged name, held with all others denied for the
  // appends. False when that failed (error() tells why).
  bool recreate();
  bool recreated() const { return staged_.active(); }

  // Appends one row; false with error() when it was refused or could not
  // be written (a failed batch may take earlier rows with it, see rows()).
  bool append(const dbf::Record& row);
  // Rows of this open that are in the table: appended and not lost to a
  // failed write. Still valid after close().
  std::uint32_t rows() const { return table_.recordCount() - rowsAtOpen_; }

  // Closes the table, opens it again with all others denied, rebuilds
  // every index of its layout from all rows and closes it. False with the
  // first failure in error(). A recreated table's indexes are staged with it.
  bool rebuildIndexes();

  // A recreated table (and its indexes) under the real names, replacing
  // the previous ones; nothing to do for a table that was not recreated.
  bool putInPlace();
  // A recreated table given up: the previous one stays.
  void discard();

 private:
  bool fail(const err::Error& e);
  bool openWith(const std::filesystem::path& path, OpenMode mode);
  // Where the rows go: the staged table while recreated, else the real one.
  const std::filesystem::path& current() const { return staged_.active() ? stagedPath_ : path_; }

  const dbf::Layout* layout_;
  std::filesystem::path path_;
  dbf::Table table_;
  std::uint32_t rowsAtOpen_ = 0;
  StagedFiles staged_;
  std::filesystem::path stagedPath_;
  RawFile previous_;  // the table being replaced, held until it is
  err::Error error_;
};

}  // namespace tdx::transfer
