#include "transfer/offer_backups.h"

namespace tdx::transfer {

void moveBackupsOn(const RecordPlace& place) {
  // One rename moves the newest backup on and replaces the older one: there
  // is never a moment with the newest backup gone and the older one kept.
  renameRecordFile(place, kNewestBackup, kOlderBackup);
}

}  // namespace tdx::transfer
