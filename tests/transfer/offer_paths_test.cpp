// One offer, one meaning, whatever path it came by. On the demo tender, a
// few thousand random offers (item, medicine, pack price, discount, VAT,
// factor, sort) are entered through the offer form's price rules, through
// uvcsvparaladd, uvparaladd and uvparvdat: where the paths' rules coincide
// (group 28 below subgroup 28, the pack size and unit as in the registry)
// each stores the same price fields, and the priced report (OBR-8) of every
// such subgroup ends in the same totals. An export with prices read back by
// either dBase import leaves every offer as it was.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <tuple>

#include "app/demo_tender.h"
#include "app/procedures.h"
#include "exchange/dbf_table.h"
#include "records/cp1250.h"
#include "records/price_rules.h"
#include "records/store.h"
#include "runtime/context.h"
#include "runtime/headless/headless_ui.h"
#include "runtime/procedure.h"
#include "runtime/report/report_page.h"
#include "support/report_totals.h"
#include "support/temp_folder.h"

namespace tdx::transfer {
namespace {

namespace fs = std::filesystem;

// An offer by its item and medicine, which the generated offers never repeat.
using OfferKey = std::tuple<int, int, int, int, std::string>;
OfferKey keyOf(const Paralela& p) {
  return {p.skup.get(), p.posk.get(), p.sklop.get(), p.sifr.get(), cp1250::upper(p.idzdr.view())};
}
using Offers = std::map<OfferKey, Paralela>;

// The price fields, and the inputs they come from, as text for a readable
// failure.
std::string priceFields(const Paralela& p) {
  std::ostringstream s;
  s << "NCENA_AZ " << p.ncena_az.get().toString(4) << " KFAKTOR " << p.kfaktor.get().toString(6) << " POPUST "
    << p.popust.get().toString(2) << " PDDV " << p.pddv.get().toString(2) << " PAKIRANJE " << p.pakiranje.get()
    << " EM " << p.em.view() << " SORT " << p.sort.get() << " | NCENA_KF " << p.ncena_kf.get().toString(4)
    << " BCENA_AZ " << p.bcena_az.get().toString(4) << " BCENA " << p.bcena.get().toString(4) << " NCENA "
    << p.ncena.get().toString(4);
  return s.str();
}

class OfferPaths : public ::testing::Test {
 protected:
  static constexpr int kOffers = 2500;

  OfferPaths() {
    session.setProgram(&program);
    app::registerAllProcedures(program);
    ui.onPreview = [this](const report::Document& doc, std::string_view) { lastReport = report::dump(doc); };
    app::demo::DemoOptions options;
    tender = app::demo::planDemoTender(options);
    app::demo::writeDemoTender(tender, dir.path());
    readTender();
  }

  void readTender() {
    RecordFile reg(fileDef(FileId::Zdravnet), dir.path());
    EXPECT_TRUE(reg.open());
    RecordBuffer buf(FileId::Zdravnet);
    while (reg.next(buf))
      if (buf.as<Zdravnet>().ncena.get().sign() >= 0) registry.push_back(buf.as<Zdravnet>());
    RecordFile items(fileDef(FileId::Podatki), dir.path());
    EXPECT_TRUE(items.open());
    RecordBuffer item(FileId::Podatki);
    std::map<int, int> codes;
    std::vector<Podatki> all;
    while (items.next(item)) {
      all.push_back(item.as<Podatki>());
      ++codes[item.as<Podatki>().sifr.get()];
    }
    // The semicolon file names an item by its code alone: only items whose
    // code is theirs alone are places every path agrees on.
    for (const Podatki& p : all)
      if (p.skup.get() == 28 && p.posk.get() < 28 && codes[p.sifr.get()] == 1) capped.push_back(p);
  }

  // Random inputs, as the form's user would type them (the registry's pack
  // and unit, which the form takes from the registry).
  std::vector<Paralela> randomInputs() {
    std::mt19937 rng(1101);
    auto below = [&](std::uint32_t n) { return std::uint32_t(rng() % n); };
    std::set<OfferKey> seen;
    std::vector<Paralela> out;
    while (out.size() < std::size_t(kOffers)) {
      const Podatki& item = capped[below(std::uint32_t(capped.size()))];
      const Zdravnet& m = registry[below(std::uint32_t(registry.size()))];
      RecordBuffer buf(FileId::Paralela);
      buf.clear();
      Paralela& p = buf.as<Paralela>();
      p.skup = item.skup;
      p.posk = item.posk;
      p.sklop = item.sklop;
      p.sifr = item.sifr;
      p.idzdr = m.idzdr;
      if (!seen.insert(keyOf(p)).second) continue;
      p.imezd = m.imeregistr.view();
      p.doba = tender.applicantTax;
      p.pakiranje = std::int32_t(m.kolenote.get());
      p.em = m.enota;
      const std::int64_t cap = *m.ncena.get().toUnits(4);
      switch (below(4)) {
        case 0: p.ncena_az = Decimal::fromUnits(1 + std::int64_t(rng() % 5000000), 4); break;
        case 1: p.ncena_az = m.ncena.get().isZero() ? Decimal(7) : m.ncena.get(); break;
        default: p.ncena_az = Decimal::fromUnits(1 + cap * std::int64_t(50 + below(100)) / 100, 4);
      }
      p.popust = below(3) ? Decimal() : Decimal::fromUnits(below(6001), 2);
      static const Decimal vats[] = {Decimal(0), Decimal::fromUnits(95, 1), Decimal(22)};
      p.pddv = vats[below(3)];
      p.kfaktor = below(3) ? Decimal(1) : Decimal::fromUnits(500000 + below(1000000), 6);
      p.sort = std::int16_t(below(20) ? 1 + below(9) : kWithdrawnSort);
      out.push_back(p);
    }
    return out;
  }

