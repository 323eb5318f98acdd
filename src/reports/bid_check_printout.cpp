/*
 * Builds the printout of a bid check result with the report engine from one fixed set of bands:
 * page header, detail line, subgroup footer and closing footer. These are laid out once and
 * reused. bidCheckPrintout fills the page header from a PrintoutHeading, then prints a detail band
 * for each finding and a totals band for each subgroup in the order shownInOrder gives, and ends
 * with a line of error and warning counts. printoutHeading fills that heading from the first
 * records of PONUDNIK and, when open, KUPEC.
 */
#include "reports/bid_check_printout.h"

#include <vector>

#include "reports/report_parties.h"
#include "reports/report_start.h"
#include "reports/view_reader.h"
#include "runtime/context.h"
#include "runtime/report/report_band.h"
#include "runtime/report/report_engine.h"

namespace tdx::reports {

namespace {

using report::Align;
using report::Flow;
using report::Font;
using report::Value;

const Font kRegular{"Trebuchet MS", 10};
const Font kBold{"Trebuchet MS", 10, true};
const Font kSmall{"Trebuchet MS", 8};
const Font kSmallBold{"Trebuchet MS", 8, true};

enum HeaderValue { BidderName, BidderAddress, BidderPost, Buyer1, Buyer2, Date, Scope, HeaderValues };
// Each enumerator indexes a value in the order its band's fields are added, and the last one is
// the number of values. LineValues is 8, one for each of the detail band's eight fields.
enum LineValue { SeverityText, Group, Subgroup, Lot, Code, ItemName, OfferText, Text, LineValues };
enum TotalsValue { SubgroupName, WithoutVat, Vat, WithVat, Items, TotalsValues };

struct Bands {
  report::Band header{"HEADER", 33, report::BandKind::PageHeader};
  report::Band line{"DETAIL"};
  report::Band totals{"FOOTER:POSK", 11, report::BandKind::GroupFooter};
  report::Band end{"FOOTER", 10, report::BandKind::Footer};
  Bands();
};

Bands::Bands() {
  addPartiesHeader(header, kBidCheckTitle);
  header.font(kRegular).text({1, 21, 0, 0}, "Obseg:");
  header.field({14, 21, 255, 0}, "");
  // The grey box behind the column titles starts at y 27, and the titles below are placed inside
  // it at y 27.5.
  header.box({0, 27, 275, 5}, report::Colour{192, 192, 192});
  header.font(kSmallBold);
  // Each title's x matches its detail field below: for example, Sk. at 20 and Psk. at 28 line up
  // with the group and subgroup numbers.
  for (auto [x, text] : std::vector<std::pair<double, const char*>>{{2, "Resnost"}, {20, "Sk."}, {28, "Psk."},
                                                                      {37, "Sklop"}, {47, "Šifra"}, {62, "Postavka"},
                                                                      {118, "Ponudba"}, {174, "Ugotovitev"}})
    header.text({x, 27.5, 0, 0}, text);

  line.font(kSmall).line(0, 0, 275, 0, 0.1);
  line.font(kSmallBold).field({2, 0.5, 17, 0}, "@s9");
  line.font(kSmall);
  line.field({20, 0.5, 6, 0}, "@n_5b", Align::Right);
  line.field({28, 0.5, 7, 0}, "@n_5b", Align::Right);
  line.field({37, 0.5, 8, 0}, "@n_5b", Align::Right);
  line.field({47, 0.5, 14, 0}, "@n_10b", Align::Right);
  // The three text columns wrap within their widths, so long item names, offers and findings are
  // not cut off at the column edge.
  line.field({62, 0.5, 54, 0}, "", Align::Left, Flow::Wrap);
  line.field({118, 0.5, 54, 0}, "", Align::Left, Flow::Wrap);
  line.field({174, 0.5, 100, 0}, "", Align::Left, Flow::Wrap);

  totals.font(kSmallBold).line(0, 0, 275, 0);
  totals.field({2, 1, 110, 0}, "", Align::Left, Flow::Wrap);
  totals.text({113, 1, 0, 0}, "Končna vrednost (brez DDV/DDV/z DDV):");
  totals.field({168, 1, 30, 0}, "@n16`2~ €~B", Align::Right);
  totals.field({207, 1, 30, 0}, "@n16`2~ €~B", Align::Right);
  totals.field({245, 1, 30, 0}, "@n16`2~ €~B", Align::Right);
  totals.font(kSmall).field({113, 5.5, 160, 0}, "");

  end.font(kBold).line(0, 0, 275, 0);
  end.field({2, 2, 270, 0}, "");
}

const Bands& bands() {
  // Constructed once, on the first call, and shared by every printout after that.
  static const Bands b;
  return b;
}

// Decimal takes a long long, so the 64-bit value is converted explicitly.
Value number(std::int64_t v) { return Decimal(static_cast<long long>(v)); }

}  // namespace

PrintoutHeading printoutHeading(rt::Context& ctx, BidCheckFiles files, std::string scope) {
  PrintoutHeading h;
  h.scope = std::move(scope);
  h.date = today();
  RecordBuffer bidder(FileId::Ponudnik), buyer(FileId::Kupec);
  err::Error ignored;
  // A party that cannot be read prints blank: the check names it.
  if (readFirstRecord(ctx.file(FileId::Ponudnik), bidder, ignored)) {
    h.bidderName = bidder.as<Ponudnik>().naziv.utf8();
    h.bidderAddress = bidder.as<Ponudnik>().naslov.utf8();
    h.bidderPost = bidder.as<Ponudnik>().posta.utf8();
  }
  // KUPEC is read only when the check had it open.
  if (files.buyer && readFirstRecord(ctx.file(FileId::Kupec), buyer, ignored)) {
    h.buyer1 = buyer.as<Kupec>().naz01.utf8();
    h.buyer2 = buyer.as<Kupec>().naz02.utf8();
  }
  return h;
}

report::Document bidCheckPrintout(const CheckResult& result, const PrintoutHeading& heading) {
  report::PageLayout layout;
  layout.left = 5;
  layout.headerTop = 6;
  layout.bodyTop = 40;
  layout.bodyHeight = 160;
  report::Report r(kBidCheckTitle, layout);
  const Bands& b = bands();
  // Sized by HeaderValues so that each enumerator indexes its own slot.
  std::vector<Value> header(HeaderValues);
  header[BidderName] = heading.bidderName;
  header[BidderAddress] = heading.bidderAddress;
  header[BidderPost] = heading.bidderPost;
  header[Buyer1] = heading.buyer1;
  header[Buyer2] = heading.buyer2;
  header[Date] = heading.date;
  header[Scope] = heading.scope;
  r.setPageHeader(b.header, std::move(header));

  for (const ShownLine& shown : shownInOrder(result)) {
    if (const Finding* f = shown.finding) {
      // For a finding without an item, the group, subgroup, lot, code and name values stay
      // default-constructed.
      Value v[LineValues];
      v[SeverityText] = std::string(severityText(f->severity()));
      if (f->item) {
        v[Group] = number(f->item->group);
        v[Subgroup] = number(f->item->subgroup);
        v[Lot] = number(f->item->lot);
        v[Code] = number(f->item->code);
        v[ItemName] = f->itemName;
      }
      v[OfferText] = f->offerText;
      v[Text] = f->text;
      r.print(b.line, v);
      continue;
    }
    const SubgroupTotals& t = *shown.totals;
    // The values follow TotalsValue: the name, the three amounts, then the line of item counts.
    r.print(b.totals, {subgroupText(t), t.withoutVat, t.vat, t.withVat,
                       "Postavk z veljavno ponudbo: " + std::to_string(t.itemsWithOffer) +
                           ", brez veljavne ponudbe: " + std::to_string(t.itemsWithoutOffer)});
  }
  const int errors = result.errors(), warnings = result.warnings();
  // With no findings the closing line says nothing needs fixing. Otherwise it gives the counts,
  // and says the bid is not ready only when there is an error, so warnings alone do not block it.
  r.print(b.end, {std::string(errors == 0 && warnings == 0
                                  ? "Kontrola ni našla ničesar, kar bi bilo treba popraviti."
                                  : "Napak: " + std::to_string(errors) + ", opozoril: " + std::to_string(warnings) +
                                        (errors > 0 ? ". Ponudba ni pripravljena za oddajo." : "."))});
  return r.take();
}

}  // namespace tdx::reports
