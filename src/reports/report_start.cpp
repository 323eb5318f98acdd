/*
 * Copies the group and subgroup options into the globals psk and pps, refusing malformed values,
 * and builds today's date from local time.
 */
#include "reports/report_start.h"

#include <charconv>
#include <string>

#include "records/local_time.h"
#include "runtime/globals.h"
#include "runtime/procedure.h"
#include "runtime/ui.h"

namespace tdx::reports {

std::optional<std::int16_t> numberOption(rt::Procedure& p, const char* name, const char* what) {
  auto it = p.options().find(name);
  if (it == p.options().end()) return std::nullopt;
  const std::string& text = it->second;
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars accepts a numeric prefix such as "12x" and leaves end short of the text, so the end
  // check refuses it. A value such as "40000" parses as an int but exceeds 32767, so it is refused
  // before narrowing.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty() || value < -32768 || value > 32767) {
    const std::string why = std::string(what) + " (--" + name + ") mora biti celo število od -32768 do 32767, ne \"" +
                            text + "\".";
    p.ui().message(rt::Message{"Opozorilo", why, rt::Icon::Stop});
    throw rt::ProgramEnd(2, why);
  }
  return static_cast<std::int16_t>(value);
}

void applyGroupOptions(rt::Procedure& procedure) {
  if (auto group = numberOption(procedure, "group", "Skupina")) procedure.g().psk = *group;
  if (auto subgroup = numberOption(procedure, "subgroup", "Podskupina")) procedure.g().pps = *subgroup;
}

pic::Date today() {
  const std::tm local = localNow();
  // std::tm counts months from 0 and years from 1900, hence the two offsets.
  return pic::Date{local.tm_mday, local.tm_mon + 1, local.tm_year + 1900};
}

}  // namespace tdx::reports
