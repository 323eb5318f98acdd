// The sealed buyer file ("kupec.dat") from any bytes, two ways, picked by
// the first byte: the bytes as the file itself (seal header, key-derivation
// limits, sealed content, any size up to the fuzzer's), which must be
// refused as not ours (47) or as sealed under another password (91); and
// the bytes as the database image inside a file sealed as ours, which must
// be refused or read to its end. Never a crash, never memory beyond what
// the file's bound allows.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_file.h"
#include "records/catalogue.h"
#include "records/layouts.h"
#include "records/sealed_image.h"
#include "records/store.h"

namespace {

constexpr int kMaxReads = 20000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const bool asImage = data[0] & 1;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const tdx::FileDef& def = tdx::fileDef(tdx::FileId::Kupec);
  std::string file = bytes;
  if (asImage && tdx::store::sealImage(bytes, tdx::kKupecPassword, file)) return 0;
  tdx::fuzz::writeScratch(std::string(def.diskName), file);

  tdx::RecordFile f(def, tdx::fuzz::scratchFolder());
  if (!f.open(tdx::OpenMode::shared(), tdx::kKupecPassword)) {
    const int code = f.error().code;
    if (!asImage && code != tdx::err::InvalidFile && code != tdx::err::InvalidPassword) std::abort();
    return 0;
  }
  // A sealed image of ours only ever opens from our own seal.
  if (!asImage && bytes.size() > tdx::store::kMaxSealedFileBytes) std::abort();
  tdx::RecordBuffer buf(def);
  f.setFileOrder();
  for (int n = 0; n < kMaxReads && f.next(buf); ++n) {
  }
  f.records();
  f.close();
  return 0;
}
