/*
 * Holds the steps that exports and imports share: stop boxes and summaries, finishing a recreated
 * table, and writing its workbook. putExportInPlace drives DbfFile through its last two steps and
 * relies on the run's failed flag. Once that flag is set, every later step is skipped and the
 * staged files are discarded. Workbooks are written under a staged name and renamed, the same way
 * the tables are.
 */
#include "transfer/export_steps.h"

#include <string>

#include "exchange/exchange_error.h"
#include "exchange/workbook_writer.h"
#include "runtime/batch_run.h"
#include "runtime/context.h"
#include "runtime/error_text.h"
#include "runtime/ui.h"
#include "transfer/dbf_file.h"
#include "transfer/exchange_names.h"
#include "transfer/staged_files.h"

namespace tdx::transfer {

void reportFailedRow(rt::Context& ctx, const err::Error& e, std::string_view row) {
  ctx.ui().stopBox(rt::runtimeErrorText(e) + " " + std::string(row));
}

void reportRowsAdded(rt::Context& ctx, std::int64_t rows) {
  ctx.ui().message(rt::Message{"", "Dodanih: " + std::to_string(rows) + " zapisov!", rt::Icon::None, {rt::btn::Ok}, 0});
}

bool putExportInPlace(rt::Context& ctx, rt::BatchRun& run, DbfFile& target, bool withIndexes) {
  // Each failed step shows its own stop box and marks the run as failed, so the steps that follow
  // are skipped.
  auto step = [&](bool done) {
    if (done) return;
    ctx.ui().stopBox(rt::runtimeErrorText(target.error()));
    run.stopOnFailure();
  };
  // A run that already failed during the appends skips both steps and goes straight to discard.
  if (withIndexes && !run.state().failed) step(target.rebuildIndexes());
  if (!run.state().failed) step(target.putInPlace());
  if (!run.state().failed) return true;
  target.discard();
  reportExportStopped(ctx, target.messageName(), run.state().rowCounter);
  return false;
}

void reportExportStopped(rt::Context& ctx, std::string_view table, std::int64_t rows) {
  ctx.ui().message(rt::Message{"Napaka",
                               "Izvoz v " + std::string(table) + " se je ustavil ob napaki po " +
                                   std::to_string(rows) + " zapisih; datoteka je ostala, kot je bila.",
                               rt::Icon::Stop, {rt::btn::Ok}, 0});
}

// The codes listed below are failures of a row's values. Anything else, including unknown codes,
// counts as a failure of the file.
bool failureOfTheFile(const err::Error& e) {
  switch (e.code) {
    case err::None:
    case err::RecordNotFound:
    case err::DuplicateKey:
    case err::FieldOverflow:
    case err::ChangedByOther:
      return false;
    default:
      return true;
  }
}

namespace {

// Written whole beside the table: under a staged name, synced, then renamed,
// so that a killed run leaves the previous workbook and no half of a new one.
err::Error writeWorkbookWhole(const std::filesystem::path& table, const dbf::Layout& layout,
                              const std::filesystem::path& workbook) {
  // The staging happens in the workbook's own folder, so the final rename stays within that
  // folder.
  StagedFiles files(workbook.parent_path());
  if (auto e = files.begin()) return e;
  const auto staged = files.stage(workbook);
  err::Error e;
  if (!xlsx::writeTableWorkbook(table, layout, staged, e)) {
    nameRealFile(e, staged, workbook);
    return e;
  }
  return files.putInPlace();
}

}  // namespace

std::filesystem::path writeWorkbookOf(rt::Context& ctx, const std::filesystem::path& table, const dbf::Layout& layout) {
  // An existing workbook in any letter case is the one overwritten.
  const auto workbook = exchangePath(table.parent_path(), workbookName(layout));
  if (auto e = writeWorkbookWhole(table, layout, workbook))
    ctx.ui().message(rt::Message{"Opozorilo",
                                 "Delovnega zvezka " + workbook.filename().string() + " ni bilo mogoče zapisati (" +
                                     rt::runtimeErrorText(e) + ").",
                                 rt::Icon::Exclamation, {rt::btn::Ok}, 0});
  return workbook;
}

// For example, ("PARALDBF", "SIFR", "123456789", 8) gives "PARALDBF.SIFR: 123456789 does not fit
// C(8)" with FieldOverflow.
err::Error doesNotFit(std::string_view table, std::string_view column, std::string_view value, int width) {
  return exchangeFailure(err::FieldOverflow, std::string(table) + "." + std::string(column) + ": " +
                                                 std::string(value) + " does not fit C(" + std::to_string(width) +
                                                 ")");
}

}  // namespace tdx::transfer
