/*
 * Reads the dumped page text line by line and remembers the page and height of the closing-value
 * label. Each right-aligned text at that same page and height then fills one of the three amounts,
 * chosen by its x position. plainAmount turns a printed amount into a dotted decimal that tests
 * can compare.
 */
#include "support/report_totals.h"

#include <sstream>

namespace tdx::test {

std::optional<ClosingTotals> closingTotals(const std::string& pagesText) {
  std::istringstream lines(pagesText);
  std::optional<ClosingTotals> out;
  std::string page, y;
  for (std::string line; std::getline(lines, line);) {
    // "page 31 text 173.0 159.1 30.0 3.2 B8 R  3.198.365,94 €"
    std::istringstream f(line);
    std::string word, p, kind, x, at, w, h, font, align;
    f >> word >> p >> kind >> x >> at >> w >> h >> font >> align;
    if (kind != "text") continue;
    if (line.find("Končna ponudbena vrednost") != std::string::npos) {
      // A later closing line starts the totals afresh, so the last one in the text wins.
      out.emplace();
      page = p;
      y = at;
    } else if (out && p == page && at == y && align == "R") {
      // The three amounts stand at 168, 207 and 245 mm of a band 5 mm in.
      const double left = std::stod(x);
      // The sample line's x of 173.0 is below 200, so it fills withoutVat; an x from 200 up to 240
      // fills vat, and any x from 240 up fills withVat.
      std::string& slot = left < 200 ? out->withoutVat : left < 240 ? out->vat : out->withVat;
      slot = line.substr(line.find(" R ") + 3);
    }
  }
  return out;
}

std::string plainAmount(const std::string& shown) {
  std::string out;
  for (char c : shown)
    if (c == ',') out += '.';
    else if ((c >= '0' && c <= '9') || c == '-') out += c;
  return out.empty() ? "0.00" : out;
}

}  // namespace tdx::test
