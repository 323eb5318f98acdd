/*
 * Stops the process with SIGSTOP at a named point on its N-th pass, with the name and N read from
 * the environment once, on the first pass through any point.
 */
#include "records/pause_point.h"

#include <cstdlib>
#include <string>

#ifndef _WIN32
#include <csignal>
#endif

namespace tdx {

namespace {

struct Wanted {
  std::string name;
  long at = 0;  // 0: no point is wanted
  long passed = 0;
};

Wanted& wanted() {
  static Wanted w = [] {
    Wanted out;
    const char* env = std::getenv("TENDRIX_PAUSE_AT");
    if (!env || !*env) return out;
    std::string setting(env);
    out.at = 1;
    // Only a positive whole number after the last colon counts as N. For example, "commit:3" gives
    // the name "commit" and N 3, while "a:b" or "x:0" stays whole as the name, with N 1.
    if (auto colon = setting.rfind(':'); colon != std::string::npos) {
      char* end = nullptr;
      long n = std::strtol(setting.c_str() + colon + 1, &end, 10);
      if (end && *end == '\0' && n > 0) {
        out.at = n;
        setting.resize(colon);
      }
    }
    out.name = setting;
    return out;
  }();
  return w;
}

}  // namespace

void pausePoint(std::string_view name) {
  Wanted& w = wanted();
  if (w.at == 0 || name != w.name) return;
  // passed counts only passes of the wanted point and keeps growing after the stop, so the process
  // is stopped there at most once.
  if (++w.passed != w.at) return;
#ifndef _WIN32
  std::raise(SIGSTOP);
#endif
}

}  // namespace tdx
