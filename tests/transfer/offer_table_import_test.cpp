// The offer imports from "PARALDBF.DBF": uvparaladd replaces every offer,
// uvparvdat updates the offer of each row's item and medicine; both cap at
// the registry price and log each lowered price.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "exchange/dbf_table.h"
#include "import_fixture.h"
#include "records/cp1250.h"
#include "records/price_rules.h"
#include "records/store.h"
#include "transfer/import_steps.h"

namespace tdx::transfer::imports {
namespace {

namespace fs = std::filesystem;

// Adds nothing to ImportTest. It groups the offer import tests that share the fixture's files,
// run() and the readers offers(), logRows() and lines().
class OfferTableImport : public ImportTest {};

// One case of the replacing test: the row written to the table, the prices its stored offer must
// hold after the import, and the log row the import must write for it.
struct PriceCase {
  const char* what;
  TableRow row;
  const char* ncena;  // after the import: the net price per unit, as the offer form stores it
  // Expected pack prices after the import. ncenaAz is the capped pack price, and with the factor 1
  // ncenaKf equals it in every case.
  const char* ncenaAz;
  const char* ncenaKf;
  // Expected gross prices, for the pack and per unit; zero wherever the medicine has no registry
  // entry.
  const char* bcenaAz;
  const char* bcena;
  const char* loggedOffer;  // nullptr: a blank log row
  // Registry price logged beside the offered price; read only when loggedOffer is set.
  const char* loggedCap;
};

TEST_F(OfferTableImport, ReplacingCapsAtTheRegistryPriceAndLogsEachLoweredPrice) {
  // CAP010 has a registry price of 10, which caps its offers. FREE00 has a price of 0, which the
  // cases below treat as no cap.
  writeRegistry({{"CAP010", "10"}, {"FREE00", "0"}});
  // Every row has a 5 % discount and 9.5 % VAT; only the medicine, the pack price, the units per
  // pack and the factor vary between cases.
  auto row = [](const char* idzdr, const char* ncena, int pakir = 7, const char* kfaktor = "1") {
    TableRow r;
    r.idzdr = idzdr;
    r.ncena = ncena;
    r.popust = "5";
    r.pddv = "9.5";
    r.kfaktor = kfaktor;
    r.pakir = pakir;
    return r;
  };
  // Worked through the first case: the offer of 12 is capped to 10, and 95 % of that is 9.5.
  // Adding 9.5 % VAT gives 10.4025 a pack, and over 7 units that is 1.3571 net and 1.4861 gross.
  // An offer of 8 stays under the cap: 7.6 net a pack and 8.322 gross.
  const PriceCase cases[] = {
      {"offered above the registry price", row("CAP010", "12"), "1.3571", "10", "10", "10.4025", "1.4861", "12", "10"},
      {"offered at the registry price", row("CAP010", "10"), "1.3571", "10", "10", "10.4025", "1.4861", nullptr,
       nullptr},
      {"offered below it", row("CAP010", "8"), "1.0857", "8", "8", "8.322", "1.1889", nullptr, nullptr},
      {"registry price 0: no cap", row("FREE00", "10"), "1.3571", "10", "10", "10.4025", "1.4861", nullptr, nullptr},
      // No derived prices: the offered pack price stays, and without a gross
      // price the offer counts nowhere.
      {"not in the registry", row("NONE00", "12"), "12", "0", "0", "0", "0", nullptr, nullptr},
      {"no units per pack", row("CAP010", "10", 0), "0", "10", "10", "10.4025", "0", nullptr, nullptr},
      {"factor 0 is 1", row("FREE00", "10", 7, "0"), "1.3571", "10", "10", "10.4025", "1.4861", nullptr, nullptr},
  };
  // Rows are written in case order and offers and log rows are read back in that order, so got[i]
  // and log[i + 1] belong to cases[i].
  std::vector<TableRow> rows;
  for (const auto& c : cases) rows.push_back(c.row);
  writeTable(rows);

  run("uvparaladd");

  auto got = offers();
  ASSERT_EQ(got.size(), std::size(cases));
  auto log = logRows();
  ASSERT_EQ(log.size(), std::size(cases) + 1);  // the heading, then one per row
  // The stored text is padded to its field's width, so only the first 43 characters are compared.
  EXPECT_EQ(std::string(log[0].text("IMEZD")).substr(0, 43), "Seznam spremenjenih cen pri uvozu podatkov:");
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const PriceCase& c = cases[i];
    const Paralela& p = got[i];
    SCOPED_TRACE(c.what);
    EXPECT_EQ(p.ncena.get(), dec(c.ncena));
    EXPECT_EQ(p.ncena_az.get(), dec(c.ncenaAz));
    EXPECT_EQ(p.ncena_kf.get(), dec(c.ncenaKf));
    EXPECT_EQ(p.bcena_az.get(), dec(c.bcenaAz));
    EXPECT_EQ(p.bcena.get(), dec(c.bcena));
    // Every stored offer holds the factor 1, including the row whose table factor was 0.
    EXPECT_EQ(p.kfaktor.get(), Decimal(1));
    EXPECT_EQ(p.pakiranje.get(), c.row.pakir);
    EXPECT_EQ(p.em.view(), "tableta");  // from the row, never from the registry
    const dbf::Record& l = log[i + 1];
    // Only a lowered price fills its log row. Every other row still takes a blank one, which keeps
    // log rows aligned with table rows.
    if (c.loggedOffer) {
      EXPECT_EQ(l.number("NCENA"), dec(c.loggedOffer));
      EXPECT_EQ(l.number("CENAJAZMP"), dec(c.loggedCap));
      EXPECT_EQ(l.text("IDZDR"), c.row.idzdr);
      EXPECT_EQ(std::string(l.text("IMEZD")).substr(0, 8), "Ponujeno");
    } else {
      EXPECT_EQ(std::string(cp1250::trimRight(l.text("IMEZD"))), "");
      EXPECT_TRUE(l.number("NCENA").isZero());
    }
  }
  // The import ends by opening the log as LOG.xlsx, and LOG.XLS holds the same bytes as LOG.DBF.
  EXPECT_EQ(lines().back(), "open: LOG.xlsx");
  EXPECT_EQ(tdx::test::readFile(dir / "LOG.XLS"), tdx::test::readFile(dir / "LOG.DBF"));
}

// The replacing import takes group, subgroup, lot, code and sort position from the row. SIFR is
// stored there as padded text and comes back as the number 1234. IMEZD is expected as Ponujeno and
// doba stays blank.
TEST_F(OfferTableImport, ReplacingTakesTheItemAndTheTextsFromTheRow) {
  TableRow r;
  r.skup = 28;
  r.posk = 3;
  r.sklop = 12;
  r.sifr = "1234    ";
  r.idzdr = "AB1234";
  r.sort = 99;
  writeTable({r});
  run("uvparaladd");
  auto got = offers();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].skup.get(), 28);
  EXPECT_EQ(got[0].posk.get(), 3);
  EXPECT_EQ(got[0].sklop.get(), 12);
  EXPECT_EQ(got[0].sifr.get(), 1234);
  EXPECT_EQ(got[0].sort.get(), 99);
  EXPECT_EQ(got[0].idzdr.view(), "AB1234");
  EXPECT_EQ(got[0].imezd.view(), "Ponujeno");
  EXPECT_TRUE(got[0].doba.blank());
}

