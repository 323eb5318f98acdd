#include "records/server_codec.h"

#include <optional>

#include "records/cp1250.h"
#include "records/fields.h"
#include "records/store_errors.h"

namespace tdx::store {

namespace {

bool isText(FieldType t) { return t == FieldType::String || t == FieldType::CString || t == FieldType::Memo; }

bool ascii(std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

// The five bytes of the code page without a character.
bool unassigned(unsigned char c) { return c == 0x81 || c == 0x83 || c == 0x88 || c == 0x90 || c == 0x98; }

std::string_view textOf(const RecordBuffer& buf, const FieldDef& f) {
  if (f.type == FieldType::Memo) return cp1250::trimRight(buf.memo());
  return field::getText(buf, f);
}

std::int64_t numberOf(const RecordBuffer& buf, const FieldDef& f) {
  return f.type == FieldType::Decimal ? field::getUnits(buf, f) : field::getInt(buf, f);
}

bool numberFits(const FieldDef& f, std::int64_t v) {
  switch (f.type) {
    case FieldType::Short:
      return v >= -32768 && v <= 32767;
    case FieldType::Long:
      return v >= INT32_MIN && v <= INT32_MAX;
    case FieldType::Decimal: {
      auto lim = packed::limit(f.digits);
      return v > -lim && v < lim;
    }
    default:
      return false;
  }
}

int capacity(const FieldDef& f) { return f.type == FieldType::Memo ? f.size : field::textCapacity(f); }

// Visits the record's values in column order (fields, then the derived
// columns), after checking the texts as the SQLite files check them.
template <class Number, class Bytes>
err::Error visitRecord(const Schema& schema, const RecordBuffer& buf, Number number, Bytes bytes, bool derivedToo) {
  const auto& def = schema.def();
  std::string utf8;
  for (int i = 0; i < int(def.fields.size()); ++i) {
    const auto& f = def.fields[std::size_t(i)];
    if (!isText(f.type)) {
      number(numberOf(buf, f));
      continue;
    }
    auto text = textOf(buf, f);
    if (f.type == FieldType::Memo && text.size() > std::size_t(f.size))
      return err::Error::driver(err::FieldOverflow, 0,
                                def.fieldLabel(i) + " is longer than " + std::to_string(f.size) + " characters");
    if (ascii(text)) {
      bytes(text);
      continue;
    }
    for (unsigned char c : text)
      if (unassigned(c))
        return mismatch(def.fieldLabel(i) + " holds the byte " + std::to_string(c) +
                        ", which is no character of Windows-1250");
    utf8 = cp1250::toUtf8(text);
    bytes(utf8);
  }
  if (!derivedToo) return {};
  for (const auto& d : schema.derived()) {
    auto text = textOf(buf, def.fields[std::size_t(d.field)]);
    if (d.kind == ValueKind::Collation) bytes(cp1250::collationKey(text));
    else bytes(text);
  }
  return {};
}

}  // namespace

err::Error recordParams(const Schema& schema, const RecordBuffer& buf, pg::Params& p) {
  const auto& def = schema.def();
  int n = 0;
  // Texts of the fields are text, the derived columns bytea.
  const int fields = int(def.fields.size());
  return visitRecord(
      schema, buf, [&](std::int64_t v) { p.int8(v), ++n; },
      [&](std::string_view b) {
        if (n++ < fields) p.text(b);
        else p.bytea(b);
      },
      true);
}

err::Error recordTuple(const Schema& schema, const RecordBuffer& buf, std::int64_t id, std::int64_t rev,
                       std::string& out) {
  const auto& def = schema.def();
  const std::size_t mark = out.size();
  pg::CopyTuple t(out, 2 + int(def.fields.size() + schema.derived().size()));
  t.int8(id);
  auto e = visitRecord(schema, buf, [&](std::int64_t v) { t.int8(v); }, [&](std::string_view b) { t.bytes(b); },
                       false);
  if (!e) {
    t.int8(rev);
    for (const auto& d : schema.derived()) {
      auto text = textOf(buf, def.fields[std::size_t(d.field)]);
      t.bytes(d.kind == ValueKind::Collation ? cp1250::collationKey(text) : std::string(text));
    }
  }
  if (e) out.resize(mark);
  return e;
}

err::Error readRecordFrom(const PGresult* r, int row, const Schema& schema, RecordBuffer& buf) {
  const auto& def = schema.def();
  auto bad = [&](int i, const char* why) {
    return mismatch(def.fieldLabel(i) + " of record " + std::to_string(pg::int8At(r, row, 0)) + " " + why);
  };
  for (int i = 0; i < int(def.fields.size()); ++i) {
    const auto& f = def.fields[std::size_t(i)];
    int col = Schema::kFirstFieldColumn + i;
    if (!isText(f.type)) {
      auto v = pg::int8At(r, row, col);
      if (!numberFits(f, v)) return bad(i, "does not fit the field");
      if (f.type == FieldType::Decimal) field::setUnits(buf, f, v);
      else field::setInt(buf, f, v);
      continue;
    }
    auto utf8 = pg::bytesAt(r, row, col);
    std::optional<std::string> converted;
    std::string_view bytes = utf8;
    if (!ascii(utf8)) {
      converted = cp1250::fromUtf8(utf8);
      if (!converted) return bad(i, "holds a character outside Windows-1250");
      bytes = *converted;
    }
    if (bytes.size() > std::size_t(capacity(f))) return bad(i, "is longer than the field");
    if (f.type == FieldType::Memo) buf.memo().assign(bytes);
    else field::setText(buf, f, bytes);
  }
  return {};
}

void readKeyFrom(const PGresult* r, int row, const KeyPlan& key, int firstColumn, KeyValues& out) {
  out.resize(key.components.size());
  for (std::size_t i = 0; i < key.components.size(); ++i) {
    int col = firstColumn + int(i);
    KeyValue& v = out[i];
    if (key.components[i].kind == ValueKind::Int) {
      v.blob = false;
      v.number = pg::int8At(r, row, col);
      v.bytes.clear();
    } else {
      v.blob = true;
      v.number = 0;
      v.bytes.assign(pg::bytesAt(r, row, col));
    }
  }
}

void keyParam(pg::Params& p, const KeyValue& v) {
  if (v.blob) p.bytea(v.bytes);
  else p.int8(v.number);
}

}  // namespace tdx::store
