/*
 * Reads the bidder and buyer records that head the reports, and lays out the shared top of their
 * page header. readParties stops at the first refusal, so the buyer is never read when the bidder
 * fails.
 */
#include "reports/report_parties.h"

#include <string>

#include "reports/view_reader.h"
#include "runtime/context.h"
#include "runtime/stdfiles.h"
#include "runtime/ui.h"

namespace tdx::reports {

namespace {

// Shows the stop message and answers false, so a caller can return its result directly.
bool refuse(rt::Context& ctx, std::string_view text) {
  ctx.ui().message(rt::Message{"Opozorilo", std::string(text), rt::Icon::Stop});
  return false;
}

// A read failure raises standard warning 35 naming the file. An empty file still answers true with
// a cleared buffer, which the blank-name checks in readParties then refuse.
bool readFirst(rt::Context& ctx, FileId id, RecordBuffer& into) {
  err::Error error;
  if (readFirstRecord(ctx.file(id), into, error)) return true;
  rt::standardWarning(ctx, 35, error, rt::shortName(id));
  return false;
}

}  // namespace

bool readParties(rt::Context& ctx, std::string_view noBidderText, Parties& out) {
  if (!readFirst(ctx, FileId::Ponudnik, out.bidder)) return false;
  if (out.pon().naziv.blank()) return refuse(ctx, noBidderText);
  if (!readFirst(ctx, FileId::Kupec, out.buyer)) return false;
  if (out.kup().naz01.blank()) return refuse(ctx, "Prosimo vpišite podatke o kupcu! ");
  return true;
}

void addPartiesHeader(report::Band& header, std::string_view title) {
  using report::Align;
  using report::Font;
  const Font regular{"Trebuchet MS", 10}, bold{"Trebuchet MS", 10, true};
  header.font(regular).text({1, 0, 0, 0}, "Ponudnik:");
  header.font(bold);
  header.field({19, 0, 80, 5}, "@s50");
  header.field({19, 4, 80, 5}, "@s50");
  header.field({19, 8, 80, 5}, "@s50");
  header.font(regular).text({106, 0, 0, 0}, "Naročnik:");
  header.font(bold);
  header.field({124, 0, 90, 5}, "@s35");
  header.field({124, 4, 90, 5}, "@s35");
  header.font(regular).text({231, 0, 0, 0}, "Datum:");
  header.field({244, 0, 0, 0}, "@d06.");
  header.pageNumber({231, 4, 0, 0}, "@pStran:          <<<#p");
  // The title, 14 pt bold, sits 14 mm down, just below the party lines: the third bidder line
  // starts at 8 and is 5 high, so it ends at 13.
  header.font(Font{"Trebuchet MS", 14, true}).text({2, 14, 270, 6}, std::string(title), Align::Centre);
}

}  // namespace tdx::reports
