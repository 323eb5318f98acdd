// The items browser and the offers browser through the headless host.

#include <gtest/gtest.h>

#include "runtime/browse.h"
#include "tender/items_browser.h"
#include "tender/offer_form.h"
#include "tender_fixture.h"

namespace tdx::test {
namespace {

using rt::HeadlessWindow;
using rt::ListMove;
using namespace tender::items;

// Runs the "brpodatki" browser over a small tender written with the fixture's add helpers. Most
// tests write their records before open(), which starts the browser on what is there.
class ItemsBrowserTest : public TenderFixture {
 protected:
  HeadlessWindow& open() {
    // The records below are all added in group 28, so the browser is pointed at it before the
    // procedure starts.
    g().psk = 28;
    id = program.start("brpodatki");
    EXPECT_NE(id, 0u);
    auto* w = host().find("brpodatki");
    EXPECT_NE(w, nullptr);
    return *w;
  }
  // The started browser's id; it is 0 when start failed, and the close test hands it back to the
  // program.
  std::uint64_t id = 0;

  // One column of every row, in the list's order.
  static std::vector<std::string> column(HeadlessWindow& w, const char* list, int col) {
    std::vector<std::string> out;
    auto* l = w.list(list);
    for (int r = 0; r < l->rows(); ++r) out.push_back(l->cell(r, col));
    return out;
  }
  // Empty when no row is highlighted.
  static std::string highlighted(HeadlessWindow& w, const char* list, int col) {
    auto* l = w.list(list);
    return l->current() < 0 ? std::string() : l->cell(l->current(), col);
  }