  const Zdravnet& medicineOf(const Paralela& p) {
    if (byCode.empty())
      for (const Zdravnet& m : registry) byCode.emplace(cp1250::upper(m.idzdr.view()), &m);
    return *byCode.at(cp1250::upper(p.idzdr.view()));
  }

  // What the offer form stores for these inputs.
  Offers typedIn(std::vector<Paralela> inputs) {
    Offers out;
    for (Paralela& p : inputs) {
      auto r = price::recalculateForForm(p, &medicineOf(p), price::CapForm::Full);
      EXPECT_TRUE(r.ok() && r.pricesComputed) << priceFields(p);
      out[keyOf(p)] = p;
    }
    return out;
  }

  void writeOffers(const Offers& offers) {
    RecordFile f(fileDef(FileId::Paralela), dir.path());
    ASSERT_TRUE(f.create());
    ASSERT_TRUE(f.open(OpenMode::exclusive()));
    ASSERT_TRUE(f.stream());
    RecordBuffer buf(FileId::Paralela);
    for (const auto& [key, p] : offers) {
      buf.as<Paralela>() = p;
      ASSERT_TRUE(f.add(buf)) << f.error().describe();
    }
    ASSERT_TRUE(f.close());
  }

  Offers storedOffers() {
    Offers out;
    RecordFile f(fileDef(FileId::Paralela), dir.path());
    EXPECT_TRUE(f.open()) << f.error().describe();
    RecordBuffer buf(FileId::Paralela);
    while (f.next(buf)) out[keyOf(buf.as<Paralela>())] = buf.as<Paralela>();
    return out;
  }

  void writeTable(const std::vector<Paralela>& inputs) {
    dbf::Table t;
    const fs::path path = dir / "PARALDBF.DBF";
    ASSERT_TRUE(t.create(path, dbf::kParaldbf));
    ASSERT_TRUE(t.open(path, dbf::kParaldbf, OpenMode::exclusive()));
    dbf::Record r(dbf::kParaldbf);
    for (const Paralela& p : inputs) {
      r.clear();
      r.setNumber("SKUP", p.skup.get());
      r.setNumber("POSK", p.posk.get());
      r.setNumber("SKLOP", p.sklop.get());
      r.setText("SIFR", std::to_string(p.sifr.get()));
      r.setText("IDZDR", p.idzdr.raw());
      r.setText("EM", p.em.raw());
      r.setNumber("NCENA", p.ncena_az.get());
      r.setNumber("POPUST", p.popust.get());
      r.setNumber("PDDV", p.pddv.get());
      r.setNumber("KFAKTOR", p.kfaktor.get());
      r.setNumber("SORT", p.sort.get());
      r.setNumber("PAKIR", p.pakiranje.get());
      ASSERT_TRUE(t.append(r));
    }
    ASSERT_TRUE(t.close());
  }

  // The spreadsheet's way: a decimal comma here and there.
  void writeCsv(const std::vector<Paralela>& inputs) {
    std::string text;
    bool comma = false;
    auto number = [&](const Decimal& v, int places) {
      std::string s = v.toString(places);
      if ((comma = !comma))
        for (char& c : s)
          if (c == '.') c = ',';
      return s;
    };
    for (const Paralela& p : inputs)
      text += std::to_string(p.sifr.get()) + ";" + std::string(p.idzdr.raw()) + ";" + number(p.ncena_az.get(), 4) +
              ";" + number(p.popust.get(), 2) + ";" + number(p.pddv.get(), 1) + ";\r\n";
    tdx::test::writeFile(dir / "paralela.csv", text);
  }

  void run(const char* procedure) {
    ui.clear();
    program.start(procedure);
  }

