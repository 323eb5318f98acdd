// Ordered views: browse lists, reports and batch runs read pages of rows
// through the same seeks as next/previous, with their conditions ANDed in.

#include <algorithm>
#include <limits>

#include "records/cp1250.h"
#include "records/record_values.h"
#include "records/store.h"
#include "records/store_codec.h"
#include "records/store_errors.h"
#include "records/store_range.h"

namespace tdx {

using namespace store;

struct OrderedView::Impl {
  RecordFile* file = nullptr;
  const KeyPlan* key = nullptr;  // nullptr: file order
  Filter filter;
  // The values of the leading key components that equality conditions fix, in component order. It
  // stops at the first component no condition fixes.
  KeyValues fixedValues;  // of the leading components the conditions fix
  // Kept from construction and copied into error on every read and count, so a badly built view
  // fails every call.
  err::Error setupError;  // a condition or key that does not fit the file
  err::Error error;

  bool read(const Cursor& at, bool forward, int n, std::vector<ViewRow>& out);
  bool cursorOf(const Bookmark& mark, Cursor& at);
  bool readFrom(KeyValues values, int n, std::vector<ViewRow>& out);
};

namespace {

using values::isText;

const char* opSql(Condition::Op op) {
  switch (op) {
    case Condition::Op::Eq: return "=";
    case Condition::Op::Ne: return "<>";
    case Condition::Op::Lt: return "<";
    case Condition::Op::Le: return "<=";
    case Condition::Op::Gt: return ">";
    case Condition::Op::Ge: return ">=";
  }
  // Reached only for a value outside the enumerators.
  return "=";
}

// The SQL term of one condition; texts compare as Windows-1250 (by their
// derived column where the file has one, else as the backend can).
err::Error conditionTerm(const FileBackend& file, const Condition& c, std::string& term, Param& param) {
  const Schema& schema = file.schema();
  const auto& def = schema.def();
  if (c.field < 0 || c.field >= int(def.fields.size()))
    return err::Error::driver(err::DriverError, 0, "a condition on no field of " + std::string(def.label));
  const auto& f = def.fields[c.field];
  const std::string& column = schema.fieldColumns()[c.field];
  std::string op = opSql(c.op);
  // Numbers compare their own column with the condition's number.
  if (!isText(f.type)) {
    term = column + op + "?";
    param = {Param::Kind::Int, c.number, {}};
    return {};
  }
  auto text = cp1250::trimRight(c.text);
  // Prefers the schema's stored derived column and falls back to the backend's expression. It
  // returns false when there is neither.
  auto derived = [&](ValueKind kind, std::string& expr) {
    if (const auto* d = schema.derivedOf(c.field, kind)) expr = d->column;
    else if (auto e = file.textExpression(kind, column)) expr = *e;
    else return false;
    return true;
  };
  std::string expr;
  // A nocase condition compares the collation key of the right-trimmed text with the Collation
  // column or expression.
  if (c.nocase) {
    if (!derived(ValueKind::Collation, expr))
      return err::Error::driver(err::DriverError, 0,
                                def.fieldLabel(c.field) + " is compared without case only through a key");
    term = expr + op + "?";
    param = {Param::Kind::Blob, 0, cp1250::collationKey(text)};
  } else if (c.op == Condition::Op::Eq || c.op == Condition::Op::Ne) {
    term = column + op + "?";
    param = {Param::Kind::Text, 0, cp1250::toUtf8(text)};
  } else {
    if (!derived(ValueKind::Bytes, expr))
      return err::Error::driver(err::DriverError, 0, def.fieldLabel(c.field) + " cannot be compared here");
    term = expr + op + "?";
    param = {Param::Kind::Blob, 0, std::string(text)};
  }
  return {};
}

// The value an equality condition gives a key component, if it is one the
// index can seek on.
bool fixedValue(const Schema& schema, const Component& comp, const Condition& c, KeyValue& v) {
  if (c.op != Condition::Op::Eq || c.field != comp.field) return false;
  const auto& f = schema.def().fields[c.field];
  if (comp.kind == ValueKind::Int) {
    if (isText(f.type)) return false;
    v = KeyValue{false, c.number, {}};
    return true;
  }
  if ((comp.kind == ValueKind::Collation) != c.nocase) return false;
  auto text = cp1250::trimRight(c.text);
  v = KeyValue{true, 0, comp.kind == ValueKind::Collation ? cp1250::collationKey(text) : std::string(text)};
  return true;
}

// For numbers this is INT64_MIN and for texts an empty value. fromText fills the components after
// the typed one with it.
KeyValue lowest(ValueKind kind) {
  if (kind == ValueKind::Int) return KeyValue{false, std::numeric_limits<std::int64_t>::min(), {}};
  return KeyValue{true, 0, {}};
}

}  // namespace

OrderedView::OrderedView(RecordFile& file, std::optional<Key> order, std::vector<Condition> where)
    : impl_(std::make_unique<Impl>()) {
  auto& v = *impl_;
  v.file = &file;
  const Schema& schema = file.backend().schema();
  if (order) {
    v.key = schema.key(*order);
    if (!v.key) v.setupError = err::Error::driver(err::DriverError, 0, "not a key of " + std::string(file.def().label));
  }
  // Each term is appended as " AND term", and its parameter is pushed in the same order. The first
  // condition that fails stops the loop, and later conditions are not added.
  for (const auto& c : where) {
    std::string term;
    Param param;
    if (auto e = conditionTerm(file.backend(), c, term, param)) {
      v.setupError = e;
      break;
    }
    v.filter.sql += " AND " + term;
    v.filter.params.push_back(std::move(param));
  }
  // For example, with key (DEPT, NAME), the condition DEPT=5 gives fixedValues {5}, while NAME="X"
  // alone fixes nothing, because DEPT stays open.
  if (v.key) {
    for (const auto& comp : v.key->components) {
      KeyValue value;
      bool found = false;
      for (const auto& c : where)
        if ((found = fixedValue(schema, comp, c, value))) break;
      if (!found) break;
      v.fixedValues.push_back(std::move(value));
    }
    v.filter.fixed = v.fixedValues.size();
  }
}

OrderedView::~OrderedView() = default;
OrderedView::OrderedView(OrderedView&&) noexcept = default;
OrderedView& OrderedView::operator=(OrderedView&&) noexcept = default;

const err::Error& OrderedView::error() const { return impl_->error; }

// One read of the view, as rows in view order.
bool OrderedView::Impl::read(const Cursor& at, bool forward, int n, std::vector<ViewRow>& out) {
  auto& v = *this;
  // The output is cleared first, so every failure leaves it empty.
  out.clear();
  if (v.setupError) {
    v.error = v.setupError;
    return false;
  }
  if (!v.file->isOpen()) {
    v.error = err::Error::of(err::FileNotOpen);
    return false;
  }
  std::vector<Row> rows;
  v.error = v.file->backend().viewRows(v.key, v.filter, at, forward, n, rows);
  if (v.error) return false;
  out.reserve(rows.size());
  for (auto& r : rows) {
    Bookmark mark;
    mark.id = r.id;
    // Each row's bookmark holds its id and its encoded key values, which is enough for cursorOf to
    // seek back to it.
    for (const auto& k : r.key) mark.keyBytes.push_back(encodeKeyValue(k));
    out.push_back(ViewRow{std::move(r.record), std::move(mark)});
  }
  // Backward reads come in reverse, so the output is always in view order.
  if (!forward) std::reverse(out.begin(), out.end());
  return true;
}

bool OrderedView::Impl::cursorOf(const Bookmark& mark, Cursor& at) {
  auto& v = *this;
  auto& e = error;
  // The bookmark must carry exactly one encoded value per key component (none in file order). Each
  // value is decoded by its component's kind.
  at = Cursor{Cursor::At::Row, {}, mark.id};
  std::size_t m = v.key ? v.key->components.size() : 0;
  if (mark.keyBytes.size() != m) {
    e = err::Error::driver(err::DriverError, 0, "a bookmark of another view");
    return false;
  }
  for (std::size_t i = 0; i < m; ++i) {
    KeyValue kv;
    if (!decodeKeyValue(v.key->components[i].kind, mark.keyBytes[i], kv)) {
      e = err::Error::driver(err::DriverError, 0, "a damaged bookmark");
      return false;
    }
    at.key.push_back(std::move(kv));
  }
  return true;
}

// From a key value: where it stands against the range the conditions fix
// decides between the whole view, nothing, or a seek.
bool OrderedView::Impl::readFrom(KeyValues values, int n, std::vector<ViewRow>& out) {
  auto& v = *this;
  // With DEPT fixed at 5, a value starting with 3 lies before the range and reads the whole view
  // from its start. A value of 7 lies after it and gives an empty success unless setupError is
  // set. A value of 5 seeks from the given values.
  for (std::size_t i = 0; i < v.fixedValues.size(); ++i) {
    int c = compare(values[i], v.fixedValues[i]);
    if (c < 0) return read(Cursor::start(), true, n, out);
    if (c > 0) {
      out.clear();
      v.error = v.setupError;
      return !v.error;
    }
  }
  return read(Cursor{Cursor::At::From, std::move(values), 0}, true, n, out);
}

bool OrderedView::first(int n, std::vector<ViewRow>& out) { return impl_->read(Cursor::start(), true, n, out); }

// Reads backward from the end; read() reverses the rows into view order.
bool OrderedView::last(int n, std::vector<ViewRow>& out) { return impl_->read(Cursor::end(), false, n, out); }

bool OrderedView::after(const Bookmark& mark, int n, std::vector<ViewRow>& out) {
  Cursor at;
  if (!impl_->cursorOf(mark, at)) return false;
  return impl_->read(at, true, n, out);
}

bool OrderedView::before(const Bookmark& mark, int n, std::vector<ViewRow>& out) {
  Cursor at;
  if (!impl_->cursorOf(mark, at)) return false;
  return impl_->read(at, false, n, out);
}

bool OrderedView::from(const RecordBuffer& from, int n, std::vector<ViewRow>& out) {
  auto& v = *impl_;
  // In file order the record is ignored and the view is read from its start.
  if (!v.key) return first(n, out);
  if (from.def().id != v.file->def().id) {
    v.error = err::Error::driver(err::DriverError, 0, "a record of another file");
    return false;
  }
  return v.readFrom(keyValuesOf(*v.key, from), n, out);
}

bool OrderedView::fromText(std::string_view leadingText, int n, std::vector<ViewRow>& out) {
  auto& v = *impl_;
  if (!v.key) return first(n, out);
  // The leading component a user can type is the first one the conditions
  // leave open; the components after it start at their lowest value.
  std::size_t j = v.fixedValues.size();
  const auto& comps = v.key->components;
  // When the conditions fix every component, nothing is left to type, so the whole view is read.
  if (j >= comps.size()) return first(n, out);
  KeyValue typed;
  // Text that does not parse as the component's value falls back to the start of the view.
  if (!keyValueFromText(v.file->def().fields[comps[j].field], comps[j].kind, leadingText, typed))
    return first(n, out);
  KeyValues values = v.fixedValues;
  values.push_back(std::move(typed));
  for (std::size_t i = j + 1; i < comps.size(); ++i) values.push_back(lowest(comps[i].kind));
  return v.readFrom(std::move(values), n, out);
}

// Runs the same checks as read(). It returns 0 on any error, so error() tells an empty view from a
// failure.
std::int64_t OrderedView::count() {
  auto& v = *impl_;
  if (v.setupError) {
    v.error = v.setupError;
    return 0;
  }
  if (!v.file->isOpen()) {
    v.error = err::Error::of(err::FileNotOpen);
    return 0;
  }
  std::int64_t n = 0;
  v.error = v.file->backend().viewCount(v.key, v.filter, n);
  return n;
}

// Builds a bookmark for a record not read through this view. In file order the bookmark carries
// only the id.
Bookmark OrderedView::markOf(const RecordBuffer& record, Position pos) const {
  Bookmark mark;
  mark.id = pos.id;
  if (impl_->key)
    for (const auto& k : keyValuesOf(*impl_->key, record)) mark.keyBytes.push_back(encodeKeyValue(k));
  return mark;
}

}  // namespace tdx
