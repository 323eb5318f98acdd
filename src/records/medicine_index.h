#pragma once
// The registry of medicines as a long run looks it up: read once, in one
// pass, when the run first needs it. A run over 100,000 offers names each
// medicine of the registry several times, and one look-up of the store
// costs as much as reading a dozen records in a row. The imports and the
// bid check share it.
//
// A working code finds its medicine as key RZDR:KIDZDR finds it: without
// regard to case (the same folding the key uses), trailing blanks not
// counting, and a blank code never.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "records/errors.h"
#include "records/layouts.h"

namespace tdx {

class RecordFile;

class MedicineIndex {
 public:
  // Reads every record of the open registry file. False (error()) when a
  // read failed: the index then holds what was read before.
  bool load(RecordFile& registry);
  bool loaded() const { return loaded_; }
  // nullptr when the registry has no medicine of that code.
  const Zdravnet* find(std::string_view idzdr) const;
  const err::Error& error() const { return error_; }

 private:
  // The records apart from the look-up, so that a look-up walks small
  // nodes and touches one record of a kilobyte only when it finds it.
  std::vector<Zdravnet> medicines_;
  std::unordered_map<std::string, std::uint32_t> byCode_;  // by the key's folded code
  bool loaded_ = false;
  err::Error error_;
};

}  // namespace tdx
