#pragma once
// The change log of an offer import ("LOG.DBF"): recreated empty by every
// import with its heading row, then one row per row or line read, filled
// when that offer's net price was lowered to the registry price, telling
// why when the row was not imported, and blank otherwise; at the end copied
// to "LOG.XLS" and made into the workbook "LOG.xlsx" for the spreadsheet.

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "exchange/dbf_record.h"
#include "records/layouts.h"
#include "transfer/dbf_file.h"

namespace tdx::rt { class Context; }

namespace tdx::transfer {

class ChangeLog {
 public:
  explicit ChangeLog(const std::filesystem::path& folder);

  // The table, for the run's list of files.
  DbfFile& file() { return file_; }

  // Anew and empty, held, with its heading row; failures go to the stop box.
  void recreate(rt::Context& ctx);

  // The record of the row being imported: cleared, then filled when a price
  // was lowered.
  dbf::Record& record() { return record_; }
  void clearRecord() { record_.clear(); }
  // A lowered price as the dBase import logs it: from the imported row.
  void fillFromRow(const dbf::Record& row, const Paralela& capped);
  // As the semicolon import logs it: the registry's name, the line's
  // identifier, the offer as imported.
  void fillFromLine(const Zdravnet& registry, std::string_view idzdr, const Decimal& offered,
                    const Paralela& capped);

  // A row left out: "Vrstica 3 ni uvožena: <why>" in IMEZD (cut to its
  // 100 characters), beside the row's item code and identifier as written,
  // so that the log still has one row per row read and says what happened
  // to each. `why` is UTF-8; the texts of the row are Windows-1250.
  void fillNotImported(std::uint64_t line, std::string_view why, std::string_view sifr, std::string_view idzdr);

  // Appends the record, filled or blank; a failure goes to the stop box.
  bool append(rt::Context& ctx);

  // The new log in place of the previous one (written whole, like the
  // exports' tables: a killed import leaves the previous log), then its
  // spreadsheet copies. A log that was not recreated is only copied. The
  // workbook's path is returned.
  std::filesystem::path complete(rt::Context& ctx);
  // "LOG.XLS", replacing an earlier copy whole; a copy that fails is not
  // told (a spreadsheet may hold the old one open). Then the workbook
  // "LOG.xlsx", whose failure is told; its path is returned.
  std::filesystem::path copyForSpreadsheet(rt::Context& ctx);

 private:
  DbfFile file_;
  dbf::Record record_;
};

// The copy under the spreadsheet's old extension.
inline constexpr const char* kLogCopyName = "LOG.XLS";

}  // namespace tdx::transfer
