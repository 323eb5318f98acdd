#pragma once
// Points where a test may stop the program in the middle of a step, so
// that a kill lands exactly there instead of at a moment guessed by the
// clock (which a loaded machine makes a lottery).
//
// TENDRIX_PAUSE_AT="NAME" or "NAME:N" in the environment stops the process
// (SIGSTOP) the N-th time (the first by default) it passes the point NAME;
// the test sees it stopped (waitpid with WUNTRACED) and kills it. Without
// the variable a point costs one comparison. Windows has no such signal:
// there a point does nothing.

#include <string_view>

namespace tdx {

void pausePoint(std::string_view name);

}  // namespace tdx
