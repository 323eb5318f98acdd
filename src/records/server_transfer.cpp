/*
 * Moves a tender between a folder of record files and a schema on a server. pushTender collects
 * the folder's files, refuses or drops what the schema already holds, takes exclusive holds on
 * every name on both sides, then writes each file through pushFile inside one transaction on a
 * spare connection. pullTender reads every table from one read-only repeatable-read snapshot into
 * a staging folder through pullFile, then locks each existing target before replacing any of them.
 * On failure `where` names the file concerned and `moved` is left empty.
 */
#include "records/server_transfer.h"

#include <algorithm>

#include "records/platform_file.h"
#include "records/server_codec.h"
#include "records/server_file.h"
#include "records/server_sealed.h"
#include "records/server_table.h"
#include "records/store.h"
#include "records/store_errors.h"
#include "records/store_files.h"

namespace tdx::store {

namespace fs = std::filesystem;
using pg::ident;

namespace {

// Rows sent to the server at once, about this many bytes.
constexpr std::size_t kCopyBlockBytes = 8u << 20;

// A record file to move: its catalogue definition and the name it goes under, either the
// definition's disk name or a kept copy's name.
struct Source {
  const FileDef* def;
  std::string name;
};

// A file with an owner password is moved as its whole sealed image, never row by row.
bool sealed(const FileDef& def) { return !def.ownerPassword.empty(); }

// Catalogue files come first, then each kept copy that resolves to an existing file; this order is
// the order pushTender writes them.
std::vector<Source> sourcesIn(const fs::path& folder) {
  std::vector<Source> out;
  for (const auto& def : allFiles())
    if (recordFileExists(def, folder)) out.push_back({&def, std::string(def.diskName)});
  for (const auto& copy : kKeptCopies) {
    bool exists = false;
    resolve(folder, copy.name, &exists);
    if (exists) out.push_back({&fileDef(copy.file), std::string(copy.name)});
  }
  return out;
}

// The record files a schema holds: tables marked as ours under the name of
// a file of the catalogue or of a kept copy (not those of a place beside).
err::Error sourcesOn(ServerTender& tender, std::vector<Source>& out) {
  std::vector<std::pair<std::string, std::string>> tables;
  if (auto e = tender.tables(tables)) return e;
  for (const auto& [name, mark] : tables) {
    // The label runs from offset 8 of the mark up to the next space. A mark whose text from offset
    // 8 is "Bids 2" gives "Bids". With no space after it, the rest of the mark is taken.
    std::string label = mark.substr(8, mark.find(' ', 8) - 8);
    const FileDef* def = findFile(label);
    // A definition found for the label is kept only when its label equals that text exactly.
    if (!def || std::string(def->label) != label) continue;
    // A table counts only under its file's disk name or the name of one of that file's kept
    // copies; any other table of the schema is skipped.
    bool known = name == def->diskName;
    for (const auto& copy : kKeptCopies) known = known || (copy.file == def->id && name == copy.name);
    if (known) out.push_back({def, name});
  }
  return {};
}

err::Error driverText(const std::string& text) { return err::Error::driver(err::DriverError, 0, text); }

// Holds on names of a server place, let go together.
class Holds {
 public:
  Holds(ServerLink& link, std::string schema) : link_(link), schema_(std::move(schema)) {}
  // Every name taken is released here, so each early return from pushTender lets go of all holds.
  ~Holds() {
    for (const auto& n : names_) link_.release(heldName(schema_, n), LockKind::Exclusive);
  }
  err::Error take(const std::string& name) {
    // A name that is in both the schema's list and the folder's list is held once, and so released
    // once.
    if (std::find(names_.begin(), names_.end(), name) != names_.end()) return {};
    if (auto e = link_.hold(heldName(schema_, name), LockKind::Exclusive)) return e;
    names_.push_back(name);
    return {};
  }

