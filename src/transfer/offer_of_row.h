#pragma once
// The offer a row of the updating import is for.
//
// A row names its item (SKUP, POSK, SKLOP, SIFR) and its medicine (IDZDR):
// it updates that item's offer of that medicine. The same medicine is often
// offered for several items, and a table exported with prices carries one
// row for each; matching by the medicine alone would put every row on the
// first of them and never reach the others. Only a row whose item has no
// offer of the medicine falls back to the first offer of the medicine in
// the order of PAR:KIDZDR (without case, blank identifiers left out).
//
// The offers of a medicine are read in one pass of the key when a row first
// names it, and kept by item and position: the table names each medicine
// once for every item that offers it. A later row re-reads its offer by
// position, and the offer read must still be of that item and medicine
// (another window may have changed it meanwhile), else the row is looked
// up in the file itself.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "exchange/dbf_record.h"
#include "records/layouts.h"
#include "records/store.h"

namespace tdx::transfer {

class OfferOfRow {
 public:
  // The offer becomes the current record of `offers` and lands in `buf`.
  // False with offers.error(): 35 when no offer has the row's identifier.
  bool find(RecordFile& offers, const dbf::Record& row, RecordBuffer& buf);

 private:
  struct Offer {
    std::int16_t skup, posk, sklop;
    std::int32_t sifr;
    std::int64_t position;
    bool sameItemAs(const Paralela& p) const {
      return skup == p.skup.get() && posk == p.posk.get() && sklop == p.sklop.get() && sifr == p.sifr.get();
    }
  };
  // The medicine's offers in key order; nullptr when they could not be read.
  const std::vector<Offer>* offersOf(RecordFile& offers, const Paralela& wanted);
  bool inFile(RecordFile& offers, const Paralela& wanted, bool ofItem, RecordBuffer& buf);
  std::unordered_map<std::string, std::vector<Offer>> byMedicine_;  // by the key's folded identifier
  RecordBuffer wanted_{FileId::Paralela};                           // the row's item and medicine
};

}  // namespace tdx::transfer
