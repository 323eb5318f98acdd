/*
 * Maps record files onto a folder of files or onto a server tender's tables under a name prefix,
 * with each operation branching once on onServer(). Server cases go to the store's server calls,
 * with table names from tableName. Folder cases go to std::filesystem through store::resolve.
 * beside() derives a staging place, a subfolder or a "name/" prefix, whose folder prepareBeside
 * makes. replaceRecordFile then moves a file from it into the original place, and clearBeside
 * throws the staging place away.
 */
#include "records/record_place.h"

#include <system_error>

#include "records/platform_file.h"
#include "records/server_tender.h"
#include "records/store_errors.h"
#include "records/store_files.h"

namespace tdx {

namespace fs = std::filesystem;

RecordPlace::RecordPlace(fs::path folder) : folder_(std::move(folder)) {}

// The private default constructor leaves folder_ and prefix_ empty, so only tender_ is set and
// onServer() is true.
RecordPlace RecordPlace::onServer(std::shared_ptr<store::ServerTender> tender) {
  RecordPlace p;
  p.tender_ = std::move(tender);
  return p;
}

// prefix_ is empty unless beside() added one, so place.beside("new").tableName("Paralela.dat")
// gives "new/paralela.dat".
std::string RecordPlace::tableName(std::string_view diskName) const {
  return prefix_ + store::lowerAscii(diskName);
}

RecordPlace RecordPlace::beside(std::string_view name) const {
  RecordPlace p = *this;
  // Calling beside again nests: beside("a").beside("b") gives the prefix "a/b/" on a server and
  // folder/a/b on disk.
  if (onServer()) p.prefix_ += std::string(name) + "/";
  else p.folder_ = folder_ / std::string(name);
  return p;
}

std::string RecordPlace::describe() const {
  if (!onServer()) return folder_.string();
  return tender_->describe() + (prefix_.empty() ? std::string() : ", tables " + prefix_ + "*");
}

bool recordFileExists(const FileDef& def, const RecordPlace& place) {
  if (place.onServer()) {
    bool exists = false;
    // The call returns an error, and a failed query counts as absent; exists is believed only when
    // no error came back.
    return !store::serverTableExists(*place.tender(), place.tableName(def.diskName), exists) && exists;
  }
  bool exists = false;
  // Only the exists flag that resolve fills in matters here; the path it returns is dropped.
  store::resolve(place.folder(), def.diskName, &exists);
  return exists;
}

namespace {

// The error_code overload reports an unreadable path as absent instead of throwing.
bool present(const fs::path& p) {
  std::error_code ec;
  return fs::exists(p, ec);
}

}  // namespace

err::Error renameRecordFile(const RecordPlace& place, std::string_view from, std::string_view to) {
  if (place.onServer()) return store::serverRename(*place.tender(), place.tableName(from), place.tableName(to));
  bool exists = false;
  fs::path source = store::resolve(place.folder(), from, &exists);
  if (!exists) return err::Error::driver(err::FileNotFound, ENOENT, source.string() + ": not found");
  fs::path target = store::resolve(place.folder(), to);
  // A journal left beside the target by another file goes first: it is not
  // the moved file's.
  std::error_code ec;
  // A failed removal is ignored: ec is overwritten by the rename that follows.
  fs::remove(store::journalOf(target), ec);
  fs::rename(source, target, ec);
  if (ec) return store::fromSystem(platform::fromErrorCode(ec), source.filename().string());
  // The journal moves only if the source has one. If this rename fails, the file itself has
  // already moved.
  if (present(store::journalOf(source))) fs::rename(store::journalOf(source), store::journalOf(target), ec);
  if (ec) return store::fromSystem(platform::fromErrorCode(ec), store::journalOf(source).filename().string());
  return {};
}

err::Error prepareBeside(const RecordPlace& beside) {
  // On a server the prefixed tables need nothing made beforehand.
  if (beside.onServer()) return {};
  std::error_code ec;
  fs::create_directories(beside.folder(), ec);
  if (ec) return store::fromSystem(platform::fromErrorCode(ec), beside.folder().string());
  return {};
}

void clearBeside(const RecordPlace& beside) {
  if (beside.onServer()) {
    // tableName("") is the prefix alone, so every table whose name begins with it is dropped.
    store::serverDropPrefixed(*beside.tender(), beside.tableName(""));
    return;
  }
  std::error_code ignored;
  // Errors are ignored, and a missing folder is no error to remove_all.
  fs::remove_all(beside.folder(), ignored);
}

err::Error replaceRecordFile(const FileDef& def, const RecordPlace& from, const RecordPlace& to) {
  // Only `to` is asked which kind it is; `from` is taken to be on the same server, e.g.
  // "new/paralela.dat" renamed to "paralela.dat".
  if (to.onServer())
    return store::serverRename(*to.tender(), from.tableName(def.diskName), to.tableName(def.diskName));
  bool exists = false;
  fs::path filled = store::resolve(from.folder(), def.diskName, &exists);
  if (!exists) return err::Error::driver(err::FileNotFound, ENOENT, filled.string() + ": not found");
  return store::replaceFile(filled, store::resolve(to.folder(), def.diskName));
}

}  // namespace tdx