  // The totals of the OBR-8 of every subgroup the offers are in.
  std::map<int, tdx::test::ClosingTotals> reportTotals() {
    std::map<int, tdx::test::ClosingTotals> out;
    std::set<int> subgroups;
    for (const Podatki& p : capped) subgroups.insert(p.posk.get());
    for (int subgroup : subgroups) {
      lastReport.clear();
      program.start("rescenami", {{"group", "28"}, {"subgroup", std::to_string(subgroup)}});
      auto totals = tdx::test::closingTotals(lastReport);
      EXPECT_TRUE(totals) << "subgroup " << subgroup;
      if (!totals) continue;
      EXPECT_EQ(totals->vat.find('-'), std::string::npos) << "subgroup " << subgroup << ": " << totals->vat;
      out[subgroup] = *totals;
    }
    return out;
  }

  // Every stored offer as the reference has it, field for field.
  void expectSame(const Offers& got, const Offers& want, const char* path) {
    SCOPED_TRACE(path);
    ASSERT_EQ(got.size(), want.size());
    int shown = 0;
    for (const auto& [key, w] : want) {
      auto g = got.find(key);
      ASSERT_NE(g, got.end());
      const Paralela& p = g->second;
      if (std::memcmp(&p, &w, sizeof(Paralela)) != 0 && ++shown <= 5)
        ADD_FAILURE() << std::get<3>(key) << " " << std::get<4>(key) << "\n got  " << priceFields(p) << "\n want "
                      << priceFields(w);
    }
  }

  tdx::test::TempFolder dir{"paths"};
  rt::HeadlessUi ui;
  rt::Session session{ui, dir.path()};
  rt::Program program{session};
  app::demo::DemoTender tender;
  std::vector<Zdravnet> registry;
  std::map<std::string, const Zdravnet*> byCode;
  std::vector<Podatki> capped;
  std::string lastReport;
};

// The semicolon file has neither a factor nor a sort value: its offers get 1.
std::vector<Paralela> withoutFactorAndSort(std::vector<Paralela> inputs) {
  for (Paralela& p : inputs) {
    p.kfaktor = Decimal(1);
    p.sort = 1;
  }
  return inputs;
}

// An offer's texts as the import that made it fills them: the semicolon
// file's come from the registry, the table's from the row.
Offers pricesOnly(const Offers& offers, const Offers& texts) {
  Offers out = offers;
  for (auto& [key, p] : out) {
    const Paralela& t = texts.at(key);
    p.doba = t.doba;
    p.imezd = t.imezd;
    p.proiz = t.proiz;
    p.prpak = t.prpak;
    p.ean = t.ean;
  }
  return out;
}

TEST_F(OfferPaths, EveryPathStoresTheSamePricesAndTheReportTheSameTotals) {
  const std::vector<Paralela> inputs = randomInputs();
  const Offers form = typedIn(inputs);
  writeOffers(form);
  const auto formTotals = reportTotals();
  ASSERT_FALSE(formTotals.empty());

  // uvparaladd from a table of the same inputs.
  writeTable(inputs);
  run("uvparaladd");
  Offers got = storedOffers();
  expectSame(got, pricesOnly(form, got), "uvparaladd");
  EXPECT_EQ(reportTotals(), formTotals);

  // uvparvdat, on the same offers at other prices: every row finds its own
  // offer, though most medicines are offered for several items.
  Offers stale = form;
  for (auto& [key, p] : stale) {
    p.ncena_az = p.ncena_az.get() + Decimal(1);
    ASSERT_FALSE(price::computeDerivedPrices(p, true));
  }
  writeOffers(stale);
  run("uvparvdat");
  expectSame(storedOffers(), form, "uvparvdat");
  EXPECT_EQ(reportTotals(), formTotals);
  EXPECT_EQ(ui.transcript()[0], "Obvestilo: Spremenjenih:      2.500 zapisov!");

  // uvcsvparaladd, whose lines carry neither factor nor sort.
  const std::vector<Paralela> plain = withoutFactorAndSort(inputs);
  const Offers plainForm = typedIn(plain);
  writeOffers(plainForm);
  const auto plainTotals = reportTotals();
  writeCsv(plain);
  run("uvcsvparaladd");
  got = storedOffers();
  expectSame(got, pricesOnly(plainForm, got), "uvcsvparaladd");
  EXPECT_EQ(reportTotals(), plainTotals);
}

TEST_F(OfferPaths, AnExportWithPricesReadBackByEitherImportLeavesEveryOfferAsItWas) {
  const Offers form = typedIn(randomInputs());
  writeOffers(form);
  for (const char* import : {"uvparaladd", "uvparvdat"}) {
    SCOPED_TRACE(import);
    run("izparvdbf1");
    run(import);
    // Nothing refused, nothing left out.
    for (const std::string& line : ui.transcript())
      EXPECT_TRUE(line.rfind("Obvestilo: ", 0) == 0 || line.rfind("open: ", 0) == 0) << line;
    expectSame(storedOffers(), form, import);
  }
}

}  // namespace
}  // namespace tdx::transfer
