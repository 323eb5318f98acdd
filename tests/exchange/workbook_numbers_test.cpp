// Numbers and cell references of workbook cells, and the proof that every
// value of every numeric column comes back exactly from the double a writer
// makes of it, whatever digits the writer prints.
#include <gtest/gtest.h>

#include <cctype>
#include <charconv>
#include <cstdio>
#include <random>

#include "exchange/cell_number.h"
#include "exchange/dbf_layout.h"
#include "records/decimal.h"

namespace tdx::xlsx {
namespace {

TEST(CellNumber, StoredTextsReadAsTheirDecimal) {
  const struct {
    const char* stored;
    bool percent;
    const char* expected;  // nullptr: not a number
  } cases[] = {
      {"12.5", false, "12.5"},
      {"9.199999999999999", false, "9.2"},       // libxlsxwriter's 16 digits of 9.2
      {"0.30000000000000004", false, "0.3"},     // 0.1 + 0.2 in a spreadsheet
      {"99999999999.99989", false, "99999999999.9999"},
      {"-9999999999.999901", false, "-9999999999.9999"},
      {"1E-05", false, "0.00001"},
      {"-1.5e+3", false, "-1500"},
      {"+7", false, "7"},
      {".5", false, "0.5"},
      {"007.50", false, "7.5"},
      {"0", false, "0"},
      {"-0", false, "0"},
      {"1E-30", false, "0"},
      {"123456789012345678", false, "123456789012346000"},
      {"999999999999999.9", false, "1000000000000000"},
      {"1E+29", false, "100000000000000000000000000000"},
      {"0.095", true, "9.5"},
      {"0.22", true, "22"},
      {" 12.5 ", false, "12.5"},
      {"1E+31", false, nullptr},
      {"12,5", false, nullptr},
      {"NaN", false, nullptr},
      {"INF", false, nullptr},
      {"", false, nullptr},
      {"-", false, nullptr},
      {"1E", false, nullptr},
      {"1e+", false, nullptr},
      {"1.2.3", false, nullptr},
      {"0x10", false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    auto got = cellNumberText(c.stored, c.percent);
    if (!c.expected) {
      EXPECT_FALSE(got) << *got;
    } else {
      ASSERT_TRUE(got);
      EXPECT_EQ(*got, c.expected);
    }
  }
}

TEST(CellNumber, ReferencesWithinTheLargestSheet) {
  const struct {
    const char* ref;
    int column;
    std::uint32_t row;
  } good[] = {{"A1", 1, 1}, {"Z9", 26, 9}, {"AA10", 27, 10}, {"xfd1048576", 16384, 1048576}, {"W176", 23, 176}};
  for (const auto& c : good) {
    int column = 0;
    std::uint32_t row = 0;
    EXPECT_TRUE(parseCellReference(c.ref, column, row)) << c.ref;
    EXPECT_EQ(column, c.column) << c.ref;
    EXPECT_EQ(row, c.row) << c.ref;
    std::string upper = c.ref;
    for (char& ch : upper) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(columnLetters(c.column) + std::to_string(c.row), upper);
  }
  for (const char* bad : {"XFE1", "A1048577", "A0", "A", "1", "1A", "", "AAAA1", "A1B", "A-1", "A99999999999999999999"}) {
    int column = 0;
    std::uint32_t row = 0;
    EXPECT_FALSE(parseCellReference(bad, column, row)) << bad;
  }
  EXPECT_EQ(columnLetters(1), "A");
  EXPECT_EQ(columnLetters(28), "AB");
  EXPECT_EQ(columnLetters(16384), "XFD");
}

// Every numeric column of every table, at its extremes and at random: the
// value becomes the nearest double (what we hand libxlsxwriter), the double
// is printed as the writers print it (libxlsxwriter "%.16G", "%.17G", and
// the shortest text that reads back, as Python and spreadsheets write), and
// each text reads back as exactly the value.
TEST(CellNumber, EveryValueOfEveryColumnComesBackFromItsDouble) {
  std::mt19937_64 random(20240612);
  auto check = [](const Decimal& v, int places) {
    const double d = v.toDouble();
    char g16[64], g17[64], shortest[64];
    std::snprintf(g16, sizeof g16, "%.16G", d);
    std::snprintf(g17, sizeof g17, "%.17G", d);
    *std::to_chars(shortest, shortest + sizeof shortest - 1, d).ptr = '\0';
    for (const char* text : {static_cast<const char*>(g16), static_cast<const char*>(g17), static_cast<const char*>(shortest)}) {
      auto read = cellNumberText(text);
      ASSERT_TRUE(read) << text;
      ASSERT_EQ(*Decimal::parse(*read), v) << v.toString(places) << " written as " << text;
    }
  };
  for (const dbf::Layout* layout : {&dbf::kParaldbf, &dbf::kCenikdbf, &dbf::kPodatdbf, &dbf::kLog, &dbf::kZdrndbf}) {
    for (const auto& c : layout->columns) {
      if (c.type != dbf::ColumnType::Numeric) continue;
      SCOPED_TRACE(std::string(layout->label) + "." + std::string(c.name));
      // The widest value the column holds, either sign: all nines.
      const int intDigits = c.width - (c.decimals ? c.decimals + 1 : 0);
      const std::int64_t unit = [&] {
        std::int64_t u = 1;
        for (int i = 0; i < intDigits + c.decimals; ++i) u *= 10;
        return u;
      }();
      const std::int64_t largest = unit - 1;
      const std::int64_t smallest = -(unit / 10 - 1);  // the sign takes a place
      for (std::int64_t units : {largest, smallest, std::int64_t(0), std::int64_t(1), std::int64_t(-1), largest / 2,
                                 largest - 1, std::int64_t(5), std::int64_t(95), std::int64_t(920)})
        check(Decimal::fromUnits(units, c.decimals), c.decimals);
      std::uniform_int_distribution<std::int64_t> any(smallest, largest);
      for (int i = 0; i < 20000; ++i) check(Decimal::fromUnits(any(random), c.decimals), c.decimals);
    }
  }
}

}  // namespace
}  // namespace tdx::xlsx
