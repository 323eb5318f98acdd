/*
 * Holds the steps that the offer imports share: looking up a registry entry, testing for the batch
 * boundary, and the messages for left-out rows, bad numbers and the final count.
 */
#include "transfer/import_steps.h"

#include <string>

#include "records/medicine_index.h"
#include "runtime/batch_run.h"
#include "runtime/context.h"
#include "runtime/error_text.h"
#include "runtime/pictures.h"
#include "runtime/ui.h"

namespace tdx::transfer {

const Zdravnet* findMedicine(rt::Context& ctx, MedicineIndex& registry, std::string_view idzdr) {
  // The registry is loaded once, on first use. A failed load is told, and find() is still asked,
  // so the caller must handle a null result.
  if (!registry.loaded() && !registry.load(ctx.file(FileId::Zdravnet))) ctx.ui().stopBox(rt::runtimeErrorText(registry.error()));
  return registry.find(idzdr);
}

bool lastOfBatch(const rt::BatchRun& run) {
  const auto& s = run.state();
  // The row about to be counted completes the batch. With 100 rows per cycle and 99 already done,
  // 99 + 1 >= 100 is true.
  return s.recordsThisCycle + 1 >= s.recordsPerCycle;
}

void reportRowsLeftOut(rt::Context& ctx, std::int64_t rows) {
  // Nothing is shown when every row was imported.
  if (rows == 0) return;
  ctx.ui().message(rt::Message{"Opozorilo",
                               "Neuvoženih vrstic: " + std::to_string(rows) + ". Razlogi so zapisani v LOG.xlsx.",
                               rt::Icon::Exclamation, {rt::btn::Ok}, 0});
}

void tellRowLeftOut(rt::Context& ctx, std::string_view file, std::uint64_t line, std::string_view why) {
  ctx.ui().message(rt::Message{"Napaka",
                               std::string(file) + ", vrstica " + std::to_string(line) + ": " + std::string(why) +
                                   ". Vrstica ni uvožena.",
                               rt::Icon::Stop, {rt::btn::Ok}, 0});
}

std::string notANumber(const BadNumber& bad) {
  using Problem = dbf::Record::Problem;
  const std::string field = "v polju " + bad.field + " ";
  switch (bad.problem) {
    case Problem::ErrorValue:
      return field + "je napaka " + bad.text;
    case Problem::NotCalculated:
      return field + "je formula " + bad.text +
             ", ki še ni izračunana (zvezek odprite in shranite v preglednici)";
    case Problem::OutsideCodePage:
      return field + "je \"" + bad.text + "\" z znakom, ki ga ni v kodni tabeli Windows-1250";
    case Problem::TooLong:
      return field + "je \"" + bad.text + "\", daljše od polja";
    case Problem::None:
      break;
  }
  // Problem::None, and any value not matched above, gets the generic wording "is not a number".
  return field + "je \"" + bad.text + "\", kar ni število";
}

void reportImportCount(rt::Context& ctx, std::string_view lead, std::int64_t rows, std::string_view fileRead) {
  // The count is formatted with the "@n10" picture, a ten-wide numeric field.
  std::string text = std::string(lead) + pic::format("@n10", Decimal(rows)) + " zapisov!";
  if (!fileRead.empty()) text += " Prebrano iz " + std::string(fileRead) + ".";
  ctx.ui().message(rt::Message{"Obvestilo", text, rt::Icon::Information, {rt::btn::Ok}, 0});
}

}  // namespace tdx::transfer
