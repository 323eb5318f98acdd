/*
 * Converts between record buffers, SQLite statement columns and the key values that positioning
 * and ordered views compare. A record binds field by field (numbers as integers, texts as text)
 * followed by its derived columns as blobs, and reads back with strict type checks whose errors
 * name the field and the record id. A key value is either a 64-bit number or a byte string;
 * encodeKeyValue and decodeKeyValue turn it into bytes that sort as the value does and back.
 * registerFunctions installs SQL functions that compute the same text forms inside SQLite, so
 * stored derived columns and values bound from C++ compare alike.
 */
#include "records/store_codec.h"

#include <charconv>
#include <cstring>
#include <optional>

#include "records/cp1250.h"
#include "records/decimal.h"
#include "records/fields.h"
#include "records/record_values.h"
#include "records/store_errors.h"
#include "records/store_sqlite.h"

namespace tdx::store {

using values::numberOf;
using values::textOf;

// The kind of `a` decides the comparison, so both values must come from the same key component;
// the result is always -1, 0 or 1.
int compare(const KeyValue& a, const KeyValue& b) {
  if (!a.blob) return a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
  int c = a.bytes.compare(b.bytes);  // char_traits<char>::compare is memcmp on unsigned bytes
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

err::Error bindRecord(sqlite3_stmt* s, const Schema& schema, const RecordBuffer& buf) {
  // Fields bind as numbers and texts, the derived columns as blobs.
  const int fields = int(schema.def().fields.size());
  // p counts parameters bound so far: with 3 fields, a text visited when p is 3 becomes parameter
  // 4 and binds as a blob, since it can only be a derived column.
  int p = 0;
  return values::visitRecord(
      schema, buf, [&](std::int64_t v) { sqlite3_bind_int64(s, ++p, v); },
      [&](std::string_view b) {
        if (p < fields) bindText(s, ++p, b);
        else bindBlob(s, ++p, b);
      },
      true);
}

err::Error readRecord(sqlite3_stmt* s, const Schema& schema, RecordBuffer& buf) {
  buf.clear();
  return readRecordOver(s, schema, buf);
}

// The buffer is not cleared, and reading stops at the first bad field, leaving the earlier fields
// already written.
err::Error readRecordOver(sqlite3_stmt* s, const Schema& schema, RecordBuffer& buf) {
  const auto& def = schema.def();
  // Builds messages such as "<field label> of record 17 is not a text", taking the id from the row
  // itself.
  auto bad = [&](int i, const char* why) {
    return mismatch(def.fieldLabel(i) + " of record " +
                    std::to_string(sqlite3_column_int64(s, Schema::kIdColumn)) + " " + why);
  };
  for (int i = 0; i < int(def.fields.size()); ++i) {
    const auto& f = def.fields[i];
    int col = Schema::kFirstFieldColumn + i;
    int type = sqlite3_column_type(s, col);
    const char* why;
    // A NULL or real column fails the check just as a column of the wrong kind does.
    if (values::isText(f.type)) {
      if (type != SQLITE_TEXT) return bad(i, "is not a text");
      why = values::putText(buf, f, columnText(s, col));
    } else {
      if (type != SQLITE_INTEGER) return bad(i, "is not a number");
      why = values::putNumber(buf, f, sqlite3_column_int64(s, col));
    }
    if (why) return bad(i, why);
  }
  return {};
}

KeyValues keyValuesOf(const KeyPlan& key, const RecordBuffer& buf) {
  KeyValues out;
  out.reserve(key.components.size());
  const auto& def = buf.def();
  for (const auto& c : key.components) {
    const auto& f = def.fields[c.field];
    KeyValue v;
    // Collation components store the collation key of the text, so compare() orders them as the
    // index does.
    if (c.kind == ValueKind::Int) {
      v.number = numberOf(buf, f);
    } else {
      v.blob = true;
      auto text = textOf(buf, f);
      v.bytes = c.kind == ValueKind::Collation ? cp1250::collationKey(text) : std::string(text);
    }
    out.push_back(std::move(v));
  }
  return out;
}

KeyValues readKeyValues(sqlite3_stmt* s, const KeyPlan& key, int firstColumn) {
  KeyValues out;
  readKeyValues(s, key, firstColumn, out);
  return out;
}

// Reuses the strings in `out` across rows; the member unused by each kind is reset so that
// compare() and encodeKeyValue see no stale value.
void readKeyValues(sqlite3_stmt* s, const KeyPlan& key, int firstColumn, KeyValues& out) {
  out.resize(key.components.size());
  for (std::size_t i = 0; i < key.components.size(); ++i) {
    int col = firstColumn + int(i);
    KeyValue& v = out[i];
    if (key.components[i].kind == ValueKind::Int) {
      v.blob = false;
      v.number = sqlite3_column_int64(s, col);
      v.bytes.clear();
    } else {
      v.blob = true;
      v.number = 0;
      v.bytes.assign(columnBlob(s, col));
    }
  }
}

void bindKeyValue(sqlite3_stmt* s, int param, const KeyValue& v) {
  if (v.blob) bindBlob(s, param, v.bytes);
  else sqlite3_bind_int64(s, param, v.number);
}

// Texts always succeed; a number that does not read returns false. Example: " +42 " trims to
// "+42", loses the plus, and reads as 42.
bool keyValueFromText(const FieldDef& f, ValueKind kind, std::string_view text, KeyValue& out) {
  out = KeyValue{};
  if (kind != ValueKind::Int) {
    out.blob = true;
    out.bytes = kind == ValueKind::Collation ? cp1250::collationKey(text) : std::string(cp1250::trimRight(text));
    return true;
  }
  auto t = cp1250::trimRight(cp1250::trimLeft(text));
  if (f.type == FieldType::Decimal) {
    auto d = Decimal::parse(t);
    auto units = d ? d->toUnits(f.places) : std::nullopt;
    // A decimal becomes scaled units: "1.5" in a field with 2 places gives 150.
    if (!units) return false;
    out.number = *units;
    return true;
  }
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  std::int64_t v = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || end != t.data() + t.size() || t.empty()) return false;
  out.number = v;
  return true;
}

std::string encodeKeyValue(const KeyValue& v) {
  if (v.blob) return v.bytes;
  // Big-endian with the sign bit flipped: the bytes sort as the numbers do.
  std::uint64_t u = std::uint64_t(v.number) ^ 0x8000000000000000ull;
  std::string out(8, '\0');
  for (int i = 7; i >= 0; --i, u >>= 8) out[i] = char(u & 0xFF);
  return out;
}

bool decodeKeyValue(ValueKind kind, std::string_view bytes, KeyValue& out) {
  out = KeyValue{};
  if (kind != ValueKind::Int) {
    out.blob = true;
    out.bytes = std::string(bytes);
    return true;
  }
  // A number must come back as exactly the 8 bytes encodeKeyValue writes.
  if (bytes.size() != 8) return false;
  std::uint64_t u = 0;
  for (unsigned char c : bytes) u = (u << 8) | c;
  out.number = std::int64_t(u ^ 0x8000000000000000ull);
  return true;
}

namespace {

template <bool Collation>
void textFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  auto p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  // A NULL argument reads as the empty text.
  std::string_view utf8(p ? p : "", std::size_t(sqlite3_value_bytes(argv[0])));
  auto bytes = cp1250::fromUtf8(utf8);
  if (!bytes) {
    // A text with characters outside Windows-1250 fails the whole SQL statement.
    sqlite3_result_error(ctx, "text outside Windows-1250", -1);
    return;
  }
  std::string out = Collation ? cp1250::collationKey(*bytes) : std::string(cp1250::trimRight(*bytes));
  sqlite3_result_blob64(ctx, out.data(), out.size(), SQLITE_TRANSIENT);
}

}  // namespace

void registerFunctions(sqlite3* db) {
  // DETERMINISTIC lets SQLite use the functions in index expressions and generated columns;
  // DIRECTONLY keeps them out of triggers and views.
  int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY;
  sqlite3_create_function_v2(db, "tdx_ck", 1, flags, nullptr, textFunction<true>, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "tdx_cp", 1, flags, nullptr, textFunction<false>, nullptr, nullptr, nullptr);
}

}  // namespace tdx::store
