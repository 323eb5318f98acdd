/*
 * Registers this folder's report procedures with the program by name, and separately the
 * command-line form of the bid check.
 */
#include "reports/register.h"

#include "reports/bid_check_procedures.h"
#include "reports/brzdravnet.h"
#include "reports/csv_offers_browser.h"
#include "reports/offer_report.h"
#include "reports/packaging_check.h"
#include "reports/parallel_report.h"
#include "runtime/procedure.h"

namespace tdx::reports {

void registerProcedures(rt::Program& program) {
  program.add("brzdravnet", makeBrzdravnet);
  program.add("rescenami", makeOfferReport);
  program.add("reparalela", makeParallelReport);
  program.add("preveripakiranje", makePackagingCheck);
  program.add("brparalelacsv", makeBrparalelacsv);
  program.add("rekontrola", makeBidCheckWindow);
}

// Uses the same name as the window form registered above, kept in a separate registry so each mode
// finds its own form.
void registerCommandLineForms(rt::Program& program) { program.add("rekontrola", makeBidCheckCommand); }

}  // namespace tdx::reports