// The count is right-aligned in ten characters after the prefix, with a dot between thousands:
// 1234567 becomes " 1.234.567", and 0 becomes nine spaces and "0".
TEST_F(OfferTableImport, TheClosingCountIsRightAlignedWithThousands) {
  struct Case {
    std::int64_t rows;
    const char* text;
  } cases[] = {{0, "Dodanih:          0 zapisov!"}, {5, "Dodanih:          5 zapisov!"},
               {1234, "Dodanih:      1.234 zapisov!"}, {1234567, "Dodanih:  1.234.567 zapisov!"}};
  rt::Context ctx(session);
  for (const auto& c : cases) {
    // Clearing the captured messages before each call makes messages()[0] belong to that call
    // alone.
    ui.clear();
    reportImportCount(ctx, "Dodanih: ", c.rows);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, c.text);
    EXPECT_EQ(ui.messages()[0].caption, "Obvestilo");
    EXPECT_EQ(ui.messages()[0].icon, rt::Icon::Information);
  }
}

// What each backup file holds is told by the number of offers in it.
std::vector<Paralela> someOffers(int n) { return std::vector<Paralela>(std::size_t(n), blankOffer()); }

TEST_F(OfferTableImport, BackupsKeepTheTwoMostRecentSetsOfOffers) {
  struct Case {
    const char* what;
    int bak, ba1;  // offers in the backups before the import (-1: none)
    int bakAfter, ba1After;
  } cases[] = {
      {"no backups yet", -1, -1, 3, -1},
      {"one backup", 2, -1, 3, 2},
      {"both backups: the older one goes", 2, 1, 3, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts with no backups and three current offers, since the previous case's run
    // left backups of its own.
    for (const char* f : {"paralela.bak", "paralela.ba1"}) fs::remove(dir / f);
    writeOffers(someOffers(3));
    if (c.bak >= 0) writeOffers(someOffers(c.bak), "paralela.bak");
    if (c.ba1 >= 0) writeOffers(someOffers(c.ba1), "paralela.ba1");
    // One blank row, so after every case the current offers count exactly 1.
    writeTable({TableRow{}});
    run("uvparaladd");
    EXPECT_EQ(offers().size(), 1u);
    EXPECT_EQ(int(offers("paralela.bak").size()), c.bakAfter);
    if (c.ba1After < 0) EXPECT_FALSE(fs::exists(dir / "paralela.ba1"));
    else EXPECT_EQ(int(offers("paralela.ba1").size()), c.ba1After);
  }
}

TEST_F(OfferTableImport, OffersInUseElsewhereAreLeftAsTheyWere) {
  writeOffers(someOffers(4));
  writeTable({TableRow{}, TableRow{}});
  // The earlier import's log, which the refusal still copies and opens.
  {
    // An empty log standing for an earlier import's, so the bytes copied to LOG.XLS can be told
    // apart.
    dbf::Table earlier;
    ASSERT_TRUE(earlier.create(dir / "LOG.DBF", dbf::kLog));
  }
  const std::string earlierLog = tdx::test::readFile(dir / "LOG.DBF");
  const std::string before = tdx::test::readFile(dir / "paralela.dat");
  {
    // Holding paralela.dat open in a second RecordFile makes the import refuse. The block closes
    // it only after run() returns.
    RecordFile other(fileDef(FileId::Paralela), dir.path());
    ASSERT_TRUE(other.open());
    run("uvparaladd");
  }
  // Even when refused, the import still reports a count of 0 and opens the log.
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         "Obvestilo: Datoteka paralela.dat bo izbrisana! Dodani bodo zapisi iz paraldbf.dbf...",
                         "Opozorilo: Zaprite vsa programska okna in poskusite znova!",
                         "Obvestilo: Dodanih:          0 zapisov!", "open: LOG.xlsx"}));
  // The offers keep their bytes, no backup is made, and LOG.XLS receives the earlier log.
  EXPECT_EQ(tdx::test::readFile(dir / "paralela.dat"), before);
  EXPECT_FALSE(fs::exists(dir / "paralela.bak"));
  EXPECT_EQ(tdx::test::readFile(dir / "LOG.XLS"), earlierLog);
  EXPECT_TRUE(fs::exists(dir / "LOG.xlsx"));
}

