#include "transfer/offer_backups.h"

namespace tdx::transfer {

err::Error backUpOffers(const RecordPlace& place) {
  // One rename moves the newest backup on and replaces the older one: there
  // is never a moment with the newest backup gone and the older one kept.
  // Without a newest backup there is nothing to move on.
  renameRecordFile(place, kNewestBackup, kOlderBackup);
  return renameRecordFile(place, fileDef(FileId::Paralela).diskName, kNewestBackup);
}

}  // namespace tdx::transfer
