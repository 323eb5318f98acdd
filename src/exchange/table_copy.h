#pragma once
// The spreadsheet copies of a table ("LOG.DBF" to "LOG.XLS"): a byte-for-byte
// copy into a new file.
//
// The copy is written and synced under the name given, which the caller
// then puts in place of the real copy (transfer/staged_files.h), so a failed
// copy leaves the previous one whole. The source is read under a shared
// lock: a table that someone is still writing (and holds exclusively) is
// refused with 32 instead of copied half-written.

#include <filesystem>

#include "records/errors.h"

namespace tdx::dbf {

// On failure `to` is removed.
bool copyTable(const std::filesystem::path& from, const std::filesystem::path& to, err::Error& error);

}  // namespace tdx::dbf
