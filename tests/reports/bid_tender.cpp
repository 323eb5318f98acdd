/*
 * Builds the record files of a small tender for the bid check tests. Helpers fill RecordBuffers
 * for registry medicines, offers and subgroups, converting text from UTF-8 to cp1250 as the
 * records hold it. cleanTender puts them together into a Tender, and writeTender stores each part
 * into its own record file in a folder. An offer's derived prices come from
 * price::computeDerivedPrices, so a test sets only the inputs. The buyer file is rewritten only
 * when its record or folder changes, which is remembered in function-static state kept across
 * calls.
 */
#include "bid_tender.h"

#include <gtest/gtest.h>

#include "records/cp1250.h"
#include "records/price_rules.h"
#include "records/store.h"
#include "report_fixture.h"

namespace tdx::reports::test {

namespace {

// Fields left unset keep what clear() gave them, and the name is converted to cp1250 like every
// text in the records.
RecordBuffer subgroup(std::int16_t group, std::int16_t sub, const char* name) {
  RecordBuffer b(FileId::Pskupine);
  b.clear();
  b.as<Pskupine>().skup = group;
  b.as<Pskupine>().posk = sub;
  b.as<Pskupine>().nazi = cp1250::fromUtf8(name).value();
  return b;
}

// Each file is created anew, so writing a tender again replaces its records rather than adding to
// them; an empty list leaves a file with no records, which is how a tender without a bidder is
// written.
void store(const std::filesystem::path& folder, FileId file, const std::vector<RecordBuffer>& records) {
  RecordFile f(fileDef(file), folder);
  ASSERT_TRUE(f.create(fileDef(file).ownerPassword)) << f.error().describe();
  ASSERT_TRUE(f.open(OpenMode::exclusive(), fileDef(file).ownerPassword)) << f.error().describe();
  ASSERT_TRUE(f.stream());
  for (RecordBuffer r : records) ASSERT_TRUE(f.add(r)) << f.error().describe();
  ASSERT_TRUE(f.close());
}

}  // namespace

static std::string cp(std::string_view utf8) { return cp1250::fromUtf8(utf8).value(); }

// A registry entry is named "Zdravilo" followed by its code, the same name priced() gives an offer
// of that code.
RecordBuffer medicine(const char* code, const char* price, std::int16_t units) {
  RecordBuffer b(FileId::Zdravnet);
  b.clear();
  Zdravnet& z = b.as<Zdravnet>();
  z.idzdr = std::string(code);
  z.imeregistr = cp(std::string("Zdravilo ") + code);
  z.ncena = D(price);
  z.kolenote = units;
  z.enota = cp("tableta");
  return b;
}

// An offer with its prices derived as the offer form derives them.
RecordBuffer priced(const OfferInputs& in) {
  RecordBuffer b(FileId::Paralela);
  b.clear();
  Paralela& p = b.as<Paralela>();
  p.skup = in.group;
  p.posk = in.subgroup;
  p.sklop = in.lot;
  p.sifr = in.code;
  p.idzdr = cp(in.idzdr);
  p.imezd = cp("Zdravilo " + in.idzdr);
  p.ncena_az = D(in.packPrice);
  p.pddv = D(in.vat);
  p.popust = D(in.discount);
  p.pakiranje = in.units;
  p.kfaktor = 1;
  p.sort = in.sort;
  // Only the inputs above are set by hand; if the derivation returns true, the calling test fails
  // here, even for an offer it spoils on purpose.
  EXPECT_FALSE(price::computeDerivedPrices(p, true));
  return b;
}

Tender cleanTender() {
  Tender t;
  t.bidder.emplace(FileId::Ponudnik);
  t.bidder->clear();
  t.pon().naziv = cp("Lekarna Žalec d.o.o.");
  t.pon().naslov = cp("Savinjska cesta 1");
  t.pon().posta = cp("3310 Žalec");
  t.pon().davcna = std::string("12345678");
  t.buyer.emplace(FileId::Kupec);
  t.buyer->clear();
  t.kup().naz01 = cp("Splošna bolnišnica Celje");
  // ABC123 caps an offer at 12,3456 € a pack of 20, and FREE00 has a registry price of 0.
  t.registry = {medicine("ABC123", "12.3456", 20), medicine("FREE00", "0", 10), medicine("LOW001", "5", 20)};
  t.items = {item(28, 1, 1, 100, "Aspirin"), item(28, 1, 1, 101, "Bisoprolol"), item(28, 28, 1, 200, "Sirup"),
             item(30, 1, 1, 300, "Sondna hrana")};
  // Item 100 has one offer withdrawn by sort 99 beside two valid ones. Item 101 has two LOW001
  // offers that differ only in sort, and one under a lower-case code. Code 999 in lot 9 matches no
  // item.
  t.offers = {
      priced({.code = 100}),
      priced({.code = 100, .idzdr = "FREE00", .packPrice = "8", .vat = "22", .units = 10}),
      priced({.code = 100, .vat = "8.5", .sort = 99}),
      priced({.code = 101, .idzdr = "LOW001", .packPrice = "5", .vat = "0", .discount = "10", .sort = 1}),
      priced({.code = 101, .idzdr = "LOW001", .packPrice = "5", .vat = "0", .discount = "10", .sort = 2}),
      priced({.code = 101, .idzdr = "abc123", .packPrice = "12", .units = 30}),
      priced({.subgroup = 28, .code = 200, .idzdr = "", .packPrice = "30"}),
      priced({.group = 30, .code = 300, .idzdr = "NUT001", .packPrice = "20", .vat = "22", .units = 1}),
      priced({.lot = 9, .code = 999, .idzdr = "GONE01", .vat = "8.5"}),
  };
  t.subgroups = {subgroup(28, 1, "Splošni sklop"), subgroup(28, 28, "Magistralni pripravki"),
                 subgroup(30, 1, "Sondna hrana")};
  return t;
}

void writeTender(const std::filesystem::path& folder, const Tender& t) {
  store(folder, FileId::Podatki, t.items);
  store(folder, FileId::Paralela, t.offers);
  store(folder, FileId::Pskupine, t.subgroups);
  const auto registry = folder / fileDef(FileId::Zdravnet).diskName;
  // With registryFile false the file is removed, so the check meets no registry at all rather than
  // an empty one.
  if (t.registryFile) store(folder, FileId::Zdravnet, t.registry);
  else std::filesystem::remove(registry);
  store(folder, FileId::Ponudnik, t.bidder ? std::vector<RecordBuffer>{*t.bidder} : std::vector<RecordBuffer>{});
  // These are kept between calls: the buyer record last stored and the folder it went to.
  static std::optional<RecordBuffer> written;
  static std::filesystem::path writtenIn;
  const auto kupec = folder / fileDef(FileId::Kupec).diskName;
  if (!t.buyer) {
    std::filesystem::remove(kupec);
  } else if (!std::filesystem::exists(kupec) || writtenIn != folder || !written || !(*written == *t.buyer)) {
    store(folder, FileId::Kupec, {*t.buyer});
    written = *t.buyer;
    writtenIn = folder;
  }
}

}  // namespace tdx::reports::test
