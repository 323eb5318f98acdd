#pragma once
// Moving a whole tender between a folder of record files and a schema on a
// server, all or nothing, with every record in file order (so a dump reads
// the same on both sides) and the sealed buyer file as its sealed image.
//
// The record files of a tender are the files of the catalogue present in
// the folder (or schema) and the kept copies (records/record_place.h).

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "records/errors.h"
#include "records/record_place.h"
#include "records/server_tender.h"

namespace tdx::store {

struct Moved {
  std::string name;       // disk name
  std::int64_t records = -1;  // -1: a sealed file, copied as it is
};

// Copies every record file of `folder` into the tender's schema, made when
// missing, in one transaction. A schema that already holds record files is
// refused unless `replace`, which then drops them all first. Each file of
// the folder is held exclusively while it is read, and each table of the
// schema while it is replaced (32 when someone has one open).
// `where` names the file a failure concerns.
err::Error pushTender(const std::filesystem::path& folder, const RecordPlace& server, bool replace,
                      std::vector<Moved>& moved, std::string& where);

// Copies every record file of the tender's schema into `folder` (made when
// missing), all from one snapshot of the server. Record files already in
// the folder are refused unless `replace`; then each must be free to be
// replaced (32 when someone has one open).
err::Error pullTender(const RecordPlace& server, const std::filesystem::path& folder, bool replace,
                      std::vector<Moved>& moved, std::string& where);

}  // namespace tdx::store
