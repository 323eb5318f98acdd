#pragma once
// rekontrola, the check of the bid before it is submitted: the window of
// findings started from the main frame's menu and the items browser, and
// its command-line form (`tendrix run rekontrola`), which registers under
// the same name in place of the window.
//
// Both take the scope from the options --group and --subgroup: both given,
// that subgroup; the group alone, the group; neither, the whole tender.

#include <memory>

#include "reports/bid_findings.h"
#include "runtime/procedure.h"

namespace tdx::reports {

std::unique_ptr<rt::Procedure> makeBidCheckWindow(rt::Context& ctx, const rt::Options& options);
std::unique_ptr<rt::Procedure> makeBidCheckCommand(rt::Context& ctx, const rt::Options& options);

// The scope the options ask for. A value that is not a 16-bit whole
// number, or a subgroup without its group, is told and ends the run with
// the wrong-usage status (rt::ProgramEnd 2).
CheckScope scopeFromOptions(rt::Procedure& procedure);

}  // namespace tdx::reports
