// The window of the bid check through the headless host, as a bidder uses
// it: a finding opened from the list goes to the offer form (or the bidder
// form), is mended there, and leaves the list; the drop list chooses the
// scope; the printout carries the same findings.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/procedures.h"
#include "bid_tender.h"
#include "report_fixture.h"
#include "records/store.h"
#include "reports/bid_check_window.h"
#include "runtime/context.h"
#include "runtime/headless/headless_ui.h"
#include "runtime/headless/headless_window.h"
#include "runtime/procedure.h"
#include "runtime/report/report_page.h"
#include "support/temp_folder.h"
#include "tender/offer_form.h"

namespace tdx::reports::test {
namespace {

using namespace check;
using rt::HeadlessWindow;

class BidCheckWindowTest : public ::testing::Test {
 protected:
  BidCheckWindowTest() {
    session.setProgram(&program);
    app::registerAllProcedures(program);
    ui.onPreview = [this](const report::Document& doc, std::string_view) { shown = doc; };
  }

  rt::HeadlessWindowHost& host() { return ui.windowHost(); }

  HeadlessWindow& open(const rt::Options& options = {}) {
    EXPECT_NE(program.start("rekontrola", options), 0u);
    HeadlessWindow* w = host().find("rekontrola");
    EXPECT_NE(w, nullptr);
    return *w;
  }

  // The texts of a column, row by row, over every row of the list.
  static std::vector<std::string> column(HeadlessWindow& w, int col) {
    auto* list = dynamic_cast<rt::TableBrowse*>(w.list(kFindings));
    std::vector<std::string> out;
    for (int i = 0; i < list->size(); ++i) out.push_back(list->row(i).cells[std::size_t(col)]);
    return out;
  }
  static int rowOf(HeadlessWindow& w, const std::string& textStart) {
    const auto texts = column(w, TextCol);
    for (std::size_t i = 0; i < texts.size(); ++i)
      if (texts[i].rfind(textStart, 0) == 0) return int(i);
    return -1;
  }
  // Highlights a row as the keys would reach it.
  static void highlight(HeadlessWindow& w, int row) {
    auto* list = dynamic_cast<rt::TableBrowse*>(w.list(kFindings));
    while (list->currentIndex() < row) ASSERT_TRUE(w.move(kFindings, rt::ListMove::Down));
    while (list->currentIndex() > row) ASSERT_TRUE(w.move(kFindings, rt::ListMove::Up));
  }

  std::vector<Paralela> offers() {
    RecordFile f(fileDef(FileId::Paralela), dir.path());
    EXPECT_TRUE(f.open());
    std::vector<Paralela> out;
    RecordBuffer b(FileId::Paralela);
    f.setFileOrder();
    while (f.next(b)) out.push_back(b.as<Paralela>());
    return out;
  }

