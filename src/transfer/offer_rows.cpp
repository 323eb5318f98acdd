/*
 * Turns a PARALDBF row or a semicolon-file line into offer fields, and checks beforehand that each
 * number field the imports read holds one number. Every setter works through a Filler, which
 * copies the offer and converts each value into that copy. On the first value that does not fit,
 * it records an error and ignores the rest. finish then copies the work back only when no error
 * was recorded. So a caller gets either the whole row applied or the offer untouched, with an
 * error naming the source column and the value.
 */
#include "transfer/offer_rows.h"

#include <cstdint>
#include <limits>

#include "exchange/csv_reader.h"
#include "exchange/exchange_error.h"
#include "exchange/number_text.h"
#include "records/cp1250.h"
#include "transfer/paraldbf_columns.h"

namespace tdx::transfer {

namespace {

// The value is shown exactly; one too large even for that text is shown as "?", so the failure is
// still reported.
err::Error doesNotFit(std::string_view source, const Decimal& value, std::string_view field) {
  std::string shown;
  try {
    shown = value.toExactString();
  } catch (const DecimalOverflow&) {
    shown = "?";
  }
  return exchangeFailure(err::FieldOverflow, std::string(source) + ": " + shown + " does not fit " + std::string(field));
}

template <class T>
bool wholeFits(const Decimal& whole) {
  // toInt64 yields nothing beyond 64 bits; the range test then checks the narrower type, so 40000
  // fails a 16-bit field (max 32767) and is refused rather than wrapped.
  auto v = whole.toInt64();
  return v && *v >= std::numeric_limits<T>::min() && *v <= std::numeric_limits<T>::max();
}

// Stores into a copy first, so a refusal leaves the offer as it was.
class Filler {
 public:
  explicit Filler(const Paralela& offer) : work_(offer) {}
  Paralela& work() { return work_; }
  const err::Error& error() const { return error_; }

  // Floating point to a 16-bit integer field, truncated toward zero.
  void truncated(Short& field, const Decimal& v, std::string_view source, const char* label) {
    // After a refusal every later call does nothing, so the error names the first field that
    // failed.
    if (error_) return;
    // The fit is tested on the truncated value, but a refusal shows the value as read.
    Decimal w = v.truncated();
    if (!wholeFits<std::int16_t>(w)) return refuse(source, v, label);
    field = std::int16_t(*w.toInt64());
  }
  void truncated(Long& field, const Decimal& v, std::string_view source, const char* label) {
    if (error_) return;
    Decimal w = v.truncated();
    if (!wholeFits<std::int32_t>(w)) return refuse(source, v, label);
    field = std::int32_t(*w.toInt64());
  }
  // The number read from a text, rounded to a whole number.
  void rounded(Long& field, const Decimal& v, std::string_view source, const char* label) {
    if (error_) return;
    // Unlike the truncating setters, a code read from text is rounded: 12.7 becomes 13.
    Decimal w = v.rounded(0);
    if (!wholeFits<std::int32_t>(w)) return refuse(source, v, label);
    field = std::int32_t(*w.toInt64());
  }
  // Rounded half away from zero to the field's places.
  template <int D, int P>
  void decimal(Dec<D, P>& field, const Decimal& v, std::string_view source, const char* label) {
    if (error_) return;
    // Asked before storing, so a value with too many whole digits is refused instead of cut.
    if (!Dec<D, P>::fits(v)) return refuse(source, v, label);
    field = v;
  }

