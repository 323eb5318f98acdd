/*
 * Writes the change log of an offer import, one record at a time, through a single reusable
 * record. recreate() must come first: it stages a new empty table, holds it and writes the heading
 * row. For each row read, the caller clears the record, optionally fills it with fillFromRow,
 * fillFromLine or fillNotImported, and then calls append(). complete() closes the table and puts
 * the new log in place of the previous one. It then writes the "LOG.XLS" copy and the workbook,
 * whose path it returns. Failures go to the stop box and do not stop the later steps.
 */
#include "transfer/change_log.h"

#include <string>

#include "records/cp1250.h"
#include "runtime/context.h"
#include "runtime/error_text.h"
#include "runtime/ui.h"
#include "transfer/exchange_names.h"
#include "transfer/export_steps.h"
#include "transfer/paraldbf_columns.h"
#include "transfer/staged_files.h"

namespace tdx::transfer {

namespace {
constexpr const char* kHeading = "Seznam spremenjenih cen pri uvozu podatkov:";
}

ChangeLog::ChangeLog(const std::filesystem::path& folder) : file_(folder, dbf::kLog), record_(dbf::kLog) {}

// A still-open table is closed first, because the recreation replaces it under its real name.
void ChangeLog::recreate(rt::Context& ctx) {
  if (file_.isOpen()) file_.close();
  if (!file_.recreate()) {
    ctx.ui().stopBox(rt::runtimeErrorText(file_.error()));
    return;
  }
  // Held by someone else between the creation and the open.
  if (!file_.isOpen() && !file_.open()) {
    ctx.ui().stopBox(rt::runtimeErrorText(file_.error()));
    return;
  }
  // The heading goes into IMEZD of an otherwise blank record, and the record is cleared again so
  // that the first data row does not inherit it.
  record_.clear();
  record_.setText(logColumns().imezd, kHeading);
  append(ctx);
  record_.clear();
}

// Name, identifier, offered net price and the remaining fields come from the imported row. Only
// CENAJAZMP, the lowered price, comes from the capped record.
void ChangeLog::fillFromRow(const dbf::Record& row, const Paralela& capped) {
  const ParaldbfColumns& col = paraldbfColumns();
  const LogColumns& log = logColumns();
  record_.setText(log.imezd, row.text(col.imezd));
  record_.setText(log.idzdr, row.text(col.idzdr));
  record_.setNumber(log.cenajazmp, capped.ncena_az.get());
  record_.setNumber(log.ncena, row.number(col.ncena));
  record_.setNumber(log.popust, row.number(col.popust));
  record_.setNumber(log.pddv, row.number(col.pddv));
  record_.setText(log.sifr, row.text(col.sifr));
  record_.setNumber(log.skup, row.number(col.skup));
  record_.setNumber(log.posk, row.number(col.posk));
  record_.setNumber(log.sklop, row.number(col.sklop));
}

// Unlike fillFromRow, discount, VAT, code and groups come from the capped record. Its numeric item
// code is written as decimal text.
void ChangeLog::fillFromLine(const Zdravnet& registry, std::string_view idzdr, const Decimal& offered,
                             const Paralela& capped) {
  const LogColumns& log = logColumns();
  record_.setText(log.imezd, registry.imeregistr.view());  // its first 100 characters
  record_.setText(log.idzdr, idzdr);
  record_.setNumber(log.cenajazmp, capped.ncena_az.get());
  record_.setNumber(log.ncena, offered);
  record_.setNumber(log.popust, capped.popust.get());
  record_.setNumber(log.pddv, capped.pddv.get());
  record_.setText(log.sifr, std::to_string(capped.sifr.get()));
  record_.setNumber(log.skup, capped.skup.get());
  record_.setNumber(log.posk, capped.posk.get());
  record_.setNumber(log.sklop, capped.sklop.get());
}

void ChangeLog::fillNotImported(std::uint64_t line, std::string_view why, std::string_view sifr,
                                std::string_view idzdr) {
  const LogColumns& log = logColumns();
  // Built in UTF-8, for example "Vrstica 3 ni uvožena: …", and converted below one character at a
  // time.
  const std::string text = "Vrstica " + std::to_string(line) + " ni uvožena: " + std::string(why);
  // The reasons are ours and the texts they quote came from the file, so
  // they are all in the code page; a character that is not goes as "?".
  std::string bytes;
  // Each UTF-8 character is its lead byte plus the following bytes of the form 10xxxxxx. For "ž"
  // (0xC5 0xBE), n reaches 2 and both bytes go to fromUtf8 together.
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = 1;
    while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
    bytes += cp1250::fromUtf8(std::string_view(text).substr(i, n)).value_or("?");
    i += n;
  }
  record_.setText(log.imezd, bytes);
  record_.setText(log.sifr, sifr);
  record_.setText(log.idzdr, idzdr);
}

bool ChangeLog::append(rt::Context& ctx) {
  if (file_.append(record_)) return true;
  ctx.ui().stopBox(rt::runtimeErrorText(file_.error()));
  return false;
}

// A failed putInPlace is told but does not stop the copies, which then read whatever table sits
// under the real name.
std::filesystem::path ChangeLog::complete(rt::Context& ctx) {
  if (file_.isOpen()) file_.close();
  if (!file_.putInPlace()) ctx.ui().stopBox(rt::runtimeErrorText(file_.error()));
  return copyForSpreadsheet(ctx);
}

std::filesystem::path ChangeLog::copyForSpreadsheet(rt::Context& ctx) {
  // The copy's result is not checked.
  copyWhole(file_.path(), exchangePath(ctx.folder(), kLogCopyName));
  return writeWorkbookOf(ctx, file_.path(), dbf::kLog);
}

}  // namespace tdx::transfer
