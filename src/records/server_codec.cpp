/*
 * Translates a record buffer to and from the server's rows. recordParams binds a record as
 * statement parameters: each field, then each derived column. recordTuple writes one binary COPY
 * tuple in table column order. readRecordFrom decodes a binary result row into the buffer, and
 * readKeyFrom reads a key's values from it. keyParam binds a key value back as int8 or bytea,
 * following the blob flag that readKeyFrom set.
 */
#include "records/server_codec.h"

#include "records/cp1250.h"
#include "records/record_values.h"
#include "records/store_errors.h"

namespace tdx::store {

using values::textOf;
using values::visitRecord;

err::Error recordParams(const Schema& schema, const RecordBuffer& buf, pg::Params& p) {
  const auto& def = schema.def();
  int n = 0;
  // Texts of the fields are text, the derived columns bytea.
  const int fields = int(def.fields.size());
  return visitRecord(
      schema, buf, [&](std::int64_t v) { p.int8(v), ++n; },
      [&](std::string_view b) {
        // n counts every value visited, numbers included. So the first `fields` values, which are
        // the fields themselves, are bound as text, and every later value (the derived columns) is
        // bound as bytea.
        if (n++ < fields) p.text(b);
        else p.bytea(b);
      },
      true);
}

err::Error recordTuple(const Schema& schema, const RecordBuffer& buf, std::int64_t id, std::int64_t rev,
                       std::string& out) {
  const auto& def = schema.def();
  // On failure `out` is cut back to this size, so a half-written tuple never stays in the COPY
  // data that earlier tuples share.
  const std::size_t mark = out.size();
  // Each row has id and revision plus one column per field and per derived column; 5 fields and 2
  // derived columns make 9.
  pg::CopyTuple t(out, 2 + int(def.fields.size() + schema.derived().size()));
  t.int8(id);
  auto e = visitRecord(schema, buf, [&](std::int64_t v) { t.int8(v); }, [&](std::string_view b) { t.bytes(b); },
                       false);
  if (!e) {
    t.int8(rev);
    for (const auto& d : schema.derived()) {
      auto text = textOf(buf, def.fields[std::size_t(d.field)]);
      // A collation column holds the Windows-1250 collation key of the field's text; any other
      // derived column holds the text unchanged.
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
    const char* why = values::isText(f.type) ? values::putText(buf, f, pg::bytesAt(r, row, col))
                                             : values::putNumber(buf, f, pg::int8At(r, row, col));
    if (why) return bad(i, why);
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
