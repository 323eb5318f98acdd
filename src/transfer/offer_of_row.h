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

#include "exchange/dbf_record.h"
#include "records/store.h"

namespace tdx::transfer {

// The offer becomes the current record of `offers` and lands in `buf`.
// False with offers.error(): 35 when no offer has the row's identifier.
bool findOfferOfRow(RecordFile& offers, const dbf::Record& row, RecordBuffer& buf);

}  // namespace tdx::transfer
