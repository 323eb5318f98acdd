/*
 * Keeps an in-memory vector of rows, a highlighted index cur_ and a page top top_, both indexes
 * into that vector. Every move of the highlight goes through moveTo or scrollBy; both clamp the
 * index and then let follow() or the scroll keep the highlight on the page. onNewSelection fires
 * only when the highlighted row changes, and onChanged fires after every page change. setRows
 * swaps the whole vector and tries to keep the highlight on the same key.
 */
#include "runtime/browse/table_browse.h"

#include <algorithm>

namespace tdx::rt {

TableBrowse::TableBrowse(std::vector<BrowseColumn> columns, std::vector<RowStyle> styles)
    : columns_(std::move(columns)), styles_(std::move(styles)) {}

void TableBrowse::setPageSize(int rows) {
  pageSize_ = std::max(1, rows);
  follow();
  if (onChanged) onChanged();
}

// Rows shown on the page, not all rows: 25 rows with top_ 20 and a page of 10 give 5.
int TableBrowse::rows() const { return std::clamp(size() - top_, 0, pageSize_); }

std::string TableBrowse::cell(int row, int column) const {
  const int at = top_ + row;
  // `at` is computed first but read only after the row has passed the range check.
  if (row < 0 || row >= rows()) return {};
  const auto& cells = rows_[std::size_t(at)].cells;
  return column >= 0 && column < int(cells.size()) ? cells[std::size_t(column)] : std::string();
}

int TableBrowse::styleOf(int row) const {
  if (row < 0 || row >= rows()) return -1;
  const int style = rows_[std::size_t(top_ + row)].style;
  return style < int(styles_.size()) ? style : -1;
}

void TableBrowse::moveTo(int index) {
  if (rows_.empty()) return;
  const int before = cur_;
  // Moves past either end stop at the first or last row, so pageDown from row 18 of 20 lands on
  // row 19.
  cur_ = std::clamp(index, 0, size() - 1);
  follow();
  if (cur_ != before && onNewSelection) onNewSelection();
  if (onChanged) onChanged();
}

void TableBrowse::scrollBy(int rows) {
  if (rows_.empty() || rows == 0) return;
  const int before = cur_;
  // The page top never goes past size - pageSize, so the last page stays full.
  top_ = std::clamp(top_ + rows, 0, std::max(0, size() - pageSize_));
  // A highlighted row that scrolls out stays on the edge of the page.
  cur_ = std::clamp(cur_, top_, std::min(size(), top_ + pageSize_) - 1);
  if (cur_ != before && onNewSelection) onNewSelection();
  if (onChanged) onChanged();
}

int TableBrowse::thumb() const {
  if (size() <= 1) return 0;
  // The highlight scaled to 0..100 in 64 bits: 51 rows with cur_ 25 give 50.
  return int(std::int64_t(cur_) * 100 / (size() - 1));
}

void TableBrowse::dragThumb(int position) {
  if (rows_.empty()) return;
  // The inverse of thumb(): position 50 over 51 rows moves to row 25.
  moveTo(int(std::int64_t(std::clamp(position, 0, 100)) * (size() - 1) / 100));
}

void TableBrowse::setRows(std::vector<TableRow> rows) {
  const std::string before = rows_.empty() ? std::string() : rows_[std::size_t(cur_)].key;
  const bool had = !rows_.empty();
  rows_ = std::move(rows);
  if (rows_.empty()) {
    cur_ = top_ = 0;
  } else {
    // `had` in the predicate stops a list that was empty from matching a row by its empty key.
    auto same = std::find_if(rows_.begin(), rows_.end(), [&](const TableRow& r) { return had && r.key == before; });
    cur_ = same != rows_.end() ? int(same - rows_.begin()) : std::min(cur_, size() - 1);
    follow();
  }
  const std::string now = rows_.empty() ? std::string() : rows_[std::size_t(cur_)].key;
  // Fires when the list became empty or non-empty, or when the highlighted key differs.
  if ((had != !rows_.empty() || now != before) && onNewSelection) onNewSelection();
  if (onChanged) onChanged();
}

void TableBrowse::follow() {
  if (cur_ < top_) top_ = cur_;
  if (cur_ >= top_ + pageSize_) top_ = cur_ - pageSize_ + 1;
  top_ = std::clamp(top_, 0, std::max(0, size() - pageSize_));
}

}  // namespace tdx::rt
