#pragma once
// Whether an import that replaces all offers can read its source, asked
// before the offers file or its backups are touched: an import that finds
// out only after emptying the offers file has already lost them (the
// backup rotation then pushes the older backup out too).
//
// A source is usable when it exists, opens for reading, is of its layout
// (a table) or reads to its end (the semicolon file, whose lines have no
// columns to check), and holds at least one row. The answer says why not,
// in the words of the message: "datoteka paralela.csv ne obstaja".

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "exchange/dbf_layout.h"

namespace tdx::transfer {

std::optional<std::string> unusableTable(const std::filesystem::path& path, const dbf::Layout& layout);
std::optional<std::string> unusableSemicolonFile(const std::filesystem::path& path);
// A workbook's sheet is unpacked whole and held against its checksum (a zip
// damaged anywhere shows only at its end), besides its heading and first
// row; its XML is read once, by the import.
std::optional<std::string> unusableWorkbook(const std::filesystem::path& path, const dbf::Layout& layout,
                                            std::span<const std::string_view> required);

// "Uvoz ni mogoč: <why>. Ponudbe so ostale nespremenjene."
std::string sourceRefusal(const std::string& why);

}  // namespace tdx::transfer
