// uvparvdat: the prices of existing offers updated from the rows of
// "PARALDBF.DBF" (or of the newer workbook "PARALDBF.xlsx", see
// offer_table.h), each row matched to its item's offer of its medicine
// (see offer_of_row.h), capped at the registry price, each lowered price in
// the change log. The count is of the offers changed; the rows that changed
// nothing for want of an offer, or were refused, are told in the log.

#include <string>
#include <unordered_set>
#include <vector>

#include "records/medicine_index.h"
#include "records/price_rules.h"
#include "runtime/batch_procedure.h"
#include "runtime/context.h"
#include "runtime/error_text.h"
#include "runtime/stdfiles.h"
#include "runtime/ui.h"
#include "transfer/change_log.h"
#include "transfer/commit_pacer.h"
#include "transfer/exchange_names.h"
#include "transfer/export_steps.h"
#include "transfer/import_steps.h"
#include "transfer/imports.h"
#include "transfer/offer_of_row.h"
#include "transfer/offer_rows.h"
#include "transfer/offer_table.h"
#include "transfer/source_check.h"
#include "transfer/paraldbf_columns.h"
#include "transfer/table_source.h"

namespace tdx::transfer {

namespace {

class OffersUpdatingImport final : public rt::BatchProcedure {
 public:
  OffersUpdatingImport(rt::Context& ctx, const rt::Options& options)
      : BatchProcedure(ctx, options), log_(ctx.folder()), table_(ctx.folder()), source_(table_) {}

  void begin() override {
    // A workbook is checked before anything changes, the log included:
    // unlike the table it can be damaged where only unpacking it whole
    // tells, or lack a column that would blank a price of every offer.
    if (table_.isWorkbook())
      if (auto why = table_.unusable()) {
        ui().message(rt::Message{"Napaka", sourceRefusal(*why), rt::Icon::Stop, {rt::btn::Ok}, 0});
        end();
        return;
      }
    // Exclusively when nobody else has the offers open; otherwise the run
    // opens them shared and the offers may be edited meanwhile.
    RecordFile& offers = ctx().file(FileId::Paralela);
    heldAlone_ = offers.open(OpenMode::exclusive()) && offers.stream();
    BatchProcedure::begin();
  }

 private:
  rt::BatchRunDef definition() override {
    rt::BatchRunDef def;
    def.name = "uvparvdat";
    def.userText = "Poteka uvoz podatkov...";
    def.batchSize = 1000;
    def.files = {&log_.file(), &table_, FileId::Paralela, FileId::Zdravnet};
    def.readAhead = true;
    def.ownClosing = rt::OwnClosing::AfterWindowClosed;
    return def;
  }

  void prepare(rt::BatchRun&) override {
    log_.recreate(ctx());
    changed_.clear();
    pending_.clear();
    leftOut_ = 0;
    pacer_.start(heldAlone_);
  }

  rt::BatchSource& source() override { return source_; }

  void row(rt::BatchRun& run) override {
    RecordFile& offers = ctx().file(FileId::Paralela);
    if (!held_) {
      // The run's use and ours: the run lets the file go before our closing
      // steps, and those still have the last batch to commit.
      rt::useFile(ctx(), FileId::Paralela);
      held_ = true;
      offers.stream();
    }
    update(source_.row());
    log_.append(ctx());
    // A damaged or failing offers file is told once; every later row would
    // only fail the same way.
    if (fileFailed_) return run.stopOnFailure();
    if (lastOfBatch(run) && pacer_.dueAtBatchEnd()) commit();
  }

