/*
 * Keeps one page of rows of an ordered, filtered view of a record file and moves that page as the
 * user navigates. buildView turns the procedure's conditions into an OrderedView. fillAround,
 * pageFrom and shift read rows through it, take turns them into BrowseRows with joined records and
 * formatted cells, and setPage or shift installs them. moved then compares the highlighted
 * record's id before and after the move. Only when the id changed, or a re-read was asked for,
 * does it copy the row into the context's buffers and notify the host. Public entry points build
 * the view on first use, tracked by loaded_.
 */
#include "runtime/browse/record_browse.h"

#include <algorithm>

#include "records/cp1250.h"
#include "records/record_values.h"
#include "runtime/context.h"

namespace tdx::rt {

namespace {

// The bookmark just before a row: reading after it starts with the row
// itself. Rows that tie on the key follow their positions, so the row's key
// with the position before its own stands right in front of it.
Bookmark justBefore(Bookmark mark) {
  mark.id -= 1;
  return mark;
}

}  // namespace

// Conditions match only pairwise in the same order, and texts compare with trailing blanks
// trimmed. So "AB" equals "AB  ", but a reordered list counts as a change and makes refresh
// reload.
bool sameConditions(const std::vector<Condition>& a, const std::vector<Condition>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto& x = a[i];
    const auto& y = b[i];
    if (x.field != y.field || x.op != y.op || x.number != y.number || x.nocase != y.nocase ||
        cp1250::trimRight(x.text) != cp1250::trimRight(y.text))
      return false;
  }
  return true;
}

// A page size below 1 is raised to 1, which keeps fillAround's clamp to n - 1 valid. Each column's
// look takes the column's picture. One join cache and one lazily opened join view are reserved per
// join, indexed like spec_.joins.
RecordBrowse::RecordBrowse(Context& ctx, RecordBrowseSpec spec)
    : ctx_(&ctx), spec_(std::move(spec)), pageSize_(std::max(1, spec_.pageSize)) {
  for (const auto& c : spec_.columns) {
    looks_.push_back(c.look);
    looks_.back().picture = c.picture;
  }
  joinCache_.resize(spec_.joins.size());
  joinViews_.resize(spec_.joins.size());
}

RecordBrowse::~RecordBrowse() = default;

// ---------------------------------------------------------------- the view

bool RecordBrowse::buildView() {
  // requested_ keeps what where() gave even when the conditions are dropped below. Otherwise
  // refresh would compare against the emptied list and reload at every call over conditions that
  // cannot be applied.
  requested_ = spec_.where ? spec_.where() : std::vector<Condition>{};
  conditions_ = requested_;
  const auto& def = fileDef(spec_.file);
  // The view is valid only when the order is a key of the browsed file and every condition names a
  // field index of that file.
  bool valid = !spec_.order || fileOf(*spec_.order) == spec_.file;
  for (const auto& c : conditions_) valid = valid && c.field >= 0 && c.field < int(def.fields.size());
  if (!valid) {
    // Read without them rather than show nothing; the procedure tells the
    // user that the filter and range are ignored.
    conditions_.clear();
    if (onError)
      onError({36, err::Error::driver(err::DriverError, 0,
                                      "a condition or order that is not of " + std::string(def.label))});
    // The order is kept only when it belongs to the browsed file; otherwise the view falls back to
    // file order.
    view_.emplace(ctx_->file(spec_.file), fileOf(*spec_.order) == spec_.file ? spec_.order : std::nullopt);
  } else {
    view_.emplace(ctx_->file(spec_.file), spec_.order, conditions_);
  }
  // Dropping the join views and cached joined records makes the next page read its joins again;
  // rows still on the page keep their own shared buffers.
  for (auto& v : joinViews_) v.reset();
  for (auto& c : joinCache_) c.clear();
  atTop_.reset();
  atBottom_.reset();
  return valid;
}

bool RecordBrowse::read(bool ok) {
  // Reports a failed read as warning 35 with the view's error and passes ok through, so callers
  // can write if (!read(ok)).
  if (!ok && onError) onError({35, view_->error()});
  return ok;
}