TEST_F(OfferTableImport, RowsThatCannotBeStoredAreToldAndNotCounted) {
  writeTable({TableRow{}, TableRow{}});
  // A spreadsheet may widen a column; a value wider than its field is
  // refused instead of being cut into another number.
  {
    dbf::Table t;
    // Appends a third row beside the two blank ones; its PAKIR is too wide for the offer's
    // PAKIRANJE field.
    ASSERT_TRUE(t.open(dir / "PARALDBF.DBF", dbf::kParaldbf, OpenMode::exclusive()));
    dbf::Record r(dbf::kParaldbf);
    r.setText("SIFR", "77");
    r.setNumber("PAKIR", dec("9999999999"));
    ASSERT_TRUE(t.append(r));
    ASSERT_TRUE(t.close());
  }
  run("uvparaladd");
  EXPECT_EQ(offers().size(), 2u);
  // The refused row still takes a log row: the heading plus three rows.
  EXPECT_EQ(logRows().size(), 4u);
  // The stop message names the table column and the offer field, and ends with the row's SIFR.
  EXPECT_EQ(lines()[1],
            "Stop: Value Does Not Fit Field (PARALDBF.PAKIR: 9999999999 does not fit PAR:PAKIRANJE) 77");
  EXPECT_EQ(lines()[2], "Obvestilo: Dodanih:          2 zapisov!");
}

