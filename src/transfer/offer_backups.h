#pragma once
// The backups an import that replaces all offers makes first: the offers
// file becomes "paralela.bak", and the backup it replaces becomes
// "paralela.ba1", so the two most recent sets of offers are always kept.
// The older "paralela.ba1" is the one that goes. The backups are record
// files of the tender's place, beside the offers file.

#include "records/errors.h"
#include "records/record_place.h"

namespace tdx::transfer {

inline constexpr const char* kNewestBackup = "paralela.bak";
inline constexpr const char* kOlderBackup = "paralela.ba1";

// Moves the backups on and the offers file to "paralela.bak". A failure to
// move the older backups on is passed over (the newest one is what
// matters); a failure to set the offers file aside is returned, and then
// the offers file is where it was.
err::Error backUpOffers(const RecordPlace& place);

}  // namespace tdx::transfer
