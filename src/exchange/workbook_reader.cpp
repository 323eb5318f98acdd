/*
 * Streams the first worksheet of an xlsx workbook as rows of a dBase layout. open() locates the
 * parts and loads the shared texts and percent styles. startSheet then reads up to the first row
 * with a non-blank cell, takes it as the heading and maps each sheet column to a layout column by
 * name. readNext drives readRow, a loop over XML tokens that tracks the current row and cell in
 * Impl, turns each finished cell into a Cell and hands it to putCell. A failure sets error and
 * ended so later reads stop; close() replaces all state but keeps the layout.
 */
#include "exchange/workbook_reader.h"

#include <string>
#include <vector>

#include "exchange/cell_number.h"
#include "exchange/exchange_error.h"
#include "exchange/workbook_cell.h"
#include "exchange/workbook_parts.h"
#include "exchange/workbook_xml.h"
#include "exchange/workbook_zip.h"

namespace tdx::xlsx {

namespace {
// The largest a zip without its 64-bit extension can hold; the sheet is
// streamed, so this bounds time, not memory.
constexpr std::uint64_t kSheetPart = 4ull << 30;
// What a message shows of a formula.
constexpr std::size_t kFormulaShown = 256;

std::string utf8(QStringView s) { return s.toUtf8().toStdString(); }

// Cuts blanks at both ends; a name of blanks alone becomes empty.
std::string trimmedName(const std::string& s) {
  auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  auto last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}
}  // namespace

struct SheetReader::Impl {
  Zip zip;
  WorkbookParts parts;
  SharedStrings strings;
  std::vector<bool> percent;
  XmlPart sheet{zip};
  std::filesystem::path path;
  std::uint64_t sheetSize = 0;
  const dbf::Layout* layout = nullptr;
  std::vector<int> fieldOf;  // sheet column (1-based) -> layout column, -1 for none
  // The sheet row number of the heading row.
  std::uint32_t heading = 0;
  std::uint32_t row = 0;     // of the row being read, or last read
  std::uint32_t lastRow = 0;
  // inData is set once sheetData has started, inRow between a row's start and end, ended after a
  // failure or the end of the rows, and open after a successful open().
  bool inData = false, inRow = false, ended = false, open = false;
  bool atFirstRow = false;  // nothing read since the heading
  err::Error error;

  // The cell being read.
  enum class Type { Number, Shared, Inline, Formula, Date, Boolean, Error, Unknown };
  Cell cell;
  int column = 0;
  Type type = Type::Number;
  std::string unknownType;
  bool percentStyle = false, hasValue = false, formula = false, inValue = false, inFormula = false;
  int inlineDepth = 0, textDepth = 0, phoneticDepth = 0;
  std::string value;
  bool valueTooLong = false;

  // Both helpers set ended, so later reads return false without touching the stream.
  bool fail(const std::string& why) {
    error = exchangeFailure(err::InvalidFile, zip.name() + ": " + why);
    ended = true;
    return false;
  }
  bool failed(const err::Error& e) {
    error = e;
    ended = true;
    return false;
  }

  std::string at(int col, std::uint32_t r) const { return columnLetters(col) + std::to_string(r); }

  // An absent t, or "n", means a number. An unknown type is reported only when the cell ends, so
  // its element is still read through.
  static Type typeOf(QStringView t) {
    if (t.isEmpty() || t == u"n") return Type::Number;
    if (t == u"s") return Type::Shared;
    if (t == u"inlineStr") return Type::Inline;
    if (t == u"str") return Type::Formula;
    if (t == u"d") return Type::Date;
    if (t == u"b") return Type::Boolean;
    if (t == u"e") return Type::Error;
    return Type::Unknown;
  }

  bool startCell() {
    // Once per cell: every call copies the reader's list.
    const QXmlStreamAttributes attributes = sheet.attributes();
    const QStringView ref = attributes.value(QLatin1StringView("r"));
    if (ref.isEmpty()) {
      // Without r, a cell takes the column after the previous one; the first is column 1, since
      // startRow resets column to 0.
      if (++column > kMaxColumns) return fail("row " + std::to_string(row) + " has more than 16384 cells");
    } else {
      // References are short ASCII: read without an allocation.
      char text[24];
      // A reference of 24 characters or more is handed over as empty text, and non-ASCII
      // characters become '?', which is not part of a reference.
      const qsizetype n = ref.size() < qsizetype(sizeof text) ? ref.size() : 0;
      for (qsizetype i = 0; i < n; ++i) text[i] = ref[i].unicode() < 0x80 ? char(ref[i].unicode()) : '?';
      std::uint32_t refRow = 0;
      if (!parseCellReference(std::string_view(text, std::size_t(n)), column, refRow))
        return fail("cell reference " + utf8(ref.left(20)) + " is not one, or lies beyond XFD1048576");
      // A referenced cell must lie in the row being read.
      if (refRow != row) return fail("cell " + utf8(ref) + " stands in row " + std::to_string(row));
    }
    const QStringView t = attributes.value(QLatin1StringView("t"));
    type = typeOf(t);
    if (type == Type::Unknown) unknownType = utf8(t.left(20));
    bool ok = false;
    auto style = attributes.value(QLatin1StringView("s")).toUInt(&ok);
    // A missing s, or one beyond the loaded styles, counts as not percent.
    percentStyle = ok && style < percent.size() && percent[style];
    // All per-cell state is reset here, so nothing carries over from the previous cell.
    cell.clear();
    value.clear();
    hasValue = formula = valueTooLong = false;
    inlineDepth = textDepth = phoneticDepth = 0;
    return true;
  }

