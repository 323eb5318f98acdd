/*
 * Locates and preloads the supporting parts of an xlsx package for the sheet reader. findParts
 * follows the package relationships to the workbook part and reads the first sheet entry's
 * relationship id. It then resolves that id through the workbook's own relationships into a part
 * path, picking up the first shared-strings and styles targets on the way. SharedStrings::load
 * streams the shared texts into one string with an end offset per entry, and loadPercentStyles
 * maps each cell style to whether it shows a percentage. Every part is read through XmlPart with a
 * size limit, and count limits fail with InvalidFile.
 */
#include "exchange/workbook_parts.h"

#include <algorithm>
#include <map>

#include "exchange/exchange_error.h"
#include "exchange/workbook_xml.h"

namespace tdx::xlsx {

namespace {

// Relationships, the workbook's list of sheets and the styles are small in
// any real workbook.
constexpr std::uint64_t kSmallPart = 16u << 20;
// Shared texts can be far larger than the other parts, so they get their own limit when that part
// is opened.
constexpr std::uint64_t kSharedStringsPart = 1ull << 30;
constexpr std::size_t kMaxRelationships = 10000;
constexpr std::size_t kMaxStyles = 65536;
// Total bytes of shared text kept; at 128 MiB it stays far below the range of the 32-bit offsets
// in ends_.
constexpr std::size_t kMaxSharedText = 128u << 20;
constexpr std::size_t kMaxSharedStrings = 16u << 20;

std::string utf8(QStringView s) { return s.toUtf8().toStdString(); }

bool endsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

err::Error invalid(const Zip& zip, const std::string& why) {
  return exchangeFailure(err::InvalidFile, zip.name() + ": " + why);
}

struct Relationship {
  std::string id, type, target;
};

// "xl/workbook.xml" -> "xl/_rels/workbook.xml.rels"; the package's own
// relationships are "_rels/.rels".
std::string relationshipsOf(const std::string& part) {
  auto slash = part.rfind('/');
  // A part at the package root has no folder: "workbook.xml" gives "_rels/workbook.xml.rels".
  std::string folder = slash == std::string::npos ? "" : part.substr(0, slash + 1);
  std::string file = slash == std::string::npos ? part : part.substr(slash + 1);
  return folder + "_rels/" + file + ".rels";
}

bool readRelationships(Zip& zip, const std::string& part, std::vector<Relationship>& out, err::Error& e) {
  out.clear();
  XmlPart xml(zip);
  if (!xml.open(part, kSmallPart)) {
    e = xml.error();
    return false;
  }
  for (;;) {
    auto t = xml.next();
    if (t == XmlPart::Token::Done) return true;
    if (t == XmlPart::Token::Failed) {
      e = xml.error();
      return false;
    }
    // Only Relationship start elements count; ends, text and other elements are skipped.
    if (t != XmlPart::Token::Start || xml.name() != u"Relationship") continue;
    // External targets point outside the package, so they are dropped and never resolve to a part.
    if (xml.attribute("TargetMode") == u"External") continue;
    // Checked before the push, so at most kMaxRelationships entries are kept.
    if (out.size() == kMaxRelationships) {
      e = invalid(zip, part + ": more than " + std::to_string(kMaxRelationships) + " relationships");
      return false;
    }
    out.push_back({utf8(xml.attribute("Id")), utf8(xml.attribute("Type")), utf8(xml.attribute("Target"))});
  }
}

// The relationship id of the workbook's first sheet.
bool firstSheetId(Zip& zip, const std::string& workbook, std::string& id, err::Error& e) {
  XmlPart xml(zip);
  if (!xml.open(workbook, kSmallPart)) {
    e = xml.error();
    return false;
  }
  for (;;) {
    auto t = xml.next();
    if (t == XmlPart::Token::Failed) {
      e = xml.error();
      return false;
    }
    if (t == XmlPart::Token::Done) {
      e = invalid(zip, workbook + ": the workbook has no sheet");
      return false;
    }
    // The first sheet element in document order wins; the rest of the workbook part is not read,
    // and closePart is called before returning.
    if (t == XmlPart::Token::Start && xml.name() == u"sheet") {
      id = utf8(xml.relationshipId());
      zip.closePart();
      return true;
    }
  }
}

}  // namespace

std::string resolveTarget(std::string_view fromPart, std::string_view target) {
  std::vector<std::string> segments;
  // A leading slash makes the target absolute from the package root, so the folder of fromPart is
  // not used.
  if (!target.empty() && target.front() == '/') {
    target.remove_prefix(1);
  } else {
    auto slash = fromPart.rfind('/');
    std::string_view folder = slash == std::string_view::npos ? std::string_view() : fromPart.substr(0, slash);
    while (!folder.empty()) {
      auto s = folder.find('/');
      segments.emplace_back(folder.substr(0, s));
      folder = s == std::string_view::npos ? std::string_view() : folder.substr(s + 1);
    }
  }
  while (!target.empty()) {
    auto s = target.find('/');
    std::string_view seg = target.substr(0, s);
    target = s == std::string_view::npos ? std::string_view() : target.substr(s + 1);
    // Empty segments from doubled slashes, and ".", change nothing.
    if (seg.empty() || seg == ".") continue;
    // A ".." above the root is dropped rather than failing: from "xl/workbook.xml", "../../a.xml"
    // gives "a.xml" (segments [xl], the first ".." empties them, the second has nothing to pop).
    if (seg == "..") {
      if (!segments.empty()) segments.pop_back();
      continue;
    }
    segments.emplace_back(seg);
  }
  std::string out;
  for (const auto& s : segments) out += (out.empty() ? "" : "/") + s;
  return out;
}

bool findParts(Zip& zip, WorkbookParts& out, err::Error& e) {
  out = {};
  // The main part as the package names it; a package without its
  // relationships is tried at the usual place.
  std::string workbook = "xl/workbook.xml";
  std::vector<Relationship> rels;
  if (zip.has("_rels/.rels")) {
    if (!readRelationships(zip, "_rels/.rels", rels, e)) return false;
    for (const auto& r : rels)
      if (endsWith(r.type, "/officeDocument")) {
        workbook = resolveTarget("", r.target);
        break;
      }
  }
  std::string sheetId;
  // The first sheet's id is needed before the workbook's relationships are read, since it is
  // matched against them.
  if (!firstSheetId(zip, workbook, sheetId, e)) return false;
  const std::string workbookRels = relationshipsOf(workbook);
  if (!zip.has(workbookRels)) {
    e = invalid(zip, "has no part " + workbookRels);
    return false;
  }
  // readRelationships clears rels first, so the package relationships do not mix in.
  if (!readRelationships(zip, workbookRels, rels, e)) return false;
  for (const auto& r : rels) {
    // The matching id must also carry the worksheet type, so a first sheet of another type leaves
    // out.sheet empty and fails below.
    if (r.id == sheetId && endsWith(r.type, "/worksheet")) out.sheet = resolveTarget(workbook, r.target);
    // Only the first shared-strings and styles relationships are taken; both may stay empty.
    if (endsWith(r.type, "/sharedStrings") && out.sharedStrings.empty())
      out.sharedStrings = resolveTarget(workbook, r.target);
    if (endsWith(r.type, "/styles") && out.styles.empty()) out.styles = resolveTarget(workbook, r.target);
  }
  if (out.sheet.empty()) {
    e = invalid(zip, workbook + ": its first sheet is not a worksheet of the package");
    return false;
  }
  return true;
}

// Entry i spans from the end of entry i-1 (0 for the first) to ends_[i]; with ends_ {3, 3, 8},
// entry 1 is empty and entry 2 is text_[3..8). i must be below size().
std::string_view SharedStrings::at(std::size_t i) const {
  std::uint32_t begin = i == 0 ? 0 : ends_[i - 1];
  return std::string_view(text_).substr(begin, ends_[i] - begin);
}

// tooLong_ is filled in rising index order during load, which binary_search requires.
bool SharedStrings::tooLong(std::size_t i) const {
  return std::binary_search(tooLong_.begin(), tooLong_.end(), std::uint32_t(i));
}

bool SharedStrings::load(Zip& zip, const std::string& part, err::Error& e) {
  text_.clear();
  ends_.clear();
  tooLong_.clear();
  XmlPart xml(zip);
  if (!xml.open(part, kSharedStringsPart)) {
    e = xml.error();
    return false;
  }
  // Inside <si>: the texts of its runs (<t> directly in it or in an <r>),
  // not those of its phonetic readings (<rPh>).
  int siDepth = 0, tDepth = 0;
  bool phonetic = false, overlong = false;
  std::string current;
  for (;;) {
    auto t = xml.next();
    if (t == XmlPart::Token::Done) return true;
    if (t == XmlPart::Token::Failed) {
      e = xml.error();
      return false;
    }
    if (t == XmlPart::Token::Start) {
      // Only an si met while no si is open starts an entry; its depth identifies the end element
      // that closes it.
      if (xml.name() == u"si" && siDepth == 0) {
        // Checked when an entry starts, so at most kMaxSharedStrings entries are kept.
        if (ends_.size() == kMaxSharedStrings) {
          e = invalid(zip, part + ": more than " + std::to_string(kMaxSharedStrings) + " shared texts");
          return false;
        }
        siDepth = xml.depth();
        current.clear();
        overlong = phonetic = false;
      } else if (siDepth && xml.name() == u"rPh") {
        // Text inside a phonetic reading is excluded until its end element clears the flag.
        phonetic = true;
      } else if (siDepth && !phonetic && xml.name() == u"t") {
        tDepth = xml.depth();
      }
    } else if (t == XmlPart::Token::Text) {
      // Text counts only inside a t; once appendCapped returns false, the rest of this entry's
      // text is dropped and the entry is marked too long.
      if (tDepth && !overlong) overlong = !appendCapped(current, xml.text(), kMaxCellText);
    } else if (t == XmlPart::Token::End) {
      // On an End token depth() is one less than the ended element's, hence the +1 when matching
      // the depth stored at its Start.
      if (tDepth && xml.depth() + 1 == tDepth) tDepth = 0;
      if (siDepth && xml.name() == u"rPh") phonetic = false;
      // An si with no t still gets an entry, of empty text, so indexes stay aligned with the
      // cells' references.
      if (siDepth && xml.depth() + 1 == siDepth) {
        siDepth = 0;
        // Escapes are decoded once, on the joined text of all the entry's runs.
        decodeEscapes(current);
        // The total is checked before appending, so text_ never grows past kMaxSharedText and
        // every offset fits in 32 bits.
        if (text_.size() + current.size() > kMaxSharedText) {
          e = invalid(zip, part + ": shared texts of more than " + std::to_string(kMaxSharedText >> 20) + " MiB");
          return false;
        }
        // The index is taken before the push, so it equals this entry's position.
        if (overlong) tooLong_.push_back(std::uint32_t(ends_.size()));
        text_ += current;
        ends_.push_back(std::uint32_t(text_.size()));
      }
    }
  }
}

// Examples: "0.0%" is a percentage; "\"%\"0" (quoted) and "0\\%" (escaped) are not; "[Red]0;0%" is
// not, as the bracket is skipped and ";" ends the first section before any "%".
bool isPercentFormat(std::string_view code) {
  bool quoted = false;
  for (std::size_t i = 0; i < code.size(); ++i) {
    char c = code[i];
    if (quoted) {
      quoted = c != '"';
    } else if (c == '"') {
      quoted = true;
    } else if (c == '\\' || c == '_' || c == '*') {
      ++i;  // the next character is shown (or spaced, or repeated) as it is
    } else if (c == '[') {
      auto close = code.find(']', i);
      // An unclosed bracket makes the whole code count as no percentage.
      if (close == std::string_view::npos) return false;
      i = close;
    } else if (c == ';') {
      return false;  // only the first section: that of positive numbers
    } else if (c == '%') {
      return true;
    }
  }
  return false;
}

bool loadPercentStyles(Zip& zip, const std::string& part, std::vector<bool>& out, err::Error& e) {
  out.clear();
  XmlPart xml(zip);
  if (!xml.open(part, kSmallPart)) {
    e = xml.error();
    return false;
  }
  // A numFmt with id 9 or 10 overrides these entries.
  std::map<std::uint32_t, bool> formats = {{9, true}, {10, true}};  // the built-in 0% and 0.00%
  int numFmtsDepth = 0, cellXfsDepth = 0;
  for (;;) {
    auto t = xml.next();
    if (t == XmlPart::Token::Done) return true;
    if (t == XmlPart::Token::Failed) {
      e = xml.error();
      return false;
    }
    if (t == XmlPart::Token::End) {
      if (xml.depth() + 1 == numFmtsDepth) numFmtsDepth = 0;
      if (xml.depth() + 1 == cellXfsDepth) cellXfsDepth = 0;
      continue;
    }
    if (t != XmlPart::Token::Start) continue;
    const int depth = xml.depth();
    // Only numFmts and cellXfs at depth 2 are taken, so xf elements of other lists such as
    // cellStyleXfs are not counted.
    if (xml.name() == u"numFmts" && depth == 2) numFmtsDepth = depth;
    else if (xml.name() == u"cellXfs" && depth == 2) cellXfsDepth = depth;
    else if (numFmtsDepth && depth == numFmtsDepth + 1 && xml.name() == u"numFmt") {
      // The count includes the two built-in entries.
      if (formats.size() >= kMaxStyles) {
        e = invalid(zip, part + ": more than " + std::to_string(kMaxStyles) + " number formats");
        return false;
      }
      bool ok = false;
      auto id = xml.attribute("numFmtId").toUInt(&ok);
      // An id that is not an unsigned number is skipped; a repeated id keeps its last format.
      if (ok) formats[id] = isPercentFormat(utf8(xml.attribute("formatCode")));
    } else if (cellXfsDepth && depth == cellXfsDepth + 1 && xml.name() == u"xf") {
      if (out.size() >= kMaxStyles) {
        e = invalid(zip, part + ": more than " + std::to_string(kMaxStyles) + " cell styles");
        return false;
      }
      bool ok = false;
      auto id = xml.attribute("numFmtId").toUInt(&ok);
      auto it = ok ? formats.find(id) : formats.end();
      // Each xf adds one entry whatever its content, so out's index matches a cell's s attribute.
      // A missing or unknown numFmtId counts as not percent, and formats are looked up as each xf
      // is met, so only numFmt entries read before it count.
      out.push_back(it != formats.end() && it->second);
    }
  }
}

}  // namespace tdx::xlsx