  void update(const dbf::Record& row) {
    const ParaldbfColumns& col = paraldbfColumns();
    RecordFile& offers = ctx().file(FileId::Paralela);
    RecordBuffer& buf = ctx().buf(FileId::Paralela);
    const std::uint64_t line = source_.recordNumber();
    const std::string code(cp1250::toUtf8(cp1250::trimRight(row.text(col.sifr))));
    auto leaveOut = [&](std::string_view why) {
      log_.clearRecord();
      log_.fillNotImported(line, why, row.text(col.sifr), row.text(col.idzdr));
      ++leftOut_;
    };
    log_.clearRecord();
    if (auto bad = badNumberInRow(row)) {
      tellRowLeftOut(ctx(), table_.messageName(), line, notANumber(*bad));
      return leaveOut(notANumber(*bad));
    }
    if (!offerOfRow_.find(offers, row, buf)) {
      if (offers.error().code != err::RecordNotFound) {
        reportFailedRow(ctx(), offers.error(), code);
        fileFailed_ = failureOfTheFile(offers.error());
        return leaveOut(rt::runtimeErrorText(offers.error()));
      }
      const std::string idzdr = cp1250::toUtf8(cp1250::trimRight(row.text(col.idzdr)));
      return leaveOut(idzdr.empty() ? "vrstica nima šifre zdravila (IDZDR)"
                                    : "nobena ponudba nima zdravila " + idzdr);
    }
    asRead_ = buf;
    Paralela& offer = buf.as<Paralela>();  // the found offer's bytes are new ones
    std::string notApplied;
    if (row.number(col.ncena).sign() > 0) {
      const Zdravnet* registered = findMedicine(ctx(), registry_, offer.idzdr.raw());
      // The offer form admits only these rates; a row with another one is
      // told and leaves its offer as it was.
      if (!price::allowedVatRate(row.number(col.pddv))) {
        ui().message(rt::Message{"Napaka", "Napačna stopnja DDV! Šifra zdravila: " + cp1250::toUtf8(row.text(col.sifr)),
                                 rt::Icon::Stop, {rt::btn::Ok}, 0});
        notApplied = "napačna stopnja DDV " + cp1250::toUtf8(cp1250::trimLeft(row.numberText(col.pddv)));
      } else if (!registered || registered->ncena.get().sign() < 0) {
        // Without the registry there are no derived prices: the row's pack
        // price beside the stored prices per unit would give the offer two
        // meanings at once, so it keeps its prices and the row is told.
        notApplied = "zdravila " + cp1250::toUtf8(offer.idzdr.view()) +
                     " ni v registru ali ima negativno ceno, cen ni mogoče izračunati";
      } else {
        err::Error refused = setOfferPricesFromRow(row, offer);
        if (!refused) {
          auto priced = price::applyImportRules(offer, registered);
          if (priced.overflow) refused = err::Error::driver(err::FieldOverflow, 0, priced.overflow->message());
          else if (priced.lowered) log_.fillFromRow(row, offer);
        }
        if (refused) {
          buf = asRead_;
          reportFailedRow(ctx(), refused, code);
          return leaveOut(rt::runtimeErrorText(refused));
        }
      }
    }
    // Written back even when unchanged, as the offer form would; only the
    // changed fields go in, so the keys on codes and names are not rewritten
    // for a change of prices.
    const bool changed = !(buf == asRead_);
    if (!offers.putChanged(buf, asRead_)) {
      reportFailedRow(ctx(), offers.error(), code);
      fileFailed_ = failureOfTheFile(offers.error());
      return leaveOut(rt::runtimeErrorText(offers.error()));
    }
    if (changed) pending_.push_back(offers.position().id);
    if (!notApplied.empty()) leaveOut(notApplied);
  }

  // Offers count once they are committed: a batch lost to a failed commit
  // is told and not counted. An offer changed by several rows counts once.
  void commit() {
    RecordFile& offers = ctx().file(FileId::Paralela);
    if (offers.flush()) changed_.insert(pending_.begin(), pending_.end());
    else if (!fileFailed_) ui().stopBox(rt::runtimeErrorText(offers.error()));  // a failed file is told once
    pending_.clear();
  }

  void finish(rt::BatchRun& run) override {
    if (held_) {
      commit();
      rt::releaseFile(ctx(), FileId::Paralela);
      held_ = false;
    }
    const auto rows = std::int64_t(changed_.size());
    run.state().rowCounter = rows;
    reportImportCount(ctx(), "Spremenjenih: ", rows, table_.fileChosen());
    if (run.state().failed)
      ui().message(rt::Message{"Napaka",
                               "Uvoz se je ustavil ob napaki; spremenjenih ponudb do tedaj: " + std::to_string(rows) +
                                   ".",
                               rt::Icon::Stop, {rt::btn::Ok}, 0});
    reportRowsLeftOut(ctx(), leftOut_);
    rt::openDocument(ctx(), log_.complete(ctx()).filename().string());
  }

  ChangeLog log_;
  MedicineIndex registry_;
  OfferOfRow offerOfRow_;
  OfferTable table_;
  TableSource source_;
  RecordBuffer asRead_{FileId::Paralela};
  CommitPacer pacer_;
  bool heldAlone_ = false;
  bool held_ = false;
  bool fileFailed_ = false;
  std::unordered_set<std::int64_t> changed_;  // offers by position
  std::vector<std::int64_t> pending_;         // changed, not yet committed
  std::int64_t leftOut_ = 0;
};

}  // namespace

std::unique_ptr<rt::Procedure> makeOffersUpdatingImport(rt::Context& ctx, const rt::Options& options) {
  return std::make_unique<OffersUpdatingImport>(ctx, options);
}

}  // namespace tdx::transfer