  // The cell's kind and value once its element has ended.
  bool finishCell() {
    auto where = [&] { return "cell " + at(column, row); };
    if (type == Type::Shared) {
      if (!hasValue) return true;
      std::size_t index = 0;
      // A shared index has 1 to 11 digits, so it cannot overflow size_t; "42" gives 42, while "4a"
      // leaves digits false and fails.
      bool digits = !value.empty() && value.size() < 12;
      for (char c : value) {
        digits = digits && c >= '0' && c <= '9';
        if (digits) index = index * 10 + std::size_t(c - '0');
      }
      if (!digits || index >= strings.size())
        return fail(where() + " points to shared text " + value.substr(0, 20) + " of " + std::to_string(strings.size()));
      cell.kind = Cell::Kind::Text;
      cell.value.assign(strings.at(index));
      cell.tooLong = strings.tooLong(index);
    } else if (type == Type::Inline || type == Type::Formula || type == Type::Date) {
      // A formula's text result stands in <v>; one never calculated has none.
      if (formula && !hasValue && type != Type::Inline) return notCalculated();
      cell.kind = Cell::Kind::Text;
      cell.value = std::move(value);
      cell.tooLong = valueTooLong;
      decodeEscapes(cell.value);
    } else if (type == Type::Boolean) {
      if (formula && !hasValue) return notCalculated();
      // A boolean with neither value nor formula stays Empty.
      if (!hasValue) return true;
      cell.kind = Cell::Kind::Boolean;
      // Values other than 0 and 1 are kept as written.
      cell.value = value == "1" ? "TRUE" : value == "0" ? "FALSE" : value;
    } else if (type == Type::Error) {
      cell.kind = Cell::Kind::Error;
      cell.value = value;
    } else if (type == Type::Number) {
      // A number whose value is absent or only blanks is empty, or not calculated when it has a
      // formula.
      if (value.find_first_not_of(" \t\r\n") == std::string::npos) {
        if (formula) return notCalculated();
        return true;
      }
      cell.kind = Cell::Kind::Number;
      // cellNumberText gets the style's percent flag; when it gives nothing, the stored text is
      // kept as the value.
      auto plain = cellNumberText(value, percentStyle);
      cell.value = plain ? *plain : value;
    } else {
      return fail(where() + " has the unknown type \"" + unknownType + "\"");
    }
    return true;
  }

  bool notCalculated() {
    cell.kind = Cell::Kind::NotCalculated;
    // Text stops being added to formulaText once it holds kFormulaShown bytes, each piece cut to
    // that length.
    cell.value = "=" + formulaText;
    return true;
  }
  std::string formulaText;

