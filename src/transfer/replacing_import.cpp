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
  // The offers file is not among the run's files: the import holds it
  // itself from its start until the new file has taken its place, which is
  // after the run has let its files go.
  def.files = {&log_.file(), FileId::Zdravnet};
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

  // Held exclusively from here to the moment the new file is in its place,
  // so that nobody (another window, another program) can change the offers
  // meanwhile and lose the change to the new file.
  RecordFile& offers = ctx().file(FileId::Paralela);
  bool held = offers.open(OpenMode::exclusive());
  hadOffers_ = held;
  if (!held) {
    switch (offers.error().code) {
      case err::FileNotFound:
        // No offers yet: there is nothing to keep, and nobody to ask to
        // close a window; the name is held all the same, made empty.
        held = offers.hold();
        break;
      case err::InvalidFile:
      case err::InvalidKey:
        // Not readable as offers, but somebody's file all the same: held by
        // its name, and kept as the backup whole, never overwritten.
        held = hadOffers_ = offers.hold();
        break;
      default:
        break;
    }
  }
  if (!held) {
    ui().message(rt::Message{"Opozorilo", "Zaprite vsa programska okna in poskusite znova!", rt::Icon::Stop,
                             {rt::btn::Ok}, 0});
    closingSteps(0);
    end();
    return;
  }

  if (auto e = newOffers_.begin()) ui().stopBox(rt::runtimeErrorText(e));
  BatchProcedure::begin();
}

void ReplacingImport::prepare(rt::BatchRun&) { log_.recreate(ctx()); }

const Zdravnet* ReplacingImport::medicine(std::string_view idzdr) { return findMedicine(ctx(), registry_, idzdr); }

namespace {
std::string codeShown(std::string_view sifr) { return cp1250::toUtf8(cp1250::trimLeft(cp1250::trimRight(sifr))); }
}  // namespace

void ReplacingImport::addOffer(const RowNames& row) {
  if (newOffers_.add(ctx().buf(FileId::Paralela))) {
    ++added_;
    return;
  }
  refuse(row, newOffers_.error());
  // A new file that cannot take rows will take no later row either.
  if (failureOfTheFile(newOffers_.error())) run().stopOnFailure();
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
  // The offers file is still held as it was; now the new one takes its
  // place (a cancelled run's too, with the rows imported so far), the old
  // one kept as the newest backup. A run stopped on a failure leaves the
  // offers and the backups as they were.
  RecordFile& offers = ctx().file(FileId::Paralela);
  std::int64_t rows = 0;
  bool replaced = false;
  if (!run.state().failed) {
    if (hadOffers_) moveBackupsOn(ctx().records());
    if (auto e = newOffers_.finish(offers, hadOffers_ ? kNewestBackup : "", rows)) ui().stopBox(rt::runtimeErrorText(e));
    else replaced = true;
  }
  if (!replaced) {
    newOffers_.discard();
    offers.close();
    ui().message(rt::Message{"Napaka",
                             "Uvoz se je ustavil ob napaki po " + std::to_string(added_ + leftOut_) +
                                 " vrsticah; ponudbe so ostale nespremenjene.",
                             rt::Icon::Stop, {rt::btn::Ok}, 0});
  }
  run.state().rowCounter = rows;
  closingSteps(rows);
}

void ReplacingImport::closingSteps(std::int64_t rows) {
  reportImportCount(ctx(), "Dodanih: ", rows, fileRead());
  reportRowsLeftOut(ctx(), leftOut_);
  const auto workbook = log_.complete(ctx());
  if (texts_.opensLogCopy) rt::openDocument(ctx(), workbook.filename().string());
}

}  // namespace tdx::transfer
