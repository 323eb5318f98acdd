#pragma once
// Steps the offer imports and the price-list import share: the registry
// look-up of an offer's medicine, the end of a batch, the closing count,
// telling of the rows left out.

#include <cstdint>
#include <string>
#include <string_view>

#include "records/layouts.h"
#include "transfer/offer_rows.h"

namespace tdx {
class MedicineIndex;
}  // namespace tdx

namespace tdx::rt {
class Context;
class BatchRun;
}  // namespace tdx::rt

namespace tdx::transfer {

// The registry's medicine of a working code, from the registry read once
// per run (on the first call), or nullptr when it has none. A registry that
// cannot be read is told in the stop box: an offer must not go in uncapped
// without anybody knowing why.
const Zdravnet* findMedicine(rt::Context& ctx, MedicineIndex& registry, std::string_view idzdr);

// Is the row being handled the last of the run's current batch? The
// imports that write in place commit there (when due, see CommitPacer), so
// that nothing is left uncommitted between two batches while other windows
// use the file.
bool lastOfBatch(const rt::BatchRun& run);

// "Dodanih:      1.234 zapisov!": the count right-aligned in 10 with full
// stops between thousands, caption "Obvestilo", information icon, OK. With
// the file read when the import had two to choose from: "... zapisov!
// Prebrano iz PARALDBF.xlsx."
void reportImportCount(rt::Context& ctx, std::string_view lead, std::int64_t rows, std::string_view fileRead = {});

// After the count, when rows were left out: "Neuvoženih vrstic: 3. Razlogi
// so zapisani v LOG.xlsx.", caption "Opozorilo", exclamation icon, OK. The
// count alone would not say that some rows never arrived.
void reportRowsLeftOut(rt::Context& ctx, std::int64_t rows);

// A row left out for a reason the user must see at once: "paralela.csv,
// vrstica 3: <why>. Vrstica ni uvožena.", caption "Napaka", stop icon, OK.
void tellRowLeftOut(rt::Context& ctx, std::string_view file, std::uint64_t line, std::string_view why);

// The reason of a field that is not one number: "v polju NCENA je
// "1.234,5678", kar ni število"; or of one a workbook cell could not fill:
// "v polju PDDV je napaka #DIV/0!".
std::string notANumber(const BadNumber& bad);

}  // namespace tdx::transfer
