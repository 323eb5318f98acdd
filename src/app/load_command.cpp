// tendrix load FILE [--dir DIR] [--db CONNINFO] [--replace]: records from text
// on standard input into a record file, all or nothing.
//
// The records are written into a copy of the file in a staging place beside
// it (a folder, or on a server tables of their own), and the copy replaces
// the file only when every line went in, all the while the file is held
// (RecordFile::replaceWith). A bad line therefore leaves the file exactly as
// it was (or absent, if it was), and the store itself judges duplicate keys,
// with the same collation it uses for every other write.

#include <filesystem>
#include <iostream>
#include <istream>
#include <ostream>
#include <system_error>

#include "app/cli_args.h"
#include "app/commands.h"
#include "app/record_text.h"
#include "app/tender_place.h"
#include "records/store.h"

namespace tdx::app {

namespace fs = std::filesystem;

namespace {

constexpr const char* kLoadUsage =
    "usage: tendrix load FILE [--dir DIR] [--db CONNINFO] [--replace] < TEXT\n"
    "  FILE  a record file by label or disk name (PARALELA, paralela.dat), any case;\n"
    "        created when missing\n"
    "  --dir DIR   the tender folder (default: the current folder)\n"
    "  --db CONNINFO  the tender's record files on a server (a libpq connection string)\n"
    "  --replace   empty the file first (otherwise the records are added)\n";

// Writes between commits of the staged copy: few enough commits to be fast,
// small enough transactions to keep the journal modest.
constexpr int kBatch = 5000;

// A copy of every record of an open file in a new, open, streamed one (on a
// server, where no file copy serves).
bool copyRecords(RecordFile& from, RecordFile& to, std::string_view password) {
  if (!to.create(password) || !to.open(OpenMode::exclusive(), password) || !to.stream() || !from.setFileOrder())
    return false;
  RecordBuffer buf(from.def());
  while (from.next(buf))
    if (!to.add(buf)) return false;
  return from.error().code == err::EndOfFile;
}

// After a duplicate-key refusal: which unique key the record collides on.
const KeyDef* duplicatedKey(RecordFile& file, const RecordBuffer& record) {
  for (const auto& k : file.def().keys) {
    if (k.dup) continue;
    RecordBuffer probe = record;
    if (file.get(k.id, probe)) return &k;
  }
  return nullptr;
}

}  // namespace

namespace rtext {

int loadRecords(const LoadRequest& req, std::istream& in, std::ostream& out, std::ostream& diag) {
  const FileDef* def = findFile(req.file);
  if (!def) {
    diag << "tendrix load: " << req.file << " is not a record file\n";
    return 2;
  }
  const std::string name(def->diskName);
  std::error_code ec;
  if (!fs::is_directory(req.folder, ec)) {
    diag << "tendrix load: folder " << displayPath(req.folder) << " not found\n";
    return 1;
  }

  std::string placeError;
  auto place = tenderPlace({req.folder, req.db, true}, placeError);
  if (!place) {
    diag << "tendrix load: " << placeError << "\n";
    return 1;
  }

  // The file is held exclusively to the end, from before our copy until the
  // new file has its name: no other program may change it in between (the
  // change would be lost to our copy), and a file the store cannot read is
  // refused rather than overwritten. A missing file is made and held in one
  // step, so that of two programs loading into it one makes it and the
  // other waits its turn or is refused, never both.
  RecordFile original(*def, *place);
  bool created = false;
  if (!original.open(OpenMode::exclusive(), def->ownerPassword)) {
    if (original.error().code == err::FileNotFound && original.hold(def->ownerPassword, &created) && !created) {
      // Another program made it meanwhile: what it loaded is to be kept.
      original.close();
      original.open(OpenMode::exclusive(), def->ownerPassword);
    }
    if (!original.isOpen() && !created) {
      diag << "tendrix load: cannot open " << name << ": " << original.error().describe() << "\n";
      return 1;
    }
  }
  const bool existed = !created;
  // A load that fails leaves a file it made in a folder as absent as it
  // found it; it still holds the file while it takes it away. (On a server
  // the empty table stays.)
  struct MadeHere {
    RecordFile& file;
    bool active;
    ~MadeHere() {
      if (!active) return;
      std::error_code ignored;
      if (!file.path().empty()) fs::remove(file.path(), ignored);
      file.close();
    }
  } madeHere{original, created};

  StagingFolder staging(req.folder, "load");
  if (staging.path().empty()) {
    diag << "tendrix load: cannot make a staging folder in " << displayPath(req.folder) << "\n";
    return 1;
  }
  // On a server the copy is staged in tables beside the tender's, cleared
  // away whatever happens (after a success there is nothing left to clear).
  RecordPlace stagedPlace = place->onServer() ? place->beside("tendrix-load") : RecordPlace(staging.path());
  struct ClearOnExit {
    const RecordPlace& p;
    ~ClearOnExit() {
      if (p.onServer()) clearBeside(p);
    }
  } clearStaged{stagedPlace};
  RecordFile staged(*def, stagedPlace);
  bool copying = existed && !req.replace;
  bool ready = !copying                ? staged.create(def->ownerPassword)
               : place->onServer() ? copyRecords(original, staged, def->ownerPassword)
                                       : original.copyTo(staging.path());
  if (!ready) {
    const auto& e = copying && (!place->onServer() || original.error()) ? original.error() : staged.error();
    diag << "tendrix load: cannot prepare " << name << ": " << e.describe() << "\n";
    return 1;
  }
  if (!staged.isOpen() && !staged.open(OpenMode::exclusive(), def->ownerPassword)) {
    diag << "tendrix load: cannot open the staged " << name << ": " << staged.error().describe() << "\n";
    return 1;
  }
  staged.stream();

  RowReader reader(in);
  Row row;
  Header header;
  bool haveHeader = false;
  RecordBuffer buf(*def);
  std::int64_t loaded = 0;
  auto fail = [&](const ReadError& e) {
    diag << describe(e, *def, haveHeader ? &header : nullptr) << "\n";
    return 1;
  };
  while (reader.next(row)) {
    if (!haveHeader) {
      ReadError e;
      auto h = parseHeader(*def, row, e);
      if (!h) return fail(e);
      header = std::move(*h);
      haveHeader = true;
      continue;
    }
    if (auto e = parseRow(header, row, buf)) return fail(*e);
    if (!staged.add(buf)) {
      if (staged.error().code == err::DuplicateKey) {
        const KeyDef* k = duplicatedKey(staged, buf);
        ReadError e{row.line, -1, "duplicate value of a unique key"};
        if (k) {
          e.label = def->fieldLabel(k->components.front());
          e.reason = "duplicate value of the unique key " + std::string(def->prefix) + ":" +
                     std::string(k->name);
        }
        return fail(e);
      }
      return fail(ReadError{row.line, -1, "cannot add the record: " + staged.error().describe()});
    }
    if (++loaded % kBatch == 0 && !staged.flush())
      return fail(ReadError{row.line, -1, "cannot write: " + staged.error().describe()});
  }
  if (reader.error()) return fail(*reader.error());
  if (!haveHeader) return fail(ReadError{1, -1, "no header line (the field labels) on standard input"});

  if (!staged.flush()) {
    diag << "tendrix load: cannot write " << name << ": " << staged.error().describe() << "\n";
    return 1;
  }
  std::int64_t total = staged.records();
  const std::string shown =
      place->onServer() ? std::string(def->diskName) + " in " + place->describe() : displayPath(original.path());
  madeHere.active = false;
  if (!original.replaceWith(staged)) {
    diag << "tendrix load: cannot replace " << shown << ": " << original.error().describe() << "\n";
    return 1;
  }
  out << "loaded " << loaded << (loaded == 1 ? " record" : " records") << " into " << shown << " (" << total
      << " in the file" << (existed ? "" : ", newly created") << ")\n";
  return 0;
}

}  // namespace rtext

int loadCommand(const Args& args) {
  static constexpr OptionSpec specs[] = {{"dir"}, {"db"}, {"replace", false}, {"help", false}};
  std::string error;
  auto parsed = parseArgs(args, specs, error);
  if (parsed && parsed->has("help")) {
    std::cout << kLoadUsage;
    return 0;
  }
  if (parsed && parsed->positional.size() != 1)
    error = parsed->positional.empty() ? "no FILE given" : "more than one FILE given";
  if (!error.empty()) {
    std::cerr << "tendrix load: " << error << "\n" << kLoadUsage;
    return 2;
  }
  rtext::LoadRequest req;
  req.file = parsed->positional[0];
  if (auto dir = parsed->value("dir")) req.folder = *dir;
  req.db = parsed->value("db");
  req.replace = parsed->has("replace");
  int status = rtext::loadRecords(req, std::cin, std::cout, std::cerr);
  if (status == 2) std::cerr << kLoadUsage;
  return status;
}

}  // namespace tdx::app