  tdx::test::TempFolder dir{"bid-check-window"};
  rt::HeadlessUi ui;
  rt::Session session{ui, dir.path()};
  rt::Program program{session};
  std::optional<report::Document> shown;
};

TEST_F(BidCheckWindowTest, AFindingOpenedFixedInTheOfferFormDisappearsFromTheList) {
  Tender t = cleanTender();
  t.offers.push_back(priced({.packPrice = "9", .vat = "8.5"}));
  t.items.push_back(item(28, 1, 2, 102, "Cefazolin"));
  writeTender(dir.path(), t);
  HeadlessWindow& w = open();
  EXPECT_EQ(w.title(), "Kontrola ponudbe pred oddajo");
  EXPECT_EQ(w.text(kCounts), "Napak: 2, opozoril: 0");

  // Enter on the VAT finding: the form opens on that offer, 22 % is
  // chosen and confirmed.
  const int vat = rowOf(w, "Stopnja DDV 8,50 %");
  ASSERT_GE(vat, 0);
  highlight(w, vat);
  std::string action;
  host().onOpen("upparalela", [&](HeadlessWindow& f) {
    action = f.text(tender::form::kAction);
    EXPECT_EQ(f.text(tender::form::kCode), "ABC123");
    EXPECT_TRUE(f.choose(tender::form::kVat, 3));
    EXPECT_TRUE(f.press(tender::form::kOk));
  });
  ASSERT_TRUE(w.enter(kFindings));
  EXPECT_EQ(action, "Stavek bo spremenjen");
  EXPECT_EQ(rowOf(w, "Stopnja DDV"), -1);
  EXPECT_EQ(w.text(kCounts), "Napak: 1, opozoril: 0");
  const auto stored = offers();
  const auto mended = std::find_if(stored.begin(), stored.end(), [](const Paralela& p) { return p.ncena_az.get() == D("9"); });
  ASSERT_NE(mended, stored.end());
  EXPECT_EQ(mended->pddv.get(), D("22"));

  // A double click on the item without an offer: the form adds one to it,
  // with the medicine picked in the registry and a price typed.
  const int none = rowOf(w, "Postavka nima nobene ponudbe");
  ASSERT_GE(none, 0);
  EXPECT_EQ(column(w, CodeCol)[std::size_t(none)], "102");
  highlight(w, none);
  const std::string totalsBefore = column(w, TextCol).back();
  host().onOpen("upparalela", [&](HeadlessWindow& f) {
    action = f.text(tender::form::kAction);
    f.press(tender::form::kLookup);
    f.enter(tender::form::kPackPrice, "5");
    f.press(tender::form::kOk);
  });
  host().onOpen("brzdravnet", [](HeadlessWindow& r) { r.press("?Select"); });
  ASSERT_TRUE(w.alert(kFindings, rt::AlertKey::DoubleClick));
  EXPECT_EQ(action, "Stavek bo dodan");
  EXPECT_EQ(rowOf(w, "Postavka nima"), -1);
  EXPECT_EQ(w.text(kCounts), "Napak: 0, opozoril: 0");
  const auto added = offers().back();
  EXPECT_EQ(added.sifr.get(), 102);
  EXPECT_EQ(added.sklop.get(), 2);
  // The subgroup's totals now count the item.
  const auto texts = column(w, TextCol);
  const auto totals = std::find_if(texts.begin(), texts.end(), [](const std::string& s) {
    return s.find("postavk z veljavno ponudbo") != std::string::npos;
  });
  ASSERT_NE(totals, texts.end());
  EXPECT_NE(totals->find("postavk z veljavno ponudbo 3, brez nje 0"), std::string::npos) << *totals;
  EXPECT_NE(*totals, totalsBefore);
}

// What the finding says to do: open the offer and confirm it; the form caps
// the pack price at today's registry price.
TEST_F(BidCheckWindowTest, APriceAboveTheRegistryIsMendedByConfirmingTheOffer) {
  Tender t = cleanTender();
  t.offers.push_back(priced({.packPrice = "13"}));
  writeTender(dir.path(), t);
  HeadlessWindow& w = open();
  const int above = rowOf(w, "Cena pakiranja 13,0000 € je nad ceno v registru 12,3456 €");
  ASSERT_GE(above, 0);
  highlight(w, above);
  host().onOpen("upparalela", [](HeadlessWindow& f) { f.press(tender::form::kOk); });
  ASSERT_TRUE(w.press(kOpen));
  EXPECT_EQ(rowOf(w, "Cena pakiranja"), -1);
  EXPECT_EQ(w.text(kCounts), "Napak: 0, opozoril: 0");
}

// "&Prekini" on the progress window: no list at all rather than part of
// one; "&Preveri" checks again.
TEST_F(BidCheckWindowTest, ACancelledCheckShowsNothingAndCanBeRunAgain) {
  Tender t = cleanTender();
  t.offers.push_back(priced({.packPrice = "9", .vat = "8.5"}));
  writeTender(dir.path(), t);
  ui.cancelAfterTicks(0);
  HeadlessWindow& w = open();
  EXPECT_EQ(w.text(kCounts), "Kontrola je bila prekinjena.");
  EXPECT_EQ(w.list(kFindings)->rows(), 0);
  EXPECT_FALSE(w.enabled(kOpen));
  EXPECT_FALSE(w.enabled(kPrint));
  ASSERT_TRUE(w.press(kRun));
  EXPECT_EQ(w.text(kCounts), "Napak: 1, opozoril: 0");
  EXPECT_EQ(ui.progressLog().front(), "title: Kontrola ponudbe");
  EXPECT_EQ(ui.progressLog().back(), "percent: 100% Completed");
}

TEST_F(BidCheckWindowTest, TheBidderFindingOpensTheBidderForm) {
  Tender t = cleanTender();
  t.pon().davcna.clear();
  writeTender(dir.path(), t);
  HeadlessWindow& w = open();
  ASSERT_EQ(rowOf(w, "Ponudnik nima vpisane davčne številke"), 0);
  host().onOpen("upponud", [](HeadlessWindow& f) {
    f.enter("?PON:DAVCNA", "87654321");
    f.press("?OK");
  });
  ASSERT_TRUE(w.press(kOpen));
  EXPECT_EQ(rowOf(w, "Ponudnik nima"), -1);
  EXPECT_EQ(w.text(kCounts), "Napak: 0, opozoril: 0");
  // Between checks the window holds no file: the eJN copy and the
  // replacing imports may have them to themselves.
  for (FileId id : {FileId::Paralela, FileId::Podatki, FileId::Ponudnik, FileId::Zdravnet}) {
    RecordFile f(fileDef(id), dir.path());
    EXPECT_TRUE(f.open(OpenMode::exclusive())) << fileDef(id).diskName;
  }
}

TEST_F(BidCheckWindowTest, TheDropListChoosesTheScopeAndThePrintoutCarriesTheFindings) {
  Tender t = cleanTender();
  t.offers.push_back(priced({.packPrice = "9", .vat = "8.5"}));
  t.offers.push_back(priced({.group = 30, .code = 300, .idzdr = "NUT001", .discount = "-1", .units = 1}));
  writeTender(dir.path(), t);
  // From the items browser: subgroup 1 of group 28.
  HeadlessWindow& w = open({{"group", "28"}, {"subgroup", "1"}});
  auto* scopes = w.list(kScope);
  ASSERT_EQ(scopes->rows(), 4);  // the whole tender and three subgroups
  EXPECT_EQ(scopes->cell(scopes->current(), 0), "Skupina 28, podskupina 1 (Splošni sklop)");
  EXPECT_EQ(column(w, SeverityCol), (std::vector<std::string>{"Napaka", "Skupaj"}));

  scopes->select(0);
  host().settle();
  EXPECT_EQ(column(w, SeverityCol),
            (std::vector<std::string>{"Napaka", "Skupaj", "Skupaj", "Napaka", "Skupaj"}));
  EXPECT_EQ(column(w, GroupCol)[3], "30");

  ASSERT_TRUE(w.press(kPrint));
  ASSERT_TRUE(shown);
  ASSERT_FALSE(shown->pages.empty());
  EXPECT_GT(shown->pageWidth, shown->pageHeight);  // landscape
  const auto& page = shown->pages.front();
  std::vector<std::string> texts;
  for (const auto& i : page.items)
    if (auto* text = std::get_if<report::TextItem>(&i)) texts.push_back(text->text);
  auto has = [&](const std::string& s) {
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& x) { return x.find(s) != std::string::npos; });
  };
  EXPECT_TRUE(has("KONTROLA PONUDBE PRED ODDAJO"));
  EXPECT_TRUE(has("Lekarna Žalec d.o.o."));
  EXPECT_TRUE(has("Splošna bolnišnica Celje"));
  EXPECT_TRUE(has("Datum:"));
  EXPECT_TRUE(has("Celotna ponudba"));
  EXPECT_TRUE(has("Stopnja DDV 8,50 % ni dovoljena"));
  EXPECT_TRUE(has("Popust -1,00 %"));
  EXPECT_TRUE(has("Skupina 30, podskupina 1 (Sondna hrana)"));
  EXPECT_TRUE(has("Napak: 2, opozoril: 0. Ponudba ni pripravljena za oddajo."));
}

}  // namespace
}  // namespace tdx::reports::test
