// uvparaladd: every offer replaced by the rows of "PARALDBF.DBF" (or of the
// newer workbook "PARALDBF.xlsx", see offer_table.h), each capped at the
// registry price, each lowered price in the change log.

#include <optional>
#include <string>

#include "records/price_rules.h"
#include "runtime/context.h"
#include "transfer/export_steps.h"
#include "transfer/import_steps.h"
#include "transfer/imports.h"
#include "transfer/offer_rows.h"
#include "transfer/offer_table.h"
#include "transfer/paraldbf_columns.h"
#include "transfer/replacing_import.h"
#include "transfer/source_check.h"
#include "transfer/table_source.h"

namespace tdx::transfer {

namespace {

// Fills the replacing import's hooks for the table: the file list, the source, the check before
// the run and the conversion of one table row into one offer.
class OffersReplacingImport final : public ReplacingImport {
 public:
  OffersReplacingImport(rt::Context& ctx, const rt::Options& options)
      : ReplacingImport(ctx, options,
                        {"uvparaladd", "Datoteka paralela.dat bo izbrisana! Dodani bodo zapisi iz paraldbf.dbf...", true}),
        table_(ctx.folder()),
        source_(table_) {}

 private:
  rt::BatchRunDef definition() override {
    rt::BatchRunDef def = baseDefinition();
    // The table goes second, right after the first file of the base definition, which therefore
    // must list at least one file.
    def.files.insert(def.files.begin() + 1, &table_);
    return def;
  }

  rt::BatchSource& source() override { return source_; }

  std::optional<std::string> unusableSource() override { return table_.unusable(); }
  std::string fileRead() const override { return table_.fileChosen(); }
  // Names the file actually read, the table or the workbook, where the fixed text passed to the
  // base always names paraldbf.dbf.
  std::string warning() const override {
    return "Datoteka paralela.dat bo izbrisana! Dodani bodo zapisi iz " + table_.messageName() + "...";
  }

  void row(rt::BatchRun&) override {
    const dbf::Record& row = source_.row();
    const ParaldbfColumns& col = paraldbfColumns();
    // The row's number and its codes as read are kept for the messages and the log, also when the
    // row is refused.
    const RowNames names{source_.recordNumber(), row.text(col.sifr), row.text(col.idzdr)};
    RecordBuffer& buf = ctx().buf(FileId::Paralela);
    // Buffer and log record start empty on every row, so nothing of the previous row carries over.
    buf.clear();
    log().clearRecord();
    // A row with a number that cannot be read is left out before any field is set: it is told and
    // logged, never added.
    if (auto bad = badNumberInRow(row)) {
      tellRowLeftOut(ctx(), table_.messageName(), names.line, notANumber(*bad));
      leaveOut(names, notANumber(*bad));
      log().append(ctx());
      return;
    }
    Paralela& offer = buf.as<Paralela>();
    err::Error refused = setOfferItemFromRow(row, offer);
    // Prices are set only once the item fields took; the first refusal skips every later step.
    if (!refused) refused = setOfferPricesFromRow(row, offer);
    if (!refused) {
      // The rules get the registry record or none; an overflow refuses the row, and a lowered
      // price is logged with the row's own values.
      auto priced = price::applyImportRules(offer, medicine(offer.idzdr.raw()));
      if (priced.overflow) refused = err::Error::driver(err::FieldOverflow, 0, priced.overflow->message());
      else if (priced.lowered) log().fillFromRow(row, offer);
    }
    if (refused) refuse(names, refused);
    else addOffer(names);
    // One log record goes out for every row, whether it was refused or added.
    log().append(ctx());
  }

  OfferTable table_;
  TableSource source_;
};

}  // namespace

std::unique_ptr<rt::Procedure> makeOffersReplacingImport(rt::Context& ctx, const rt::Options& options) {
  return std::make_unique<OffersReplacingImport>(ctx, options);
}

}  // namespace tdx::transfer
