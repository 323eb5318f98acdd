#pragma once
// The backups an import that replaces all offers keeps: the offers file as
// it was becomes "paralela.bak", and the backup it replaces becomes
// "paralela.ba1", so the two most recent sets of offers are always kept.
// The older "paralela.ba1" is the one that goes. The backups are record
// files of the tender's place, beside the offers file.
//
// They are made at the end, while the import still holds the offers file:
// the old file is kept as the newest backup in the same step that puts the
// new one in its place (RecordFile::replaceWith with kNewestBackup), so the
// offers file never goes missing, not even for a moment, and an import that
// never gets that far (killed, stopped on a failure) leaves the backups as
// they were.

#include "records/record_place.h"

namespace tdx::transfer {

inline constexpr const char* kNewestBackup = "paralela.bak";
inline constexpr const char* kOlderBackup = "paralela.ba1";

// Moves the newest backup on to "paralela.ba1", replacing it. Without a
// newest backup there is nothing to move; a failure is passed over (the
// newest backup, made next, is what matters).
void moveBackupsOn(const RecordPlace& place);

}  // namespace tdx::transfer
