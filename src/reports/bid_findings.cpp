/*
 * Helpers that rank findings, count them, interleave them with subgroup totals for display, and
 * format numbers, scopes, totals and item labels as text.
 */
#include "reports/bid_findings.h"

#include <algorithm>

#include "records/cp1250.h"
#include "runtime/pictures.h"

namespace tdx::reports {

const char* severityText(Severity s) { return s == Severity::Error ? "Napaka" : "Opozorilo"; }

// Any kind not listed here, including any added later, counts as an error.
Severity severityOf(FindingKind kind) {
  switch (kind) {
    // A pack size that differs from the registry and two offers the OBR-8
    // may print in either order leave the bid valid, but a buyer may ask.
    case FindingKind::PackSize:
    case FindingKind::SamePriceAndOrder:
      return Severity::Warning;
    default:
      return Severity::Error;
  }
}

bool aboutBidder(FindingKind kind) {
  return kind == FindingKind::BidderName || kind == FindingKind::BidderAddress || kind == FindingKind::BidderPost ||
         kind == FindingKind::BidderTaxNumber;
}

int CheckResult::errors() const {
  return int(std::count_if(findings.begin(), findings.end(),
                           [](const Finding& f) { return f.severity() == Severity::Error; }));
}

// Severity has only two values, so the warnings are whatever the errors leave.
int CheckResult::warnings() const { return int(findings.size()) - errors(); }

// The walk depends on the findings' order: item-less findings first, then by item key in the same
// order as subgroups. For example, with a party finding, a 28/1 finding and a 28/2 finding, the
// output is party, 28/1 finding, 28/1 totals, 28/2 finding, 28/2 totals. A subgroup with no
// findings still shows its totals.
std::vector<ShownLine> shownInOrder(const CheckResult& result) {
  std::vector<ShownLine> out;
  out.reserve(result.findings.size() + result.subgroups.size());
  auto f = result.findings.begin();
  for (; f != result.findings.end() && !f->item; ++f) out.push_back({&*f, nullptr});
  for (const SubgroupTotals& t : result.subgroups) {
    for (; f != result.findings.end() && f->item && f->item->group == t.group && f->item->subgroup == t.subgroup; ++f)
      out.push_back({&*f, nullptr});
    out.push_back({nullptr, &t});
  }
  // Whatever no subgroup took (none, when the result came from one check).
  for (; f != result.findings.end(); ++f) out.push_back({&*f, nullptr});
  return out;
}

std::string numberText(std::string_view picture, const Decimal& v) {
  const std::string padded = pic::format(picture, v);
  // The picture pads the number on both sides; both paddings are stripped.
  return std::string(cp1250::trimLeft(cp1250::trimRight(padded)));
}

std::string subgroupText(const SubgroupTotals& t) {
  std::string out = "Skupina " + std::to_string(t.group) + ", podskupina " + std::to_string(t.subgroup);
  return t.name.empty() ? out : out + " (" + t.name + ")";
}

std::string scopeText(const CheckScope& scope, const std::string& subgroupName) {
  if (!scope.group) return "Celotna ponudba";
  if (!scope.subgroup) return "Skupina " + std::to_string(*scope.group);
  SubgroupTotals t;
  t.group = *scope.group;
  t.subgroup = *scope.subgroup;
  t.name = subgroupName;
  return subgroupText(t);
}

std::string amountText(const Decimal& v) { return numberText("@n18`2", v) + " €"; }

std::string totalsText(const SubgroupTotals& t) {
  return "Končna ponudbena vrednost brez DDV " + amountText(t.withoutVat) + ", DDV " + amountText(t.vat) +
         ", z DDV " + amountText(t.withVat) + "; postavk z veljavno ponudbo " + std::to_string(t.itemsWithOffer) +
         ", brez nje " + std::to_string(t.itemsWithoutOffer) + ".";
}

std::string itemText(const Finding& f) {
  if (!f.item) return {};
  const ItemKey& k = *f.item;
  // The "@n02" picture zero-pads the subgroup, so subgroup 1 prints as "01".
  std::string out = std::to_string(k.group) + "/" + numberText("@n02", Decimal(int(k.subgroup))) + ", sklop " +
                    std::to_string(k.lot) + ", šifra " + std::to_string(k.code);
  return f.itemName.empty() ? out : out + " " + f.itemName;
}

}  // namespace tdx::reports