  // Reads the next row element to its end: the heading, or a row of the
  // table into `out`. False at the end of the rows (error 33) or on failure.
  bool readRow(dbf::Record* out, std::vector<std::string>* headingNames, bool& anything) {
    anything = false;
    for (;;) {
      auto t = sheet.next();
      if (t == XmlPart::Token::Failed) return failed(sheet.error());
      // Done before the end of sheetData is an error either way; the end of the rows is signalled
      // only by that end element.
      if (t == XmlPart::Token::Done) return fail(inData ? "the sheet ends inside its data" : "the sheet has no data");
      const auto name = sheet.name();
      // Everything before sheetData is skipped.
      if (!inData) {
        if (t == XmlPart::Token::Start && name == u"sheetData") inData = true;
        continue;
      }
      if (t == XmlPart::Token::Start) {
        if (name == u"row") {
          if (!startRow()) return false;
          // The record is cleared at each row start, so fields whose cells are absent stay empty.
          if (out) out->clear();
        } else if (name == u"c") {
          if (!inRow) return fail("a cell outside a row, after row " + std::to_string(lastRow));
          if (!startCell()) return false;
        } else if (name == u"v") {
          // hasValue stays set for the rest of the cell, while inValue marks only the span of v.
          inValue = hasValue = true;
        } else if (name == u"f") {
          inFormula = formula = true;
          formulaText.clear();
        } else if (name == u"is") {
          inlineDepth = sheet.depth();
        } else if (inlineDepth && name == u"rPh") {
          phoneticDepth = sheet.depth();
        } else if (inlineDepth && !phoneticDepth && name == u"t") {
          textDepth = sheet.depth();
          hasValue = true;
        }
      } else if (t == XmlPart::Token::Text) {
        // Text counts toward the value only inside v or an inline t outside phonetic readings;
        // past kMaxCellText the rest is dropped and the cell marked too long.
        if (inValue || textDepth) {
          if (!valueTooLong) valueTooLong = !appendCapped(value, sheet.text(), kMaxCellText);
        } else if (inFormula && formulaText.size() < kFormulaShown) {
          formulaText += utf8(sheet.text()).substr(0, kFormulaShown);
        }
      } else if (t == XmlPart::Token::End) {
        const int depth = sheet.depth() + 1;  // of the element that ended
        // Only the first matching case runs, so an end element clears a single stored level.
        if (name == u"v") inValue = false;
        else if (name == u"f") inFormula = false;
        else if (depth == textDepth) textDepth = 0;
        else if (depth == phoneticDepth) phoneticDepth = 0;
        else if (depth == inlineDepth) inlineDepth = 0;
        else if (name == u"c") {
          if (!finishCell()) return false;
          // Blank cells name no heading and fill no field, so a row of blanks alone leaves
          // anything false and is skipped by the callers.
          if (cell.blank()) continue;
          if (headingNames) {
            // Heading names are indexed by column and grow as needed; skipped columns keep empty
            // names.
            if (headingNames->size() < std::size_t(column)) headingNames->resize(std::size_t(column));
            (*headingNames)[std::size_t(column - 1)] = trimmedName(cell.value);
            anything = true;
          } else if (std::size_t(column) < fieldOf.size() && fieldOf[std::size_t(column)] >= 0) {
            putCell(cell, fieldOf[std::size_t(column)], *out);
            anything = true;
          }
        } else if (name == u"row") {
          inRow = false;
          // A row end returns even when nothing was kept; the callers loop until anything is set.
          return true;
        } else if (name == u"sheetData") {
          ended = true;
          // The end of sheetData is the normal end of the rows, reported as EndOfFile.
          error = err::Error::of(err::EndOfFile);
          return false;
        }
      }
    }
  }

  bool startRow() {
    auto r = sheet.attribute("r");
    // Without r, a row follows the previous one.
    std::uint32_t number = lastRow + 1;
    if (!r.isEmpty()) {
      bool ok = false;
      auto n = r.toULongLong(&ok);
      if (!ok || n == 0 || n > kMaxRows)
        return fail("row number " + utf8(r).substr(0, 20) + " is not one, or lies beyond row 1048576");
      number = std::uint32_t(n);
    }
    // Row numbers must rise strictly: 3 then 3, or 5 then 4, fail; a gap such as 3 then 7 is
    // allowed.
    if (number <= lastRow || number > kMaxRows)
      return fail("row " + std::to_string(number) + " comes after row " + std::to_string(lastRow));
    row = lastRow = number;
    column = 0;
    inRow = true;
    return true;
  }

  // From the start of the sheet to the end of its heading row.
  bool startSheet(std::span<const std::string_view> required) {
    // rewind calls this again, so the flags, row counters and error are reset before the part is
    // opened afresh.
    inData = inRow = ended = false;
    row = lastRow = 0;
    error.clear();
    if (!sheet.open(parts.sheet, kSheetPart)) return failed(sheet.error());
    sheetSize = zip.partSize();
    std::vector<std::string> names;
    bool anything = false;
    while (!anything) {
      if (!readRow(nullptr, &names, anything)) {
        // Reaching the end of the rows before any non-blank cell means there is no heading.
        if (error.code == err::EndOfFile) return fail("the sheet is empty: it has no heading row");
        return false;
      }
    }
    heading = row;
    atFirstRow = true;
    return mapColumns(names, required);
  }

