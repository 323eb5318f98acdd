/*
 * Chooses once, at construction, between the workbook and the dBase table by their save times,
 * then forwards each ForeignFile call to the file chosen. The table side delegates to DbfFile. The
 * workbook side keeps its own error and opens a SheetReader against the required columns. rows()
 * returns the reader of the choice, so callers read the same layout either way.
 */
#include "transfer/offer_table.h"

#include <system_error>

#include "exchange/exchange_error.h"
#include "transfer/exchange_names.h"
#include "transfer/source_check.h"

namespace tdx::transfer {

namespace {

// A file saved after the other one; a missing one is older than any.
bool savedAfter(const std::filesystem::path& a, const std::filesystem::path& b) {
  // A workbook that cannot be inspected is not chosen. A missing table, or one whose time cannot
  // be read, counts as older, so the workbook wins.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(a, ec)) return false;
  auto ta = std::filesystem::last_write_time(a, ec);
  if (ec) return false;
  if (!std::filesystem::exists(b, ec)) return true;
  auto tb = std::filesystem::last_write_time(b, ec);
  return ec || ta > tb;
}

}  // namespace

OfferTable::OfferTable(const std::filesystem::path& folder)
    : table_(folder, dbf::kParaldbf),
      tableRows_(table_.table()),
      workbookPath_(exchangePath(folder, workbookName(dbf::kParaldbf))),
      workbook_(savedAfter(workbookPath_, table_.path())) {
  std::error_code ec;
  // Set for any workbook present, newer or not, so fileChosen also names the table when an older
  // workbook lay beside it.
  hadChoice_ = std::filesystem::exists(workbookPath_, ec);
}

const std::filesystem::path& OfferTable::path() const { return workbook_ ? workbookPath_ : table_.path(); }

std::optional<std::string> OfferTable::unusable() const {
  if (!workbook_) return unusableTable(table_.path(), dbf::kParaldbf);
  return unusableWorkbook(workbookPath_, dbf::kParaldbf, kOfferTableRequired);
}

dbf::RowReader& OfferTable::rows() {
  if (workbook_) return sheet_;
  return tableRows_;
}

std::string OfferTable::messageName() const {
  return workbook_ ? messageNameOf(workbookPath_) : table_.messageName();
}

bool OfferTable::isOpen() const { return workbook_ ? sheet_.isOpen() : table_.isOpen(); }

bool OfferTable::open() {
  if (!workbook_) return table_.open();
  error_.clear();
  if (sheet_.open(workbookPath_, dbf::kParaldbf, kOfferTableRequired)) return true;
  error_ = sheet_.error();
  return false;
}

bool OfferTable::create() {
  if (!workbook_) return table_.create();
  // The workbook was chosen because it existed, so a call to create means it has vanished since;
  // that is reported as not found rather than made.
  error_ = exchangeFailure(err::FileNotFound, workbookPath_.filename().string() + " is gone");
  return false;
}

bool OfferTable::close() {
  if (!workbook_) return table_.close();
  sheet_.close();
  return true;
}

void OfferTable::send(std::string_view command) {
  // Commands reach only the table; for a workbook they are dropped.
  if (!workbook_) table_.send(command);
}

const err::Error& OfferTable::error() const { return workbook_ ? error_ : table_.error(); }

}  // namespace tdx::transfer
