#include "transfer/offer_of_row.h"

#include "records/cp1250.h"
#include "transfer/offer_rows.h"
#include "transfer/paraldbf_columns.h"

namespace tdx::transfer {

namespace {

bool sameItem(const Paralela& a, const Paralela& b) {
  return a.skup.get() == b.skup.get() && a.posk.get() == b.posk.get() && a.sklop.get() == b.sklop.get() &&
         a.sifr.get() == b.sifr.get();
}

}  // namespace

bool findOfferOfRow(RecordFile& offers, const dbf::Record& row, RecordBuffer& buf) {
  buf.clear();
  buf.as<Paralela>().idzdr = row.text(paraldbfColumns().idzdr);
  if (!offers.get(Key::PAR_KIDZDR, buf)) return false;

  // The row's item as the replacing import would read it; a row whose item
  // does not even fit the fields names no offer's item.
  RecordBuffer wanted(FileId::Paralela);
  wanted.clear();
  if (setOfferItemFromRow(row, wanted.as<Paralela>())) return true;
  const Paralela& item = wanted.as<Paralela>();
  if (sameItem(buf.as<Paralela>(), item)) return true;  // the usual case: one offer of the medicine

  const Position first = offers.position();
  const std::string idzdr(buf.as<Paralela>().idzdr.raw());
  if (offers.setKey(Key::PAR_KIDZDR, buf)) {
    while (offers.next(buf) && cp1250::equalNoCase(buf.as<Paralela>().idzdr.raw(), idzdr))
      if (sameItem(buf.as<Paralela>(), item)) return true;
  }
  return offers.reget(first, buf);
}

}  // namespace tdx::transfer