 private:
  void refuse(std::string_view source, const Decimal& v, const char* label) { error_ = doesNotFit(source, v, label); }
  Paralela work_;
  err::Error error_;
};

// Only a filler without an error is copied back; otherwise the caller's offer stays exactly as
// passed in.
err::Error finish(Filler& f, Paralela& offer) {
  if (!f.error()) offer = f.work();
  return f.error();
}

// The text shown is trimmed on both sides and converted from the code page to UTF-8 for the
// message.
std::optional<BadNumber> badNumber(std::string_view text, const char* field) {
  if (isWholeNumber(text)) return std::nullopt;
  return BadNumber{field, cp1250::toUtf8(cp1250::trimLeft(cp1250::trimRight(text)))};
}

}  // namespace

// Two passes: first any cell problem the reader reported on a column the imports read, texts
// included, with the reader's own text. Then the number columns, each checked as it is later read:
// SIFR from its text, because setOfferItemFromRow reads it with readNumber, and the others from
// numberText.
std::optional<BadNumber> badNumberInRow(const dbf::Record& row) {
  const ParaldbfColumns& col = paraldbfColumns();
  for (int c : {col.skup, col.posk, col.sklop, col.sifr, col.doba, col.imezd, col.proiz, col.prpak, col.ean, col.idzdr,
                col.em, col.ncena, col.popust, col.pddv, col.kfaktor, col.sort, col.pakir})
    if (auto problem = row.problem(c); problem != dbf::Record::Problem::None)
      return BadNumber{std::string(row.layout().columns[std::size_t(c)].name), std::string(row.problemText(c)),
                       problem};
  const std::pair<int, const char*> numbers[] = {
      {col.skup, "SKUP"},     {col.posk, "POSK"},     {col.sklop, "SKLOP"},     {col.ncena, "NCENA"},
      {col.popust, "POPUST"}, {col.pddv, "PDDV"},     {col.kfaktor, "KFAKTOR"}, {col.sort, "SORT"},
      {col.pakir, "PAKIR"},
  };
  if (auto bad = badNumber(row.text(col.sifr), "SIFR")) return bad;
  for (const auto& [column, name] : numbers)
    if (auto bad = badNumber(row.numberText(column), name)) return bad;
  return std::nullopt;
}

// Only fields the line actually has are checked; a short line is not refused here for its missing
// ones.
std::optional<BadNumber> badNumberInLine(const std::vector<std::string>& fields) {
  const std::pair<int, const char*> numbers[] = {
      {csv::Sifr, "SIFR"}, {csv::Ncena, "NCENA"}, {csv::Popust, "POPUST"}, {csv::Pddv, "PDDV"}};
  for (const auto& [k, name] : numbers)
    if (std::size_t(k) < fields.size())
      if (auto bad = badNumber(fields[std::size_t(k)], name)) return bad;
  return std::nullopt;
}

err::Error setOfferItemFromRow(const dbf::Record& row, Paralela& offer) {
  const ParaldbfColumns& col = paraldbfColumns();
  Filler f(offer);
  // The texts below also go into the work copy, so they too are stored only when none of the
  // numbers was refused.
  Paralela& p = f.work();
  f.truncated(p.skup, row.number(col.skup), "PARALDBF.SKUP", "PAR:SKUP");
  f.truncated(p.posk, row.number(col.posk), "PARALDBF.POSK", "PAR:POSK");
  f.truncated(p.sklop, row.number(col.sklop), "PARALDBF.SKLOP", "PAR:SKLOP");
  f.rounded(p.sifr, readNumber(row.text(col.sifr)), "PARALDBF.SIFR", "PAR:SIFR");
  // The export writes it; without it the table's round trip would lose it.
  p.doba = row.text(col.doba);
  p.imezd = row.text(col.imezd);
  p.proiz = row.text(col.proiz);
  p.prpak = row.text(col.prpak);
  p.ean = row.text(col.ean);
  p.idzdr = row.text(col.idzdr);
  return finish(f, offer);
}

err::Error setOfferPricesFromRow(const dbf::Record& row, Paralela& offer) {
  const ParaldbfColumns& col = paraldbfColumns();
  Filler f(offer);
  Paralela& p = f.work();
  f.decimal(p.ncena, row.number(col.ncena), "PARALDBF.NCENA", "PAR:NCENA");
  f.decimal(p.popust, row.number(col.popust), "PARALDBF.POPUST", "PAR:POPUST");
  f.decimal(p.pddv, row.number(col.pddv), "PARALDBF.PDDV", "PAR:PDDV");
  // A factor of 0 would zero every derived price: it means "no correction".
  const Decimal factor = row.number(col.kfaktor).rounded(6);
  f.decimal(p.kfaktor, factor.isZero() ? Decimal(1) : factor, "PARALDBF.KFAKTOR", "PAR:KFAKTOR");
  f.truncated(p.sort, row.number(col.sort), "PARALDBF.SORT", "PAR:SORT");
  f.truncated(p.pakiranje, row.number(col.pakir), "PARALDBF.PAKIR", "PAR:PAKIRANJE");
  p.em = row.text(col.em);
  return finish(f, offer);
}

err::Error setOfferFromLine(const std::vector<std::string>& fields, Paralela& offer) {
  Filler f(offer);
  Paralela& p = f.work();
  // A line shorter than the layout gives empty views for its missing fields instead of reading
  // past its end.
  auto field = [&](int k) -> std::string_view {
    return std::size_t(k) < fields.size() ? std::string_view(fields[std::size_t(k)]) : std::string_view();
  };
  f.rounded(p.sifr, readNumber(field(csv::Sifr)), "CSV:SIFR", "PAR:SIFR");
  p.idzdr = field(csv::Idzdr);
  f.decimal(p.ncena, readNumber(field(csv::Ncena)), "CSV:NCENA", "PAR:NCENA");
  f.decimal(p.pddv, readNumber(field(csv::Pddv)), "CSV:PDDV", "PAR:PDDV");
  f.decimal(p.popust, readNumber(field(csv::Popust)), "CSV:POPUST", "PAR:POPUST");
  // The semicolon line carries neither the sort position nor the factor, so both are fixed.
  p.sort = 1;
  p.kfaktor = Decimal(1);
  return finish(f, offer);
}

void completeOfferFromRegistry(const Zdravnet& registry, Paralela& offer) {
  // Writes straight into the offer, with no Filler, so nothing here can be refused; it fills the
  // texts and pack data the semicolon line does not carry.
  offer.imezd = registry.imeregistr.view();  // its first 100 characters
  offer.proiz = registry.proizn.view();
  offer.prpak = registry.pakiranje.view();
  offer.ean = registry.crtnakoda.raw();
  offer.pakiranje = std::int32_t(registry.kolenote.get());
  offer.em = registry.enota.raw();
}

}  // namespace tdx::transfer
