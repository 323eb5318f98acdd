// The browse list over rows in memory: the page follows the highlight, and
// replacing the rows keeps the highlight on what it stood for.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/browse/table_browse.h"

namespace tdx::rt {
namespace {

std::vector<TableRow> numbered(int n, int from = 0) {
  std::vector<TableRow> rows;
  for (int i = from; i < from + n; ++i) rows.push_back({{std::to_string(i)}, i % 2, "k" + std::to_string(i)});
  return rows;
}

class TableBrowseTest : public ::testing::Test {
 protected:
  TableBrowseTest() {
    list.onNewSelection = [this] { ++selections; };
    list.setPageSize(10);
  }
  std::string shown() const { return list.current() < 0 ? "" : list.cell(list.current(), 0); }

  TableBrowse list{{BrowseColumn{"Nr."}}, {RowStyle{}, RowStyle{}}};
  int selections = 0;
};

TEST_F(TableBrowseTest, ThePageFollowsTheHighlight) {
  list.setRows(numbered(25));
  EXPECT_EQ(list.rows(), 10);
  EXPECT_EQ(shown(), "0");
  for (int i = 0; i < 12; ++i) list.down();
  EXPECT_EQ(shown(), "12");
  EXPECT_EQ(list.current(), 9);  // the page moved by as little as it could
  EXPECT_EQ(list.cell(0, 0), "3");
  EXPECT_EQ(list.styleOf(0), 1);
  list.pageDown();
  EXPECT_EQ(shown(), "22");
  list.end();
  EXPECT_EQ(shown(), "24");
  EXPECT_EQ(list.thumb(), 100);
  list.home();
  EXPECT_EQ(list.cell(0, 0), "0");
  EXPECT_EQ(list.thumb(), 0);
  list.dragThumb(50);
  EXPECT_EQ(shown(), "12");
  // The wheel moves the page; the highlight stays on the page's edge.
  list.home();
  list.scrollBy(5);
  EXPECT_EQ(list.cell(0, 0), "5");
  EXPECT_EQ(shown(), "5");
  EXPECT_EQ(selections, 19);  // the first rows, then every move to another row, told once each
}

TEST_F(TableBrowseTest, NewRowsKeepTheHighlightOnItsKey) {
  list.setRows(numbered(25));
  for (int i = 0; i < 12; ++i) list.down();
  selections = 0;
  // The row moved down by two: the highlight goes with it, and nothing is
  // told, since it still stands on the same row.
  auto rows = numbered(25);
  const auto before = numbered(2, 100);
  rows.insert(rows.begin(), before.begin(), before.end());
  list.setRows(rows);
  EXPECT_EQ(shown(), "12");
  EXPECT_EQ(list.currentIndex(), 14);
  EXPECT_EQ(selections, 0);
  // Gone: the highlight keeps its place, now on the next row.
  rows.erase(rows.begin() + 14);
  list.setRows(rows);
  EXPECT_EQ(shown(), "13");
  EXPECT_EQ(selections, 1);
  // Fewer rows than the place: the last one.
  list.setRows(numbered(3));
  EXPECT_EQ(shown(), "2");
  list.setRows({});
  EXPECT_EQ(list.current(), -1);
  EXPECT_EQ(list.rows(), 0);
  list.down();  // nothing to move on
  EXPECT_EQ(list.currentIndex(), -1);
}

}  // namespace
}  // namespace tdx::rt
