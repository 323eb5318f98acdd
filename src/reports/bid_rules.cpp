/*
 * Turns the tender's records into findings. checkParties looks at the bidder and buyer records.
 * checkItem feeds an item's offers into the totals, then tests each offer that is not withdrawn
 * against the VAT, discount and registry rules. ItemFindings stamps every item finding with the
 * item's key and name and appends it to the caller's vector.
 */
#include "reports/bid_rules.h"

#include <string>

#include "records/medicine_index.h"
#include "records/price_rules.h"
#include "reports/packaging_check.h"

namespace tdx::reports {

namespace {

std::string price(const Decimal& v) { return numberText("@n18`4", v) + " €"; }
std::string percent(const Decimal& v) { return numberText("@n10`2", v) + " %"; }

std::string offerText(const Paralela& o) {
  // Code and name together; when either is empty, the other is used alone.
  std::string code = o.idzdr.utf8(), name = o.imezd.utf8();
  if (code.empty()) return name;
  return name.empty() ? code : code + " " + name;
}

Finding party(FindingKind kind, std::string text) {
  Finding f;
  f.kind = kind;
  f.text = std::move(text);
  return f;
}

class ItemFindings {
 public:
  // The vector is held by reference, so an ItemFindings must not outlive it.
  ItemFindings(const Podatki& item, std::vector<Finding>& out)
      : key_(itemKeyOf(item)), name_(item.nazi.utf8()), out_(out) {}

  // Item-level findings carry no offer position and no offer text.
  void add(FindingKind kind, std::string text) { add(kind, {}, {}, std::move(text)); }
  void add(FindingKind kind, const OfferOfItem& o, std::string text) {
    add(kind, o.position, offerText(o.offer), std::move(text));
  }

 private:
  void add(FindingKind kind, Position offer, std::string offerText, std::string text) {
    Finding f;
    f.kind = kind;
    f.item = key_;
    f.itemName = name_;
    f.offer = offer;
    f.offerText = std::move(offerText);
    f.text = std::move(text);
    out_.push_back(std::move(f));
  }

