// tendrix dump FILE [--dir DIR] [--db CONNINFO] [--key KEY]: a record file as
// text.

#include <iostream>
#include <ostream>

#include "app/cli_args.h"
#include "app/commands.h"
#include "app/record_text.h"
#include "app/tender_place.h"
#include "records/store.h"

namespace tdx::app {

namespace {

// Printed to standard output for --help, and to standard error after a usage error or after
// dumpRecords returns 2.
constexpr const char* kDumpUsage =
    "usage: tendrix dump FILE [--dir DIR] [--db CONNINFO] [--key KEY]\n"
    "  FILE  a record file by label or disk name (PARALELA, paralela.dat), any case\n"
    "  --dir DIR  the tender folder (default: the current folder)\n"
    "  --db CONNINFO  the tender's record files on a server (a libpq connection string)\n"
    "  --key KEY  print in the order of a key (PAR:KSKLOP or KSKLOP)\n";

// Joins the label of each file from allFiles() with ", " for the "is not a record file" message.
// For files A, B and C the result is "A, B, C".
std::string fileNames() {
  std::string out;
  for (const auto& def : allFiles()) {
    if (!out.empty()) out += ", ";
    out += def.label;
  }
  return out;
}

// Lists each key as PREFIX:NAME, joined with ", ". It gives "none" for a file with no keys, so the
// message never shows empty parentheses.
std::string keyNames(const FileDef& def) {
  std::string out;
  for (const auto& k : def.keys) {
    if (!out.empty()) out += ", ";
    out += std::string(def.prefix) + ":" + std::string(k.name);
  }
  return out.empty() ? "none" : out;
}

}  // namespace

namespace rtext {

// Returns 2 when FILE or KEY is unknown, so the caller adds the usage text. Returns 1 when the
// place, the open, a read or the output fails, and 0 on success. Records go to out as a header
// line followed by one line per record; every message goes to diag.
int dumpRecords(const DumpRequest& req, std::ostream& out, std::ostream& diag) {
  const FileDef* def = findFile(req.file);
  if (!def) {
    diag << "tendrix dump: " << req.file << " is not a record file (" << fileNames() << ")\n";
    return 2;
  }
  const KeyDef* key = nullptr;
  if (req.key) {
    key = def->findKey(*req.key);
    if (!key) {
      diag << "tendrix dump: " << def->label << " has no key " << *req.key << " (keys: "
          << keyNames(*def) << ")\n";
      return 2;
    }
  }
  std::string placeError;
  auto place = tenderPlace({req.folder, req.db, true}, placeError);
  if (!place) {
    diag << "tendrix dump: " << placeError << "\n";
    return 1;
  }
  // Checked first so that a missing file is reported, never created.
  if (!recordFileExists(*def, *place)) {
    diag << "tendrix dump: " << def->diskName << " not found in "
         << (place->onServer() ? place->describe() : displayPath(req.folder)) << "\n";
    return 1;
  }
  RecordFile file(*def, *place);
  // Read-only with no sharing restriction, so other programs keep their access to the file during
  // a dump. The file's owner password is passed to open it.
  if (!file.open(OpenMode{Access::ReadOnly, Share::DenyNone}, def->ownerPassword)) {
    diag << "tendrix dump: cannot open " << def->diskName << ": " << file.error().describe() << "\n";
    return 1;
  }
  // With --key the records come in that key's order; without it they come in file order.
  bool positioned = key ? file.setKey(key->id) : file.setFileOrder();
  if (!positioned) {
    diag << "tendrix dump: cannot read " << def->diskName << ": " << file.error().describe() << "\n";
    return 1;
  }

  // Lines are gathered into blocks so that a large file costs few writes;
  // nothing else is kept, so memory does not grow with the file.
  constexpr std::size_t kFlushAt = 64 * 1024;
  std::string block = headerLine(*def);
  block += '\n';
  RecordBuffer buf(*def);
  std::int64_t count = 0;
  // next() returns false both at the normal end and on an error; the two cases are told apart
  // after the loop.
  while (file.next(buf)) {
    appendRecordLine(block, buf);
    ++count;
    if (block.size() >= kFlushAt) {
      out.write(block.data(), std::streamsize(block.size()));
      block.clear();
    }
  }
  // Whatever is left is written here. With no records at all, this is just the header line.
  out.write(block.data(), std::streamsize(block.size()));
  out.flush();
  // EndOfFile is how next() normally stops. Any other error is reported with the number of records
  // already written, which stay in the output.
  if (file.error().code != err::EndOfFile && file.error()) {
    diag << "tendrix dump: reading " << def->diskName << " failed after " << count
        << " records: " << file.error().describe() << "\n";
    return 1;
  }
  // This runs after the flush, so the stream's failure state catches a write that failed at any
  // point.
  if (!out) {
    diag << "tendrix dump: could not write the output\n";
    return 1;
  }
  return 0;
}

}  // namespace rtext

int dumpCommand(const Args& args) {
  static constexpr OptionSpec specs[] = {{"dir"}, {"db"}, {"key"}, {"help", false}};
  std::string error;
  auto parsed = parseArgs(args, specs, error);
  if (parsed && parsed->has("help")) {
    std::cout << kDumpUsage;
    return 0;
  }
  if (parsed && parsed->positional.size() != 1)
    error = parsed->positional.empty() ? "no FILE given" : "more than one FILE given";
  if (!error.empty()) {
    std::cerr << "tendrix dump: " << error << "\n" << kDumpUsage;
    return 2;
  }
  rtext::DumpRequest req;
  req.file = parsed->positional[0];
  if (auto dir = parsed->value("dir")) req.folder = *dir;
  req.db = parsed->value("db");
  req.key = parsed->value("key");
  int status = rtext::dumpRecords(req, std::cout, std::cerr);
  // Status 2 means an unknown FILE or KEY, so the usage text follows the message.
  if (status == 2) std::cerr << kDumpUsage;
  return status;
}

}  // namespace tdx::app
