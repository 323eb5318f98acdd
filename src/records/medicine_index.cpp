/*
 * Builds an in-memory index of the medicine registry in one sequential pass over the record file,
 * keyed by the right-trimmed, collation-folded code, and answers each later look-up from memory
 * without touching the file again.
 */
#include "records/medicine_index.h"

#include "records/cp1250.h"
#include "records/store.h"

namespace tdx {

namespace {
std::string keyOf(std::string_view idzdr) { return cp1250::collationKey(cp1250::trimRight(idzdr)); }
}  // namespace

bool MedicineIndex::load(RecordFile& registry) {
  loaded_ = true;
  error_.clear();
  RecordBuffer buf(FileId::Zdravnet);
  if (!registry.setFileOrder()) {
    error_ = registry.error();
    return false;
  }
  while (registry.next(buf)) {
    const Zdravnet& m = buf.as<Zdravnet>();
    if (m.idzdr.blank()) continue;  // the key leaves blank codes out
    // try_emplace keeps the first record of a code: a later record whose folded key repeats one
    // already seen is neither stored nor indexed. The stored number is the position that record is
    // about to take in medicines_.
    if (byCode_.try_emplace(keyOf(m.idzdr.raw()), std::uint32_t(medicines_.size())).second) medicines_.push_back(m);
  }
  // The loop stops on any failed read, so only EndOfFile means the whole file was read.
  if (registry.error().code != err::EndOfFile) {
    error_ = registry.error();
    return false;
  }
  return true;
}

const Zdravnet* MedicineIndex::find(std::string_view idzdr) const {
  // Blank codes are refused before folding, matching load(), which never indexed them.
  if (cp1250::trimRight(idzdr).empty()) return nullptr;
  auto it = byCode_.find(keyOf(idzdr));
  return it == byCode_.end() ? nullptr : &medicines_[it->second];
}

}  // namespace tdx