  // Subgroup 1 has three items (codes 100, 101 and 102 in lots 2, 3 and 1), subgroup 2 has one,
  // and subgroup 3 has none.
  void tender() {
    addSubgroup(28, 1, "Zdravila");
    addSubgroup(28, 2, "Cepiva");
    addSubgroup(28, 3, "Sklop brez postavk");
    addItem(28, 1, 2, 100, "Aspirin");
    addItem(28, 1, 3, 101, "Bisoprolol");
    addItem(28, 1, 1, 102, "Cefazolin");
    addItem(28, 2, 1, 200, "Cepivo proti gripi");
  }
};

// Subgroup 1 has items but no subgroup record. The items list still opens on it, while the drop
// list holds subgroups 2, 3 and 4 only.
TEST_F(ItemsBrowserTest, FirstFillShowsSubgroupOneAndTheDropListSwitches) {
  // The drop list starts with subgroup 2: the group has no subgroup 1 record.
  addSubgroup(28, 2, "Cepiva");
  addSubgroup(28, 3, "Sklop brez postavk");
  addSubgroup(28, 4, "Analgetiki");
  addItem(28, 1, 2, 100, "Aspirin");
  addItem(28, 1, 3, 101, "Bisoprolol");
  addItem(28, 1, 1, 102, "Cefazolin");
  addItem(28, 2, 1, 200, "Cepivo proti gripi");
  auto& w = open();
  EXPECT_EQ(w.title(), "Pregled in urejanje podatkov");
  EXPECT_EQ(column(w, kItems, 2), (std::vector<std::string>{"Aspirin", "Bisoprolol", "Cefazolin"}));
  EXPECT_EQ(g().pskup, 1);
  // Publishing the highlighted item, lot included.
  EXPECT_EQ(g().sifpod, "100");
  EXPECT_EQ(g().itemLot, 2);
  EXPECT_EQ(w.text("?LOC:NAZMAT1"), "Aspirin");
  EXPECT_TRUE(w.move(kItems, ListMove::Down));
  EXPECT_EQ(g().sifpod, "101");
  EXPECT_EQ(g().nazmat, "Bisoprolol");
  EXPECT_EQ(g().oblmat, "tablete");
  EXPECT_EQ(g().psk, 28);
  EXPECT_EQ(g().pps, 1);

  auto* drop = w.list(kSubgroups);
  ASSERT_EQ(drop->rows(), 3);
  EXPECT_EQ(drop->current(), 0);
  EXPECT_EQ(drop->cell(0, 0), "Cepiva");
  // Row 2 of the drop list is subgroup 4, which has no items, so the items list empties.
  drop->select(2);
  host().settle();
  EXPECT_EQ(g().pskup, 4);
  EXPECT_EQ(w.list(kItems)->rows(), 0);
  drop->select(0);
  host().settle();
  EXPECT_EQ(g().pskup, 2);
  EXPECT_EQ(column(w, kItems, 2), (std::vector<std::string>{"Cepivo proti gripi"}));
  // Item 200 shows its subgroup as two digits and its code padded to eight.
  EXPECT_EQ(column(w, kItems, 0), (std::vector<std::string>{"02"}));
  EXPECT_EQ(column(w, kItems, 1), (std::vector<std::string>{"00000200"}));
}

// Once the shown subgroup is empty, Insert on the offers list adds nothing, and the one earlier
// offer stays the only one.
TEST_F(ItemsBrowserTest, SubgroupWithoutItemsDisablesTheLocatorAndTheOfferButtons) {
  tender();
  addOffer({.sub = 1, .lot = 2, .code = 100, .name = "Aspirin 100"});
  auto& w = open();
  EXPECT_TRUE(w.enabled(kLocator));
  EXPECT_TRUE(w.enabled(kChange));
  // This tender has a subgroup 1 record, so row 2 here is subgroup 3.
  w.list(kSubgroups)->select(2);  // "Sklop brez postavk"
  host().settle();
  EXPECT_EQ(w.list(kItems)->rows(), 0);
  EXPECT_EQ(w.list(kOffers)->rows(), 0);
  EXPECT_FALSE(w.enabled(kLocator));
  EXPECT_FALSE(w.enabled(kChange));
  EXPECT_FALSE(w.enabled(kDelete));
  EXPECT_FALSE(w.enabled(kInsert));  // no item to add an offer to
  w.alert(kOffers, rt::AlertKey::Insert);
  EXPECT_EQ(offers().size(), 1u);
}

// The handlers queued for the form are used in order: the first Insert meets the one that cancels,
// and the second meets the one that looks up a medicine and confirms.
TEST_F(ItemsBrowserTest, InsertInAnEmptyOfferListAddsAndHighlightsTheNewOffer) {
  tender();
  auto& w = open();
  EXPECT_EQ(w.list(kOffers)->rows(), 0);
  EXPECT_FALSE(w.enabled(kChange));
  EXPECT_TRUE(w.enabled(kInsert));
  host().onOpen("upparalela", [](HeadlessWindow& f) {
    f.enter(tender::form::kName, "x");  // disabled: not typed
    f.enter(tender::form::kPackPrice, "5");
    f.press(tender::form::kCancel);
  });
  // A medicine for the cap, picked in the registry browser.
  addMedicine("ABC123", "Aspirin 100 mg", "2.5");
  host().onOpen("upparalela", [](HeadlessWindow& f) {
    f.press(tender::form::kLookup);
    f.press(tender::form::kOk);
  });
  // The registry browser opened by Lookup takes its highlighted medicine.
  host().onOpen("brzdravnet", [](HeadlessWindow& r) { r.press("?Select"); });
  EXPECT_TRUE(w.alert(kOffers, rt::AlertKey::Insert));  // cancelled
  EXPECT_TRUE(offers().empty());
  EXPECT_TRUE(w.alert(kOffers, rt::AlertKey::Insert));
  ASSERT_EQ(offers().size(), 1u);
  EXPECT_EQ(offers()[0].sifr.get(), 100);
  EXPECT_EQ(offers()[0].sklop.get(), 2);
  // The new offer carries the medicine's name, not the item's.
  EXPECT_EQ(column(w, kOffers, 3), (std::vector<std::string>{"Aspirin 100 mg"}));
  EXPECT_EQ(w.list(kOffers)->current(), 0);
  EXPECT_TRUE(w.enabled(kChange));
  EXPECT_EQ(w.focused(), kOffers);
}

// W at 3 comes first. A and B share 4.5, so their sort values 1 and 3 order them. The other lot's
// offer is left out. W's sort value of 99 is the one the notice follows.
TEST_F(ItemsBrowserTest, OffersInPriceOrderWithTheWithdrawalNoticeOnlyOnTheWithdrawnOne) {
  tender();
  addOffer({.lot = 2, .code = 100, .name = "B", .gross = "4.5", .sort = 3});
  addOffer({.lot = 2, .code = 100, .name = "W", .gross = "3", .sort = 99});
  addOffer({.lot = 2, .code = 100, .name = "A", .gross = "4.5", .sort = 1});
  addOffer({.lot = 3, .code = 100, .name = "other lot", .gross = "1"});
  auto& w = open();
  EXPECT_EQ(column(w, kOffers, 3), (std::vector<std::string>{"W", "A", "B"}));
  // Prices show a decimal comma, four decimals and the euro sign.
  EXPECT_EQ(column(w, kOffers, 9), (std::vector<std::string>{"3,0000 €", "4,5000 €", "4,5000 €"}));
  EXPECT_EQ(column(w, kOffers, 8), (std::vector<std::string>{"9,50%", "9,50%", "9,50%"}));
  EXPECT_EQ(w.list(kOffers)->styleOf(0), 1);  // default colours
  EXPECT_EQ(w.list(kOffers)->styleOf(1), 2);  // light pink
  EXPECT_EQ(w.list(kItems)->styleOf(1), 0);   // light green
  EXPECT_EQ(w.text(kWithdrawn), "Odstop od ponudbe!");
  EXPECT_TRUE(w.move(kOffers, ListMove::Down));
  EXPECT_EQ(w.text(kWithdrawn), "");
  EXPECT_TRUE(w.move(kOffers, ListMove::Up));
  EXPECT_EQ(w.text(kWithdrawn), "Odstop od ponudbe!");
  // Another item: its own offers, the notice gone.
  EXPECT_TRUE(w.move(kItems, ListMove::Down));
  EXPECT_EQ(w.list(kOffers)->rows(), 0);
  EXPECT_EQ(w.text(kWithdrawn), "");
}

// A character typed on the items list moves focus to the locator, seeded with that character. The
// match ignores case, so "čA" finds "Čaj", and focus goes back to the list.
TEST_F(ItemsBrowserTest, NameLocatorAndTypedCharacterHandOver) {
  tender();
  // Two more subgroup 1 items, so names beginning with Č and D can be searched for.
  addItem(28, 1, 1, 103, "Čaj");
  addItem(28, 1, 1, 104, "Diazepam");
  auto& w = open();
  EXPECT_TRUE(w.alert(kItems, rt::AlertKey::Character, U'č'));
  EXPECT_EQ(w.focused(), kLocator);
  EXPECT_EQ(w.text(kLocator), "č");
  EXPECT_TRUE(w.enter(kLocator, "čA"));
  EXPECT_EQ(highlighted(w, kItems, 2), "Čaj");
  EXPECT_EQ(g().sifpod, "103");
  EXPECT_EQ(w.focused(), kItems);
  EXPECT_TRUE(w.enter(kLocator, "d"));
  EXPECT_EQ(highlighted(w, kItems, 2), "Diazepam");
}

// Ctrl+Enter opens the form on the highlighted offer, B. Lookup puts in the registry's "Aspirin",
// and the price of 0.5 ranks it below A. After the re-read it comes first and stays highlighted.
// Delete then goes through the form's OK and leaves only A.
TEST_F(ItemsBrowserTest, ChangeAndDeleteGoThroughTheFormAndTheListFollows) {
  tender();
  addOffer({.group = 28, .sub = 1, .lot = 2, .code = 100, .name = "A", .gross = "1"});
  auto pos = addOffer({.group = 28, .sub = 1, .lot = 2, .code = 100, .name = "B", .gross = "2"});
  (void)pos;
  addMedicine("ABC123", "Aspirin", "100", 1);
  auto& w = open();
  EXPECT_TRUE(w.move(kOffers, ListMove::Down));
  // The form for the highlighted offer: its sort value set to withdraw it.
  host().onOpen("upparalela", [](HeadlessWindow& f) {
    EXPECT_EQ(f.text(tender::form::kName), "B");
    EXPECT_EQ(f.text(tender::form::kAction), "Stavek bo spremenjen");
    f.press(tender::form::kLookup);
    f.enter(tender::form::kPackPrice, "0.5");
    f.press(tender::form::kOk);
  });
  host().onOpen("brzdravnet", [](HeadlessWindow& r) { r.press("?Select"); });
  EXPECT_TRUE(w.alert(kOffers, rt::AlertKey::CtrlEnter));
  // Re-read and on that offer: now the cheaper one.
  EXPECT_EQ(column(w, kOffers, 3), (std::vector<std::string>{"Aspirin", "A"}));
  EXPECT_EQ(w.list(kOffers)->current(), 0);
  host().onOpen("upparalela", [](HeadlessWindow& f) { f.press(tender::form::kOk); });
  EXPECT_TRUE(w.press(kDelete));
  EXPECT_EQ(column(w, kOffers, 3), (std::vector<std::string>{"A"}));
  EXPECT_EQ(offers().size(), 1u);
}

// Print follows whether the program has the "rescenami" procedure. The parallels control exists
// but is hidden, as is "?TAB2".
TEST_F(ItemsBrowserTest, PrintButtonIsGreyedUntilTheReportExists) {
  tender();
  auto& w = open();
  EXPECT_EQ(w.enabled(kPrint), program.has("rescenami"));
  EXPECT_TRUE(w.has(kParallels));
  EXPECT_FALSE(w.visible(kParallels));
  EXPECT_FALSE(w.visible("?TAB2"));
}

// "Kontrola ponudbe" checks the subgroup the browser shows.
TEST_F(ItemsBrowserTest, TheCheckButtonOpensTheCheckOnTheSubgroupShown) {
  // The check window's scope list comes up on the browser's subgroup, with the subgroup's name.
  tender();
  auto& w = open();
  ASSERT_TRUE(w.enabled(kCheck));
  ASSERT_TRUE(w.press(kCheck));
  auto* check = host().find("rekontrola");
  ASSERT_NE(check, nullptr);
  auto* scope = check->list("?OBSEG");
  ASSERT_NE(scope, nullptr);
  EXPECT_EQ(scope->cell(scope->current(), 0), "Skupina 28, podskupina 1 (Zdravila)");
}

// A close request, as the frame sends it, stops the browser and removes its window.
TEST_F(ItemsBrowserTest, CloseRequestOfTheFrameEndsTheBrowser) {
  tender();
  open();
  EXPECT_TRUE(program.running(id));
  program.requestClose(id);
  EXPECT_FALSE(program.running(id));
  EXPECT_EQ(host().find("brpodatki"), nullptr);
}


// Starting "Main" opens the frame and, with it, the start-up browser on subgroup 1's three items.
// The frame's first command, "?NAVODILA", closes that browser.
TEST_F(ItemsBrowserTest, FrameOpensItAtStartAndItsFirstCommandClosesIt) {
  tender();
  ASSERT_NE(program.start("Main"), 0u);
  auto* frame = host().frame();
  ASSERT_NE(frame, nullptr);
  auto* startUp = host().find("brpodatki");
  ASSERT_NE(startUp, nullptr);
  EXPECT_EQ(startUp->list(kItems)->rows(), 3);
  ASSERT_TRUE(frame->press("?NAVODILA"));
  EXPECT_EQ(host().find("brpodatki"), nullptr);
  // A browser opened later is not the start-up one: the next command leaves it.
  ASSERT_TRUE(frame->press("?PREGLEDINVNOS"));
  ASSERT_NE(host().find("brpodatki"), nullptr);
  ASSERT_TRUE(frame->press("?NAVODILA"));
  EXPECT_NE(host().find("brpodatki"), nullptr);
}

// The bidder form "upponud" hides Delete while no Ponudnik record exists and shows it once one is
// added; the browser stays open both times.
TEST_F(ItemsBrowserTest, BidderButtonAddsOnAnEmptyFileAndChangesTheFirstRecord) {
  tender();
  auto& w = open();
  bool deleteShown = true;
  host().onOpen("upponud", [&](HeadlessWindow& f) {
    deleteShown = f.visible("?DELETE");
    f.requestClose();
  });
  EXPECT_TRUE(w.press(kBidder));
  EXPECT_FALSE(deleteShown);  // insert mode
  add<Ponudnik>(FileId::Ponudnik, [](Ponudnik& p) { p.naziv = std::string("Ponudnik d.o.o."); });
  host().onOpen("upponud", [&](HeadlessWindow& f) {
    deleteShown = f.visible("?DELETE");
    f.requestClose();
  });
  EXPECT_TRUE(w.press(kBidder));
  EXPECT_TRUE(deleteShown);  // change mode
  EXPECT_TRUE(w.isOpen());
}

// The same fixture and tender, to drive the "brparalela" offers browser beside the items browser.
class OffersBrowserTest : public ItemsBrowserTest {};

// Each offer differs from the others in subgroup, lot or code. Every check comes after gainFocus,
// as when a user clicks back into the offers browser.
TEST_F(OffersBrowserTest, FollowsTheCurrentItemInAllFourValues) {
  tender();
  addOffer({.sub = 1, .lot = 2, .code = 100, .name = "Aspirin offer"});
  addOffer({.sub = 1, .lot = 3, .code = 101, .name = "Bisoprolol offer"});
  addOffer({.sub = 2, .lot = 1, .code = 200, .name = "Vaccine offer"});
  auto& items = open();
  auto offersId = program.start("brparalela");
  ASSERT_NE(offersId, 0u);
  auto* w = host().find("brparalela");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->title(), "Paralele - pregled podatkov");
  // An item whose lot is 2: its offer is there.
  EXPECT_EQ(column(*w, "?BROWSE:1", 3), (std::vector<std::string>{"Aspirin offer"}));
  EXPECT_EQ(w->text("?GLO:NAZMAT"), "Aspirin");

