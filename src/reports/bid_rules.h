#pragma once
// The rules of the bid check, on records already read: what makes the
// offer of one tender item incomplete, invalid or more expensive than it
// needs to be, and what the bidder and the buyer must carry for the OBR-8
// to print. No file is read here.

#include <span>
#include <vector>

#include "records/layouts.h"
#include "records/store.h"
#include "reports/bid_findings.h"
#include "reports/offer_pricing.h"

namespace tdx {
class MedicineIndex;
}

namespace tdx::reports {

// The item a tender item record, or an offer, stands under.
inline ItemKey itemKeyOf(const Podatki& item) {
  return {item.skup.get(), item.posk.get(), item.sklop.get(), item.sifr.get()};
}
inline ItemKey itemKeyOf(const Paralela& offer) {
  return {offer.skup.get(), offer.posk.get(), offer.sklop.get(), offer.sifr.get()};
}

struct OfferOfItem {
  Paralela offer;
  Position position;
};

// The bidder (nullptr: the file holds none) and the buyer (nullptr: there
// is no buyer file, or it holds none).
void checkParties(const Ponudnik* bidder, const Kupec* buyer, std::vector<Finding>& out);

// A registry that is not there: the medicines and their prices cannot be
// checked at all.
Finding registryMissing();

// One item and its offers in key order (gross unit price, then order).
// The offers go through `totals` exactly as the OBR-8 takes them (the
// caller has started the item). `registry` is nullptr when there is none
// to compare with. Returns whether the item adds to the final value.
bool checkItem(const Podatki& item, std::span<const OfferOfItem> offers, const MedicineIndex* registry,
               OfferTotals& totals, std::vector<Finding>& out);

}  // namespace tdx::reports
