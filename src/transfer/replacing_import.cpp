#include "transfer/replacing_import.h"

#include "records/cp1250.h"
#include "records/store.h"
#include "runtime/context.h"
#include "runtime/error_text.h"
#include "runtime/stdfiles.h"
#include "runtime/ui.h"
#include "transfer/exchange_names.h"
#include "transfer/export_steps.h"
#include "transfer/import_steps.h"
#include "transfer/offer_backups.h"
#include "transfer/source_check.h"

namespace tdx::transfer {

ReplacingImport::ReplacingImport(rt::Context& ctx, const rt::Options& options, Texts texts)
    : BatchProcedure(ctx, options), texts_(std::move(texts)), log_(ctx.folder()), newOffers_(ctx.records()) {}

rt::BatchRunDef ReplacingImport::baseDefinition() {
  rt::BatchRunDef def;
  def.name = texts_.name;
  def.userText = "Poteka uvoz podatkov...";
  def.batchSize = 1000;
  def.files = {&log_.file(), FileId::Paralela, FileId::Zdravnet};
  def.readAhead = true;
  def.ownClosing = rt::OwnClosing::AfterWindowClosed;
  return def;
}

void ReplacingImport::begin() {
  if (auto why = unusableSource()) {
    ui().message(rt::Message{"Napaka", sourceRefusal(*why), rt::Icon::Stop, {rt::btn::Ok}, 0});
    end();
    return;
  }
  // The import goes on however this is closed.
  ui().message(rt::Message{"Obvestilo", warning(), rt::Icon::Stop, {rt::btn::Ok}, 0});

  RecordFile& offers = ctx().file(FileId::Paralela);
  if (offers.open(OpenMode::exclusive())) {
    if (!offers.close()) ui().stopBox(rt::runtimeErrorText(offers.error()));
    if (auto e = backUpOffers(ctx().records())) ui().stopBox(rt::runtimeErrorText(e));
  } else {
    switch (offers.error().code) {
      case err::FileNotFound:
        // No offers yet: there is nothing to keep, and nobody to ask to
        // close a window.
        break;
      case err::InvalidFile:
      case err::InvalidKey:
        // Not readable as offers, but somebody's file all the same: it goes
        // to the backup whole, never overwritten.
        if (auto e = backUpOffers(ctx().records())) ui().stopBox(rt::runtimeErrorText(e));
        break;
      default:
        ui().message(rt::Message{"Opozorilo", "Zaprite vsa programska okna in poskusite znova!", rt::Icon::Stop,
                                 {rt::btn::Ok}, 0});
        closingSteps(0);
        end();
        return;
    }
  }

  // The offers file stays empty and held for the whole run; the rows fill
  // the new file beside it, which takes its place at the end.
  if (!offers.create() || !offers.open(OpenMode::exclusive()) || !offers.stream())
    ui().stopBox(rt::runtimeErrorText(offers.error()));
  if (auto e = newOffers_.begin()) ui().stopBox(rt::runtimeErrorText(e));
  BatchProcedure::begin();
}

void ReplacingImport::prepare(rt::BatchRun&) { log_.recreate(ctx()); }

const Zdravnet* ReplacingImport::medicine(std::string_view idzdr) { return findMedicine(ctx(), registry_, idzdr); }

namespace {
std::string codeShown(std::string_view sifr) { return cp1250::toUtf8(cp1250::trimLeft(cp1250::trimRight(sifr))); }
}  // namespace

void ReplacingImport::addOffer(const RowNames& row) {
  if (!newOffers_.add(ctx().buf(FileId::Paralela))) refuse(row, newOffers_.error());
}

void ReplacingImport::refuse(const RowNames& row, const err::Error& e) {
  reportFailedRow(ctx(), e, codeShown(row.sifr));
  leaveOut(row, rt::runtimeErrorText(e));
}

void ReplacingImport::leaveOut(const RowNames& row, std::string_view why) {
  log_.clearRecord();
  log_.fillNotImported(row.line, why, row.sifr, row.idzdr);
  ++leftOut_;
}

void ReplacingImport::finish(rt::BatchRun& run) {
  // The run has let the (empty) offers file go; the new one takes its
  // place, or the offers file stays empty and the backup holds the offers.
  std::int64_t rows = 0;
  if (auto e = newOffers_.finish(rows)) ui().stopBox(rt::runtimeErrorText(e));
  run.state().rowCounter = rows;
  closingSteps(rows);
}

void ReplacingImport::closingSteps(std::int64_t rows) {
  reportImportCount(ctx(), "Dodanih: ", rows, fileRead());
  reportRowsLeftOut(ctx(), leftOut_);
  const auto workbook = log_.copyForSpreadsheet(ctx());
  if (texts_.opensLogCopy) rt::openDocument(ctx(), workbook.filename().string());
}

}  // namespace tdx::transfer
