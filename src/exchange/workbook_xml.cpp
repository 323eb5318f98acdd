/*
 * Streams one XML part of the zip through QXmlStreamReader. open resets the reader and opens the
 * part; next pulls tokens, and whenever the reader runs short, feed adds up to 64 KiB more from
 * the zip, so only a small window of the part is held. A zip error or a parse error is kept in
 * error_, and every later next returns Failed. appendCapped and decodeEscapes turn a text into
 * capped UTF-8 and undo the workbook's escapes.
 */
#include "exchange/workbook_xml.h"

#include <QByteArray>

#include <array>

#include "exchange/exchange_error.h"
#include "records/cp1250.h"

namespace tdx::xlsx {

namespace {
constexpr int kMaxDepth = 64;
constexpr std::uint64_t kMaxPending = 16u << 20;
constexpr std::size_t kChunk = 64 * 1024;
}  // namespace

bool XmlPart::open(const std::string& part, std::uint64_t limit) {
  part_ = part;
  // Clearing lets one XmlPart be reused; otherwise bytes of the previous part would be parsed with
  // the new one.
  xml_.clear();
  depth_ = 0;
  pending_ = 0;
  ended_ = false;
  error_.clear();
  if (!zip_->openPart(part, limit)) {
    error_ = zip_->error();
    return false;
  }
  return true;
}

XmlPart::Token XmlPart::fail(const std::string& why) {
  error_ = exchangeFailure(err::InvalidFile, zip_->name() + ": " + part_ + ": " + why);
  ended_ = true;
  return Token::Failed;
}

// False in two ways: with error_ set when the zip failed, or with error_ clear when the part has
// ended (got 0). next tells them apart.
bool XmlPart::feed() {
  std::array<char, kChunk> buffer;
  std::size_t got = 0;
  if (!zip_->read(buffer.data(), buffer.size(), got)) {
    error_ = zip_->error();
    return false;
  }
  if (got == 0) return false;
  pending_ += got;
  xml_.addData(QByteArray(buffer.data(), qsizetype(got)));
  return true;
}

XmlPart::Token XmlPart::next() {
  // EndDocument ends without an error and fail ends with one, so repeated calls keep giving the
  // same answer.
  if (ended_) return error_ ? Token::Failed : Token::Done;
  for (;;) {
    switch (xml_.readNext()) {
      case QXmlStreamReader::StartElement:
        pending_ = 0;
        if (++depth_ > kMaxDepth) return fail("elements nested more than " + std::to_string(kMaxDepth) + " deep");
        return Token::Start;
      case QXmlStreamReader::EndElement:
        pending_ = 0;
        --depth_;
        return Token::End;
      case QXmlStreamReader::Characters:
        pending_ = 0;
        return Token::Text;
      case QXmlStreamReader::EndDocument:
        ended_ = true;
        return Token::Done;
      case QXmlStreamReader::DTD:
        return fail("a document type declaration, which no workbook part has");
      // PrematureEndOfDocumentError only means the reader needs more bytes; any other error is
      // malformed XML.
      case QXmlStreamReader::Invalid:
        if (xml_.error() != QXmlStreamReader::PrematureEndOfDocumentError)
          return fail("not well-formed XML (" + xml_.errorString().toStdString() + ", line " +
                      std::to_string(xml_.lineNumber()) + ")");
        // pending_ counts bytes fed since the last token: a single 17 MiB text stops here.
        if (pending_ > kMaxPending) return fail("more than 16 MiB without a complete element");
        if (!feed()) {
          if (error_) {
            ended_ = true;
            return Token::Failed;
          }
          return fail("the XML ends before its last element");
        }
        // Loops back to readNext with the new data.
        break;
      default:  // the declaration, comments, processing instructions
        break;
    }
  }
}

QStringView XmlPart::relationshipId() const {
  for (const auto& a : xml_.attributes())
    if (a.name() == u"id" && !a.namespaceUri().isEmpty()) return a.value();
  return {};
}

bool appendCapped(std::string& out, QStringView text, std::size_t cap) {
  // Straight from UTF-16, without a QByteArray for every text of a sheet.
  const std::size_t start = out.size();
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    char32_t c = text[i].unicode();
    // A surrogate pair joined: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && text[i + 1].unicode() >= 0xDC00 && text[i + 1].unicode() < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i].unicode() - 0xDC00);
    cp1250::appendUtf8(out, c);
    // Checked after each character; on overflow out is cut back to where it started.
    if (out.size() > cap) {
      out.resize(start);
      return false;
    }
  }
  return true;
}

void decodeEscapes(std::string& text) {
  // Without "_x" there is nothing to decode, and the text is not copied.
  if (text.find("_x") == std::string::npos) return;
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    // The escape is seven characters, _xHHHH_: in "a_x000D_b", i = 1 gives v = 13, a carriage
    // return, and i jumps to 8. With a non-hex digit only the '_' is copied and the scan goes on.
    if (i + 7 <= text.size() && text[i] == '_' && text[i + 1] == 'x' && text[i + 6] == '_') {
      int v = 0;
      bool ok = true;
      for (std::size_t k = 2; k < 6; ++k) {
        int h = hex(text[i + k]);
        ok = ok && h >= 0;
        v = v * 16 + h;
      }
      if (ok) {
        cp1250::appendUtf8(out, char32_t(v));
        i += 7;
        continue;
      }
    }
    out += text[i++];
  }
  text = std::move(out);
}

}  // namespace tdx::xlsx
