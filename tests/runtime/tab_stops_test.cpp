#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/control_values.h"

namespace tdx::rt {
namespace {

// Both window hosts move the focus by this one rule; the window here has
// controls at places 0..6, of which 1, 3 and 5 are tab stops.
TEST(TabStops, TabAndShiftTabGoRoundTheStopsFromWhereverTheFocusIs) {
  const std::vector<int> stops{1, 3, 5};
  auto place = [](int s) { return s; };
  struct Case {
    int from;
    bool forward;
    int want;
  };
  const Case cases[] = {
      {1, true, 3},  {3, true, 5},  {5, true, 1},    // along the stops, round from the last
      {5, false, 3}, {1, false, 5},                  // back, round from the first
      {2, true, 3},  {2, false, 1},                  // from a control outside the tab order
      {0, false, 5}, {6, true, 1},                   // outside it, before the first or after the last
      {-1, true, 1}, {-1, false, 5},                 // nothing focused yet
  };
  for (const auto& c : cases)
    EXPECT_EQ(nextTabStop(stops, c.from, place, c.forward), c.want)
        << "from " << c.from << (c.forward ? " forward" : " back");
}

}  // namespace
}  // namespace tdx::rt
