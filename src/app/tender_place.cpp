/*
 * Decides where a tender's record files live. A --db connection string comes first, then a Server
 * entry in the folder's settings file, and otherwise the folder itself. A server place goes
 * through serverPlace, which checks the string's form, connects and, when mustExist asks for it,
 * confirms the schema is there. Each failure fills error, naming where the string came from, and
 * returns nullopt.
 */
#include "app/tender_place.h"

#include <fstream>
#include <sstream>

#include "app/cli_args.h"
#include "app/store_setting.h"
#include "records/server_tender.h"
#include "runtime/positions.h"

namespace tdx::app {

std::optional<RecordPlace> serverPlace(const std::string& conninfo, const std::string& source, bool mustExist,
                                       std::string& error) {
  std::string why;
  // Checking the form before connecting reports a malformed string as such, not as an unreachable
  // server.
  if (!store::checkConnectionString(conninfo, why)) {
    error = source + ": not a connection string: " + why;
    return std::nullopt;
  }
  err::Error e;
  auto tender = store::ServerTender::connect(conninfo, e);
  if (!tender) {
    error = "cannot reach the tender's server (" + source + "): " + e.describe();
    return std::nullopt;
  }
  if (mustExist) {
    bool exists = false;
    // The assignment keeps the error, which is truthy when the check failed; exists is read only
    // when it did not.
    if ((e = tender->schemaExists(exists))) {
      error = "cannot read the tender's server: " + e.describe();
      return std::nullopt;
    }
    if (!exists) {
      error = "no tender on the server in " + tender->describe() + " (tendrix push puts one there)";
      return std::nullopt;
    }
  }
  return RecordPlace::onServer(tender);
}

std::optional<RecordPlace> tenderPlace(const TenderPlaceRequest& req, std::string& error) {
  if (req.db) return serverPlace(*req.db, "--db", req.mustExist, error);
  auto settings = req.folder / rt::kSettingsFileName;
  std::ifstream in(settings, std::ios::binary);
  // A settings file that cannot be opened counts as absent and the folder is used; only a file
  // that opens and holds a refused entry stops the lookup.
  if (in) {
    std::ostringstream text;
    text << in.rdbuf();
    auto setting = parseStoreSetting(text.str());
    if (!setting) {
      error = displayPath(settings) + " " + setting.error;
      return std::nullopt;
    }
    if (setting.server)
      return serverPlace(*setting.server, displayPath(settings) + " [Store] Server", req.mustExist, error);
  }
  return RecordPlace(req.folder);
}

}  // namespace tdx::app
