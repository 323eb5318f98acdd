#pragma once
// The offers table the offer imports read: the workbook "PARALDBF.xlsx"
// when there is one saved after "PARALDBF.DBF" (the bidder edited the
// exported workbook and sends it back as it is), otherwise the dBase table
// as ever, created empty when missing. Either way its rows are those of the
// table's layout, so the imports do not care which one they read.
//
// A workbook's heading must name every column whose blank would change a
// stored offer: the item and the medicine, and every number and the unit an
// update writes. The other texts (name, holder, packaging, bar code, term)
// and the columns no import reads may be left out.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "exchange/table_rows.h"
#include "exchange/workbook_reader.h"
#include "runtime/foreign_file.h"
#include "transfer/dbf_file.h"

namespace tdx::transfer {

inline constexpr std::string_view kOfferTableRequired[] = {"SKUP",   "POSK", "SKLOP",   "SIFR", "IDZDR", "NCENA",
                                                           "POPUST", "PDDV", "KFAKTOR", "SORT", "PAKIR", "EM"};

class OfferTable : public rt::ForeignFile {
 public:
  // Chooses between the two files as they stand now.
  explicit OfferTable(const std::filesystem::path& folder);

  bool isWorkbook() const { return workbook_; }
  const std::filesystem::path& path() const;
  // The file read as it stands in the folder ("PARALDBF.xlsx"), for the
  // closing message, when there was a choice (a workbook beside the table,
  // newer or not); empty when there was none.
  std::string fileChosen() const { return hadChoice_ ? path().filename().string() : std::string(); }
  // Why it cannot be imported, in the words of source_check.h, or nullopt.
  // A workbook's sheet is unpacked whole against its checksum: a zip
  // damaged anywhere is found before anything has changed.
  std::optional<std::string> unusable() const;
  // Its rows; valid once open.
  dbf::RowReader& rows();

  std::string messageName() const override;
  bool isOpen() const override;
  bool open() override;
  // A workbook is never made here: only the table is created when missing.
  bool create() override;
  bool close() override;
  void send(std::string_view command) override;
  const err::Error& error() const override;

 private:
  DbfFile table_;
  dbf::TableRows tableRows_;
  std::filesystem::path workbookPath_;
  xlsx::SheetReader sheet_;
  bool workbook_ = false;
  bool hadChoice_ = false;
  err::Error error_;
};

}  // namespace tdx::transfer
