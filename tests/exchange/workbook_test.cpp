// Workbooks: what our writer writes our reader reads back exactly, in every
// layout; a sheet written by another program reads cell by cell as the
// spreadsheet stored it; and a damaged or hostile workbook is refused whole
// with the place and the reason.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "exchange/dbf_table.h"
#include "exchange/workbook_reader.h"
#include "exchange/workbook_writer.h"
#include "records/cp1250.h"
#include "sample_rows.h"
#include "support/temp_folder.h"
#include "workbook_fixture.h"

namespace tdx::xlsx {
namespace {

using dbf::Record;
using Problem = dbf::Record::Problem;
using test::Parts;
using test::workbook;
using test::writeZip;

// Opens the sheet and reads every row. When rowNumbers is given, it also records the sheet row
// each record came from. The same Record is reused, so each push_back keeps a copy of it. The loop
// must end with EndOfFile, not with another error.
std::vector<Record> readAll(const std::filesystem::path& path, const dbf::Layout& layout,
                            std::vector<std::uint32_t>* rowNumbers = nullptr) {
  SheetReader reader;
  EXPECT_TRUE(reader.open(path, layout)) << reader.error().describe();
  std::vector<Record> rows;
  Record r(layout);
  while (reader.readNext(r)) {
    rows.push_back(r);
    if (rowNumbers) rowNumbers->push_back(reader.rowNumber());
  }
  EXPECT_EQ(reader.error().code, err::EndOfFile) << reader.error().describe();
  return rows;
}

// Compares the two rows field by field. Texts are compared with trailing blanks trimmed on both
// sides. Numbers are compared with the written value rounded to the column's decimals, since that
// is all the column can hold. No field may carry a Problem.
void expectSameRow(const Record& got, const Record& want) {
  const auto& cols = want.layout().columns;
  for (std::size_t k = 0; k < cols.size(); ++k) {
    SCOPED_TRACE(std::string(cols[k].name));
    EXPECT_EQ(got.problem(int(k)), Problem::None);
    if (cols[k].type == dbf::ColumnType::Character)
      EXPECT_EQ(cp1250::trimRight(got.text(int(k))), cp1250::trimRight(want.text(int(k))));
    else
      EXPECT_EQ(got.number(int(k)), want.number(int(k)).rounded(cols[k].decimals))
          << got.number(int(k)).toExactString() << " for " << want.number(int(k)).toExactString();
  }
}

// Every layout: sample rows with Windows-1250 letters at full width, the
// extremes of every numeric column and random values; every field back as
// it went in.
TEST(WorkbookRoundTrip, EveryLayoutReadsBackFieldForField) {
  tdx::test::TempFolder dir("workbook");
  std::mt19937 random(7);
  for (const dbf::Layout* layout : {&dbf::kParaldbf, &dbf::kCenikdbf, &dbf::kPodatdbf, &dbf::kLog, &dbf::kZdrndbf}) {
    SCOPED_TRACE(std::string(layout->label));
    std::vector<Record> written;
    for (int i = 0; i < 300; ++i) {
      Record r(*layout);
      dbf::test::fillSample(r, i);
      for (std::size_t k = 0; k < layout->columns.size(); ++k) {
        const auto& c = layout->columns[k];
        if (c.type == dbf::ColumnType::Character) {
          // Every letter of the code page that prints, cut to the width.
          std::string all;
          // Gives 218 bytes: the 224 from 0x20 to 0xFF, less the six listed.
          for (int b = 0x20; b < 0x100; ++b)
            if (b != 0x7F && b != 0x81 && b != 0x83 && b != 0x88 && b != 0x90 && b != 0x98) all += char(b);
          // Only every third row gets the text, starting at offset i mod 218. Row 3 starts at the
          // fourth byte and row 219 at the second, so each row starts at a different place.
          if (i % 3 == 0) r.setText(int(k), all.substr(std::size_t(i) % all.size()));
          continue;
        }
        // These are the bounds the column holds. For width 8 with 2 decimals, intDigits is 5 and
        // unit is 10^7. Units then run from -999999 (-9999.99, with the sign taking a digit) to
        // 9999999 (99999.99).
        const int intDigits = c.width - (c.decimals ? c.decimals + 1 : 0);
        std::int64_t unit = 1;
        for (int d = 0; d < intDigits + c.decimals; ++d) unit *= 10;
        std::uniform_int_distribution<std::int64_t> any(-(unit / 10 - 1), unit - 1);
        // Rows 0, 1 and 2 carry the largest value, the smallest value and zero. The other rows
        // draw at random within those bounds, from a fixed seed so that a failure repeats.
        std::int64_t units = i == 0 ? unit - 1 : i == 1 ? -(unit / 10 - 1) : i == 2 ? 0 : any(random);
        r.setNumber(int(k), Decimal::fromUnits(units, c.decimals));
      }
      written.push_back(r);
    }
    const auto path = dir / (std::string(layout->label) + ".xlsx");
    Writer w;
    ASSERT_TRUE(w.create(path, *layout)) << w.error().describe();
    for (const auto& r : written) ASSERT_TRUE(w.append(r)) << w.error().describe();
    ASSERT_TRUE(w.close()) << w.error().describe();
    // After a successful close, the temporary .xlsx.new beside the target must be gone.
    EXPECT_FALSE(std::filesystem::exists(dir / (std::string(layout->label) + ".xlsx.new")));

    std::vector<std::uint32_t> rowNumbers;
    auto got = readAll(path, *layout, &rowNumbers);
    ASSERT_EQ(got.size(), written.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      SCOPED_TRACE(i);
      expectSameRow(got[i], written[i]);
      // Row 1 holds the heading, so written row i sits in sheet row i + 2.
      EXPECT_EQ(rowNumbers[i], i + 2);  // below the heading
    }
  }
}

// A rate column, every value it can hold, through the writer and back.
TEST(WorkbookRoundTrip, EveryValueOfARateColumn) {
  tdx::test::TempFolder dir("workbook");
  const int pddv = *dbf::kLog.find("PDDV");
  Writer w;
  ASSERT_TRUE(w.create(dir / "LOG.xlsx", dbf::kLog));
  Record r(dbf::kLog);
  // Units -999 to 9999 at two decimals cover -9.99 to 99.99 in 10999 rows. Row i must read back as
  // units i - 999.
  for (int units = -999; units <= 9999; ++units) {
    r.setNumber(pddv, Decimal::fromUnits(units, 2));
    ASSERT_TRUE(w.append(r));
  }
  ASSERT_TRUE(w.close());
  auto got = readAll(dir / "LOG.xlsx", dbf::kLog);
  ASSERT_EQ(got.size(), 999u + 9999u + 1u);
  for (std::size_t i = 0; i < got.size(); ++i)
    ASSERT_EQ(got[i].number(pddv), Decimal::fromUnits(std::int64_t(i) - 999, 2)) << i;
}

TEST(WorkbookWriter, AFailedWorkbookLeavesThePreviousOneAndNoLeftover) {
  tdx::test::TempFolder dir("workbook");
  // A file already at the target stands for an earlier export.
  tdx::test::writeFile(dir / "LOG.xlsx", "previous");
  {
    Writer w;
    ASSERT_TRUE(w.create(dir / "LOG.xlsx", dbf::kLog));
    ASSERT_TRUE(w.append(Record(dbf::kLog)));
  }  // abandoned
  // The writer was destroyed without close, so the earlier file must be unchanged.
  EXPECT_EQ(tdx::test::readFile(dir / "LOG.xlsx"), "previous");
  Writer w;
  // The && skips close when create fails. Either way, writing into a folder that does not exist
  // must fail.
  EXPECT_FALSE(w.create(dir / "missing" / "LOG.xlsx", dbf::kLog) && w.close());
  // The folder must then hold only LOG.xlsx, with no temporary file from either writer.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// A sheet as another program writes it: the heading not in row 1, columns
// in another order and one of another name, shared and inline texts, rich
// text with a phonetic reading, an escaped character, numbers in a percent
// style and not, formulas with and without a value, an error value, a
// boolean, cells without references, empty rows between and after.
TEST(WorkbookReader, EachCellAsTheSpreadsheetStoredIt) {
  tdx::test::TempFolder dir("workbook");
  const std::string strings =
      "<si><t>IDZDR</t></si><si><t> pddv </t></si><si><t>NCENA</t></si><si><t>Opomba</t></si><si><t>IMEZD</t></si>"
      "<si><r><t>Ča</t></r><r><t xml:space=\"preserve\">j šž</t></r><rPh><t>ignored</t></rPh></si>"
      "<si><t>AB12</t></si><si><t>SIFR</t></si><si><t>POPUST</t></si>";
  // Style 1 shows percents (built-in 10), style 2 a literal "%" (ours),
  // style 3 a format of its own with a "%".
  const std::string cellXfs = R"(<xf numFmtId="0"/><xf numFmtId="10"/><xf numFmtId="164"/><xf numFmtId="165"/>)";
  // In 164 the % sits inside quotes as a literal, while 165 has a bare % in its first section. So
  // C7 (style 2) reads 22 as 22, and H4 (style 3) reads 0.015 as 1.5.
  const std::string numFmts = R"(<numFmt numFmtId="164" formatCode="0.00&quot; %&quot;"/><numFmt numFmtId="165" formatCode="[Red]0.0%;0"/>)";
  // Row 2 is empty, so row 3 is the heading. The last heading cell has no reference and takes the
  // next column, H, which is why H4 lands in POPUST.
  const std::string sheet =
      R"(<row r="2"/>)"
      R"(<row r="3"><c r="B3" t="s"><v>0</v></c><c r="C3" t="s"><v>1</v></c><c r="D3" t="s"><v>2</v></c>)"
      R"(<c r="E3" t="s"><v>3</v></c><c r="F3" t="s"><v>4</v></c><c r="G3" t="s"><v>7</v></c><c t="s"><v>8</v></c></row>)"
      // Row 4: shared texts, a percent number, a text price, a number code.
      R"(<row r="4"><c r="B4" t="s"><v>6</v></c><c r="C4" s="1"><v>0.095</v></c><c r="D4" t="inlineStr"><is><t>12,5</t></is></c>)"
      R"(<c r="E4" t="s"><v>3</v></c><c r="F4" t="s"><v>5</v></c><c r="G4"><v>1234</v></c><c r="H4" s="3"><v>0.015</v></c></row>)"
      R"(<row r="5"></row><row r="6"><c r="E6" t="inlineStr"><is><t>only the note</t></is></c></row>)"
      // Row 7: formulas with their values, an escape, a literal-% rate.
      R"(<row r="7"><c r="B7" t="str"><f>"AB"&amp;"13"</f><v>AB13</v></c><c r="C7" s="2"><v>22</v></c>)"
      R"(<c r="D7"><f>10/4</f><v>2.5</v></c><c r="F7" t="inlineStr"><is><t>a_x000D_b</t></is></c><c r="G7" t="b"><v>1</v></c></row>)"
      // Row 9: what cannot be read: an error, a formula never calculated,
      // a letter outside the code page, a text wider than its column.
      R"(<row r="9"><c r="B9" t="inlineStr"><is><t>ABCDEFG</t></is></c><c r="C9" t="e"><v>#DIV/0!</v></c>)"
      R"(<c r="D9"><f>A1*2</f><v></v></c><c r="F9" t="inlineStr"><is><t>Čaj → kava</t></is></c></row>)"
      R"(<row r="12" spans="1:8"><c r="A12" s="1"/><c r="B12" t="inlineStr"><is><t>   </t></is></c></row>)";
  writeZip(dir / "w.xlsx", workbook(sheet, strings, cellXfs, numFmts));

  SheetReader reader;
  ASSERT_TRUE(reader.open(dir / "w.xlsx", dbf::kLog)) << reader.error().describe();
  EXPECT_EQ(reader.headingRow(), 3u);
  std::vector<std::uint32_t> numbers;
  std::vector<Record> rows;
  Record r(dbf::kLog);
  while (reader.readNext(r)) {
    rows.push_back(r);
    numbers.push_back(reader.rowNumber());
  }
  EXPECT_EQ(reader.error().code, err::EndOfFile);
  // Rows 5, 6 and 12 give no record: row 5 is empty, row 6 has only its E cell, and row 12 has
  // only a styled empty cell and blanks.
  ASSERT_EQ(numbers, (std::vector<std::uint32_t>{4, 7, 9}));

  const Record& a = rows[0];
  EXPECT_EQ(cp1250::trimRight(a.text("IDZDR")), "AB12");
  // C4 is in percent style 1, so 0.095 reads as 9.5.
  EXPECT_EQ(a.number("PDDV"), Decimal::fromUnits(95, 1));
  EXPECT_EQ(a.numberText("PDDV"), "9.5");
  EXPECT_EQ(a.numberText("NCENA"), "12,5");  // as typed: the importer judges it
  EXPECT_EQ(a.number("NCENA"), Decimal::fromUnits(125, 1));
  // The two runs of shared text 5 are joined, and its phonetic run is dropped.
  EXPECT_EQ(cp1250::toUtf8(cp1250::trimRight(a.text("IMEZD"))), "Čaj šž");
  // The number 1234 in G4 fills the text column SIFR with its digits.
  EXPECT_EQ(cp1250::trimRight(a.text("SIFR")), "1234");
  EXPECT_EQ(a.number("POPUST"), Decimal::fromUnits(15, 1));
  // CENAJAZMP has no heading cell, so its field stays zero.
  EXPECT_EQ(a.number("CENAJAZMP"), Decimal());  // not in the heading

  const Record& b = rows[1];
  EXPECT_EQ(cp1250::trimRight(b.text("IDZDR")), "AB13");
  // C7 uses the literal-% format, so 22 is not scaled.
  EXPECT_EQ(b.number("PDDV"), Decimal(22));
  EXPECT_EQ(b.number("NCENA"), Decimal::fromUnits(25, 1));
  // The escape _x000D_ in F7 becomes a carriage return.
  EXPECT_EQ(cp1250::trimRight(b.text("IMEZD")), "a\rb");
  // The boolean 1 in G7 reads as the text TRUE.
  EXPECT_EQ(cp1250::trimRight(b.text("SIFR")), "TRUE");

  const Record& c = rows[2];
  // Row 9 is still returned. Each unreadable field is marked with its Problem and keeps the cell's
  // text. SIFR has no cell in row 9, so it has no problem.
  EXPECT_EQ(c.problem(*dbf::kLog.find("IDZDR")), Problem::TooLong);
  EXPECT_EQ(c.problemText(*dbf::kLog.find("IDZDR")), "ABCDEFG");
  EXPECT_EQ(c.problem(*dbf::kLog.find("PDDV")), Problem::ErrorValue);
  EXPECT_EQ(c.problemText(*dbf::kLog.find("PDDV")), "#DIV/0!");
  EXPECT_EQ(c.problem(*dbf::kLog.find("NCENA")), Problem::NotCalculated);
  // A formula with an empty value reports its formula, with a leading =.
  EXPECT_EQ(c.problemText(*dbf::kLog.find("NCENA")), "=A1*2");
  EXPECT_EQ(c.problem(*dbf::kLog.find("IMEZD")), Problem::OutsideCodePage);
  EXPECT_EQ(c.problem(*dbf::kLog.find("SIFR")), Problem::None);

  // Rewinding starts again below the heading.
  ASSERT_TRUE(reader.rewind());
  // After rewind, the first row read is again row 4, the first row below the heading.
  ASSERT_TRUE(reader.readNext(r));
  EXPECT_EQ(reader.rowNumber(), 4u);
}

TEST(WorkbookReader, AHeadingWithoutARequiredColumnOrWithOneTwiceIsRefused) {
  tdx::test::TempFolder dir("workbook");
  // These columns must be in the heading. Matching ignores case and surrounding blanks, as Ncena
  // and "ncena " show.
  const std::string_view required[] = {"IDZDR", "NCENA", "PDDV"};
  const struct {
    const char* heading;
    const char* reason;
  } cases[] = {
      {R"(<c t="inlineStr"><is><t>IDZDR</t></is></c><c t="inlineStr"><is><t>Ncena</t></is></c>)",
       "the heading (row 1) lacks the column PDDV"},
      {R"(<c t="inlineStr"><is><t>IDZDR</t></is></c>)", "the heading (row 1) lacks the columns NCENA, PDDV"},
      {R"(<c t="inlineStr"><is><t>IDZDR</t></is></c><c t="inlineStr"><is><t>NCENA</t></is></c><c t="inlineStr"><is><t>PDDV</t></is></c><c t="inlineStr"><is><t>ncena </t></is></c>)",
       "the heading (row 1) names the column NCENA twice, in B and D"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    writeZip(dir / "w.xlsx", workbook(std::string("<row r=\"1\">") + c.heading + "</row>"));
    SheetReader reader;
    // The third argument lists the required columns. Without it, a missing column is accepted, as
    // CENAJAZMP shows in the test above.
    EXPECT_FALSE(reader.open(dir / "w.xlsx", dbf::kLog, required));
    EXPECT_EQ(reader.error().code, err::InvalidFile);
    // The text is the file name, a colon and the reason. Two missing columns are joined by a
    // comma, and a column named twice is reported with both of its letters.
    EXPECT_EQ(reader.error().driverText, std::string("w.xlsx: ") + c.reason);
  }
}

// Damaged and hostile workbooks: each refused whole, with where and why,
// at the open or at the row where it shows.
TEST(WorkbookReader, ADamagedOrHostileWorkbookIsRefusedWithItsReason) {
  tdx::test::TempFolder dir("workbook");
  const std::string heading = R"(<row r="1"><c t="inlineStr"><is><t>IDZDR</t></is></c></row>)";
  auto withSheet = [&](const std::string& rows) { return workbook(heading + rows); };
  // A one-row workbook that reads cleanly; most damaged cases below start from it.
  auto valid = withSheet(R"(<row r="2"><c r="A2" t="inlineStr"><is><t>X</t></is></c></row>)");
  writeZip(dir / "valid.xlsx", valid);
  // Its zipped bytes, which the cut-short case halves.
  const std::string validBytes = tdx::test::readFile(dir / "valid.xlsx");

  // Builds a cell whose inline text sits inside 100 nested r elements, past the 64 levels the
  // reason names.
  std::string deep = "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is>";
  for (int i = 0; i < 100; ++i) deep += "<r>";
  deep += "<t>x</t>";
  for (int i = 0; i < 100; ++i) deep += "</r>";
  deep += "</is></c></row>";

  auto noSheet = valid;
  // With an empty relationships part, rId1 of workbook.xml points to nothing.
  test::part(noSheet, "xl/_rels/workbook.xml.rels") =
      R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"/>)";
  auto dtd = valid;
  // Offset 38 is just past the 38-character XML declaration, so the DOCTYPE comes before the root
  // element.
  test::part(dtd, "xl/worksheets/sheet1.xml").insert(38, "<!DOCTYPE x [<!ENTITY a \"aaaa\">]>");

  const struct {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    const char* reason;  // a part of the driver text
  } cases[] = {
      {"not a zip", [](auto& p) { tdx::test::writeFile(p, "SKUP;POSK\n1;2\n"); }, "not a workbook (no zip archive)"},
      {"cut short", [&](auto& p) { tdx::test::writeFile(p, validBytes.substr(0, validBytes.size() / 2)); },
       "not a workbook"},
      {"no sheet", [&](auto& p) { writeZip(p, noSheet); }, "its first sheet is not a worksheet"},
      {"a DTD", [&](auto& p) { writeZip(p, dtd); }, "a document type declaration"},
      {"nested deep", [&](auto& p) { writeZip(p, withSheet(deep)); }, "nested more than 64 deep"},
      {"beyond XFD", [&](auto& p) { writeZip(p, withSheet(R"(<row r="2"><c r="XFE2"><v>1</v></c></row>)")); },
       "cell reference XFE2 is not one, or lies beyond XFD1048576"},
      {"beyond the last row",
       [&](auto& p) { writeZip(p, withSheet(R"(<row r="4294967297"><c><v>1</v></c></row>)")); },
       "row number 4294967297 is not one"},
      {"rows out of order",
       [&](auto& p) { writeZip(p, withSheet(R"(<row r="3"><c r="A3"><v>1</v></c></row><row r="2"/>)")); },
       "row 2 comes after row 3"},
      {"a cell of another row", [&](auto& p) { writeZip(p, withSheet(R"(<row r="2"><c r="A3"><v>1</v></c></row>)")); },
       "cell A3 stands in row 2"},
      {"a shared text not there",
       [&](auto& p) { writeZip(p, withSheet(R"(<row r="2"><c r="A2" t="s"><v>7</v></c></row>)")); },
       "cell A2 points to shared text 7 of 0"},
      {"an unknown cell type",
       [&](auto& p) { writeZip(p, withSheet(R"(<row r="2"><c r="A2" t="q"><v>7</v></c></row>)")); },
       "cell A2 has the unknown type \"q\""},
      {"XML cut off", [&](auto& p) {
         auto parts = valid;
         auto& s = test::part(parts, "xl/worksheets/sheet1.xml");
         // Dropping the last 30 characters cuts off the sheet's closing tags.
         s.resize(s.size() - 30);
         writeZip(p, parts);
       },
       "the XML ends before its last element"},
      {"an empty sheet", [&](auto& p) { writeZip(p, workbook("")); }, "the sheet is empty: it has no heading row"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = dir / "w.xlsx";
    // Every case writes to the same w.xlsx, replacing what the previous case left.
    c.make(path);
    SheetReader reader;
    Record r(dbf::kLog);
    // Some faults show at open and others only at the row that holds them, so rows are read until
    // readNext fails. Either way, the error must be InvalidFile.
    bool opened = reader.open(path, dbf::kLog);
    if (opened)
      while (reader.readNext(r)) {
      }
    EXPECT_EQ(reader.error().code, err::InvalidFile) << reader.error().describe();
    // The reason only needs to appear somewhere in the driver text.
    EXPECT_NE(reader.error().driverText.find(c.reason), std::string::npos) << reader.error().driverText;
    // rfind at position 0 checks that the text starts with the file name.
    EXPECT_EQ(reader.error().driverText.rfind("w.xlsx: ", 0), 0u) << reader.error().driverText;
  }

  SheetReader missing;
  EXPECT_FALSE(missing.open(dir / "none.xlsx", dbf::kLog));
  // A file that does not exist reports FileNotFound, not InvalidFile.
  EXPECT_EQ(missing.error().code, err::FileNotFound);
}

}  // namespace
}  // namespace tdx::xlsx