  bool mapColumns(const std::vector<std::string>& names, std::span<const std::string_view> required) {
    // fieldOf is indexed by 1-based column, so it has one slot more than the names; slot 0 stays
    // -1.
    fieldOf.assign(names.size() + 1, -1);
    std::vector<int> columnOfField(layout->columns.size(), 0);
    for (std::size_t c = 0; c < names.size(); ++c) {
      auto field = layout->find(names[c]);
      // Headings that name no layout column are ignored.
      if (!field) continue;
      // columnOfField holds 1-based columns, so 0 means not yet seen; a second heading for the
      // same field fails.
      if (int earlier = columnOfField[std::size_t(*field)])
        return fail("the heading (row " + std::to_string(heading) + ") names the column " +
                    std::string(layout->columns[std::size_t(*field)].name) + " twice, in " + columnLetters(earlier) +
                    " and " + columnLetters(int(c + 1)));
      columnOfField[std::size_t(*field)] = int(c + 1);
      fieldOf[c + 1] = *field;
    }
    std::string missing;
    for (auto name : required) {
      auto field = layout->find(name);
      // A required name the layout lacks counts as missing too.
      if (!field || !columnOfField[std::size_t(*field)]) missing += (missing.empty() ? "" : ", ") + std::string(name);
    }
    if (!missing.empty())
      return fail("the heading (row " + std::to_string(heading) + ") lacks the column" +
                  (missing.find(',') == std::string::npos ? " " : "s ") + missing);
    return true;
  }
};

SheetReader::SheetReader() : impl_(std::make_unique<Impl>()) {}
SheetReader::~SheetReader() = default;

bool SheetReader::open(const std::filesystem::path& path, const dbf::Layout& layout,
                       std::span<const std::string_view> required) {
  close();
  Impl& d = *impl_;
  d.layout = &layout;
  d.path = path;
  // Each failure goes through failed(), which sets ended; open stays false, so later calls report
  // FileNotOpen.
  if (!d.zip.open(path)) return d.failed(d.zip.error());
  err::Error e;
  if (!findParts(d.zip, d.parts, e)) return d.failed(e);
  // Shared texts and styles are optional: skipped when no relationship names them or the named
  // part is absent.
  if (!d.parts.sharedStrings.empty() && d.zip.has(d.parts.sharedStrings) && !d.strings.load(d.zip, d.parts.sharedStrings, e))
    return d.failed(e);
  if (!d.parts.styles.empty() && d.zip.has(d.parts.styles) && !loadPercentStyles(d.zip, d.parts.styles, d.percent, e))
    return d.failed(e);
  if (!d.startSheet(required)) {
    d.zip.close();
    return false;
  }
  d.open = true;
  return true;
}

void SheetReader::close() {
  auto layout = impl_->layout;
  // A fresh Impl drops every piece of state, the zip included; only the layout pointer carries
  // over.
  impl_ = std::make_unique<Impl>();
  impl_->layout = layout;
}

bool SheetReader::isOpen() const { return impl_->open; }

bool SheetReader::checkPacking() {
  Impl& d = *impl_;
  if (!d.open) return d.failed(exchangeFailure(err::FileNotOpen, "the workbook is not open"));
  // Reads the whole sheet part through a second Zip on the same path, so the main reader's stream
  // position is untouched and any read error shows now rather than midway through the rows.
  Zip second;
  std::vector<char> buffer(256 * 1024);
  // got starts at 1 so the loop runs; a read of 0 bytes ends it.
  std::size_t got = 1;
  if (!second.open(d.path) || !second.openPart(d.parts.sheet, kSheetPart)) return d.failed(second.error());
  while (got > 0)
    if (!second.read(buffer.data(), buffer.size(), got)) return d.failed(second.error());
  return true;
}
std::uint32_t SheetReader::headingRow() const { return impl_->heading; }

bool SheetReader::rewind() {
  Impl& d = *impl_;
  if (!d.open) return d.failed(exchangeFailure(err::FileNotOpen, "the workbook is not open"));
  // With nothing read since the heading, the stream already stands at the first data row.
  // Otherwise the sheet is read again from its start, with no columns required, as open() checked
  // them.
  if (d.atFirstRow) return true;
  return d.startSheet({});
}

bool SheetReader::readNext(dbf::Record& row) {
  Impl& d = *impl_;
  if (!d.open) return d.failed(exchangeFailure(err::FileNotOpen, "the workbook is not open"));
  if (d.ended) {
    // After a failure its error stays; after a clean end, EndOfFile is reported.
    if (!d.error) d.error = err::Error::of(err::EndOfFile);
    return false;
  }
  d.error.clear();
  d.atFirstRow = false;
  bool anything = false;
  // Rows that put nothing into the record are skipped, so each row returned carries at least one
  // field.
  while (!anything)
    if (!d.readRow(&row, nullptr, anything)) return false;
  return true;
}

std::uint32_t SheetReader::rowNumber() const { return impl_->row; }
// Reports 0 while no workbook is open.
std::uint64_t SheetReader::bytesRead() const { return impl_->open ? impl_->sheet.bytesRead() : 0; }
std::uint64_t SheetReader::totalBytes() const { return impl_->sheetSize; }
const err::Error& SheetReader::error() const { return impl_->error; }

}  // namespace tdx::xlsx
