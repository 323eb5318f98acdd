#pragma once
// The closing totals of a priced offer report (OBR-8), read from the text
// of its pages (report::dump): the amounts on the line of "Končna
// ponudbena vrednost", as printed ("112.185,84 €"), blank where the report
// leaves a zero blank.

#include <optional>
#include <string>

namespace tdx::test {

struct ClosingTotals {
  std::string withoutVat, vat, withVat;
  bool operator==(const ClosingTotals&) const = default;
};

// nullopt when the pages have no closing line.
std::optional<ClosingTotals> closingTotals(const std::string& pagesText);

// "  3.198.365,94 €" as "3198365.94"; a blank amount as "0.00".
std::string plainAmount(const std::string& shown);

}  // namespace tdx::test