void RecordBrowse::quickScan(bool on) {
  if (spec_.quickScan) ctx_->file(spec_.file).send(on ? "QUICKSCAN=on" : "QUICKSCAN=off");
}

RecordBrowse::Rows RecordBrowse::take(std::vector<ViewRow>& rows) {
  Rows out;
  out.reserve(rows.size());
  const auto& def = fileDef(spec_.file);
  for (auto& vr : rows) {
    BrowseRow r(def);
    r.record = std::move(vr.record);
    r.mark = std::move(vr.mark);
    // prepare runs after the record and mark are moved in, because join probes and computed cells
    // read the row's record.
    prepare(r);
    out.push_back(std::move(r));
  }
  return out;
}

// Joined records come from the page's cache; a look-up that misses reads
// one record by key.
void RecordBrowse::prepare(BrowseRow& row) {
  // Each join slot starts null and ends holding a buffer, a cleared one when nothing matches, so
  // restore and joined columns can always dereference it.
  row.joined.assign(spec_.joins.size(), nullptr);
  for (std::size_t j = 0; j < spec_.joins.size(); ++j) {
    const auto& join = spec_.joins[j];
    RecordFile& file = ctx_->file(join.file);
    // A join's view opens for the first row that needs it and is reused until buildView resets it.
    if (!joinViews_[j]) joinViews_[j].emplace(file, join.key);
    RecordBuffer probe(join.file);
    probe.clear();
    if (join.prime) join.prime(row.record, probe);
    // The probe's encoded key bytes serve as the cache key, so rows that prime the same key
    // components share one looked-up record.
    auto key = joinViews_[j]->markOf(probe, Position{}).keyBytes;
    auto& cache = joinCache_[j];
    auto hit = cache.find(key);
    if (hit != cache.end()) {
      row.joined[j] = hit->second;
      continue;
    }
    auto found = std::make_shared<RecordBuffer>(join.file);
    found->clear();
    std::vector<ViewRow> out;
    // Reads the first record at or after the probe and takes it only when its key bytes equal the
    // probe's; otherwise the cleared buffer stands for no match. After a failed read the cleared
    // buffer is still cached for this key.
    if (!joinViews_[j]->from(probe, 1, out)) {
      if (onError) onError({35, joinViews_[j]->error()});
    } else if (!out.empty() && out.front().mark.keyBytes == key) {
      *found = std::move(out.front().record);
    }
    cache.emplace(std::move(key), found);
    row.joined[j] = std::move(found);
  }
  // Cells are formatted last because joined columns read row.joined.
  formatCells(spec_.columns, row);
}

// Keeps of the cache only what the page shows, so memory follows the page.
void RecordBrowse::compactJoinCache() {
  for (std::size_t j = 0; j < joinCache_.size(); ++j) {
    auto& cache = joinCache_[j];
    for (auto it = cache.begin(); it != cache.end();) {
      // An entry survives only while some page row holds the very same buffer pointer; each entry
      // scans the whole page.
      bool used = std::any_of(page_.begin(), page_.end(),
                              [&](const BrowseRow& r) { return r.joined[j] == it->second; });
      it = used ? std::next(it) : cache.erase(it);
    }
  }
}

// ---------------------------------------------------------------- the page

// Reads a page that holds the row at `anchor` (or the row that now stands
// there) at `anchorIndex`, or as near to it as the ends of the view allow.
// `at` receives the index of that row.
bool RecordBrowse::fillAround(const Bookmark& anchor, int anchorIndex, Rows& rows, int& at) {
  // Three reads: up to `want` rows before the anchor, then forward from just before it, so the
  // anchor row (or the row now in its place) leads fwd. When the view ends first, the shortfall is
  // read before the page's top.
  int n = pageSize_;
  int want = std::clamp(anchorIndex, 0, n - 1);
  std::vector<ViewRow> before, fwd, more;
  quickScan(true);
  bool ok = (want == 0 || view_->before(anchor, want, before)) &&
            view_->after(justBefore(anchor), n - int(before.size()), fwd);
  // Skipped when both reads came back empty, since there is then no top bookmark to read before.
  if (ok && int(before.size() + fwd.size()) < n && !(before.empty() && fwd.empty())) {
    const Bookmark& top = before.empty() ? fwd.front().mark : before.front().mark;
    ok = view_->before(top, n - int(before.size() + fwd.size()), more);
  }
  quickScan(false);
  if (!read(ok)) return false;
  // at is the first forward row's index once more and before are placed in front, or the last row
  // when nothing lay at or after the anchor. Example: n 20, want 5, before 5, fwd 3 at the view's
  // end, more 12 gives at = 17. With no rows at all at is -1, which setPage clamps.
  at = fwd.empty() ? int(more.size() + before.size()) - 1 : int(more.size() + before.size());
  more.insert(more.end(), std::make_move_iterator(before.begin()), std::make_move_iterator(before.end()));
  more.insert(more.end(), std::make_move_iterator(fwd.begin()), std::make_move_iterator(fwd.end()));
  rows = take(more);
  return true;
}