  items.move(kItems, ListMove::Down);
  w->gainFocus();
  EXPECT_EQ(column(*w, "?BROWSE:1", 3), (std::vector<std::string>{"Bisoprolol offer"}));

  // An item of another subgroup.
  items.list(kSubgroups)->select(1);
  host().settle();
  w->gainFocus();
  EXPECT_EQ(column(*w, "?BROWSE:1", 3), (std::vector<std::string>{"Vaccine offer"}));
}

// On an empty list the popup greys Change and Delete, shown with a leading "~". The first form has
// no medicine and cannot save, so only the second Insert adds an offer; it takes the item's lot.
TEST_F(OffersBrowserTest, EmptyListGreysThePopupAndInsertStillAdds) {
  tender();
  open();
  program.start("brparalela");
  auto* w = host().find("brparalela");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->list("?BROWSE:1")->rows(), 0);
  EXPECT_FALSE(w->enabled("?CHANGE:2"));
  EXPECT_FALSE(w->enabled("?DELETE:2"));
  EXPECT_TRUE(w->alert("?BROWSE:1", rt::AlertKey::RightClick));
  EXPECT_EQ(w->lastPopup(), "&Dodaj|~&Sprem.|~&Briši");
  host().onOpen("upparalela", [](HeadlessWindow& f) {
    f.enter(tender::form::kPackPrice, "1");
    f.press(tender::form::kOk);
  });
  addMedicine("ABC123", "Aspirin", "3");
  host().onOpen("upparalela", [](HeadlessWindow& f) {
    f.press(tender::form::kLookup);
    f.press(tender::form::kOk);
  });
  host().onOpen("brzdravnet", [](HeadlessWindow& r) { r.press("?Select"); });
  // The first form cannot save (no medicine); the second picks one.
  EXPECT_TRUE(w->alert("?BROWSE:1", rt::AlertKey::Insert));
  EXPECT_TRUE(w->alert("?BROWSE:1", rt::AlertKey::Insert));
  ASSERT_EQ(offers().size(), 1u);
  EXPECT_EQ(offers()[0].sklop.get(), 2);  // the item's lot, not 0
  EXPECT_EQ(w->list("?BROWSE:1")->rows(), 1);
  EXPECT_TRUE(w->enabled("?CHANGE:2"));
  EXPECT_TRUE(w->alert("?BROWSE:1", rt::AlertKey::RightClick));
  // With one row, all three popup entries are offered.
  EXPECT_EQ(w->lastPopup(), "&Dodaj|&Sprem.|&Briši");
}

}  // namespace
}  // namespace tdx::test
