#pragma once
// A browse list over rows held in memory, already formatted: for lists that
// are not a view of one record file (the findings of the bid check, the
// choices of a drop list made up by the procedure). The page is a window
// onto the rows; moving the highlight past its edge moves the window.
//
// Each row carries a key of the procedure's choosing, so that the
// highlight can stay on the same thing when the rows are replaced.

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/browse.h"

namespace tdx::rt {

struct TableRow {
  std::vector<std::string> cells;  // UTF-8, one per column
  int style = -1;                  // index into the list's styles; -1 the default look
  std::string key;                 // what the row stands for (kept across replacements)
};

class TableBrowse : public BrowseList {
 public:
  TableBrowse(std::vector<BrowseColumn> columns, std::vector<RowStyle> styles = {});

  // --- BrowseList
  const std::vector<BrowseColumn>& columns() const override { return columns_; }
  const std::vector<RowStyle>& styles() const override { return styles_; }
  void setPageSize(int rows) override;
  int pageSize() const override { return pageSize_; }
  int rows() const override;
  std::string cell(int row, int column) const override;
  int styleOf(int row) const override;
  int current() const override { return rows_.empty() ? -1 : cur_ - top_; }
  void select(int row) override { moveTo(top_ + row); }
  void up() override { moveTo(cur_ - 1); }
  void down() override { moveTo(cur_ + 1); }
  void pageUp() override { moveTo(cur_ - pageSize_); }
  void pageDown() override { moveTo(cur_ + pageSize_); }
  void home() override { moveTo(0); }
  void end() override { moveTo(size() - 1); }
  void scrollBy(int rows) override;
  int thumb() const override;
  void dragThumb(int position) override;

  // --- What the procedure does with the list
  // Replaces every row. The highlight goes to the row with the key that was
  // highlighted, else stays at its index (the last row when fewer remain);
  // onNewSelection is called when it now stands on another key.
  void setRows(std::vector<TableRow> rows);
  int size() const { return int(rows_.size()); }
  bool empty() const { return rows_.empty(); }
  // The highlighted row among all rows (-1 when empty), and moving it there.
  int currentIndex() const { return rows_.empty() ? -1 : cur_; }
  void moveTo(int index);
  const TableRow* currentRow() const { return rows_.empty() ? nullptr : &rows_[std::size_t(cur_)]; }
  const TableRow& row(int index) const { return rows_.at(std::size_t(index)); }

 private:
  // Keeps the highlight inside the page, moving the page as little as it can.
  void follow();

  std::vector<BrowseColumn> columns_;
  std::vector<RowStyle> styles_;
  std::vector<TableRow> rows_;
  int pageSize_ = 20;
  int top_ = 0;
  int cur_ = 0;
};

}  // namespace tdx::rt
