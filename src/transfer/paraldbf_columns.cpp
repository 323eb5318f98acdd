/*
 * Looks up the columns of "PARALDBF.DBF" and "LOG.DBF" by name only once, on each getter's first
 * call, and keeps them in a function-local static that later calls return by reference. A name the
 * layout lacks throws std::logic_error naming the table and column, so the first call fails rather
 * than some later row.
 */
#include "transfer/paraldbf_columns.h"

#include <stdexcept>
#include <string>

namespace tdx::transfer {

namespace {
// A name missing from the layout is a programming error, as in dbf::Record.
int columnOf(const dbf::Layout& layout, const char* name) {
  if (auto c = layout.find(name)) return *c;
  throw std::logic_error(std::string(layout.label) + " has no column " + name);
}
}  // namespace

const ParaldbfColumns& paraldbfColumns() {
  static const ParaldbfColumns c = [] {
    auto at = [](const char* name) { return columnOf(dbf::kParaldbf, name); };
    // Aggregate initialisation fills fields in declaration order, so these names must stay in the
    // struct's field order.
    return ParaldbfColumns{at("SKUP"),  at("POSK"),  at("SKLOP"), at("SIFR"),  at("DOBA"),    at("IMEZD"),
                           at("PROIZ"), at("PRPAK"), at("EAN"),   at("IDZDR"), at("EM"),      at("NCENA"),
                           at("POPUST"), at("PDDV"), at("KFAKTOR"), at("SORT"), at("PAKIR")};
  }();
  return c;
}

const LogColumns& logColumns() {
  static const LogColumns c = [] {
    auto at = [](const char* name) { return columnOf(dbf::kLog, name); };
    return LogColumns{at("IMEZD"), at("IDZDR"), at("CENAJAZMP"), at("NCENA"), at("POPUST"),
                      at("PDDV"),  at("SIFR"),  at("SKUP"),      at("POSK"),  at("SKLOP")};
  }();
  return c;
}

}  // namespace tdx::transfer
