// tendrix push DIR --db CONNINFO [--replace]: a tender's record files into a
// server schema; tendrix pull --db CONNINFO DIR [--replace]: back into
// record files. Both all or nothing.

#include <cstdio>
#include <iostream>

#include "app/cli_args.h"
#include "app/commands.h"
#include "app/tender_place.h"
#include "records/server_tender.h"
#include "records/server_transfer.h"

namespace tdx::app {

namespace fs = std::filesystem;

namespace {

// Printed on --help, or after a usage error that returns 2.
constexpr const char* kPushUsage =
    "usage: tendrix push DIR --db CONNINFO [--replace]\n"
    "  copies every record file of the tender in DIR into the schema that CONNINFO names\n"
    "  (a libpq connection string; its search_path's first schema), all or nothing\n"
    "  --replace   overwrite a tender the schema already holds\n";

constexpr const char* kPullUsage =
    "usage: tendrix pull --db CONNINFO DIR [--replace]\n"
    "  copies every record file of the tender in the schema that CONNINFO names into DIR\n"
    "  (created when missing), all or nothing\n"
    "  --replace   overwrite record files DIR already holds\n";

// Prints one line per moved file: the name left-aligned in 14 columns, then the count
// right-aligned in 9. A negative count prints "sealed" instead of a number. For example, name
// "x.dat" with 3 records prints "  x.dat                  3 records".
void list(const std::vector<store::Moved>& moved) {
  for (const auto& m : moved) {
    char line[120];
    if (m.records < 0) std::snprintf(line, sizeof line, "  %-14s %9s\n", m.name.c_str(), "sealed");
    else std::snprintf(line, sizeof line, "  %-14s %9lld records\n", m.name.c_str(), static_cast<long long>(m.records));
    std::cout << line;
  }
}

// Serves both commands; push picks the direction and the wording. Returns 2 for bad arguments, 1
// when the server place or the transfer fails, and 0 on success.
int run(const char* name, const char* usage, const Args& args, bool push) {
  static constexpr OptionSpec specs[] = {{"db"}, {"replace", false}, {"help", false}};
  std::string error;
  auto parsed = parseArgs(args, specs, error);
  if (parsed && parsed->has("help")) {
    std::cout << usage;
    return 0;
  }
  if (parsed && parsed->positional.size() != 1)
    error = parsed->positional.empty() ? "no DIR given" : "more than one DIR given";
  // --db is checked only once the positional count is right, so just one problem is reported at a
  // time.
  if (parsed && error.empty() && !parsed->value("db")) error = "no --db given (the server's connection string)";
  if (!error.empty()) {
    std::cerr << "tendrix " << name << ": " << error << "\n" << usage;
    return 2;
  }
  fs::path folder = parsed->positional[0];
  auto place = serverPlace(*parsed->value("db"), "--db", !push, error);
  if (!place) {
    std::cerr << "tendrix " << name << ": " << error << "\n";
    return 1;
  }
  std::vector<store::Moved> moved;
  std::string where;
  bool replace = parsed->has("replace");
  // On failure, where may name what was being moved; it prefixes the message when it is not empty.
  auto e = push ? store::pushTender(folder, *place, replace, moved, where)
                : store::pullTender(*place, folder, replace, moved, where);
  if (e) {
    std::cerr << "tendrix " << name << ": " << (where.empty() ? "" : where + ": ") << e.describe()
              << "; nothing was " << (push ? "pushed" : "pulled") << "\n";
    return 1;
  }
  std::error_code ec;
  // The folder is made absolute only for display, and ec is ignored.
  if (push)
    std::cout << "Pushed " << moved.size() << " record files from " << displayPath(fs::absolute(folder, ec))
              << " into " << place->describe() << ":\n";
  else
    std::cout << "Pulled " << moved.size() << " record files from " << place->describe() << " into "
              << displayPath(fs::absolute(folder, ec)) << ":\n";
  list(moved);
  return 0;
}

}  // namespace

// Both commands share one option set, so each accepts --db, --replace and --help.
int pushCommand(const Args& args) { return run("push", kPushUsage, args, true); }
int pullCommand(const Args& args) { return run("pull", kPullUsage, args, false); }

}  // namespace tdx::app