// A page read from a locate: the rows from the located one on, topped up
// from before it when the end of the view comes first.
bool RecordBrowse::pageFrom(std::vector<ViewRow>& fwd, bool ok) {
  // Entered with quick scan on from locate or locateFrom; it is switched off here after the last
  // read.
  std::vector<ViewRow> more;
  int n = pageSize_;
  if (ok && int(fwd.size()) < n) {
    // Nothing at or after the target shows the view's last page; otherwise rows before the first
    // located one fill the front.
    if (fwd.empty()) ok = view_->last(n, more);
    else ok = view_->before(fwd.front().mark, n - int(fwd.size()), more);
  }
  quickScan(false);
  if (!read(ok)) return false;
  // For n 20 and 7 located rows, 13 come before them and at is 13; with nothing located the last
  // row is highlighted.
  int at = fwd.empty() ? int(more.size()) - 1 : int(more.size());
  more.insert(more.end(), std::make_move_iterator(fwd.begin()), std::make_move_iterator(fwd.end()));
  setPage(take(more), at, true);
  return true;
}

void RecordBrowse::setPage(Rows rows, int current, bool reread) {
  // The current id is taken before the page is replaced so moved can tell whether the highlight
  // landed on a different record.
  std::int64_t before = page_.empty() ? 0 : page_[std::size_t(cur_)].mark.id;
  page_ = std::move(rows);
  // An out-of-range index, such as -1 after an empty read, is clamped into the page.
  cur_ = page_.empty() ? 0 : std::clamp(current, 0, int(page_.size()) - 1);
  atTop_.reset();
  atBottom_.reset();
  compactJoinCache();
  moved(before, reread);
}

void RecordBrowse::restore() {
  // An empty page clears the file's buffer and reports no current row; join buffers are left as
  // they were.
  if (page_.empty()) {
    ctx_->buf(spec_.file).clear();
    if (onCurrent) onCurrent(nullptr);
    return;
  }
  const auto& row = page_[std::size_t(cur_)];
  ctx_->buf(spec_.file) = row.record;
  for (std::size_t j = 0; j < spec_.joins.size(); ++j) ctx_->buf(spec_.joins[j].file) = *row.joined[j];
  if (onCurrent) onCurrent(&row);
}

void RecordBrowse::moved(std::int64_t beforeId, bool reread) {
  std::int64_t now = page_.empty() ? 0 : page_[std::size_t(cur_)].mark.id;
  // Buffers are copied and onNewSelection fires only for a re-read or a different record id.
  // onChanged fires on every call so the list repaints. An empty page counts as id 0.
  if (reread || now != beforeId) {
    restore();
    if (onNewSelection) onNewSelection();
  }
  if (onChanged) onChanged();
}

void RecordBrowse::makeCurrent() { restore(); }

// ---------------------------------------------------------------- refreshes

bool RecordBrowse::reload() {
  buildView();
  std::vector<ViewRow> rows;
  quickScan(true);
  bool ok = view_->first(pageSize_, rows);
  quickScan(false);
  // loaded_ is set even when the read fails, so the next refresh compares conditions instead of
  // reloading; a failed reload shows an empty page.
  loaded_ = true;
  if (!read(ok)) {
    setPage({}, 0, true);
    return false;
  }
  setPage(take(rows), 0, true);
  buildThumb();
  return true;
}

