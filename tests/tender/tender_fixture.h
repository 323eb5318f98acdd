/*
 * Builds a fresh folder of tender record files, adds records to it through the record store, and
 * reads offers back for the tests to check. TenderFiles owns the folder and the record helpers.
 * TenderFixture adds a headless session and program over that same folder, with every procedure
 * registered. Each helper opens its own RecordFile for a single call, so records written before a
 * procedure runs are seen by it, and offers() sees what it stored. Text goes through cp into
 * cp1250 before it reaches a field, and decimals are parsed from text by dec.
 */
#pragma once
// A small tender written with the store, a headless program with every
// procedure registered, and the calls the tests make of it.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/procedures.h"
#include "records/cp1250.h"
#include "records/layouts.h"
#include "records/store.h"
#include "runtime/context.h"
#include "runtime/headless/headless_ui.h"
#include "runtime/headless/headless_window.h"
#include "runtime/procedure.h"
#include "support/temp_folder.h"

namespace tdx::test {

// The record layouts hold cp1250 text, so UTF-8 literals such as "škatla" are converted here
// first.
inline std::string cp(std::string_view utf8) { return cp1250::fromUtf8(utf8).value(); }
inline Decimal dec(std::string_view text) { return *Decimal::parse(text); }

// The tender's record files in a fresh folder and the records the tests
// add to them.
class TenderFiles {
 public:
  // A new temporary folder for each fixture object; every path the helpers and procedures use is
  // taken from it.
  TempFolder dir{"tender"};

  TenderFiles() {
    // Files the procedures open; the registry may not be created by them.
    for (FileId id : {FileId::Zdravnet, FileId::Podatki, FileId::Paralela, FileId::Pskupine, FileId::Opism,
                      FileId::Ponudnik, FileId::Verant})
      create(id);
  }

  // A file that already exists is left alone, so calling create again keeps its records.
  void create(FileId id) {
    RecordFile f(fileDef(id), dir.path());
    if (!recordFileExists(fileDef(id), dir.path())) {
      EXPECT_TRUE(f.create());
    }
  }
  // Adds one record, filled by `fill` from a cleared buffer.
  template <class T, class Fill>
  Position add(FileId id, Fill fill) {
    RecordFile f(fileDef(id), dir.path());
    // EXPECT, not ASSERT: a failed open is recorded and the add is still tried, and its own
    // failure shows the store's error text.
    EXPECT_TRUE(f.open());
    RecordBuffer b(id);
    // Cleared first, so the fields fill does not set keep the buffer's empty values.
    b.clear();
    fill(b.as<T>());
    EXPECT_TRUE(f.add(b)) << f.error().describe();
    // The position of the record just added.
    return f.position();
  }

  // Only the key and the name vary; form, unit and quantities are the same for every item.
  Position addItem(std::int16_t group, std::int16_t sub, std::int16_t lot, std::int32_t code, std::string_view name) {
    return add<Podatki>(FileId::Podatki, [&](Podatki& p) {
      p.skup = group;
      p.posk = sub;
      p.sklop = lot;
      p.sifr = code;
      p.nazi = cp(name);
      p.faob = cp("tablete");
      p.enme = cp("kos");
      p.koli = 1200;
      p.koliane = 2400;
    });
  }

  void addSubgroup(std::int16_t group, std::int16_t sub, std::string_view name) {
    add<Pskupine>(FileId::Pskupine, [&](Pskupine& p) {
      p.skup = group;
      p.posk = sub;
      p.nazi = cp(name);
    });
  }

  void addMedicine(std::string_view code, std::string_view name, std::string_view price, std::int16_t units = 20,
                   std::string_view atc = "N02BE01") {
    add<Zdravnet>(FileId::Zdravnet, [&](Zdravnet& z) {
      z.idzdr = std::string(code);
      z.imeregistr = cp(name);
      z.proizn = cp("Imetnik d.o.o.");
      z.pakiranje = cp("škatla z 20 tabletami");
      z.crtnakoda = std::string("3838989123456");
      z.ncena = dec(price);
      z.kolenote = units;
      z.enota = cp("tableta");
      z.atc = std::string(atc);
      z.atcopis = cp("paracetamol");
    });
  }

  // The default key, group 28, subgroup 1, lot 1 and code 100, matches addItem(28, 1, 1, 100), so
  // an offer with defaults sits under that item.
  struct Offer {
    std::int16_t group = 28, sub = 1, lot = 1;
    std::int32_t code = 100;
    std::string idzdr, name;
    std::string packPrice = "0", gross = "0", vat = "9.5", discount = "0";
    std::int16_t sort = 0;
    std::int32_t units = 1;
  };
  Position addOffer(const Offer& o) {
    return add<Paralela>(FileId::Paralela, [&](Paralela& p) {
      p.skup = o.group;
      p.posk = o.sub;
      p.sklop = o.lot;
      p.sifr = o.code;
      p.idzdr = o.idzdr;
      p.imezd = cp(o.name);
      p.ncena_az = dec(o.packPrice);
      p.bcena = dec(o.gross);
      p.pddv = dec(o.vat);
      p.popust = dec(o.discount);
      p.sort = o.sort;
      p.pakiranje = o.units;
      // The factor is always 1 for added offers.
      p.kfaktor = 1;
    });
  }

  std::vector<Paralela> offers() {
    RecordFile f(fileDef(FileId::Paralela), dir.path());
    EXPECT_TRUE(f.open());
    std::vector<Paralela> out;
    RecordBuffer b(FileId::Paralela);
    // Stored order, not key order, so offers come back in the order they were added.
    f.setFileOrder();
    while (f.next(b)) out.push_back(b.as<Paralela>());
    return out;
  }

};

// The same files as TenderFiles, driven through a headless UI whose messages are kept as a
// transcript.
class TenderFixture : public ::testing::Test, public TenderFiles {
 protected:
  rt::HeadlessUi ui;
  rt::Session session{ui, dir.path()};
  rt::Program program{session};

  TenderFixture() {
    app::registerAllProcedures(program);
    session.setProgram(&program);
  }

  rt::HeadlessWindowHost& host() { return ui.windowHost(); }
  rt::Globals& g() { return session.globals(); }
  // A copy of the transcript of what the headless UI has shown so far.
  std::vector<std::string> lines() const { return ui.transcript(); }
};

// The shown text of a control without its fixed texts' padding.
inline std::string shown(rt::HeadlessWindow& w, std::string_view label) { return w.text(label); }

}  // namespace tdx::test
