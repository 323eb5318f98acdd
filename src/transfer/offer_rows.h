#pragma once
// What the offer imports take from a row: a row of "PARALDBF.DBF" or a line
// of the semicolon file becomes the fields of an offer, and a registry
// record completes an offer of the semicolon import.
//
// A value that does not fit its field (a table widened by a spreadsheet, a
// price with too many digits) is refused with an error that names the
// column and the value, and the offer is left exactly as it was: an import
// never stores a cut or wrapped number.

#include <optional>
#include <string>
#include <vector>

#include "exchange/dbf_record.h"
#include "records/errors.h"
#include "records/layouts.h"

namespace tdx::transfer {

// A number field of a row or line that holds more than blanks around one
// number ("1.234,5678", "12,5 EUR", a heading's "NCENA"): the row is not
// imported, rather than stored as the part of it that reads as a number.
// Only the fields the imports read are looked at; a blank one reads as 0.
// A field a workbook cell could not fill at all (an error value, a formula
// never calculated, a letter outside the code page, a text too wide) is
// refused the same way, with that reason.
struct BadNumber {
  std::string field;  // "NCENA"
  std::string text;   // as written, without the blanks around it (UTF-8)
  dbf::Record::Problem problem = dbf::Record::Problem::None;
};
std::optional<BadNumber> badNumberInRow(const dbf::Record& row);
std::optional<BadNumber> badNumberInLine(const std::vector<std::string>& fields);

// Group, subgroup, lot and item code, the supplier's term and the
// medicine's texts (name, holder, packaging, bar code, registry
// identifier) of an offer being added.
err::Error setOfferItemFromRow(const dbf::Record& row, Paralela& offer);

// The price inputs an update may change as well: net price, discount, VAT
// rate, correction factor (0 becomes 1), sort position, units per pack and
// unit.
err::Error setOfferPricesFromRow(const dbf::Record& row, Paralela& offer);

// A line of the semicolon file: item code, registry identifier, net price,
// discount and VAT rate; sort position and correction factor 1.
err::Error setOfferFromLine(const std::vector<std::string>& fields, Paralela& offer);

// The registry's name, holder, packaging, bar code, units per pack and unit.
void completeOfferFromRegistry(const Zdravnet& registry, Paralela& offer);

}  // namespace tdx::transfer
