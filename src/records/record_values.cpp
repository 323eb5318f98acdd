/*
 * Moves field values between a RecordBuffer and the forms the backends store: decimals as scaled
 * integers, other numbers as integers, texts as Windows-1250 bytes. Reading goes through textOf
 * and numberOf. putNumber and putText check range, character set and length before writing
 * anything, so a refused value leaves the buffer untouched and the caller gets a message instead
 * of nullptr.
 */
#include "records/record_values.h"

#include <cstring>
#include <optional>

#include "records/decimal.h"
#include "records/fields.h"

namespace tdx::store::values {

bool isText(FieldType t) { return t == FieldType::String || t == FieldType::CString || t == FieldType::Memo; }

bool ascii(std::string_view s) {
  // Eight bytes at a time.
  const char* p = s.data();
  std::size_t n = s.size();
  // The mask holds the high bit of each of eight bytes, so one test covers a whole word. memcpy
  // avoids an unaligned read, and byte order does not matter because every byte is tested.
  for (; n >= 8; p += 8, n -= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    if (word & 0x8080808080808080ull) return false;
  }
  // The 0 to 7 bytes left after the last whole word.
  for (; n > 0; ++p, --n)
    if ((unsigned char)*p >= 0x80) return false;
  return true;
}

bool unassigned(unsigned char c) { return c == 0x81 || c == 0x83 || c == 0x88 || c == 0x90 || c == 0x98; }

std::string_view textOf(const RecordBuffer& buf, const FieldDef& f) {
  // A memo is trimmed on the right; every other text comes through field::getText.
  if (f.type == FieldType::Memo) return cp1250::trimRight(buf.memo());
  return field::getText(buf, f);
}

std::int64_t numberOf(const RecordBuffer& buf, const FieldDef& f) {
  // A decimal is read as its scaled units, every other number as a plain integer.
  return f.type == FieldType::Decimal ? field::getUnits(buf, f) : field::getInt(buf, f);
}

namespace {

bool numberFits(const FieldDef& f, std::int64_t v) {
  switch (f.type) {
    case FieldType::Short:
      return v >= -32768 && v <= 32767;
    case FieldType::Long:
      return v >= INT32_MIN && v <= INT32_MAX;
    case FieldType::Decimal: {
      auto lim = packed::limit(f.digits);
      // Both bounds are strict: the value must lie strictly between -limit and limit.
      return v > -lim && v < lim;
    }
    default:
      // Text types never take a number.
      return false;
  }
}

// A memo holds its declared size; the other texts hold what field::textCapacity reports.
int capacity(const FieldDef& f) { return f.type == FieldType::Memo ? f.size : field::textCapacity(f); }

}  // namespace

const char* putNumber(RecordBuffer& buf, const FieldDef& f, std::int64_t v) {
  if (!numberFits(f, v)) return "does not fit the field";
  if (f.type == FieldType::Decimal) field::setUnits(buf, f, v);
  else field::setInt(buf, f, v);
  return nullptr;
}

const char* putText(RecordBuffer& buf, const FieldDef& f, std::string_view utf8) {
  std::optional<std::string> converted;
  std::string_view bytes = utf8;
  // ASCII bytes are the same in UTF-8 and Windows-1250, so only other input is converted.
  if (!ascii(utf8)) {
    converted = cp1250::fromUtf8(utf8);
    if (!converted) return "holds a character outside Windows-1250";
    bytes = *converted;
  }
  // The length is checked on the converted bytes, so a "č" that takes two bytes in UTF-8 counts as
  // one.
  if (bytes.size() > std::size_t(capacity(f))) return "is longer than the field";
  if (f.type == FieldType::Memo) buf.memo().assign(bytes);
  else field::setText(buf, f, bytes);
  return nullptr;
}

}  // namespace tdx::store::values
