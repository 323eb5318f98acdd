#pragma once
// Steps the exports share: telling a failed row, and the summary.

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "exchange/dbf_layout.h"
#include "records/errors.h"

namespace tdx::rt {
class BatchRun;
class Context;
}  // namespace tdx::rt

namespace tdx::transfer {

class DbfFile;

// The stop box of a row that did not reach the table: the error text, a
// blank and what names the row ("Access Denied 1234"). Abort ends the
// program; Ignore goes on with the next row.
void reportFailedRow(rt::Context& ctx, const err::Error& e, std::string_view row);

// "Dodanih: 152 zapisov!", no caption, no icon, OK.
void reportRowsAdded(rt::Context& ctx, std::int64_t rows);

// The end of an export's recreated table: its indexes rebuilt (with
// `withIndexes`), then the table and its indexes in place of the previous
// ones, together. A failure has its one stop box; after any failure, the
// run's own included, the previous files stay and reportExportStopped()
// tells so. True when the new files are in place.
bool putExportInPlace(rt::Context& ctx, rt::BatchRun& run, DbfFile& target, bool withIndexes);

// An export that stopped on a failure puts nothing in place: "Izvoz v
// paraldbf.dbf se je ustavil ob napaki po 168 zapisih; datoteka je ostala,
// kot je bila.", caption "Napaka", stop icon, OK.
void reportExportStopped(rt::Context& ctx, std::string_view table, std::int64_t rows);

// Does a failure belong to the file (damaged, full, refused, gone) rather
// than to the values of the row at hand? Then no later row can fare
// better, and the run stops instead of telling the same failure for every
// row.
bool failureOfTheFile(const err::Error& e);

// The workbook beside a finished table ("PARALDBF.xlsx" of "PARALDBF.DBF"),
// with the same rows. A failure is told ("Opozorilo", exclamation, OK): the
// table itself is complete. The workbook's path either way.
std::filesystem::path writeWorkbookOf(rt::Context& ctx, const std::filesystem::path& table, const dbf::Layout& layout);

// A refusal of a value before it reaches the table, worded as the table's
// own refusals ("PARALDBF.SIFR: 123456789 does not fit C(8)").
err::Error doesNotFit(std::string_view table, std::string_view column, std::string_view value, int width);

}  // namespace tdx::transfer