 private:
  ServerLink& link_;
  std::string schema_;
  std::vector<std::string> names_;
};

// One record file of a folder into a table of the open transaction on `c`.
err::Error pushFile(pg::Connection& c, const fs::path& folder, const Source& s, const std::string& schemaName,
                    std::int64_t& count) {
  const FileDef& def = *s.def;
  fs::path source = resolve(folder, s.name);
  // The file is read whole under a shared lock and stored as its image. A count of -1 marks it as
  // sealed in Moved.
  if (sealed(def)) {
    FileLock lock;
    if (auto e = lock.acquire(source, LockKind::Shared)) return e;
    std::string image = lock.readAll();
    if (auto e = putSealedImage(c, ident(schemaName) + "." + ident(s.name), def, image)) return e;
    count = -1;
    return {};
  }
  // A kept copy is opened under the file's own name in a folder of its own.
  fs::path openFrom = folder, scratch;
  // RecordFile opens a file by its definition's disk name, so a kept copy is copied under that
  // name into a fresh temporary folder, which is removed on every path.
  if (s.name != def.diskName) {
    if (auto e = makeUniqueFolder(fs::temp_directory_path(), "tendrix-push", scratch)) return e;
    std::error_code ec;
    fs::copy_file(source, scratch / std::string(def.diskName), ec);
    if (ec) {
      auto failure = platform::fromErrorCode(ec);
      fs::remove_all(scratch, ec);
      return fromSystem(failure, source.string());
    }
    openFrom = scratch;
  }
  err::Error e;
  {
    RecordFile in(def, openFrom);
    // Held alone while it is read: nobody changes it half-way.
    if (!in.open(OpenMode{Access::ReadOnly, Share::DenyAll}, def.ownerPassword) || !in.setFileOrder()) {
      e = in.error();
    } else {
      Schema schema(def);
      ServerTable t(schema, schemaName, s.name);
      e = c.exec("DROP TABLE IF EXISTS " + t.qualified() + ";" + t.createSql(false));
      RecordBuffer buf(def);
      std::string block;
      // The highest id read so far, used to set the table's sequence once all rows are in.
      std::int64_t lastId = 0;
      count = 0;
      while (!e && in.next(buf)) {
        lastId = std::max(lastId, in.position().id);
        e = recordTuple(schema, buf, in.position().id, 1, block);
        ++count;
        // Rows go out in COPY blocks of at least 8u << 20 = 8,388,608 bytes; whatever is left is
        // sent after the loop.
        if (!e && block.size() >= kCopyBlockBytes) {
          e = c.copyIn(t.copySql(), block);
          block.clear();
        }
      }
      // next() stops both at the end and on an error; only EndOfFile means the whole file was
      // read.
      if (!e && in.error().code != err::EndOfFile) e = in.error();
      if (!e && !block.empty()) e = c.copyIn(t.copySql(), block);
      // The sequence is set to the highest id, so ids 1..250 give setval 250 and later inserts
      // follow on from it. It is skipped when no row was read.
      if (!e && lastId > 0)
        e = c.exec("SELECT setval(" + pg::literal(t.sequence()) + ", " + std::to_string(lastId) + ")");
      // Keys are added only after all rows are loaded.
      for (const auto& k : schema.keys())
        if (!e) e = c.exec(t.keySql(k));
    }
  }
  if (!scratch.empty()) {
    std::error_code ec;
    fs::remove_all(scratch, ec);
  }
  return e;
}

// One record file of the snapshot on `c` into `into` (a folder of its own).
err::Error pullFile(pg::Connection& c, const RecordPlace& server, const Source& s, const fs::path& into,
                    std::int64_t& count) {
  const FileDef& def = *s.def;
  // A sealed file must be exactly one row holding its image.
  if (sealed(def)) {
    err::Error e;
    auto r = c.run("SELECT \"image\" FROM " + ident(server.tender()->schema()) + "." + ident(s.name), pg::Params{}, e);
    if (!r) return e;
    if (PQntuples(r.get()) != 1) return err::Error::driver(err::InvalidFile, 0, s.name + ": no sealed image");
    count = -1;
    return writeFileAtomically(into / std::string(def.diskName), std::string(pg::bytesAt(r.get(), 0, 0)));
  }
  // The layout is checked first. The new file's keys are suspended while rows stream in, then
  // built once after the flush.
  ServerFile from(def, server, s.name);
  if (auto e = from.checkLayout()) return e;
  RecordFile out(def, into);
  if (!out.create() || !out.open(OpenMode::exclusive()) || !out.suspendKeys() || !out.stream()) return out.error();
  if (auto e = from.copyRowsInto(out, &c)) return e;
  if (!out.flush() || !out.build()) return out.error();
  count = out.records();
  if (!out.close()) return out.error();
  return {};
}

}  // namespace

err::Error pushTender(const fs::path& folder, const RecordPlace& server, bool replace, std::vector<Moved>& moved,
                      std::string& where) {
  moved.clear();
  where.clear();
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return driverText(folder.string() + ": folder not found");
  auto sources = sourcesIn(folder);
  if (sources.empty()) return driverText("no record files in " + folder.string());

  ServerTender& tender = *server.tender();
  std::vector<Source> existing;
  if (auto e = sourcesOn(tender, existing)) return e;
  if (!existing.empty() && !replace)
    return driverText("schema " + tender.schema() + " already holds a tender (" + std::to_string(existing.size()) +
                      " record files); --replace overwrites it");
  // Both lists are held before anything changes; the name that could not be held goes into
  // `where`.
  Holds holds(tender.link(), tender.schema());
  for (const auto* list : {&existing, &sources})
    for (const auto& s : *list)
      if (auto e = holds.take(s.name)) {
        where = s.name;
        return e;
      }

  err::Error e;
  auto c = tender.link().spare(e);
  if (!c) return e;
  // BEGIN is sent together with CREATE SCHEMA, so creating the schema, dropping tables and writing
  // every file commit or roll back as one.
  e = c->exec("BEGIN;CREATE SCHEMA IF NOT EXISTS " + ident(tender.schema()));
  for (const auto& s : existing)
    if (!e) e = c->exec("DROP TABLE IF EXISTS " + ident(tender.schema()) + "." + ident(s.name));
  for (const auto& s : sources) {
    if (e) break;
    std::int64_t count = 0;
    if ((e = pushFile(*c, folder, s, tender.schema(), count))) where = s.name;
    else moved.push_back({s.name, count});
  }
  if (!e) e = c->exec("COMMIT");
  // After any failure the transaction is rolled back and nothing counts as moved. The error of the
  // ROLLBACK itself is not kept.
  if (e) {
    c->exec("ROLLBACK");
    moved.clear();
  }
  // The connection goes back to the link whatever the outcome.
  tender.link().giveBack(std::move(c));
  return e;
}

err::Error pullTender(const RecordPlace& server, const fs::path& folder, bool replace, std::vector<Moved>& moved,
                      std::string& where) {
  moved.clear();
  where.clear();
  ServerTender& tender = *server.tender();
  bool schemaFound = false;
  if (auto e = tender.schemaExists(schemaFound)) return e;
  if (!schemaFound) return driverText("no tender in schema " + tender.schema() + " (it does not exist)");
  std::vector<Source> sources;
  if (auto e = sourcesOn(tender, sources)) return e;
  if (sources.empty()) return driverText("no tender in schema " + tender.schema());

  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return fromSystem(platform::fromErrorCode(ec), folder.string());
  // The tender's files that already exist in the folder; only these need --replace and a lock.
  std::vector<std::string> present;
  for (const auto& s : sources) {
    bool exists = false;
    resolve(folder, s.name, &exists);
    if (exists) present.push_back(s.name);
  }
  if (!present.empty() && !replace)
    return driverText(folder.string() + " already holds record files (" + present.front() +
                      (present.size() > 1 ? " and " + std::to_string(present.size() - 1) + " more" : "") +
                      "); --replace overwrites them");

  fs::path staging;
  // Staging is a new folder inside the target folder, so nothing in place is touched until every
  // file is whole.
  if (auto e = makeUniqueFolder(folder, "tendrix-pull", staging)) return e;
  err::Error e;
  auto snapshot = tender.link().spare(e);
  // If no spare connection is had, `e` is set and the loop below never runs.
  if (snapshot) e = snapshot->exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
  std::vector<Moved> staged;
  for (const auto& s : sources) {
    if (e) break;
    // Each file is built in its own subfolder under its disk name, because a file and its kept
    // copies share one disk name.
    fs::path into = staging / s.name;
    fs::create_directory(into, ec);
    std::int64_t count = 0;
    if ((e = pullFile(*snapshot, server, s, into, count))) where = s.name;
    else staged.push_back({s.name, count});
  }
  if (snapshot) {
    // The snapshot is ended and returned even after a failure; it only read.
    snapshot->exec("COMMIT");
    tender.link().giveBack(std::move(snapshot));
  }
  // Every file is whole before any is put in place, and none replaces a
  // file someone has open.
  std::vector<FileLock> locks;
  // Every existing target is locked before any is replaced; one that cannot be locked stops the
  // whole pull with nothing replaced.
  for (const auto& s : sources) {
    if (e) break;
    bool exists = false;
    auto target = resolve(folder, s.name, &exists);
    if (!exists) continue;
    locks.emplace_back();
    if ((e = locks.back().acquire(target, LockKind::Exclusive))) where = s.name;
  }
  for (const auto& s : sources) {
    if (e) break;
    auto target = resolve(folder, s.name);
    if ((e = replaceFile(staging / s.name / std::string(s.def->diskName), target))) where = s.name;
  }
  // The locks are released only after all replacing is done, and staging is removed whether or not
  // the pull succeeded.
  locks.clear();
  fs::remove_all(staging, ec);
  if (!e) moved = std::move(staged);
  return e;
}

}  // namespace tdx::store