bool RecordBrowse::reread(int anchorIndexOfCurrent) {
  if (page_.empty()) return reload();
  // The id lets the highlight return to the same record if it is still on the re-read page;
  // otherwise it keeps its old index.
  std::int64_t id = page_[std::size_t(cur_)].mark.id;
  Rows rows;
  int at = 0;
  bool fromCurrent = anchorIndexOfCurrent >= 0;
  // A negative index re-reads from the first row's bookmark at the top of the page; otherwise the
  // page is rebuilt around the current row at that index.
  const Bookmark& anchor = fromCurrent ? page_[std::size_t(cur_)].mark : page_.front().mark;
  if (!fillAround(anchor, fromCurrent ? anchorIndexOfCurrent : 0, rows, at)) return false;
  int keep = cur_;
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].mark.id == id) keep = int(i);
  setPage(std::move(rows), keep, true);
  return true;
}

bool RecordBrowse::refresh(bool force) {
  if (!loaded_) return reload();
  auto now = spec_.where ? spec_.where() : std::vector<Condition>{};
  // Changed conditions reload from the top even without force.
  if (!sameConditions(now, requested_)) return reload();
  if (!force) return false;
  return reread(-1);
}

bool RecordBrowse::showRecord(const RecordBuffer& record, Position pos) {
  if (!loaded_) buildView();
  loaded_ = true;
  Rows rows;
  int at = 0;
  // The page is built around the record's bookmark at the highlight's present index, so the row
  // appears where the highlight was.
  if (!fillAround(view_->markOf(record, pos), cur_, rows, at)) return false;
  // Found only when the row at the anchor index carries the requested position id; the page is
  // installed either way.
  bool found = at >= 0 && at < int(rows.size()) && rows[std::size_t(at)].mark.id == pos.id;
  setPage(std::move(rows), at, true);
  buildThumb();
  return found;
}

bool RecordBrowse::locate(std::string_view text) {
  if (!loaded_) buildView();
  loaded_ = true;
  std::vector<ViewRow> fwd;
  // Quick scan is switched off by pageFrom after its top-up read.
  quickScan(true);
  bool ok = view_->fromText(text, pageSize_, fwd);
  return pageFrom(fwd, ok);
}

bool RecordBrowse::locateFrom(const RecordBuffer& from) {
  if (!loaded_) buildView();
  loaded_ = true;
  std::vector<ViewRow> fwd;
  quickScan(true);
  bool ok = view_->from(from, pageSize_, fwd);
  return pageFrom(fwd, ok);
}

void RecordBrowse::setOrder(std::optional<Key> order, ThumbMode thumb) {
  spec_.order = order;
  spec_.thumb = thumb;
  // Only the view and the thumb are rebuilt; page_ still holds rows in the old order until the
  // caller places the list.
  buildView();
  buildThumb();
}

std::int64_t RecordBrowse::count() {
  // Builds the view when needed but leaves loaded_ unset, so the next navigation or refresh builds
  // it again.
  if (!loaded_) buildView();
  return view_->count();
}

// ---------------------------------------------------------------- navigation

void RecordBrowse::setPageSize(int rows) {
  rows = std::max(1, rows);
  if (rows == pageSize_) return;
  pageSize_ = rows;
  if (!loaded_ || page_.empty()) return;
  // The highlighted row stays in view: where it was, or at the bottom of a
  // page that has become shorter.
  std::int64_t id = page_[std::size_t(cur_)].mark.id;
  Rows fresh;
  int at = 0;
  // The current row keeps its index, or moves to the new last index when the page shrank: cur_ 15
  // with a new size of 10 anchors it at 9. With reread false, buffers are copied only if the
  // highlight ends on another record.
  if (!fillAround(page_[std::size_t(cur_)].mark, std::min(cur_, rows - 1), fresh, at)) return;
  int keep = at;
  // If the current record left the view, the highlight stays at the anchor index.
  for (std::size_t i = 0; i < fresh.size(); ++i)
    if (fresh[i].mark.id == id) keep = int(i);
  setPage(std::move(fresh), keep, false);
}

