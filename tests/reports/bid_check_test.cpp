// The rules of the bid check on a small tender: a clean tender gives no
// finding at all, and each slip added to it gives exactly its finding.
// Read through the store as the window and the command line read it.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bid_tender.h"
#include "records/store.h"
#include "report_fixture.h"
#include "reports/bid_check.h"
#include "runtime/context.h"
#include "runtime/headless/headless_ui.h"
#include "support/temp_folder.h"

namespace tdx::reports::test {
namespace {

struct Found {
  FindingKind kind;
  std::int32_t code;  // 0: not about an item
  auto operator<=>(const Found&) const = default;
};

class BidCheckTest : public ReportTest {
 protected:
  void write(const Tender& t) { writeTender(dir.path(), t); }

  CheckResult check(CheckScope scope = CheckScope::whole()) {
    rt::Context ctx(session);
    const BidCheckFiles files = useCheckFiles(ctx);
    std::optional<std::pair<err::Error, FileId>> failure;
    auto result = runBidCheck(ctx, scope, files, &failure);
    releaseCheckFiles(ctx, files);
    EXPECT_TRUE(result) << (failure ? failure->first.describe() : "");
    return result ? std::move(*result) : CheckResult{};
  }

  static std::vector<Found> found(const CheckResult& r) {
    std::vector<Found> out;
    for (const Finding& f : r.findings) out.push_back({f.kind, f.item ? f.item->code : 0});
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(BidCheckTest, ACleanTenderGivesNoFindingAndTheTotalsOfEverySubgroup) {
  write(cleanTender());
  const CheckResult r = check();
  EXPECT_EQ(found(r), std::vector<Found>{});
  ASSERT_EQ(r.subgroups.size(), 3u);
  EXPECT_EQ(r.subgroups[0].group, 28);
  EXPECT_EQ(r.subgroups[0].subgroup, 1);
  EXPECT_EQ(r.subgroups[0].itemsWithOffer, 2);
  EXPECT_EQ(r.subgroups[0].itemsWithoutOffer, 0);
  // Quantities of 100. Item 100 counts its cheapest offer that is not
  // withdrawn: ABC123, 10 € a pack of 20 with 9,5 % VAT, 0,5475 a unit;
  // item 101 the first of its two equal ones by order value: 5 € less
  // 10 % a pack of 20, 0,225 a unit, no VAT.
  EXPECT_EQ(r.subgroups[0].withVat, D("77.25"));
  EXPECT_EQ(r.subgroups[0].withoutVat, D("72.50"));
  EXPECT_EQ(r.subgroups[0].vat, D("4.75"));
}

// One tender with every slip at once, each on an item of its own (code
// 102 on), gives exactly their findings: none leaks onto another item.
TEST_F(BidCheckTest, EachSlipGivesExactlyItsFinding) {
  using K = FindingKind;
  struct Case {
    const char* name;
    std::vector<OfferInputs> offers;  // for the case's own item, code and lot filled in
    std::vector<K> expected;
  };
  const std::vector<Case> cases = {
      {"an item without any offer", {}, {K::NoValidOffer}},
      {"an item whose only offer is withdrawn", {{.sort = 99}}, {K::NoValidOffer}},
      {"an item whose only offer has no gross price", {{.packPrice = "0"}}, {K::NoValidOffer}},
      {"a discount above 100 % makes a negative price, which the OBR-8 never reads", {{.discount = "120"}},
       {K::NoValidOffer, K::Discount}},
      {"a medicine no longer in the registry", {{.idzdr = "GONE01"}}, {K::NotInRegistry}},
      {"no working code where the registry applies", {{.idzdr = ""}}, {K::NotInRegistry}},
      {"a pack price above today's registry price", {{.packPrice = "12.3457"}}, {K::AboveRegistryPrice}},
      {"a VAT rate of 8.5", {{.vat = "8.5"}}, {K::VatRate}},
      {"a negative discount", {{.discount = "-5"}}, {K::Discount}},
      {"a pack size other than the registry's", {{.units = 30}}, {K::PackSize}},
      {"two offers at the same gross price and order", {{}, {}}, {K::SamePriceAndOrder}},
      {"a withdrawn offer's slips are out of the bid", {{}, {.vat = "8.5", .units = 30, .sort = 99}}, {}},
  };
  Tender t = cleanTender();
  t.pon().davcna.clear();
  t.kup().naz01.clear();
  std::vector<Found> expected = {{K::BidderTaxNumber, 0}, {K::BuyerName, 0}};
  std::int32_t code = 102;
  for (const Case& c : cases) {
    t.items.push_back(item(28, 1, 2, code, c.name));
    for (OfferInputs o : c.offers) {
      o.lot = 2;
      o.code = code;
      t.offers.push_back(priced(o));
    }
    for (K kind : c.expected) expected.push_back({kind, code});
    ++code;
  }
  write(t);
  std::sort(expected.begin(), expected.end());
  const CheckResult r = check();
  EXPECT_EQ(found(r), expected);
  for (const Finding& f : r.findings) EXPECT_FALSE(f.text.empty()) << f.itemName;
}

// What the OBR-8 needs and the hospital supplies, missing altogether.
TEST_F(BidCheckTest, MissingPartiesAndRegistryAreFindingsNotAHalt) {
  using K = FindingKind;
  struct Case {
    const char* name;
    std::function<void(Tender&)> slip;
    std::vector<Found> expected;
  };
  const Case cases[] = {
      {"no bidder at all", [](Tender& t) { t.bidder.reset(); },
       {{K::BidderName, 0}, {K::BidderAddress, 0}, {K::BidderPost, 0}, {K::BidderTaxNumber, 0}}},
      {"a bidder without name, address and post office",
       [](Tender& t) {
         t.pon().naziv.clear();
         t.pon().naslov.clear();
         t.pon().posta.clear();
       },
       {{K::BidderName, 0}, {K::BidderAddress, 0}, {K::BidderPost, 0}}},
      {"no buyer file", [](Tender& t) { t.buyer.reset(); }, {{K::BuyerName, 0}}},
      // Nothing can be looked up: the registry's rules are not applied.
      {"no registry file",
       [](Tender& t) {
         t.registryFile = false;
         t.offers.push_back(priced({.idzdr = "GONE01", .packPrice = "9"}));
       },
       {{K::NotInRegistry, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tender t = cleanTender();
    c.slip(t);
    write(t);
    std::vector<Found> expected = c.expected;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found(check()), expected);
  }
}

TEST_F(BidCheckTest, AFindingNamesItsItemAndOfferAndTheScopeLimitsTheItems) {
  Tender t = cleanTender();
  t.offers.push_back(priced({.vat = "8.5"}));
  t.offers.push_back(priced({.group = 30, .code = 300, .idzdr = "NUT001", .discount = "-1", .units = 1}));
  write(t);

  const CheckResult r = check(CheckScope::of(28, 1));
  ASSERT_EQ(r.findings.size(), 1u);
  const Finding& f = r.findings[0];
  EXPECT_EQ(f.severity(), Severity::Error);
  ASSERT_TRUE(f.item);
  EXPECT_EQ(*f.item, (ItemKey{28, 1, 1, 100}));
  EXPECT_EQ(f.itemName, "Aspirin");
  EXPECT_EQ(f.offerText, "ABC123 Zdravilo ABC123");
  EXPECT_EQ(f.text, "Stopnja DDV 8,50 % ni dovoljena: dovoljene so 0 %, 9,5 % in 22 %.");
  RecordFile offers(fileDef(FileId::Paralela), dir.path());
  ASSERT_TRUE(offers.open());
  RecordBuffer b(FileId::Paralela);
  ASSERT_TRUE(offers.reget(f.offer, b));
  EXPECT_EQ(b.as<Paralela>().pddv.get(), D("8.5"));
  ASSERT_EQ(r.subgroups.size(), 1u);

  EXPECT_EQ(found(check(CheckScope{std::int16_t(30), std::nullopt})), (std::vector<Found>{{FindingKind::Discount, 300}}));
  EXPECT_EQ(found(check()).size(), 2u);
}

}  // namespace
}  // namespace tdx::reports::test
