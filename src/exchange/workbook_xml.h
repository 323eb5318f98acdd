#pragma once
// One XML part of a workbook read as a stream of elements and texts
// (QXmlStreamReader), fed piece by piece from the zip, so that memory stays
// the same however long the part is.
//
// Bounds, so that a hostile part ends in an error rather than in memory or
// time without end: elements nest at most 64 deep (a workbook needs six);
// no part may hold a document type declaration (none has one, and it is
// where entity tricks live); at most 16 MiB may pass without a complete
// element or text (no cell is near that). A text is kept up to a cap of
// its reader's (appendCapped).

#include <QXmlStreamReader>

#include <cstdint>
#include <string>

#include "exchange/workbook_zip.h"

namespace tdx::xlsx {

class XmlPart {
 public:
  enum class Token { Start, End, Text, Done, Failed };

  explicit XmlPart(Zip& zip) : zip_(&zip) {}
  // Opens the part; false with the zip's error.
  bool open(const std::string& part, std::uint64_t limit);
  Token next();

  // Of the element just started.
  QStringView name() const { return xml_.name(); }
  // Valid until the next token (the reader keeps the values). An element
  // with several attributes to look at takes them once (attributes()).
  QStringView attribute(const char* name) const { return xml_.attributes().value(QLatin1StringView(name)); }
  QXmlStreamAttributes attributes() const { return xml_.attributes(); }
  // The relationship id of a `r:id` attribute, whatever the prefix.
  QStringView relationshipId() const;
  // Of the text just read.
  QStringView text() const { return xml_.text(); }
  int depth() const { return depth_; }

  // The reason of Failed ("PARALDBF.xlsx: xl/worksheets/sheet1.xml: ...").
  const err::Error& error() const { return error_; }
  std::uint64_t bytesRead() const { return zip_->partRead(); }

 private:
  Token fail(const std::string& why);
  bool feed();

  Zip* zip_;
  std::string part_;
  QXmlStreamReader xml_;
  std::uint64_t pending_ = 0;  // fed since the last token
  int depth_ = 0;
  bool ended_ = false;
  err::Error error_;
};

// A text appended to `out` in UTF-8 when `out` stays within `cap` bytes;
// false (and nothing appended) when it would not.
bool appendCapped(std::string& out, QStringView text, std::size_t cap);

// The escapes by which a workbook writes characters XML cannot carry
// ("_x000D_" for a carriage return, "_x005F_" for "_"), decoded in place.
void decodeEscapes(std::string& text);

}  // namespace tdx::xlsx