std::string RecordBrowse::cell(int row, int column) const {
  if (row < 0 || row >= int(page_.size())) return {};
  const auto& cells = page_[std::size_t(row)].cells;
  if (column < 0 || column >= int(cells.size())) return {};
  return cells[std::size_t(column)];
}

int RecordBrowse::styleOf(int row) const {
  if (!spec_.styleOf || row < 0 || row >= int(page_.size())) return -1;
  return spec_.styleOf(row, page_[std::size_t(row)]);
}

void RecordBrowse::select(int row) {
  if (row < 0 || row >= int(page_.size())) return;
  std::int64_t before = page_[std::size_t(cur_)].mark.id;
  cur_ = row;
  moved(before, false);
}

// Rows that scroll in at the bottom (forward) or top; the page keeps its
// size by dropping as many at the other end. Returns how many came in.
int RecordBrowse::shift(bool forward, int n) {
  if (page_.empty() || n <= 0) return 0;
  std::vector<ViewRow> in;
  quickScan(true);
  bool ok = forward ? view_->after(page_.back().mark, n, in) : view_->before(page_.front().mark, n, in);
  quickScan(false);
  if (!read(ok) || in.empty()) return 0;
  Rows fresh = take(in);
  int k = int(fresh.size());
  // Only rows that overflow the page size are dropped, so a short page grows first. Example: page
  // 20, size 20, 3 rows in: 3 drop at the other end and cur_ shifts by 3 to stay on its record.
  // Clamping leaves it on the edge row when its record scrolled out.
  int drop = std::max(0, int(page_.size()) + k - pageSize_);
  if (forward) {
    page_.erase(page_.begin(), page_.begin() + drop);
    for (auto& r : fresh) page_.push_back(std::move(r));
    cur_ -= drop;
  } else {
    page_.erase(page_.end() - drop, page_.end());
    page_.insert(page_.begin(), std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
    cur_ += k;
  }
  cur_ = std::clamp(cur_, 0, int(page_.size()) - 1);
  // shift does not call moved; each caller compares the current id and notifies.
  atTop_.reset();
  atBottom_.reset();
  compactJoinCache();
  return k;
}

void RecordBrowse::down() {
  if (page_.empty()) return;
  std::int64_t before = page_[std::size_t(cur_)].mark.id;
  if (cur_ < int(page_.size()) - 1) ++cur_;
  else if (shift(true, 1) > 0) cur_ = int(page_.size()) - 1;
  moved(before, false);
}

void RecordBrowse::up() {
  if (page_.empty()) return;
  std::int64_t before = page_[std::size_t(cur_)].mark.id;
  if (cur_ > 0) --cur_;
  else if (shift(false, 1) > 0) cur_ = 0;
  moved(before, false);
}

void RecordBrowse::pageDown() {
  if (page_.empty()) return;
  std::int64_t before = page_[std::size_t(cur_)].mark.id;
  int at = cur_;
  int k = shift(true, pageSize_);
  // The highlight keeps its place on the screen; at the end of the view it
  // goes to the last row.
  cur_ = k > 0 ? std::min(at, int(page_.size()) - 1) : int(page_.size()) - 1;
  moved(before, false);
}

void RecordBrowse::pageUp() {
  if (page_.empty()) return;
  std::int64_t before = page_[std::size_t(cur_)].mark.id;
  int at = cur_;
  int k = shift(false, pageSize_);
  // At the top of the view the highlight goes to the first row.
  cur_ = k > 0 ? std::min(at, int(page_.size()) - 1) : 0;
  moved(before, false);
}

void RecordBrowse::home() {
  if (!loaded_) buildView();
  loaded_ = true;
  std::vector<ViewRow> rows;
  quickScan(true);
  bool ok = view_->first(pageSize_, rows);
  quickScan(false);
  if (!read(ok)) return;
  setPage(take(rows), 0, false);
}

void RecordBrowse::end() {
  if (!loaded_) buildView();
  loaded_ = true;
  std::vector<ViewRow> rows;
  quickScan(true);
  bool ok = view_->last(pageSize_, rows);
  quickScan(false);
  if (!read(ok)) return;
  // take moves the records out but leaves the count of rows, so the last index is right whichever
  // argument is evaluated first.
  setPage(take(rows), int(rows.size()) - 1, false);
}

void RecordBrowse::scrollBy(int rows) {
  if (page_.empty() || rows == 0) return;
  std::int64_t before = page_[std::size_t(cur_)].mark.id;
  // shift() moves the highlight with its record; a record that scrolls out
  // leaves the highlight on the edge row.
  shift(rows > 0, rows > 0 ? rows : -rows);
  moved(before, false);
}

// ---------------------------------------------------------------- the thumb

int RecordBrowse::leadingOpen() const {
  // Returns the first component of the order's key not pinned by an equality condition, or -1 with
  // no order or all components pinned. Example: key (A, B, C) with A = 5 gives B. Only applied
  // conditions count, so dropped conditions leave A open.
  if (!spec_.order) return -1;
  const auto& comps = keyDef(*spec_.order).components;
  std::size_t j = 0;
  for (; j < comps.size(); ++j) {
    bool fixed = std::any_of(conditions_.begin(), conditions_.end(), [&](const Condition& c) {
      return c.field == comps[j] && c.op == Condition::Op::Eq;
    });
    if (!fixed) break;
  }
  return j < comps.size() ? comps[j] : -1;
}

void RecordBrowse::buildThumb() {
  thumb_ = ThumbTable();
  int f = leadingOpen();
  if (f < 0) return;
  std::vector<ViewRow> first, last;
  // The thumb scale spans the leading open field's values in the view's first and last rows; a
  // failed read is reported and leaves the thumb empty.
  if (!read(view_->first(1, first) && view_->last(1, last)) || first.empty() || last.empty()) return;
  const auto& fd = fileDef(spec_.file).fields[std::size_t(f)];
  if (store::values::isText(fd.type)) {
    thumb_ = ThumbTable::ofTexts(field::getText(first.front().record, fd), field::getText(last.front().record, fd));
  } else {
    auto value = [&](const RecordBuffer& r) {
      // Decimal fields use their scaled units as an integer and other numbers their integer value;
      // thumb and dragThumb convert the same way.
      return fd.type == FieldType::Decimal ? field::getUnits(r, fd) : field::getInt(r, fd);
    };
    thumb_ = ThumbTable::ofNumbers(value(first.front().record), value(last.front().record));
  }
}

void RecordBrowse::noteEdges() const {
  // Both flags are reset whenever the page changes, so each page probes its edges at most once.
  if (atTop_ && atBottom_) return;
  std::vector<ViewRow> probe;
  // A failed probe read counts as not being at the edge.
  atTop_ = view_->before(page_.front().mark, 1, probe) && probe.empty();
  atBottom_ = view_->after(page_.back().mark, 1, probe) && probe.empty();
}

int RecordBrowse::thumb() const {
  if (page_.empty()) return 0;
  if (spec_.thumb == ThumbMode::Ends) {
    noteEdges();
    // A page that shows both ends reports the top.
    if (*atTop_) return 0;
    if (*atBottom_) return 100;
    return 50;
  }
  int f = leadingOpen();
  if (f < 0 || thumb_.empty()) return 0;
  const auto& fd = fileDef(spec_.file).fields[std::size_t(f)];
  const auto& rec = page_[std::size_t(cur_)].record;
  if (thumb_.texts()) return thumb_.positionOf(field::getText(rec, fd));
  return thumb_.positionOf(fd.type == FieldType::Decimal ? field::getUnits(rec, fd) : field::getInt(rec, fd));
}

void RecordBrowse::dragThumb(int position) {
  // Positions at or below 1 and at or above the last step jump to the ends. Any other step locates
  // its value as typed text, a decimal one written with the field's places.
  if (position <= 1) return home();
  if (position >= ThumbTable::kSteps) return end();
  int f = leadingOpen();
  if (f < 0 || thumb_.empty()) return;
  if (thumb_.texts()) {
    locate(thumb_.text(position));
    return;
  }
  const auto& fd = fileDef(spec_.file).fields[std::size_t(f)];
  std::int64_t v = thumb_.number(position);
  locate(fd.type == FieldType::Decimal ? Decimal::fromUnits(v, fd.places).toString(fd.places) : std::to_string(v));
}

}  // namespace tdx::rt
