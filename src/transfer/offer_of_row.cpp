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

bool sameMedicine(const Paralela& a, const Paralela& b) { return cp1250::equalNoCase(a.idzdr.raw(), b.idzdr.raw()); }

}  // namespace

const std::vector<OfferOfRow::Offer>* OfferOfRow::offersOf(RecordFile& offers, const Paralela& wanted) {
  const std::string key = cp1250::collationKey(cp1250::trimRight(wanted.idzdr.raw()));
  if (auto it = byMedicine_.find(key); it != byMedicine_.end()) return &it->second;
  // A view of the medicine's offers alone: a plain read of the key from the
  // medicine on would decode a batch of the offers after them as well.
  static const int idzdr = fileDef(FileId::Paralela).findField("IDZDR");
  OrderedView view(offers, Key::PAR_KIDZDR,
                   {Condition::eqText(idzdr, std::string(cp1250::trimRight(wanted.idzdr.raw())), true)});
  std::vector<Offer> found;
  std::vector<ViewRow> rows;
  constexpr int kPage = 64;
  for (bool more = view.first(kPage, rows); more; more = view.after(rows.back().mark, kPage, rows)) {
    for (const ViewRow& r : rows) {
      const Paralela& p = r.record.as<Paralela>();
      found.push_back({p.skup.get(), p.posk.get(), p.sklop.get(), p.sifr.get(), r.position().id});
    }
    if (rows.size() < std::size_t(kPage)) break;
  }
  if (view.error()) return nullptr;
  return &(byMedicine_[key] = std::move(found));
}

bool OfferOfRow::find(RecordFile& offers, const dbf::Record& row, RecordBuffer& buf) {
  // The row's item as the replacing import would read it; a row whose item
  // does not even fit the fields names no offer's item.
  wanted_.clear();
  Paralela& wanted = wanted_.as<Paralela>();
  const bool hasItem = !setOfferItemFromRow(row, wanted);
  wanted.idzdr = row.text(paraldbfColumns().idzdr);
  if (wanted.idzdr.blank()) return inFile(offers, wanted, false, buf);  // the key has no blank identifiers

  const std::vector<Offer>* known = offersOf(offers, wanted);
  if (!known || known->empty()) return inFile(offers, wanted, hasItem, buf);
  const Offer* pick = &known->front();
  bool ofItem = false;
  if (hasItem) {
    for (const Offer& o : *known) {
      if (o.sameItemAs(wanted)) {
        pick = &o;
        ofItem = true;
        break;
      }
    }
  }
  if (offers.reget(Position{pick->position}, buf)) {
    const Paralela& got = buf.as<Paralela>();
    if (sameMedicine(got, wanted) && pick->sameItemAs(got)) return true;
  }
  return inFile(offers, wanted, ofItem, buf);
}

// The first offer of the medicine as the key finds it, or, with `ofItem`,
// the first of them that is the item's.
bool OfferOfRow::inFile(RecordFile& offers, const Paralela& wanted, bool ofItem, RecordBuffer& buf) {
  buf.clear();
  buf.as<Paralela>().idzdr = wanted.idzdr;
  if (!offers.get(Key::PAR_KIDZDR, buf)) return false;
  if (!ofItem || sameItem(buf.as<Paralela>(), wanted)) return true;
  const Position first = offers.position();
  if (offers.setKey(Key::PAR_KIDZDR, buf)) {
    while (offers.next(buf) && sameMedicine(buf.as<Paralela>(), wanted))
      if (sameItem(buf.as<Paralela>(), wanted)) return true;
  }
  return offers.reget(first, buf);
}

}  // namespace tdx::transfer
