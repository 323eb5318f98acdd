/*
 * Pages through a semicolon file for a list control, keeping only one page of lines in page_. Each
 * line carries its byte offset, the offset where the next line starts, its raw fields and its
 * formatted cells. Moving forward reads from a line's next offset; moving back asks the reader for
 * the start of the line before a given offset. cur_ is the highlight's index in the page. After
 * each move, changed() always calls onChanged, and calls onCurrent and onNewSelection only when
 * the highlighted line differs. A read error other than end of file sets failed_ and is reported
 * once through onError; every later line read then fails until reload clears it.
 */
#include "reports/csv_browse.h"

#include <algorithm>

#include "exchange/number_text.h"
#include "runtime/browse/record_columns.h"

namespace tdx::reports {

// The page size is at least 1. Each column's look gets its picture copied in.
CsvBrowse::CsvBrowse(csv::Reader& reader, std::vector<CsvColumn> columns, int pageSize)
    : reader_(&reader), spec_(std::move(columns)), pageSize_(std::max(1, pageSize)) {
  for (const auto& c : spec_) {
    looks_.push_back(c.look);
    looks_.back().picture = c.picture;
  }
}

void CsvBrowse::format(Line& line) const {
  line.cells.clear();
  for (const auto& c : spec_) {
    // A negative or out-of-range field index gives empty text. For example, field -1 always yields
    // an empty cell.
    std::string text = c.field >= 0 && std::size_t(c.field) < line.fields.size() ? line.fields[std::size_t(c.field)]
                                                                                  : std::string();
    // Numeric columns are parsed with readNumber before formatting; the others are formatted as
    // plain text.
    if (c.numeric) line.cells.push_back(rt::formatCell(c.picture, readNumber(text)));
    else line.cells.push_back(rt::formatCell(c.picture, text));
  }
}

bool CsvBrowse::readAt(std::uint64_t offset, Line& out) {
  if (failed_ || !reader_->seek(offset) || !reader_->readNext(out.fields)) {
    // End of file is the normal way to stop and is not reported.
    if (!failed_ && reader_->error().code != err::EndOfFile) {
      failed_ = true;
      if (onError) onError(reader_->error());
    }
    return false;
  }
  // The line's offset is taken from the reader, not from the argument. next is where the reader
  // stopped, and the following line is read from there.
  out.offset = reader_->lineOffset();
  out.next = reader_->position();
  format(out);
  return true;
}

bool CsvBrowse::readBefore(std::uint64_t offset, Line& out) {
  // Offset 0 has no line before it.
  while (offset > 0 && !failed_) {
    std::uint64_t start = 0;
    if (!reader_->lineStartBefore(offset, start)) {
      failed_ = true;
      if (onError) onError(reader_->error());
      return false;
    }
    if (readAt(start, out)) return true;
    // The DOS end-of-file mark as the last line is not a line: go on before it.
    offset = start;
  }
  return false;
}

bool CsvBrowse::more(bool forward, Line& out) {
  // An empty page has nothing to extend from.
  if (page_.empty()) return false;
  return forward ? readAt(page_.back().next, out) : readBefore(page_.front().offset, out);
}

void CsvBrowse::fillFrom(std::uint64_t offset) {
  page_.clear();
  cur_ = 0;
  Line line;
  for (std::uint64_t at = offset; int(page_.size()) < pageSize_ && readAt(at, line); at = line.next)
    page_.push_back(line);
  // Too few lines follow: the page ends with the last line of the file.
  while (int(page_.size()) < pageSize_ && readBefore(page_.empty() ? reader_->size() : page_.front().offset, line)) {
    page_.push_front(line);
    ++cur_;
  }
  if (page_.empty()) cur_ = 0;
  else cur_ = std::min(cur_, int(page_.size()) - 1);
}

void CsvBrowse::fillToEnd() {
  page_.clear();
  Line line;
  std::uint64_t before = reader_->size();
  // The last page is built backward from the end of the file, with the highlight on the last line.
  while (int(page_.size()) < pageSize_ && readBefore(before, line)) {
    page_.push_front(line);
    before = line.offset;
  }
  cur_ = page_.empty() ? 0 : int(page_.size()) - 1;
}

void CsvBrowse::changed(std::uint64_t currentBefore, bool hadCurrent) {
  if (onChanged) onChanged();
  // With an empty page now, the highlight counts as moved only if there was one before. Otherwise
  // it counts as moved when there was none before or its offset differs.
  bool moved = page_.empty() ? hadCurrent : (!hadCurrent || currentOffset() != currentBefore);
  if (!moved) return;
  if (onCurrent) onCurrent(currentLine());
  if (onNewSelection) onNewSelection();
}

bool CsvBrowse::reload() {
  // reload is the only step that clears failed_.
  failed_ = false;
  fillFrom(0);
  // A reload always tells where the highlight stands now.
  if (onChanged) onChanged();
  if (onCurrent) onCurrent(currentLine());
  if (onNewSelection) onNewSelection();
  return !failed_;
}

void CsvBrowse::setPageSize(int rows) {
  rows = std::max(1, rows);
  if (rows == pageSize_) return;
  pageSize_ = rows;
  const bool had = !page_.empty();
  const std::uint64_t before = currentOffset();
  // The page is rebuilt from its current first line. If the old highlighted line is still on the
  // page, the highlight stays on it; otherwise it keeps the place fillFrom chose.
  const std::uint64_t first = page_.empty() ? 0 : page_.front().offset;
  fillFrom(first);
  // Keep the highlight on its line when it is still on the page.
  for (std::size_t i = 0; i < page_.size(); ++i)
    if (page_[i].offset == before) cur_ = int(i);
  changed(before, had);
}

std::string CsvBrowse::cell(int row, int column) const {
  // Out-of-range cells read as empty text.
  if (row < 0 || row >= rows() || column < 0 || std::size_t(column) >= spec_.size()) return {};
  return page_[std::size_t(row)].cells[std::size_t(column)];
}

void CsvBrowse::select(int row) {
  if (row < 0 || row >= rows() || row == cur_) return;
  const std::uint64_t before = currentOffset();
  cur_ = row;
  changed(before, true);
}

// Moves the page by up to n lines; the highlight keeps its place on the
// page. False when no line came in.
bool CsvBrowse::shift(bool forward, int n) {
  bool any = false;
  Line line;
  for (int i = 0; i < n && more(forward, line); ++i) {
    any = true;
    if (forward) {
      page_.push_back(std::move(line));
      // The page is trimmed at the opposite end so it never holds more than pageSize_ lines.
      if (int(page_.size()) > pageSize_) page_.pop_front();
    } else {
      page_.push_front(std::move(line));
      if (int(page_.size()) > pageSize_) page_.pop_back();
    }
  }
  return any;
}

void CsvBrowse::down() {
  if (page_.empty()) return;
  const std::uint64_t before = currentOffset();
  if (cur_ < rows() - 1) ++cur_;
  else if (shift(true, 1)) cur_ = rows() - 1;
  changed(before, true);
}

void CsvBrowse::up() {
  if (page_.empty()) return;
  const std::uint64_t before = currentOffset();
  if (cur_ > 0) --cur_;
  else shift(false, 1);
  changed(before, true);
}

void CsvBrowse::pageDown() {
  if (page_.empty()) return;
  const std::uint64_t before = currentOffset();
  // At the end already: the highlight goes to the last line.
  if (!shift(true, pageSize_)) cur_ = rows() - 1;
  changed(before, true);
}

void CsvBrowse::pageUp() {
  if (page_.empty()) return;
  const std::uint64_t before = currentOffset();
  if (!shift(false, pageSize_)) cur_ = 0;
  changed(before, true);
}

void CsvBrowse::home() {
  const bool had = !page_.empty();
  const std::uint64_t before = currentOffset();
  fillFrom(0);
  changed(before, had);
}

void CsvBrowse::end() {
  const bool had = !page_.empty();
  const std::uint64_t before = currentOffset();
  fillToEnd();
  changed(before, had);
}

void CsvBrowse::scrollBy(int n) {
  if (page_.empty() || n == 0) return;
  const std::uint64_t before = currentOffset();
  const std::uint64_t first = page_.front().offset;
  // A negative n scrolls back by -n lines.
  shift(n > 0, n > 0 ? n : -n);
  // The highlight stays on its line while that is on the page.
  auto it = std::find_if(page_.begin(), page_.end(), [&](const Line& l) { return l.offset == before; });
  if (it != page_.end()) cur_ = int(it - page_.begin());
  else cur_ = n > 0 ? 0 : rows() - 1;
  // changed runs only if the page or the highlight actually moved.
  if (page_.front().offset != first || currentOffset() != before) changed(before, true);
}

int CsvBrowse::thumb() const {
  if (page_.empty() || reader_->size() == 0) return 0;
  const Line& l = page_[std::size_t(cur_)];
  if (l.offset == 0) return 0;
  if (l.next >= reader_->size()) return 100;
  // The thumb is the line's offset as a percentage of the file size, kept to 1..99 so that 0 and
  // 100 mean the first and last line. For example, offset 500 in a 2000-byte file gives 25.
  return int(std::clamp<std::uint64_t>(l.offset * 100 / reader_->size(), 1, 99));
}

void CsvBrowse::dragThumb(int position) {
  if (position <= 0) return home();
  if (position >= 100) return end();
  const bool had = !page_.empty();
  const std::uint64_t before = currentOffset();
  std::uint64_t start = 0;
  // For example, position 25 in a 2000-byte file aims at byte 500. Passing at + 1 asks for the
  // start of the line that holds that byte. This error is reported but does not set failed_.
  const std::uint64_t at = reader_->size() * std::uint64_t(position) / 100;
  if (!reader_->lineStartBefore(at + 1, start)) {
    if (onError) onError(reader_->error());
    return;
  }
  fillFrom(start);
  for (std::size_t i = 0; i < page_.size(); ++i)
    if (page_[i].offset == start) cur_ = int(i);
  changed(before, had);
}

// The fields are replaced only on a successful read. With no highlighted line, or when the read
// fails, the result is false.
bool CsvBrowse::reread(std::vector<std::string>& fields) {
  const Line* l = currentLine();
  if (!l) return false;
  Line again;
  if (!readAt(l->offset, again)) return false;
  fields = std::move(again.fields);
  return true;
}

}  // namespace tdx::reports
