#pragma once
// File-system steps of the store: finding a record file by its disk name in
// any case, and replacing a file so that it is never seen half-written
// (build under a temporary name in the same folder, sync, rename).

#include <filesystem>
#include <string>
#include <string_view>

#include "records/errors.h"
#include "records/file_lock.h"

namespace tdx::store {

// A disk name as the files are named: ASCII letters in lower case.
std::string lowerAscii(std::string_view s);

// The record file's path in a folder: an existing file whose name matches
// the disk name in any case (the exact lower-case name first), else the
// lower-case disk name. `exists` tells which.
std::filesystem::path resolve(const std::filesystem::path& folder, std::string_view diskName,
                              bool* exists = nullptr);
// Where a copy of a record file goes in `folder`, held exclusively when a
// file is there already: a copy never replaces a file someone has open
// (32 then).
err::Error holdCopyTarget(const std::filesystem::path& folder, std::string_view diskName,
                          std::filesystem::path& target, FileLock& hold);
// 3 for a folder that is not there.
err::Error noFolder(const std::filesystem::path& folder);

// A new, empty, uniquely named file beside `target`, for building its
// replacement.
err::Error makeTempFile(const std::filesystem::path& target, std::filesystem::path& temp);

// As makeTempFile, and held exclusively from the start: a temporary file
// nobody holds is a leftover of a killed program (removeLeftoverTemps), and
// the hold follows the file when it is renamed into place, so the name
// never shows a new file that somebody else could take first.
err::Error makeHeldTemp(const std::filesystem::path& target, std::filesystem::path& temp, FileLock& hold);

// Gives a finished temporary file the name `target` only if that name is
// still free; `placed` false (and the temporary file left) when another
// program made the file meanwhile. Durable when placed.
err::Error placeWhereMissing(const std::filesystem::path& temp, const std::filesystem::path& target, bool& placed);

// The temporary files of `target` (and their journals) that nobody holds:
// what a killed program left. Removed.
void removeLeftoverTemps(const std::filesystem::path& target);

// Gives `file` a second name `as` in its folder (a synced copy where the
// disk has no second names), replacing whatever had that name, in one
// rename: the file keeps its own name meanwhile. Its journal, if it has
// one, goes along; a journal beside `as` that is not its own goes.
err::Error keepUnderName(const std::filesystem::path& file, const std::filesystem::path& as);

// Makes a rename in `folder` durable where the system allows it.
err::Error syncFolder(const std::filesystem::path& folder);

// Puts a finished (synced) temporary file in place of `target` and makes
// the rename durable. A rollback journal left beside the old file by a
// crashed writer is removed first: it belongs to the old content and would
// otherwise be "rolled back" into the new one.
err::Error replaceFile(const std::filesystem::path& temp, const std::filesystem::path& target);

// Writes `bytes` as the whole content of an existing file and syncs it.
err::Error writeDurably(const std::filesystem::path& file, std::string_view bytes);

// Writes `bytes` as the new content of `target` through a synced temporary
// file and a rename.
err::Error writeFileAtomically(const std::filesystem::path& target, std::string_view bytes);

// A new folder of a unique name inside `parent` ("<parent>/.<tag>-..."),
// for building files before they are put in place.
err::Error makeUniqueFolder(const std::filesystem::path& parent, std::string_view tag, std::filesystem::path& made);

// SQLite's journal beside a database file.
std::filesystem::path journalOf(const std::filesystem::path& db);

}  // namespace tdx::store
