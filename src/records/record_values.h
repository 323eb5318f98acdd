#pragma once
// A record's values as both backends store them: numbers as 64-bit
// integers, texts as UTF-8 converted from Windows-1250, checked the same
// way in both directions so that a file and a server table refuse the same
// records with the same messages.

#include <cstdint>
#include <string>
#include <string_view>

#include "records/catalogue.h"
#include "records/cp1250.h"
#include "records/errors.h"
#include "records/store_errors.h"
#include "records/store_schema.h"

namespace tdx::store::values {

bool isText(FieldType t);
// Every text of every record read or written passes here, nearly all of
// them plain ASCII.
bool ascii(std::string_view s);
// The five bytes of the code page without a character: UTF-8 has nothing
// to keep them as, so they would come back as something else.
bool unassigned(unsigned char c);

std::string_view textOf(const RecordBuffer& buf, const FieldDef& f);
std::int64_t numberOf(const RecordBuffer& buf, const FieldDef& f);

// A stored value into its field, or why it does not go (nullptr when it
// went): "does not fit the field", "holds a character outside
// Windows-1250", "is longer than the field". A value is never cut.
const char* putNumber(RecordBuffer& buf, const FieldDef& f, std::int64_t v);
const char* putText(RecordBuffer& buf, const FieldDef& f, std::string_view utf8);

// Visits the record's values in column order: each field's number or its
// text in UTF-8, then (with `derivedToo`) the derived columns' bytes.
// Fails before a text that cannot be stored (a byte without a character, a
// memo over its length).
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
    bytes(std::string_view(utf8));
  }
  if (!derivedToo) return {};
  for (const auto& d : schema.derived()) {
    auto text = textOf(buf, def.fields[std::size_t(d.field)]);
    if (d.kind == ValueKind::Collation) bytes(std::string_view(cp1250::collationKey(text)));
    else bytes(text);
  }
  return {};
}

}  // namespace tdx::store::values