TEST_F(OfferTableImport, ACancelledImportKeepsTheRowsImportedSoFar) {
  writeOffers(someOffers(5));
  writeTable(std::vector<TableRow>(2500));
  // Cancelling at the first progress tick keeps 1000 of the 2500 rows. The backup holds the 5
  // offers that were replaced, and the count reports 1000.
  ui.cancelAfterTicks(1);
  run("uvparaladd");
  EXPECT_EQ(offers().size(), 1000u);
  EXPECT_EQ(offers("paralela.bak").size(), 5u);
  EXPECT_EQ(logRows().size(), 1001u);
  EXPECT_EQ(lines()[1], "Obvestilo: Dodanih:      1.000 zapisov!");
  // No file named paralela.uvoz is left behind after the cancel.
  EXPECT_FALSE(fs::exists(dir / "paralela.uvoz"));
}

// ---- uvparvdat

Paralela storedOffer(int code, const char* idzdr, const char* ncena) {
  // Stored offers carry 22 % VAT, 10 units per pack and the texts ampula and Shranjeno. That lets
  // each test tell which fields the update takes from the row and which it keeps.
  Paralela p = blankOffer();
  p.skup = 1;
  p.sifr = code;
  p.idzdr = idzdr;
  p.ncena = dec(ncena);
  p.ncena_az = dec(ncena);
  p.pddv = dec("22");
  p.kfaktor = Decimal(1);
  p.pakiranje = 10;
  p.em = "ampula";
  p.imezd = "Shranjeno";
  return p;
}

