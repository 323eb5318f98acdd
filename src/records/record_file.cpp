// RecordFile: the backend of its place.
#include "records/server_file.h"
#include "records/server_sealed.h"
#include "records/store.h"
#include "records/store_sqlite_file.h"

namespace tdx {

// A place off the server gets a SQLite file in its folder. On a server, a definition with an owner
// password gets the sealed server file, and any other gets the plain one.
RecordFile::RecordFile(const FileDef& def, const RecordPlace& place) : def_(&def) {
  if (!place.onServer()) b_ = std::make_unique<SqliteFile>(def, place.folder());
  else if (!def.ownerPassword.empty()) b_ = std::make_unique<store::ServerSealedFile>(def, place);
  else b_ = std::make_unique<store::ServerFile>(def, place);
}

RecordFile::~RecordFile() = default;

}  // namespace tdx
