/*
 * Resolves exchange file names case-insensitively and derives the names that messages and
 * workbooks use.
 */
#include "transfer/exchange_names.h"

#include <system_error>

#include "records/cp1250.h"

namespace tdx::transfer {

std::filesystem::path exchangePath(const std::filesystem::path& folder, std::string_view name) {
  std::filesystem::path exact = folder / std::string(name);
  std::error_code ec;
  if (std::filesystem::exists(exact, ec)) return exact;
  // A listing error ends the search quietly, and the exact name is returned.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string candidate = it->path().filename().string();
    if (cp1250::equalNoCase(candidate, name)) return it->path();
  }
  return exact;
}

std::string messageNameOf(const std::filesystem::path& path) {
  std::string name = path.filename().string();
  for (char& c : name) c = char(cp1250::lower(static_cast<unsigned char>(c)));
  return name;
}

std::string workbookName(const dbf::Layout& layout) {
  std::string_view name = layout.fileName;
  // With no dot, rfind gives npos and the whole name is kept, so "LOG" becomes "LOG.xlsx".
  return std::string(name.substr(0, name.rfind('.'))) + ".xlsx";
}

}  // namespace tdx::transfer
