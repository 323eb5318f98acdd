// reparalela: the offered medicines of a subgroup under their items.

#include <algorithm>

#include "report_fixture.h"
#include "runtime/stdfiles.h"

namespace tdx::reports::test {
namespace {

// Every test starts from the parties and groups of the base fixture, so each report run finds a
// bidder, a buyer and group 28 with subgroup 1; subgroup() adds the items and offers that the
// first and fourth tests share.
class ParallelReportTest : public ReportTest {
 protected:
  void SetUp() override {
    parties();
    groups();
  }

  void subgroup() {
    // Code 2003 sits in lots 1 and 2, code 2002 has no offer, and code 2004 lies in subgroup 2,
    // which a report of subgroup 1 must leave out; the quantity 12345 of item 2001 is printed as
    // "12.345".
    store(FileId::Podatki, {item(28, 1, 1, 2001, "Amlodipin 5 mg", [](Podatki& p) { p.koli = Decimal(12345); }),
                            item(28, 1, 1, 2002, "Brez ponudb"), item(28, 1, 1, 2003, "Cetirizin prvi sklop"),
                            item(28, 1, 2, 2003, "Cetirizin drugi sklop"), item(28, 2, 1, 2004, "Drugi")});
    // The three offers on 2001 are stored as A1, A9, A0, out of key order: A9 is withdrawn, A0 has
    // a zero price, and only A1 carries an EAN.
    store(FileId::Paralela,
          {offer(28, 1, 1, 2001, "A1", "2", [](Paralela& p) { p.ean = "3838989123456"; }),
           offer(28, 1, 1, 2001, "A9", "1", [](Paralela& p) { p.sort = kWithdrawnSort; }),
           offer(28, 1, 1, 2001, "A0", "0"), offer(28, 1, 1, 2003, "C1", "1"), offer(28, 1, 2, 2003, "C2", "1"),
           offer(28, 2, 1, 2004, "D1", "1")});
  }
};

TEST_F(ParallelReportTest, OffersUnderTheirItemsAllListed) {
  subgroup();
  start("reparalela");
  // On failure the messages the run produced are printed, since a report that shows no preview
  // usually has said why.
  ASSERT_EQ(previews, 1) << ::testing::PrintToString(messages());
  EXPECT_TRUE(messages().empty());

  // Column 22 of the item header holds the name and column 228 the quantity.
  Row header = rowOf("00002001");
  EXPECT_EQ(header[22], "Amlodipin 5 mg");
  EXPECT_EQ(header[228], "12.345");
  // Zero price and withdrawn offers are listed like any other, in key order.
  const auto all = texts();
  // Only the known registry codes are kept, in page order, so the other texts on the pages cannot
  // disturb the order checked below; D1 is absent because it belongs to subgroup 2.
  std::vector<std::string> offers;
  for (const auto& t : all)
    if (t == "A0" || t == "A9" || t == "A1" || t == "C1" || t == "C2" || t == "D1") offers.push_back(t);
  EXPECT_EQ(offers, (std::vector<std::string>{"A0", "A9", "A1", "C1", "C2"}));
  // Column 23 of an offer's line holds its EAN.
  EXPECT_EQ(rowOf("A1")[23], "3838989123456");
  // Under "Zap.št." the item code in eight digits, as in the item header.
  EXPECT_EQ(rowOf("A1")[259], "00002001");

  // No lot level: both lots' offers of code 2003 under one header; an item
  // without offers does not appear.
  EXPECT_EQ(count("00002003"), 3);  // the header, and the code under each of the two offers
  // Only the lot 1 name is printed, so the single header shows the first item stored under the
  // code.
  EXPECT_EQ(count("Cetirizin prvi sklop"), 1);
  EXPECT_EQ(count("Cetirizin drugi sklop"), 0);
  EXPECT_EQ(count("Brez ponudb"), 0);
  // The stamp line and the title are each printed once in the whole document.
  EXPECT_EQ(count("ŽIG IN PODPIS:"), 1);
  EXPECT_EQ(count("SPECIFIKACIJA PONUDBE - PARALELE"), 1);
  // The preview's name is built from the group and the subgroup, in the working folder.
  EXPECT_EQ(shownName, (dir / "Paralele_28_1.pdf").string());
}

// A code that already has eight digits fills every place, so it is neither cut nor padded with
// zeros, unlike 2001, which becomes "00002001".
TEST_F(ParallelReportTest, AnItemCodeOfEightDigitsPrintsWholeUnderItsOffer) {
  store(FileId::Podatki, {item(28, 1, 1, 12345678, "Osemmestna šifra")});
  store(FileId::Paralela, {offer(28, 1, 1, 12345678, "O1", "1")});
  start("reparalela");
  ASSERT_EQ(previews, 1);
  EXPECT_EQ(rowOf("O1")[259], "12345678");
}

// The only item has no offer, and the only offer lies in subgroup 2: nothing is shown, and no
// message is given either.
TEST_F(ParallelReportTest, ItemsWithoutOffersShowNothing) {
  store(FileId::Podatki, {item(28, 1, 1, 2002, "Brez ponudb")});
  store(FileId::Paralela, {offer(28, 2, 1, 2004, "D1", "1")});
  start("reparalela");
  EXPECT_EQ(previews, 0);
  EXPECT_TRUE(messages().empty());
}

// Called by the offers browser: on its context, modal, and the browser's
// own open files and record buffers are as they were.
TEST_F(ParallelReportTest, RunsOnTheCallersContextAndLeavesItsFilesAsTheyWere) {
  // psk and pps are set as the offers browser would set them, and the browser context holds
  // Paralela once, with its buffer on A1; the copy taken next lets the test compare after the run.
  subgroup();
  session.globals().psk = 28;
  session.globals().pps = 1;
  rt::Context browser(session);
  rt::useFile(browser, FileId::Paralela);
  browser.buf(FileId::Paralela) = offer(28, 1, 1, 2001, "A1", "2");
  const RecordBuffer before = browser.buf(FileId::Paralela);

  // The report runs on the browser's context and does not make one of its own.
  ASSERT_TRUE(program.call("reparalela", browser));
  EXPECT_EQ(previews, 1);
  EXPECT_TRUE(ui.lastModal);
  EXPECT_EQ(ui.lastSpec.positionName, "reparalela");
  // The use count stays at the browser's one.
  EXPECT_EQ(browser.uses(FileId::Paralela), 1);
  EXPECT_TRUE(browser.file(FileId::Paralela).isOpen());
  // None of the other files listed here is left held or open in the browser's context.
  for (FileId id : {FileId::Podatki, FileId::Ponudnik, FileId::Kupec, FileId::Pskupine, FileId::Skupine}) {
    EXPECT_EQ(browser.uses(id), 0);
    EXPECT_FALSE(browser.file(id).isOpen());
  }
  EXPECT_TRUE(browser.buf(FileId::Paralela) == before);
  // This balances the useFile above.
  rt::releaseFile(browser, FileId::Paralela);
}

// Progress counts against 500, so each offer is 0.2 %: 30 offers pass 1 % through 6 %, one new
// percent every five offers. Every whole percent passed appears once.
TEST_F(ParallelReportTest, ProgressCountsAgainstFiveHundredOffers) {
  std::vector<RecordBuffer> offers;
  for (int i = 0; i < 30; ++i) offers.push_back(offer(28, 1, 1, 2001, "X" + std::to_string(i), "1"));
  store(FileId::Podatki, {item(28, 1, 1, 2001, "Amlodipin")});
  store(FileId::Paralela, offers);
  start("reparalela");
  EXPECT_EQ(ui.progressLog(), (std::vector<std::string>{"title: Generating Report", "percent: 0% Completed", "text: ",
                                                        "percent:   1% Completed", "percent:   2% Completed",
                                                        "percent:   3% Completed", "percent:   4% Completed",
                                                        "percent:   5% Completed", "percent:   6% Completed"}));
}

// From the 500th offer on, the progress stays at 100 %, which is logged once: the title, 0 % and
// the text, then the 100 whole percents, 3 + 100 entries, with no completion text after them.
TEST_F(ParallelReportTest, MoreThanFiveHundredOffersStayAtAHundredPercent) {
  std::vector<RecordBuffer> offers;
  for (int i = 0; i < 530; ++i) offers.push_back(offer(28, 1, 1, 2001, "X" + std::to_string(i), "1"));
  store(FileId::Podatki, {item(28, 1, 1, 2001, "Amlodipin")});
  store(FileId::Paralela, offers);
  start("reparalela");
  const auto& log = ui.progressLog();
  EXPECT_EQ(log.back(), "percent: 100% Completed");
  EXPECT_EQ(std::count(log.begin(), log.end(), "percent: 100% Completed"), 1);
  EXPECT_EQ(log.size(), 3u + 100u);
  EXPECT_EQ(previews, 1);
}

// Cancelling after the first tick, with 60 offers still to read, leaves no preview and no message.
TEST_F(ParallelReportTest, CancellingShowsNothing) {
  std::vector<RecordBuffer> offers;
  for (int i = 0; i < 60; ++i) offers.push_back(offer(28, 1, 1, 2001, "X" + std::to_string(i), "1"));
  store(FileId::Podatki, {item(28, 1, 1, 2001, "Amlodipin")});
  store(FileId::Paralela, offers);
  ui.cancelAfterTicks(1);
  start("reparalela");
  EXPECT_EQ(previews, 0);
  EXPECT_TRUE(messages().empty());
}

}  // namespace
}  // namespace tdx::reports::test
