#pragma once
// What the bid check finds: each finding where the bidder can act on it
// (the tender item, the offer, or the bidder and the buyer), how serious
// it is, and the totals of every subgroup as the OBR-8 prints them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/decimal.h"
#include "records/store.h"

namespace tdx::reports {

// "Napaka" blocks the bid; "Opozorilo" should be looked at.
enum class Severity { Error, Warning };

enum class FindingKind {
  BidderName,
  BidderAddress,
  BidderPost,
  BidderTaxNumber,
  BuyerName,
  NoValidOffer,        // the item adds nothing to the final value
  NotInRegistry,       // group 28 below subgroup 28
  AboveRegistryPrice,  // group 28 below subgroup 28
  VatRate,
  Discount,
  PackSize,
  SamePriceAndOrder,
};

const char* severityText(Severity s);
Severity severityOf(FindingKind kind);
// The bidder form mends these; nothing in this program mends the buyer.
bool aboutBidder(FindingKind kind);

// A tender item: PAR:SKUP, PAR:POSK, PAR:SKLOP, PAR:SIFR, ordered as the
// keys order them.
struct ItemKey {
  std::int16_t group = 0, subgroup = 0, lot = 0;
  std::int32_t code = 0;
  auto operator<=>(const ItemKey&) const = default;
};

struct Finding {
  FindingKind kind = FindingKind::NoValidOffer;
  std::optional<ItemKey> item;  // none for the bidder and the buyer
  std::string itemName;         // UTF-8
  Position offer;               // none when the finding is about the item or a party
  std::string offerText;        // the offer's working code and medicine, UTF-8
  std::string text;             // what is wrong, UTF-8

  Severity severity() const { return severityOf(kind); }
};

// One subgroup as the OBR-8 ends it, and how many of its items it counts.
struct SubgroupTotals {
  std::int16_t group = 0, subgroup = 0;
  std::string name;  // PSK:NAZI, UTF-8
  Decimal withoutVat, vat, withVat;
  std::int64_t itemsWithOffer = 0, itemsWithoutOffer = 0;
};

// Findings in this order: the bidder and the buyer first, then by item in
// key order, and each item's own before those of its offers (in the order
// of its offers); subgroups in key order.
struct CheckResult {
  std::vector<Finding> findings;
  std::vector<SubgroupTotals> subgroups;
  int errors() const;
  int warnings() const;
};

// The findings and the subgroups' totals in the order they are shown:
// the findings without an item first, then each subgroup's findings
// followed by its totals.
struct ShownLine {
  const Finding* finding = nullptr;  // or
  const SubgroupTotals* totals = nullptr;
};
std::vector<ShownLine> shownInOrder(const CheckResult& result);

// "Skupina 28, podskupina 1 (Splošni sklop)"
std::string subgroupText(const SubgroupTotals& t);
// The final value as the OBR-8 prints it, and the items with and without
// a valid offer.
std::string totalsText(const SubgroupTotals& t);
// "28/01, sklop 3, šifra 10234 Paracetamol 500 mg"
std::string itemText(const Finding& f);
// An amount as the OBR-8 prints its totals: "112.185,84 €".
std::string amountText(const Decimal& v);
// A number as `picture` formats it, without the picture's padding.
std::string numberText(std::string_view picture, const Decimal& v);

// What is checked: the whole tender, one group, or one subgroup.
struct CheckScope {
  std::optional<std::int16_t> group, subgroup;  // a subgroup only with its group
  static CheckScope whole() { return {}; }
  static CheckScope of(std::int16_t group, std::int16_t subgroup) { return {group, subgroup}; }
  bool covers(const ItemKey& item) const {
    return (!group || item.group == *group) && (!subgroup || item.subgroup == *subgroup);
  }
};

// "Celotna ponudba", "Skupina 30", "Skupina 28, podskupina 1 (Splošni sklop)".
std::string scopeText(const CheckScope& scope, const std::string& subgroupName = {});

}  // namespace tdx::reports
