// The printed bid after the demo's own "paralela.csv" is imported, as a
// user would do it from the command line: the OBR-8 of every subgroup
// shows no negative VAT, and its totals are those Python's decimal module
// (ROUND_HALF_UP, half away from zero) computes from the offers as offered
// (pack price, factor, discount, VAT, pack size) and the items' quantities,
// read straight from the record files with sqlite3.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>

#include "support/commands.h"
#include "support/report_totals.h"
#include "support/temp_folder.h"
#include "tendrix_runner.h"

namespace tdx::test {
namespace {

constexpr const char* kTotals = R"PY(
import sqlite3, sys
from decimal import Decimal as D, ROUND_HALF_UP
folder = sys.argv[1]
def q2(v):
    return v.quantize(D('0.01'), rounding=ROUND_HALF_UP)
def rows(file, sql):
    db = sqlite3.connect(folder + '/' + file)
    try:
        return db.execute(sql).fetchall()
    finally:
        db.close()
def q4(v):
    return v.quantize(D('0.0001'), rounding=ROUND_HALF_UP)
# The prices per unit from what the bidder offered (the pack price, factor,
# discount, VAT and pack size), not from the stored results; an offer that
# has no gross price stored is one the report skips.
offers = {}
for skup, posk, sklop, sifr, bcena, sort, az, kf, popust, pddv, units in rows('paralela.dat',
        'SELECT SKUP, POSK, SKLOP, SIFR, BCENA, SORT, NCENA_AZ, KFAKTOR, POPUST, PDDV, PAKIRANJE FROM PARALELA'):
    if bcena <= 0:
        continue
    kf = D(kf).scaleb(-6) or D(1)
    net = (1 - D(popust).scaleb(-2) / 100) * q4(D(az).scaleb(-4) * kf)
    gross = net * (1 + D(pddv).scaleb(-2) / 100)
    per_unit = lambda v: q4(v / units) if units else D(0)
    if per_unit(gross) != D(bcena).scaleb(-4):
        sys.exit('stored gross price %s of offer %s differs from %s' % (bcena, (skup, posk, sklop, sifr), per_unit(gross)))
    offers.setdefault((skup, posk, sklop, sifr), []).append((per_unit(gross), sort, per_unit(net)))
totals = {}
for skup, posk, sklop, sifr, koli in rows('podatki.dat', 'SELECT SKUP, POSK, SKLOP, SIFR, KOLI FROM PODATKI'):
    net, gross = totals.setdefault((skup, posk), [D(0), D(0)])
    koli = D(koli).scaleb(-2)
    # The item's cheapest offer with a positive gross price that is not
    # withdrawn; withdrawn ones before it add nothing.
    for bcena, sort, ncena in sorted(offers.get((skup, posk, sklop, sifr), []), key=lambda o: (o[0], o[1])):
        if sort == 99:
            continue
        totals[(skup, posk)] = [net + q2(koli * ncena), gross + q2(koli * bcena)]
        break
for (skup, posk), (net, gross) in sorted(totals.items()):
    print(skup, posk, q2(net), q2(gross - net), q2(gross))
)PY";

TEST(OfferReportTotals, AfterTheDemosSemicolonFileAgreeWithExactDecimalArithmetic) {
  TempFolder work("obr8");
  const std::string t = (work / "t").string();
  ASSERT_EQ(runTendrix({"demo", t}).status, 0);
  auto imported = runTendrix({"run", "uvcsvparaladd", "--dir", t});
  ASSERT_EQ(imported.status, 0) << imported.out;

  writeFile(work / "totals.py", kTotals);
  std::string expected;
  ASSERT_TRUE(tdx::test::runCommand("/usr/bin/python3 '" + (work / "totals.py").string() + "' '" + t + "' 2>&1", expected))
      << expected;

  std::istringstream subgroups(expected);
  int checked = 0;
  for (std::string g, s, net, vat, gross; subgroups >> g >> s >> net >> vat >> gross;) {
    SCOPED_TRACE(g + "/" + s);
    auto r = runTendrix({"run", "rescenami", "--dir", t, "--group", g, "--subgroup", s, "--text"});
    ASSERT_EQ(r.status, 0) << r.out;
    const auto shown = closingTotals(r.out);
    ASSERT_TRUE(shown);
    EXPECT_EQ(plainAmount(shown->withoutVat), net);
    EXPECT_EQ(plainAmount(shown->vat), vat);
    EXPECT_EQ(plainAmount(shown->withVat), gross);
    EXPECT_NE(plainAmount(shown->vat).front(), '-');  // every price is positive: no negative VAT
    ++checked;
  }
  EXPECT_EQ(checked, 10);  // every subgroup of the demo
}

// A refused import is no success to a script: a missing source exits 1 and
// leaves the offers as they were.
TEST(OfferReportTotals, AnImportWithoutItsSourceExitsOneAndChangesNothing) {
  TempFolder work("obr8-refused");
  const std::string t = (work / "t").string();
  ASSERT_EQ(runTendrix({"demo", t, "--items", "60", "--registry", "200"}).status, 0);
  std::filesystem::remove(work / "t" / "paralela.csv");
  const std::string before = readFile(work / "t" / "paralela.dat");
  auto r = runTendrix({"run", "uvcsvparaladd", "--dir", t});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Napaka: Uvoz ni mogoč: datoteka paralela.csv ne obstaja. Ponudbe so ostale nespremenjene.\n");
  EXPECT_EQ(readFile(work / "t" / "paralela.dat"), before);
  EXPECT_FALSE(std::filesystem::exists(work / "t" / "paralela.bak"));
}

}  // namespace
}  // namespace tdx::test
