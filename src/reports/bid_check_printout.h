#pragma once
// The printout of the bid check: the same findings and subgroup totals as
// the window, landscape, with the bidder, the buyer and the date in the
// page header of every page, for the print preview (print, PDF).

#include <string>

#include "reports/bid_check.h"
#include "runtime/pictures.h"
#include "runtime/report/report_page.h"

namespace tdx::reports {

// What the page header names, UTF-8.
struct PrintoutHeading {
  std::string bidderName, bidderAddress, bidderPost;
  std::string buyer1, buyer2;
  std::string scope;  // "Celotna ponudba", "Skupina 28, podskupina 1 (...)"
  pic::Date date;
};

// The bidder and the buyer as their files hold them (blank where they do
// not), today's date and the scope's text; the files are open on `ctx` as
// for the check.
PrintoutHeading printoutHeading(rt::Context& ctx, BidCheckFiles files, std::string scope);

// Throws report::NoFonts when there is no font to measure with.
report::Document bidCheckPrintout(const CheckResult& result, const PrintoutHeading& heading);

inline constexpr const char* kBidCheckTitle = "KONTROLA PONUDBE PRED ODDAJO";

}  // namespace tdx::reports
