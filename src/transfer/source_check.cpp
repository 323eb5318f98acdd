#include "transfer/source_check.h"

#include <span>
#include <vector>

#include "exchange/csv_reader.h"
#include "exchange/dbf_table.h"
#include "exchange/workbook_reader.h"
#include "records/cp1250.h"
#include "runtime/error_text.h"
#include "transfer/exchange_names.h"

namespace tdx::transfer {

namespace {

std::string shownName(const std::filesystem::path& path) { return cp1250::toUtf8(messageNameOf(path)); }

std::string cannotOpen(const std::string& name, const err::Error& e) {
  if (e.code == err::FileNotFound || e.code == err::PathNotFound) return "datoteka " + name + " ne obstaja";
  return "datoteke " + name + " ni mogoče brati (" + rt::runtimeErrorText(e) + ")";
}

// A file that is not of the layout, or could not be opened at all.
std::string notReadable(const std::string& name, const dbf::Layout& layout, const err::Error& e) {
  if (e.code == err::InvalidFile)
    return "datoteka " + name + " ni tabela " + std::string(layout.label) + " (" + e.driverText + ")";
  return cannotOpen(name, e);
}

}  // namespace

std::optional<std::string> unusableTable(const std::filesystem::path& path, const dbf::Layout& layout) {
  const std::string name = shownName(path);
  dbf::Table table;
  if (!table.open(path, layout, {Access::ReadOnly, Share::DenyNone})) return notReadable(name, layout, table.error());
  dbf::Record row(layout);
  if (table.readNext(row)) return std::nullopt;
  if (table.error().code == err::EndOfFile) return "datoteka " + name + " nima nobene vrstice";
  return cannotOpen(name, table.error());
}

std::optional<std::string> unusableSemicolonFile(const std::filesystem::path& path) {
  const std::string name = shownName(path);
  // Lines only, no fields: the check costs a read of the file and no more.
  csv::Reader reader(std::span<const int>{});
  if (!reader.open(path)) return cannotOpen(name, reader.error());
  std::vector<std::string> fields;
  std::uint64_t lines = 0;
  // Every line, not the first alone: the run would stop at a line it
  // cannot read, with the offers file already half filled.
  while (reader.readNext(fields)) ++lines;
  if (reader.error().code != err::EndOfFile) return cannotOpen(name, reader.error());
  if (lines == 0) return "datoteka " + name + " nima nobene vrstice";
  return std::nullopt;
}

std::optional<std::string> unusableWorkbook(const std::filesystem::path& path, const dbf::Layout& layout,
                                            std::span<const std::string_view> required) {
  const std::string name = shownName(path);
  xlsx::SheetReader sheet;
  if (!sheet.open(path, layout, required)) return notReadable(name, layout, sheet.error());
  dbf::Record row(layout);
  if (!sheet.readNext(row)) {
    if (sheet.error().code == err::EndOfFile) return "datoteka " + name + " nima nobene vrstice";
    return notReadable(name, layout, sheet.error());
  }
  if (!sheet.checkPacking()) return notReadable(name, layout, sheet.error());
  return std::nullopt;
}

std::string sourceRefusal(const std::string& why) {
  return "Uvoz ni mogoč: " + why + ". Ponudbe so ostale nespremenjene.";
}

}  // namespace tdx::transfer
