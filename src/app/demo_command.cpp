// tendrix demo DIR [--db CONNINFO] [--items N] [--registry N] [--offers N] [--seed S]

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <stdexcept>

#include "app/cli_args.h"
#include "app/commands.h"
#include "app/demo_documents.h"
#include "app/demo_tender.h"
#include "app/tender_place.h"
#include "records/server_transfer.h"
#include "records/store.h"

namespace tdx::app {

namespace fs = std::filesystem;

namespace {

// Printed to standard output for --help and to standard error after each usage error, so both
// paths show the same text.
constexpr const char* kDemoUsage =
    "usage: tendrix demo DIR [--db CONNINFO] [--items N] [--registry N] [--offers N] [--seed S]\n"
    "  writes a complete demo tender into DIR (created when missing; refused when DIR\n"
    "  already holds record files)\n"
    "  --db CONNINFO  its record files into the schema a libpq connection string names\n"
    "                 (refused when the schema holds a tender); the other files into DIR\n"
    "  --items N     tender items (default 420)\n"
    "  --registry N  medicines in the registry (default 3000)\n"
    "  --offers N    offers (default: for about a third of the items)\n"
    "  --seed S      the same seed gives the same files (default 1)\n";

// Prints the problem, then the whole usage text, and returns 2, the status commands.h gives to
// wrong usage.
int usageError(const std::string& message) {
  std::cerr << "tendrix demo: " << message << "\n" << kDemoUsage;
  return 2;
}

}  // namespace

int demoCommand(const Args& args) {
  // The entry for help is the only one given false, and help is only ever tested with has(), never
  // read with value().
  static constexpr OptionSpec specs[] = {
      {"items"}, {"registry"}, {"offers"}, {"seed"}, {"db"}, {"help", false}};
  std::string error;
  auto parsed = parseArgs(args, specs, error);
  if (!parsed) return usageError(error);
  if (parsed->has("help")) {
    std::cout << kDemoUsage;
    return 0;
  }
  // Exactly one positional argument, the target folder, is accepted; the message tells none apart
  // from too many.
  if (parsed->positional.size() != 1)
    return usageError(parsed->positional.empty() ? "no DIR given" : "more than one DIR given");

  demo::DemoOptions options;
  // Each entry ties an option name to its allowed range and the variable it fills, so one loop
  // parses all four numbers and words their errors the same way.
  struct Sized {
    const char* name;
    std::int64_t min, max;
    std::int64_t* into;
  };
  // offers starts at -1 so that an absent --offers can be told from an explicit 0, which the range
  // allows; seed starts from the options default so that default survives when --seed is absent.
  std::int64_t offers = -1, seed = std::int64_t(options.seed);
  const Sized sized[] = {
      {"items", 1, demo::kMaxItems, &options.items},
      {"registry", 1, demo::kMaxRegistry, &options.registry},
      {"offers", 0, demo::kMaxOffers, &offers},
      {"seed", 0, INT64_MAX, &seed},
  };
  for (const auto& s : sized) {
    auto text = parsed->value(s.name);
    if (!text) continue;
    // A value that is not a whole number or lies outside the entry's range is a usage error; for
    // example --items 0 fails the range that starts at 1 and the command returns 2.
    auto v = parseWholeNumber(*text, s.min, s.max);
    if (!v)
      return usageError("--" + std::string(s.name) + " must be a whole number from " +
                        std::to_string(s.min) + " to " + std::to_string(s.max));
    *s.into = *v;
  }
  // Only an explicit --offers replaces the default held in options.
  if (offers >= 0) options.offers = offers;
  // The range check kept seed between 0 and INT64_MAX, so the conversion to unsigned keeps its
  // value.
  options.seed = std::uint64_t(seed);

  fs::path folder = parsed->positional[0];
  std::optional<RecordPlace> server;
  if (auto db = parsed->value("db")) {
    std::string placeError;
    server = serverPlace(*db, "--db", false, placeError);
    // An unusable connection string is a reported failure with status 1, not a usage error.
    if (!server) {
      std::cerr << "tendrix demo: " << placeError << "\n";
      return 1;
    }
  }
  // With a server the record files go there, so the folder may already hold some; without one, any
  // existing record file refuses the command before anything is created.
  for (const auto& def : allFiles()) {
    if (!server && recordFileExists(def, folder)) {
      std::cerr << "tendrix demo: " << displayPath(folder) << " already holds record files ("
                << def.diskName << "); choose an empty folder\n";
      return 1;
    }
  }
  std::error_code ec;
  // create_directories also succeeds when the folder already exists; is_directory then catches a
  // path that exists as a plain file.
  fs::create_directories(folder, ec);
  if (ec || !fs::is_directory(folder)) {
    std::cerr << "tendrix demo: cannot make the folder " << displayPath(folder) << ": "
              << (ec ? ec.message() : "not a folder") << "\n";
    return 1;
  }

  // Built aside and moved in at the end: a failure leaves no half tender
  // behind, which would also block the next attempt.
  std::vector<demo::Written> written;
  {
    // An empty path is how StagingFolder reports that it could not make the folder.
    StagingFolder staging(folder, "demo");
    if (staging.path().empty()) {
      std::cerr << "tendrix demo: cannot make a staging folder in " << displayPath(folder) << "\n";
      return 1;
    }
    try {
      // Planning and every write target the staging folder, and any exception from them returns 1
      // before a single file reaches DIR.
      demo::DemoTender tender = demo::planDemoTender(options);
      written = demo::writeDemoTender(tender, staging.path());
      for (auto& w : demo::writeDocuments(tender, staging.path())) written.push_back(std::move(w));
    } catch (const std::exception& e) {
      std::cerr << "tendrix demo: " << e.what() << "\n";
      return 1;
    }
    if (server) {
      // The record files go to the server in one step; the rest to DIR.
      std::vector<store::Moved> moved;
      std::string where;
      // When pushTender returns an error, where names the place it happened and is put in front of
      // the description only when it is not empty.
      if (auto e = store::pushTender(staging.path(), *server, false, moved, where)) {
        std::cerr << "tendrix demo: " << (where.empty() ? "" : where + ": ") << e.describe() << "\n";
        return 1;
      }
    }
    std::vector<fs::path> placed;
    for (const auto& w : written) {
      // Files that findFile recognises were pushed to the server above, so only the remaining
      // files, such as the documents, are moved into DIR.
      if (server && findFile(w.diskName)) continue;  // on the server
      fs::rename(staging.path() / w.diskName, folder / w.diskName, ec);
      if (ec) {
        std::cerr << "tendrix demo: cannot move " << w.diskName << " into " << displayPath(folder) << ": "
                  << ec.message() << "\n";
        // A failed move removes the files already moved, so DIR does not keep part of a tender;
        // errors from that removal are ignored because the move error is the one reported.
        std::error_code ignored;
        for (const auto& p : placed) fs::remove(p, ignored);
        return 1;
      }
      placed.push_back(folder / w.diskName);
    }
  }

  // The summary lists every written file, including those that went to the server.
  std::cout << "Demo tender written to " << displayPath(fs::absolute(folder, ec))
            << (server ? ", its record files to " + server->describe() : std::string()) << " (seed " << options.seed
            << "):\n";
  for (const auto& w : written) {
    // Pads the name to 17 columns and the count to 9; snprintf cuts an over-long description to
    // the 160-byte buffer instead of writing past it.
    char line[160];
    std::snprintf(line, sizeof line, "  %-17s %9lld  %s\n", w.diskName.c_str(),
                  static_cast<long long>(w.records), w.what.c_str());
    std::cout << line;
  }
  return 0;
}

}  // namespace tdx::app
