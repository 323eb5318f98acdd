/*
 * Prices the lines of the offer report and adds up a subgroup's totals. offerLine() works out what
 * one offer prints, and OfferTotals feeds each printed line into running sums. Those sums take
 * only the first counted line of an item, so startItem() must be called before an item's offers
 * are passed in.
 */
#include "reports/offer_pricing.h"

namespace tdx::reports {

OfferLine offerLine(const Decimal& quantity, const Paralela& offer) {
  OfferLine line;
  const Decimal net = offer.ncena.get();
  const Decimal corrected = offer.ncena_kf.get();
  // A correction shows only when it differs from the net price and is positive. For example, net
  // 10 with correction 9.5 shows 9.5, while a correction of 0 shows 10.
  line.netShown = corrected != net && corrected > Decimal(0) ? corrected : net;
  line.withdrawn = offer.sort.get() == kWithdrawnSort;
  if (!line.withdrawn) {
    // For example, quantity 3 at a gross price of 1.235 gives 3.705, which rounds to 3.71.
    line.value = (quantity * offer.bcena.get()).rounded(2);
    line.netValue = (quantity * net).rounded(2);
  }
  line.counted = offer.bcena.get() > Decimal(0) && !line.withdrawn;
  return line;
}

bool listedOnReport(const Paralela& offer) {
  const Decimal price = offer.bcena.get();
  return price > Decimal(0);
}

std::optional<OfferLine> OfferTotals::offer(const Decimal& quantity, const Paralela& o) {
  if (!listedOnReport(o)) return std::nullopt;
  OfferLine line = offerLine(quantity, o);
  add(line);
  return line;
}

void OfferTotals::add(const OfferLine& line) {
  if (line.counted) ++counted_;
  // A withdrawn line after the counted one passes here too and adds its 0.
  if (counted_ == 1) {
    withVat_ = (withVat_ + line.value).rounded(2);
    withoutVat_ = (withoutVat_ + line.netValue).rounded(2);
  }
  // VAT is recomputed on every call as the difference of the two rounded sums, so it never drifts
  // from them.
  vat_ = (withVat_ - withoutVat_).rounded(2);
}

}  // namespace tdx::reports
