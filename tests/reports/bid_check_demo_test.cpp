// The bid check on the demo tender: the final value of every subgroup is
// the one its OBR-8 prints (as the demo comes, and after its semicolon
// file replaced the offers), and the demo shows every finding the check
// can make but one.

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "app/demo_tender.h"
#include "app/procedures.h"
#include "reports/bid_check.h"
#include "runtime/context.h"
#include "runtime/headless/headless_ui.h"
#include "runtime/procedure.h"
#include "runtime/report/report_page.h"
#include "support/report_totals.h"
#include "support/temp_folder.h"

namespace tdx::reports::test {
namespace {

class BidCheckDemoTest : public ::testing::Test {
 protected:
  BidCheckDemoTest() {
    app::demo::writeDemoTender(app::demo::planDemoTender({}), dir.path());
    session.setProgram(&program);
    app::registerAllProcedures(program);
    ui.onPreview = [this](const report::Document& doc, std::string_view) { pages = report::dump(doc); };
  }

  CheckResult check() {
    rt::Context ctx(session);
    const BidCheckFiles files = useCheckFiles(ctx);
    auto result = runBidCheck(ctx, CheckScope::whole(), files);
    releaseCheckFiles(ctx, files);
    EXPECT_TRUE(result);
    return result ? std::move(*result) : CheckResult{};
  }

  // Each subgroup's totals against its OBR-8 printed in the same folder.
  void expectTheOffersReportsTotals(const CheckResult& r) {
    ASSERT_EQ(r.subgroups.size(), 10u);  // every subgroup of the demo has items
    for (const SubgroupTotals& t : r.subgroups) {
      SCOPED_TRACE(subgroupText(t));
      session.globals().psk = t.group;
      session.globals().pps = t.subgroup;
      pages.clear();
      program.start("rescenami");
      const auto printed = tdx::test::closingTotals(pages);
      ASSERT_TRUE(printed);
      EXPECT_EQ(tdx::test::plainAmount(printed->withoutVat), t.withoutVat.toString(2));
      EXPECT_EQ(tdx::test::plainAmount(printed->vat), t.vat.toString(2));
      EXPECT_EQ(tdx::test::plainAmount(printed->withVat), t.withVat.toString(2));
    }
  }

  tdx::test::TempFolder dir{"bid-check-demo"};
  rt::HeadlessUi ui;
  rt::Session session{ui, dir.path()};
  rt::Program program{session};
  std::string pages;
};

TEST_F(BidCheckDemoTest, SubgroupTotalsAreThoseOfTheOffersReport) {
  expectTheOffersReportsTotals(check());
  // Another set of offers, capped and priced by the import.
  program.start("uvcsvparaladd");
  ASSERT_NE(ui.transcript().back().find("Dodanih"), std::string::npos) << ui.transcript().back();
  expectTheOffersReportsTotals(check());
}

TEST_F(BidCheckDemoTest, TheDemoShowsEveryFindingButAMissingBuyer) {
  const CheckResult r = check();
  std::set<FindingKind> kinds;
  for (const Finding& f : r.findings) kinds.insert(f.kind);
  using K = FindingKind;
  // The buyer's name stays: without it no OBR-8 of the demo would print.
  EXPECT_EQ(kinds, (std::set<K>{K::BidderTaxNumber, K::NoValidOffer, K::NotInRegistry, K::AboveRegistryPrice,
                                K::VatRate, K::Discount, K::PackSize, K::SamePriceAndOrder}));
}

}  // namespace
}  // namespace tdx::reports::test
