/*
 * Finds a tender's schema on a server and answers questions about it over the link's main
 * connection. connect opens the link, reads the search_path and session user, and takes the first
 * search_path entry as the schema; the tender keeps that schema and link for all later calls. The
 * free functions check whether a table exists, list tables marked as record files, rename a table
 * in one transaction, and drop tables by prefix, passing names through literal and ident.
 */
#include "records/server_tender.h"

#include <cctype>

#include "records/server_table.h"

namespace tdx::store {

using pg::ident;
using pg::literal;

// Reads only the first search_path entry. A quoted name runs to its closing quote, with a doubled
// quote standing for one; an unquoted name runs to the first comma, is trimmed, and folded to
// lower case. For example `"$user", public` gives the session user, ` Sales , x` gives `sales`,
// and an empty path gives an empty name.
std::string firstSchemaOf(const std::string& searchPath, const std::string& user) {
  std::size_t i = 0;
  while (i < searchPath.size() && (searchPath[i] == ' ' || searchPath[i] == '\t')) ++i;
  std::string name;
  if (i < searchPath.size() && searchPath[i] == '"') {
    for (++i; i < searchPath.size(); ++i) {
      if (searchPath[i] == '"') {
        if (i + 1 < searchPath.size() && searchPath[i + 1] == '"') {
          name += '"';
          ++i;
          continue;
        }
        break;
      }
      name += searchPath[i];
    }
  } else {
    for (; i < searchPath.size() && searchPath[i] != ','; ++i) name += searchPath[i];
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
    // Unquoted names are folded as the server folds them (ASCII only).
    for (auto& c : name)
      if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  if (name == "$user") return user;
  return name;
}

std::shared_ptr<ServerTender> ServerTender::connect(const std::string& conninfo, err::Error& e) {
  auto link = ServerLink::to(conninfo, e);
  if (!link) return nullptr;
  pg::Connection* c = link->main(e);
  if (!c) return nullptr;
  // The query returns one row: the search_path, the session user and the database name are read
  // from columns 0 to 2.
  auto r = c->query("SELECT current_setting('search_path'), session_user, current_database(), "
                    "coalesce(inet_server_addr()::text, '')",
                    e);
  if (!r) return nullptr;
  std::string schema = firstSchemaOf(PQgetvalue(r.get(), 0, 0), PQgetvalue(r.get(), 0, 1));
  if (schema.empty()) {
    e = err::Error::driver(err::PathNotFound, 0,
                           "server: the connection names no schema for the tender (its search_path is empty)");
    return nullptr;
  }
  auto t = std::make_shared<ServerTender>();
  t->link_ = std::move(link);
  t->schema_ = schema;
  // PQhost may return null, so it is checked before use; the description is only used for
  // messages.
  std::string host = PQhost(c->get()) ? PQhost(c->get()) : "";
  t->description_ = "schema \"" + schema + "\" (database " + PQgetvalue(r.get(), 0, 2) +
                    (host.empty() ? std::string() : " on " + host) + ")";
  return t;
}

err::Error ServerTender::schemaExists(bool& exists) {
  err::Error e;
  pg::Connection* c = link_->main(e);
  if (!c) return e;
  auto r = c->query("SELECT count(*) FROM pg_namespace WHERE nspname=" + literal(schema_), e);
  if (!r) return e;
  // The count comes back as text, so any value other than "0" means the schema exists.
  exists = std::string(PQgetvalue(r.get(), 0, 0)) != "0";
  return {};
}

err::Error ServerTender::noSchema() const {
  return err::Error::driver(err::PathNotFound, 0, "server: schema " + schema_ + " not found");
}

err::Error ServerTender::tables(std::vector<std::pair<std::string, std::string>>& out) {
  out.clear();
  err::Error e;
  pg::Connection* c = link_->main(e);
  if (!c) return e;
  // Only ordinary tables (relkind 'r') whose comment begins with "tendrix " are listed, as name
  // and comment pairs sorted by name.
  auto r = c->query("SELECT t.relname, obj_description(t.oid,'pg_class') FROM pg_class t JOIN pg_namespace n ON "
                    "n.oid=t.relnamespace WHERE n.nspname=" +
                        literal(schema_) +
                        " AND t.relkind='r' AND obj_description(t.oid,'pg_class') LIKE 'tendrix %' ORDER BY 1",
                    e);
  if (!r) return e;
  for (int i = 0; i < PQntuples(r.get()); ++i) out.emplace_back(PQgetvalue(r.get(), i, 0), PQgetvalue(r.get(), i, 1));
  return {};
}

// Only parses the string with libpq, without connecting; libpq's message has its trailing newlines
// and spaces trimmed to go into `why`.
bool checkConnectionString(const std::string& conninfo, std::string& why) {
  char* message = nullptr;
  PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), &message);
  if (options) {
    PQconninfoFree(options);
    return true;
  }
  why = message ? message : "not a connection string";
  while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
  PQfreemem(message);
  return false;
}

err::Error serverTableExists(ServerTender& t, const std::string& table, bool& exists) {
  err::Error e;
  pg::Connection* c = t.link().main(e);
  if (!c) return e;
  TableFacts facts;
  if ((e = lookUpTable(*c, t.schema(), table, facts))) return e;
  exists = facts.tableFound;
  return {};
}

err::Error serverRename(ServerTender& t, const std::string& from, const std::string& to) {
  err::Error e;
  pg::Connection* c = t.link().main(e);
  if (!c) return e;
  TableFacts facts;
  // A missing source table is reported as FileNotFound, naming the table and schema, before any
  // transaction begins.
  if ((e = lookUpTable(*c, t.schema(), from, facts))) return e;
  if (!facts.tableFound)
    return err::Error::driver(err::FileNotFound, 0, from + " not found in schema " + t.schema());
  if ((e = c->exec("BEGIN"))) return e;
  e = renameTable(*c, t.schema(), from, to);
  if (!e) e = c->exec("COMMIT");
  if (e) c->exec("ROLLBACK");
  return e;
}

err::Error serverDropPrefixed(ServerTender& t, const std::string& prefix) {
  err::Error e;
  pg::Connection* c = t.link().main(e);
  if (!c) return e;
  // Matches ordinary tables by their leading characters; with an empty prefix, every ordinary
  // table in the schema matches.
  auto r = c->query("SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid=c.relnamespace WHERE n.nspname=" +
                        literal(t.schema()) + " AND c.relkind='r' AND left(c.relname, " +
                        std::to_string(prefix.size()) + ")=" + literal(prefix),
                    e);
  if (!r) return e;
  std::string sql;
  // All drops go to the server as one script, and IF EXISTS lets a table that vanished after the
  // query pass without error.
  for (int i = 0; i < PQntuples(r.get()); ++i)
    sql += "DROP TABLE IF EXISTS " + ident(t.schema()) + "." + ident(PQgetvalue(r.get(), i, 0)) + ";";
  return sql.empty() ? err::Error{} : c->exec(sql);
}

}  // namespace tdx::store
