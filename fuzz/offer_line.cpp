// A hostile line of the semicolon file through the import's conversion and
// the price rules: the line is refused for a number field that is not one
// number (and then that field truly is not), or the offer is filled or
// refused; never a crash, never an exception, never a stored value that
// does not fit its field.
#include <cstdint>
#include <string>
#include <vector>

#include "exchange/csv_reader.h"
#include "exchange/number_text.h"
#include "records/catalogue.h"
#include "records/price_rules.h"
#include "transfer/offer_rows.h"

using namespace tdx;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string line(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> fields;
  csv::splitLine(line, csv::kOfferWidths, fields);
  if (auto bad = transfer::badNumberInLine(fields)) {
    const int k = bad->field == "SIFR" ? csv::Sifr : bad->field == "NCENA" ? csv::Ncena
                : bad->field == "POPUST" ? csv::Popust : csv::Pddv;
    if (readWholeNumber(fields[std::size_t(k)])) __builtin_trap();
    return 0;
  }
  for (int k : {csv::Sifr, csv::Ncena, csv::Popust, csv::Pddv})
    if (!readWholeNumber(fields[std::size_t(k)])) __builtin_trap();
  RecordBuffer buf(FileId::Paralela);
  buf.clear();
  Paralela& offer = buf.as<Paralela>();
  if (transfer::setOfferFromLine(fields, offer)) return 0;
  // The registry price is the line's gross-price field, so the fuzzer
  // reaches every branch of the cap.
  RecordBuffer reg(FileId::Zdravnet);
  reg.clear();
  std::vector<std::string> asPrice = fields;
  asPrice[csv::Ncena] = fields[csv::Bcena].substr(0, 16);
  RecordBuffer probe(FileId::Paralela);
  probe.clear();
  if (!transfer::setOfferFromLine(asPrice, probe.as<Paralela>()))
    reg.as<Zdravnet>().ncena = probe.as<Paralela>().ncena.get();
  transfer::completeOfferFromRegistry(reg.as<Zdravnet>(), offer);
  auto result = price::applyImportRules(offer, &reg.as<Zdravnet>());
  (void)result;
  price::applyImportRules(offer, nullptr);
  return 0;
}