  ItemKey key_;
  std::string name_;
  std::vector<Finding>& out_;
};

// The registry's word on an offer the offer form caps: the medicine must
// still be registered, and the pack price may not stand above its price
// (a registry update may have lowered it since the offer was entered).
void registryRules(const OfferOfItem& o, const Zdravnet* medicine, ItemFindings& findings) {
  const Paralela& p = o.offer;
  if (!medicine) {
    findings.add(FindingKind::NotInRegistry, o,
                 p.idzdr.blank() ? "Ponudba nima delovne šifre zdravila iz registra: ponudba ni veljavna."
                                 : "Zdravila z delovno šifro " + p.idzdr.utf8() +
                                       " ni v registru zdravil: ponudba ni veljavna.");
    return;
  }
  const Decimal cap = medicine->ncena.get();
  // A registry price of zero or less skips the comparison. For example, a cap of 10,0000 and a
  // pack price of 10,5000 give AboveRegistryPrice.
  if (cap > Decimal(0) && p.ncena_az.get() > cap)
    findings.add(FindingKind::AboveRegistryPrice, o,
                 "Cena pakiranja " + price(p.ncena_az.get()) + " je nad ceno v registru " + price(cap) +
                     ": odprite ponudbo in jo potrdite, da se cena zniža.");
}

}  // namespace

void checkParties(const Ponudnik* bidder, const Kupec* buyer, std::vector<Finding>& out) {
  // A missing bidder record is checked as a blank one, so all four bidder findings appear.
  Ponudnik none{};
  none.naziv.clear();
  none.naslov.clear();
  none.posta.clear();
  none.davcna.clear();
  const Ponudnik& b = bidder ? *bidder : none;
  if (b.naziv.blank()) out.push_back(party(FindingKind::BidderName, "Ponudnik nima vpisanega naziva: OBR-8 se ne natisne."));
  if (b.naslov.blank()) out.push_back(party(FindingKind::BidderAddress, "Ponudnik nima vpisanega naslova."));
  if (b.posta.blank()) out.push_back(party(FindingKind::BidderPost, "Ponudnik nima vpisane pošte."));
  if (b.davcna.blank()) out.push_back(party(FindingKind::BidderTaxNumber, "Ponudnik nima vpisane davčne številke."));
  // A missing buyer record and a blank buyer name each give a single BuyerName finding.
  if (!buyer)
    out.push_back(party(FindingKind::BuyerName, "Podatkov o kupcu ni (kupec.dat): OBR-8 se ne natisne."));
  else if (buyer->naz01.blank())
    out.push_back(party(FindingKind::BuyerName, "Kupec nima naziva: OBR-8 se ne natisne."));
}

Finding registryMissing() {
  return party(FindingKind::NotInRegistry,
               "Registra zdravil (zdravnet.tps) ni: zdravil, njihovih cen in pakiranj ni mogoče preveriti.");
}

bool checkItem(const Podatki& item, std::span<const OfferOfItem> offers, const MedicineIndex* registry,
               OfferTotals& totals, std::vector<Finding>& out) {
  // Every offer, withdrawn ones included, goes to the totals first; the totals alone decide
  // whether the item counts.
  for (const OfferOfItem& o : offers) totals.offer(item.koli.get(), o.offer);
  const bool counted = totals.itemCounted();

  ItemFindings findings(item, out);
  if (!counted)
    findings.add(FindingKind::NoValidOffer,
                 offers.empty() ? "Postavka nima nobene ponudbe: v končno vrednost ne prispeva ničesar."
                                : "Postavka nima veljavne ponudbe (vse so umaknjene ali brez cene z DDV): v "
                                  "končno vrednost ne prispeva ničesar.");

  const OfferOfItem* listedBefore = nullptr;
  for (const OfferOfItem& o : offers) {
    const Paralela& p = o.offer;
    // A withdrawn offer is out of the bid: nothing about it makes the
    // offer invalid or dearer.
    if (p.sort.get() == kWithdrawnSort) continue;
    // Without a registry, medicine stays null, which also skips the pack-size check.
    const Zdravnet* medicine = registry ? registry->find(p.idzdr.raw()) : nullptr;
    // With no registry, no per-offer NotInRegistry finding is made; registryMissing() stands for
    // the whole registry instead.
    if (registry && price::formAppliesCap(p)) registryRules(o, medicine, findings);
    if (!price::allowedVatRate(p.pddv.get()))
      findings.add(FindingKind::VatRate, o,
                   "Stopnja DDV " + percent(p.pddv.get()) + " ni dovoljena: dovoljene so 0 %, 9,5 % in 22 %.");
    // Both bounds are allowed, so 0 % and 100 % pass.
    if (p.popust.get() < Decimal(0) || p.popust.get() > Decimal(100))
      findings.add(FindingKind::Discount, o, "Popust " + percent(p.popust.get()) + " ni med 0 % in 100 %.");
    if (medicine && packagingDiffers(p, *medicine))
      findings.add(FindingKind::PackSize, o,
                   "Število enot v pakiranju (" + std::to_string(p.pakiranje.get()) +
                       ") se ne ujema z registrom (" + std::to_string(std::int32_t(medicine->kolenote.get())) + ").");
    // Offers not on the report neither take part in the same-order test nor become the previous
    // listed offer.
    if (!listedOnReport(p)) continue;
    // Each offer is compared only with the previous listed one. For example, three listed offers
    // with equal price and order give two findings, on the second and the third.
    if (listedBefore && listedBefore->offer.bcena.get() == p.bcena.get() && listedBefore->offer.sort.get() == p.sort.get())
      findings.add(FindingKind::SamePriceAndOrder, o,
                   "Enaka cena z DDV (" + price(p.bcena.get()) + ") in enak vrstni red (" +
                       std::to_string(p.sort.get()) + ") kot ponudba " + offerText(listedBefore->offer) +
                       ": njun vrstni red na OBR-8 ni določen.");
    listedBefore = &o;
  }
  // The caller learns whether the item added to the final value.
  return counted;
}

}  // namespace tdx::reports