// The update matches a row to the offer with the row's item and medicine, comparing the medicine
// regardless of case (item 2 is stored as cap010). Failing that, it takes the first offer of the
// medicine. A medicine that no offer has is logged and skipped.
TEST_F(OfferTableImport, UpdatingFindsTheOfferOfTheRowsItemElseTheFirstOfItsMedicine) {
  writeRegistry({{"CAP010", "10"}, {"OTHER0", "0"}});
  writeOffers({storedOffer(1, "CAP010", "9"), storedOffer(2, "cap010", "9"), storedOffer(3, "OTHER0", "4")});
  auto row = [](const char* sifr, const char* idzdr, const char* ncena) {
    TableRow r;
    r.skup = 1;
    r.posk = r.sklop = 0;
    r.sifr = sifr;
    r.idzdr = idzdr;
    r.ncena = ncena;
    r.popust = "5";
    r.pddv = "9.5";
    r.pakir = 7;
    r.em = "tableta";
    return r;
  };
  writeTable({row("2", "CAP010", "12"),  // the second item's own offer, capped
              row("9", "CAP010", "8"),   // item 9 has none: the medicine's first offer
              row("3", "NOSUCH", "8")});

  run("uvparvdat");

  auto got = offers();
  ASSERT_EQ(got.size(), 3u);
  // Item 2's row offers 12, capped at the registry's 10. Item 9 has no offer, so item 1's offer,
  // the first with CAP010, takes 8 uncapped: 7.6 over 7 units is 1.0857.
  EXPECT_EQ(got[1].ncena_az.get(), Decimal(10));
  EXPECT_EQ(got[1].ncena.get(), dec("1.3571"));  // 95 % of 10 over 7 units
  EXPECT_EQ(got[1].bcena_az.get(), dec("10.4025"));
  EXPECT_EQ(got[1].bcena.get(), dec("1.4861"));
  EXPECT_EQ(got[1].pakiranje.get(), 7);
  EXPECT_EQ(got[1].em.view(), "tableta");
  // Item and texts stay as stored.
  EXPECT_EQ(got[1].imezd.view(), "Shranjeno");
  EXPECT_EQ(got[1].sifr.get(), 2);
  EXPECT_EQ(got[0].ncena_az.get(), Decimal(8));
  EXPECT_EQ(got[0].ncena.get(), dec("1.0857"));
  EXPECT_EQ(got[0].sifr.get(), 1);
  // Item 3's offer is untouched: item 3 exists, but the third row's medicine matches no offer.
  EXPECT_EQ(got[2].ncena.get(), Decimal(4));
  auto log = logRows();
  // The log holds the heading, then one row per table row: the capped price, a blank row for the
  // uncapped one, and the refusal text.
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[1].number("CENAJAZMP"), Decimal(10));
  EXPECT_EQ(log[1].number("NCENA"), Decimal(12));
  EXPECT_TRUE(log[2].number("NCENA").isZero());
  EXPECT_EQ(cp1250::toUtf8(cp1250::trimRight(log[3].text("IMEZD"))),
            "Vrstica 3 ni uvožena: nobena ponudba nima zdravila NOSUCH");
  EXPECT_EQ(log[3].text("IDZDR"), "NOSUCH");
  // The count is of the offers changed; the row without an offer is told.
  EXPECT_EQ(lines(), (std::vector<std::string>{"Obvestilo: Spremenjenih:          2 zapisov!",
                                               "Opozorilo: Neuvoženih vrstic: 1. Razlogi so zapisani v LOG.xlsx.",
                                               "open: LOG.xlsx"}));
}

