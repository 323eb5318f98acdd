#include "reports/offer_report_bands.h"

#include <initializer_list>

#include "reports/report_parties.h"

namespace tdx::reports {

using report::Align;
using report::Flow;
using report::Font;

namespace {

const Font kRegular{"Trebuchet MS", 10};
const Font kBold{"Trebuchet MS", 10, true};
const Font kSmall{"Trebuchet MS", 8};
const Font kSmallBold{"Trebuchet MS", 8, true};
// The stamp line keeps the report's own font.
const Font kReportFont{"Arial CE", 10};

// A heading over its column: from the column's left edge, or ending at
// its right edge over a column of right-aligned numbers, or centred over it
// (then `w` is the column's width).
struct Heading {
  double x;
  const char* text;
  Align align = Align::Left;
  double w = 0;
};

void headings(report::Band& band, double y, std::initializer_list<Heading> list) {
  for (const Heading& h : list) {
    if (h.align == Align::Right) band.text({h.x - 40, y, 40, 0}, h.text, Align::Right);
    else if (h.align == Align::Centre) band.text({h.x, y, h.w, 0}, h.text, Align::Centre);
    else band.text({h.x, y, 0, 0}, h.text);
  }
}

}  // namespace

OfferReportBands::OfferReportBands() {
  using namespace obr8;
  addPartiesHeader(header, kOfferReportTitle);
  header.font(kRegular).text({1, 20, 0, 0}, "Predmet javnega naročila:");
  header.field({44, 20, 7, 0}, "@n02b", Align::Right);
  header.field({52, 20, 185, 0}, "@s100");
  header.field({44, 25, 7, 0}, "@n02b", Align::Right);
  header.field({52, 25, 185, 0}, "@s100");
  // Behind the column headings: put before them, drawn first.
  header.box({0, 31, 275, 9}, report::Colour{192, 192, 192});
  header.font(kSmall);
  headings(header, 32, {{2, "Naziv"}, {54, "Oblika"}, {105, "Šifra"}, {122, "Okvirna količ."}, {141, "Enota mere"},
                        {176, "Opis"}, {266, "Z.št."}});
  header.font(kSmallBold);
  // The numbers' headings end where their columns end (below).
  headings(header, 36, {{2, "del.šif."}, {13, "Zaščiteno ime"}, {57, "Proizvajalec"}, {102, "Pakiranje"},
                        {152, "Najmanjša EM"}, {192.5, "Cena brez DDV", Align::Right},
                        {204, "% pop.", Align::Right}, {215, "% DDV", Align::Right},
                        {216, "Pakir.", Align::Centre, 9}, {245, "Cena z DDV", Align::Right},
                        {268.5, "Vred. z DDV", Align::Right}, {269, "VR", Align::Centre, 6}});

  // Item line: a rule across the page above it; its texts just below the rule.
  item.font(kSmall).line(0, 0, 275, 0);
  item.field({2, 0.5, 50, 0}, "", Align::Left, Flow::Wrap);
  item.field({54, 0.5, 49, 0}, "", Align::Left, Flow::Wrap);
  item.field({105, 0.5, 17, 0}, "@n08b");
  item.field({124, 0.5, 15, 0}, "@n10.", Align::Right);
  item.field({141, 0.5, 34, 0}, "", Align::Left, Flow::Wrap);
  item.field({176, 0.5, 65, 0}, "", Align::Left, Flow::Wrap);
  item.font(kSmallBold).field({242, 0.5, 21, 0}, "@s12");
  item.font(kSmall).field({264, 0.5, 8, 0}, "@n04b");

  offer.font(kSmallBold);
  // The texts wrap and the numbers cannot: the room the line value needs
  // comes from the name, the maker and the pack description.
  offer.field({2, 0, 10, 0}, "@s6");
  offer.field({13, 0, 43, 0}, "", Align::Left, Flow::Wrap);
  offer.field({57, 0, 44, 0}, "", Align::Left, Flow::Wrap);
  offer.field({102, 0, 49, 0}, "", Align::Left, Flow::Wrap);
  // Each number's column as wide as the widest value of its picture
  // (99.999,9999 €, 99,99 %, 99.999, 999.999.999,99 €, or the picture's
  // "#" when a value does not fit it) with a millimetre and more between
  // neighbours.
  offer.field({152, 0, 21, 0}, "", Align::Left, Flow::Wrap);
  offer.field({174, 0, 18.5, 0}, "@n13`4~ €~B", Align::Right);
  offer.field({194, 0, 10, 0}, "@n_6`2~%~", Align::Right);
  offer.field({205, 0, 10, 0}, "@n_6`2~%~", Align::Right);
  offer.field({216, 0, 9, 0}, "@n6.b", Align::Right);
  offer.field({225, 0, 20, 0}, "@n13`4~ €~B", Align::Right);
  // A hundred thousand packs at 15 € is a line of millions: the value holds
  // nine digits before the decimals.
  offer.field({246, 0, 22.5, 0}, "@n16`2~ €~B", Align::Right);
  offer.field({269, 0, 5, 0}, "@n02b", Align::Right);
  offer.field({238, 6, 31, 0}, "@s20");

  footer.font(kSmallBold).line(0, 0, 275, 0);
  footer.text({60, 1, 0, 0}, "Končna ponudbena vrednost (brez DDV/vrednost DDV/z DDV):");
  // The totals hold at least what one line holds.
  footer.field({168, 1, 30, 0}, "@n16`2~ €~B", Align::Right);
  footer.field({207, 1, 30, 0}, "@n16`2~ €~B", Align::Right);
  footer.field({245, 1, 30, 0}, "@n16`2~ €~B", Align::Right);
  footer.font(kReportFont).text({204, 8, 0, 0}, "ŽIG IN PODPIS:");
}

const OfferReportBands& offerReportBands() {
  static const OfferReportBands bands;
  return bands;
}

report::PageLayout offerReportLayout() {
  report::PageLayout layout;
  layout.left = 5;
  layout.headerTop = 6;
  layout.bodyTop = 46;
  layout.bodyHeight = 150;
  return layout;
}

}  // namespace tdx::reports
