/*
 * Exercises the picture module in both directions: `format` turns a `Decimal`, `Date`, `Time`,
 * text or page number into text of a fixed width, and `parse` reads typed text back into an
 * `Entry` holding a value or an error. `picture` reads a token into a cached `Picture`, while
 * `parsePicture` refuses malformed tokens and gives a reason. The `kNumbers` table drives both the
 * formatting test and the round-trip test, so a row added there is checked both ways. Widths are
 * counted in characters, not bytes.
 */
#include "runtime/pictures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tdx::pic {
namespace {

// Assumes the literal is a well-formed decimal, which every table row keeps; it is only used to
// build expected and input values.
Decimal D(const char* text) { return Decimal::parse(text).value(); }

// One formatting case: the picture token, the value as decimal text, and the exact text expected,
// which may hold multi-byte characters such as "€".
struct NumberCase {
  const char* picture;
  const char* value;
  std::string shown;
};

// Every number picture the windows, lists and reports use, with the
// examples they are known by, zero in each "b" picture, and the edges of
// sign, rounding and width.
const std::vector<NumberCase> kNumbers = {
    {"@n02b", "5", "05"},
    {"@n02b", "0", "  "},
    {"@n02B", "12", "12"},
    {"@n02b", "100", "##"},
    {"@n04b", "12", "0012"},
    {"@n08b", "123", "00000123"},
    {"@n08b", "0", "        "},
    {"@n08", "123", "00000123"},
    {"@n08", "0", "00000000"},
    {"@n08", "-123", "-0000123"},
    {"@n010.", "1234", "000001.234"},
    {"@N1b", "7", "7"},
    {"@N1b", "0", " "},
    {"@N3", "7", "  7"},
    {"@N3", "100", "100"},
    {"@n6.b", "1234", " 1.234"},
    {"@n6.b", "0", "      "},
    {"@n6.b", "0.4", "      "},  // rounds to zero: blank, not "0"
    {"@n6.", "-0.4", "     0"},   // and never "-0"
    {"@n6.b", "1234567", "######"},
    {"@n7.b", "123456", "123.456"},
    {"@n10.", "1234567", " 1.234.567"},
    {"@n10.", "0", "         0"},
    {"@n10.", "-1234", "    -1.234"},
    {"@n10.b", "0", "          "},
    {"@n_5`2", "9.5", " 9,50"},
    {"@n_5`2", "0.005", " 0,01"},   // half away from zero
    {"@n_5`2", "-0.005", "-0,01"},
    {"@n_5`2b", "0", "     "},
    {"@n5`2", "9.5", " 9,50"},
    {"@n_6`2~%~", "9.5", " 9,50%"},
    {"@n_6`2~%~", "22", "22,00%"},
    {"@n_6`2~%~", "-0.5", "-0,50%"},
    {"@n_6`2~%~", "1000", "######"},  // "_" fill: no full stops, so 1000,00% is too wide
    {"@N_7`2~ %~B", "9.5", " 9,50 %"},
    {"@N_7`2~ %~B", "0", "       "},
    {"@N_10`6~ %~B", "1", "1,000000 %"},
    {"@n_8`6b", "1", "1,000000"},
    {"@n14`4b", "1234.5", "    1.234,5000"},
    {"@n15`4b", "1234.5", "     1.234,5000"},
    {"@n15`4b", "0", "               "},
    {"@n15`4", "12.3456", "        12,3456"},
    {"@n15`4~ €~B", "1234.5", "   1.234,5000 €"},
    {"@n15`4~ €~B", "0.5", "       0,5000 €"},
    {"@n15`4~ €~B", "0", "               "},
    {"@n13`4~ €~B", "1234.5", " 1.234,5000 €"},
    {"@n13`4~ €~B", "12345678", "#############"},
    {"@N15.`4~ €~B", "1234.5", "   1.234,5000 €"},
    {"@n15`2~ €~B", "1234.5", "     1.234,50 €"},
    {"@n15`2~ €~B", "1234567.891", " 1.234.567,89 €"},
    {"@n12`2~ €~B", "1234.5", "  1.234,50 €"},
    {"@n12`2~ €~B", "-1234.5", " -1.234,50 €"},
    {"@n~EUR ~10`2", "5", "  EUR 5,00"},
    {"@n~EUR ~010`2", "5", "EUR 005,00"},
};

// Besides the text itself, every result, whether digits, a blank zero or a "#" overflow fill, must
// have exactly as many characters as the picture is wide.
TEST(PictureFormat, EveryNumberPictureOfTheSystem) {
  for (const auto& c : kNumbers) {
    SCOPED_TRACE(std::string(c.picture) + " " + c.value);
    const std::string shown = format(c.picture, D(c.value));
    EXPECT_EQ(shown, c.shown);
    // `charCount` is used rather than `size()` because "€" takes three bytes in UTF-8: "
    // 1.234,5000 €" is 15 characters for "@n15`4~ €~B" but more bytes.
    EXPECT_EQ(charCount(shown), static_cast<std::size_t>(picture(c.picture).width));
  }
}

TEST(PictureFormat, DatesTimesTextsAndPageNumbers) {
  // "@d06." is ten characters wide: day and month each with a leading zero, separated by full
  // stops.
  EXPECT_EQ(format("@d06.", Date{5, 3, 2022}), "05.03.2022");
  EXPECT_EQ(format("@d06.", Date{31, 12, 2022}), "31.12.2022");
  EXPECT_EQ(format("@d06.b", Date{}), "          ");
  EXPECT_EQ(format("@d06.b", Date{29, 2, 2024}), "29.02.2024");
  // Without the leading "0" the day is padded with a space instead: " 5.03.2022".
  EXPECT_EQ(format("@d6.", Date{5, 3, 2022}), " 5.03.2022");
  // An impossible date is never shown as some other date.
  EXPECT_EQ(format("@d06.", Date{29, 2, 2023}), "##########");
  EXPECT_EQ(format("@d06.", Date{}), "##########");

  // Lowercase "t4" pads the hour with a space, "04" with a zero, and an hour of 24 is out of
  // range, so the field is filled with "#".
  EXPECT_EQ(format("@t4", Time{9, 5, 9}), " 9:05:09");
  EXPECT_EQ(format("@T4", Time{14, 5, 9}), "14:05:09");
  EXPECT_EQ(format("@t04", Time{9, 5, 9}), "09:05:09");
  EXPECT_EQ(format("@t4", Time{24, 0, 0}), "########");

  // Text pictures cut to the given count of characters and, as "ab" shows, do not pad a shorter
  // text.
  EXPECT_EQ(format("@s3", std::string_view("abcdef")), "abc");
  EXPECT_EQ(format("@s3", std::string_view("čšžČŠŽ")), "čšž");  // characters, not bytes
  EXPECT_EQ(format("@s10", std::string_view("ab")), "ab");

  // The width of 20 is the six characters of "Stran:", ten spaces and the four places "<<<#"; the
  // number is right-aligned in those four places, so 12345 overflows into "####".
  const Picture& page = picture("@pStran:          <<<#p");
  EXPECT_EQ(page.width, 20);
  EXPECT_EQ(formatPage(page, 7), "Stran:             7");
  EXPECT_EQ(formatPage(page, 1234), "Stran:          1234");
  EXPECT_EQ(formatPage(page, 12345), "Stran:          ####");
}

// A value whose kind does not match the picture letter throws `BadPicture` instead of being shown.
TEST(PictureFormat, AValueOfTheWrongKindIsRefused) {
  EXPECT_THROW(format("@s5", Decimal(1)), BadPicture);
  EXPECT_THROW(format("@n5", std::string_view("x")), BadPicture);
  EXPECT_THROW(format("@n5", Date{1, 1, 2000}), BadPicture);
  EXPECT_THROW(parse("@d06.", "1"), BadPicture);
}

// The token's parts are decoded once: `numberWidth()` is 13 because the two characters of " €" are
// taken from the width of 15. A second lookup of the same token returns the same object.
TEST(PictureToken, PartsAreReadOnceAndCached) {
  const Picture& p = picture("@n15`4~ €~B");
  EXPECT_EQ(p.kind, Kind::Number);
  EXPECT_EQ(p.width, 15);
  EXPECT_EQ(p.decimals, 4);
  EXPECT_TRUE(p.grouping);
  EXPECT_EQ(p.after, " €");
  EXPECT_TRUE(p.blankZero);
  EXPECT_EQ(p.numberWidth(), 13);
  EXPECT_EQ(&picture("@n15`4~ €~B"), &p);

  const Picture& rate = picture("@n_6`2~%~");
  EXPECT_EQ(rate.fill, '_');
  EXPECT_FALSE(rate.grouping);
  EXPECT_FALSE(rate.blankZero);
}

// For each malformed token three things must hold: `parsePicture` fails, it fills in a reason, and
// `picture` throws.
TEST(PictureToken, MalformedTokensAreRefusedWithAReason) {
  for (const char* bad : {"", "@", "@x5", "@n", "@n0", "@n0b", "@n5`", "@n5`x", "@n5.2", "@n5bb", "@n~abc",
                          "@n3~abc~", "@n4`3", "@n~EUR ~011`8", "@n999", "@n5`99", "@s", "@s0", "@s5x", "@d5.", "@d06.x", "@t3",
                          "@t4b", "@pStranp", "@p<#", "@p<a#p", "n5"}) {
    SCOPED_TRACE(bad);
    std::string why;
    EXPECT_FALSE(parsePicture(bad, &why));
    EXPECT_FALSE(why.empty());
    EXPECT_THROW(picture(bad), BadPicture);
  }
}

// One entry case: the picture, the text as typed, and the value expected.
struct EntryCase {
  const char* picture;
  const char* typed;
  const char* value;  // nullptr: refused
};

// Either "," or a single "." is taken as the decimal point. Full stops are accepted only as
// separators of groups of three. The picture's fixed text such as "€" or "%" is tolerated, and
// blank text reads as zero. A value is refused when, shown in the picture, it would be wider than
// the field.
const std::vector<EntryCase> kEntries = {
    {"@n15`4~ €~B", "1.234,5000 €", "1234.5"},
    {"@n15`4~ €~B", "15,5", "15.5"},
    {"@n15`4~ €~B", "15.5", "15.5"},  // a single point is a decimal point
    {"@n15`4~ €~B", "1234.5", "1234.5"},
    {"@n15`4~ €~B", "123.456,5", "123456.5"},
    {"@n15`4~ €~B", "1.234.567,5", nullptr},  // 1.234.567,5000 € is 16 wide
    {"@n15`4~ €~B", "1.234.567", nullptr},
    {"@n15`2~ €~B", "1.234.567", "1234567"},
    {"@n15`4~ €~B", "€ 12", "12"},
    {"@n15`4~ €~B", "-3,25", "-3.25"},
    {"@n15`4~ €~B", ",5", "0.5"},
    {"@n15`4~ €~B", "", "0"},
    {"@n15`4~ €~B", "   ", "0"},
    {"@n15`4", "12,34567", "12.34567"},  // exact; the field rounds it
    {"@N_7`2~ %~B", "9,5 %", "9.5"},
    {"@N_7`2~ %~B", "9.5%", "9.5"},
    {"@n_6`2~%~", "+22", "22"},
    {"@n5`2", "9,50", "9.5"},
    {"@n10.", "1.234", "1234"},  // as the quantity field shows it
    {"@n10.", "1.234.567", "1234567"},
    {"@n10.", "15.5", "15.5"},
    {"@n10.", " 1.234.567", "1234567"},
    {"@n08", "00000123", "123"},
    {"@n010.", "000001.234", "1234"},  // zeros of the fill are no group of thousands
    {"@n15`4~ €~B", "abc", nullptr},
    {"@n15`4~ €~B", "1,2,3", nullptr},
    {"@n15`4~ €~B", "1.23,5", nullptr},  // full stops not between thousands
    {"@n15`4~ €~B", "1.2.3", nullptr},
    {"@n15`4~ €~B", "12,5.3", nullptr},
    {"@n15`4~ €~B", "1e5", nullptr},
    {"@n15`4~ €~B", "-", nullptr},
    {"@n15`4~ €~B", ".", nullptr},
    {"@n15`4~ €~B", "--5", nullptr},
    {"@n10.", "12345678901", nullptr},  // does not fit the field
    {"@n_6`2~%~", "1000", nullptr},
    {"@n15`4~ €~B", "123456789012345678901234567890123", nullptr},
};

TEST(PictureEntry, TypedTextIsReadBack) {
  for (const auto& c : kEntries) {
    SCOPED_TRACE(std::string(c.picture) + " [" + c.typed + "]");
    // An `Entry` tests true when the text was read; `value` then holds the number, otherwise
    // `error` holds a reason.
    Entry e = parse(c.picture, c.typed);
    if (c.value) {
      ASSERT_TRUE(e) << e.error;
      EXPECT_EQ(*e.value, D(c.value));
    } else {
      EXPECT_FALSE(e);
      EXPECT_FALSE(e.error.empty());
    }
  }
  // A run of 2000 digits is refused, because it cannot fit the field.
  EXPECT_FALSE(parse("@n15`4", std::string(2000, '1')));
}

// What a window shows must read back as the same value, or editing a field
// without changing it would change the record.
TEST(PictureEntry, EveryShownNumberReadsBackAsItsValue) {
  for (const auto& c : kNumbers) {
    const std::string shown = format(c.picture, D(c.value));
    // A "#" fill carries no value, so overflow cases are not read back.
    if (shown.find('#') != std::string::npos) continue;
    SCOPED_TRACE(std::string(c.picture) + " [" + shown + "]");
    Entry e = parse(c.picture, shown);
    ASSERT_TRUE(e) << e.error;
    // A blank field reads back as zero: "@n6.b" with 0.4 shows blank and reads as 0, not 0.4. Any
    // other field reads back as the value rounded to the picture's decimals, for example 0.005 in
    // "@n_5`2" shows " 0,01" and reads as 0.01.
    const Decimal expected = shown.find_first_not_of(' ') == std::string::npos
                                 ? Decimal(0)
                                 : D(c.value).rounded(picture(c.picture).decimals);
    EXPECT_EQ(*e.value, expected);
  }
  // Fixed texts of more bytes than the longest entry (bytes that are no
  // character count as none in the width): still read back.
  const std::string token = "@n~" + std::string(1100, '\x9A') + "~8`2~" + std::string(600, '\x80') + "~";
  const std::string shown = format(token, D("12.5"));
  // Guards that the shown text really exceeds 1024 bytes, so the read-back is tested on text that
  // long.
  ASSERT_GT(shown.size(), 1024u);
  Entry back = parse(token, shown);
  ASSERT_TRUE(back) << back.error;
  EXPECT_EQ(*back.value, D("12.5"));
}

}  // namespace
}  // namespace tdx::pic