// The same medicine offered for two items, exported with prices; another
// program (Python's dbf, as a spreadsheet user's script would) changes the
// price of the second in the table; the update changes the second alone.
TEST_F(OfferTableImport, TwoOffersOfOneMedicineSurviveAnExportAndAnUpdateOfTheSecond) {
  // The test is skipped where python3 or its dbf module cannot be loaded.
  if (std::system("/usr/bin/python3 -c 'import dbf' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3-dbf missing";
  // The registry price of 20 lies above the edited 12.5, so the update caps nothing.
  writeRegistry({{"AB1234", "20", 10}});
  Paralela first = storedOffer(1, "AB1234", "9"), second = storedOffer(2, "AB1234", "9");
  for (Paralela* p : {&first, &second}) {
    p->posk = 1;
    p->sklop = 1;
    // Both offers get their derived prices before they are stored; the call must return false for
    // each.
    ASSERT_FALSE(price::computeDerivedPrices(*p, true));
  }
  writeOffers({first, second});
  const auto before = offers();
  // izparvdbf1 writes both offers, with their prices, into PARALDBF.DBF.
  run("izparvdbf1");

  // The script sets NCENA to 12.5 on the row whose SIFR is 2 and leaves every other row as
  // written.
  tdx::test::writeFile(dir / "edit.py", R"(
import dbf, sys
t = dbf.Table(sys.argv[1])
t.open(dbf.READ_WRITE)
for r in t:
    if r.sifr.strip() == '2':
        with r:
            r.ncena = 12.5
t.close()
)");
  const std::string edit = "/usr/bin/python3 '" + (dir / "edit.py").string() + "' '" + (dir / "PARALDBF.DBF").string() + "'";
  ASSERT_EQ(std::system(edit.c_str()), 0);

  run("uvparvdat");
  auto got = offers();
  ASSERT_EQ(got.size(), 2u);
  // The first offer is compared byte for byte with the stored one, so its row must leave it
  // exactly as it was.
  EXPECT_EQ(std::memcmp(&got[0], &before[0], sizeof(Paralela)), 0);
  EXPECT_EQ(got[1].sifr.get(), 2);
  EXPECT_EQ(got[1].ncena_az.get(), dec("12.5"));
  EXPECT_EQ(got[1].ncena.get(), dec("1.25"));  // per unit, 10 to the pack
  // 1.25 plus the stored 22 % VAT gives 1.525.
  EXPECT_EQ(got[1].bcena.get(), dec("1.525"));
  // The table was edited after the export wrote both: the table is read.
  EXPECT_EQ(lines()[0], "Obvestilo: Spremenjenih:          1 zapisov! Prebrano iz PARALDBF.DBF.");
}

// An offer whose medicine is not in the registry keeps every byte. The row counts as not imported
// and its reason is logged.
TEST_F(OfferTableImport, UpdatingAnOfferOfAnUnregisteredMedicineKeepsItsPricesAndTellsTheRow) {
  // Priced as the offer form prices an offer outside the capped group: a
  // pack of 10 at 9, per unit 0.9.
  Paralela stored = storedOffer(1, "XY0000", "9");
  stored.ncena = dec("0.9");
  stored.bcena = dec("1.098");
  writeOffers({stored});
  TableRow r;
  r.sifr = "1";
  r.idzdr = "XY0000";
  r.ncena = "15";
  writeTable({r});
  const auto before = offers();
  run("uvparvdat");
  auto got = offers();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(std::memcmp(&got[0], &before[0], sizeof(Paralela)), 0);
  EXPECT_EQ(cp1250::toUtf8(cp1250::trimRight(logRows()[1].text("IMEZD"))),
            "Vrstica 1 ni uvožena: zdravila XY0000 ni v registru ali ima negativno ceno, cen ni mogoče izračunati");
  EXPECT_EQ(lines()[0], "Obvestilo: Spremenjenih:          0 zapisov!");
  EXPECT_EQ(lines()[1], "Opozorilo: Neuvoženih vrstic: 1. Razlogi so zapisani v LOG.xlsx.");
}

// A VAT rate of 8.5 is refused with an error box naming the row's item code, padded as the table
// holds it. The offer keeps its price of 9 and its VAT of 22, and the log gives the rate with two
// decimals.
TEST_F(OfferTableImport, UpdatingWithAnInvalidVatRateTellsTheItemAndKeepsTheOldPrices) {
  writeOffers({storedOffer(1, "AB1234", "9")});
  TableRow r;
  r.sifr = "1234";
  r.idzdr = "AB1234";
  r.ncena = "15";
  r.pddv = "8.5";
  writeTable({r});
  run("uvparvdat");
  auto got = offers();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].ncena.get(), Decimal(9));
  EXPECT_EQ(got[0].pddv.get(), Decimal(22));
  ASSERT_GE(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].caption, "Napaka");
  EXPECT_EQ(ui.messages()[0].text, "Napačna stopnja DDV! Šifra zdravila: 1234    ");
  EXPECT_EQ(lines()[1], "Obvestilo: Spremenjenih:          0 zapisov!");
  EXPECT_EQ(lines()[2], "Opozorilo: Neuvoženih vrstic: 1. Razlogi so zapisani v LOG.xlsx.");
  EXPECT_EQ(cp1250::toUtf8(cp1250::trimRight(logRows()[1].text("IMEZD"))),
            "Vrstica 1 ni uvožena: napačna stopnja DDV 8.50");
}

// A net price of 0 skips the row before its VAT rate is checked. The offer keeps every byte and
// nothing counts as changed.
TEST_F(OfferTableImport, UpdatingWithoutANetPriceWritesTheOfferBackUnchanged) {
  writeOffers({storedOffer(1, "AB1234", "9")});
  TableRow r;
  r.idzdr = "AB1234";
  r.ncena = "0";
  r.pddv = "8.5";  // not even looked at
  writeTable({r});
  const auto before = offers();
  run("uvparvdat");
  auto got = offers();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(std::memcmp(&got[0], &before[0], sizeof(Paralela)), 0);
  EXPECT_EQ(lines()[0], "Obvestilo: Spremenjenih:          0 zapisov!");
}

}  // namespace
}  // namespace tdx::transfer::imports
