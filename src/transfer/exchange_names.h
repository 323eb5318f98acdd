#pragma once
// Exchange files are named as the other installations name them
// ("PARALDBF.DBF", "podatdbf.xls"), and those run where names have no case.
// Here they do: a file is found by its name in any case, and a new one gets
// the name as written.

#include <filesystem>
#include <string>
#include <string_view>

#include "exchange/dbf_layout.h"

namespace tdx::transfer {

// The existing file of `folder` whose name matches `name` in any case (the
// exact name first), else `folder / name`.
std::filesystem::path exchangePath(const std::filesystem::path& folder, std::string_view name);

// A file as the messages name it: its name in lower case ("paraldbf.dbf"),
// Windows-1250 as the name is.
std::string messageNameOf(const std::filesystem::path& path);

// The workbook of a table, named as the table with ".xlsx": "PARALDBF.xlsx",
// "zdrndbf.xlsx".
std::string workbookName(const dbf::Layout& layout);

}  // namespace tdx::transfer
