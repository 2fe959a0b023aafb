/*
 * Checks how XLSX cell XML becomes display text, from the number and column-name parsers up to
 * ParseCell. Cell turns a short fragment into a parsed element, and Book and PlainBook supply the
 * shared strings and the style sets it is read against. ParseCell also takes a column variable
 * that carries the position from one cell to the next. Failures are compared by their full
 * message, so changing a wording breaks these tests.
 */
#include "files/readers/xlsx/cells.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "files/readers/xlsx/errors.h"
#include "support/error_text.h"

namespace ks::files::readers::xlsx {
namespace {

using ::ks::testing::ErrorOf;

TEST(FloatText, Forms) {
  struct Case {
    double x;
    const char* text;
  };
  // Large whole values print every digit of the stored double, so 1e23 shows
  // 99999999999999991611392, the nearest value a double can hold. Negative zero loses its sign.
  const Case cases[] = {
      {1.0, "1"},
      {-0.0, "0"},
      {2.5, "2.5"},
      {0.1, "0.1"},
      {1e-5, "1e-05"},
      {1e20, "100000000000000000000"},
      {1e23, "99999999999999991611392"},
      {-1e23, "-99999999999999991611392"},
      {INFINITY, "inf"},
      {-INFINITY, "-inf"},
      {NAN, "nan"},
  };
  for (const Case& c : cases) EXPECT_EQ(FloatText(c.x), c.text) << c.x;
}

TEST(WholeNumbers, ParseAndErrors) {
  EXPECT_EQ(ParseWholeNumber("007").Text(), "7");
  EXPECT_EQ(ParseWholeNumber("-0").Text(), "0");
  EXPECT_EQ(ParseWholeNumber(" 1_000 ").Text(), "1000");
  EXPECT_EQ(ParseWholeNumber("+5").Text(), "5");
  EXPECT_EQ(ParseWholeNumber("123456789012345678901234567890").Text(),
            "123456789012345678901234567890");
  // The parsed number itself has no 64-bit limit; only ToInt64 does, and it gives no value one
  // step past either end that fits.
  EXPECT_EQ(ParseWholeNumber("9223372036854775807").ToInt64(), INT64_MAX);
  EXPECT_EQ(ParseWholeNumber("-9223372036854775808").ToInt64(), INT64_MIN);
  EXPECT_FALSE(ParseWholeNumber("9223372036854775808").ToInt64().has_value());
  // WholeNumberValue accepts the same texts but returns an empty optional where ParseWholeNumber
  // throws.
  EXPECT_EQ(WholeNumberValue(" -0_07 ").value().Text(), "-7");
  for (const char* bad : {"+-5", "++5", "", "1.5", "true", "inf"}) {
    EXPECT_EQ(ErrorOf([&] { ParseWholeNumber(bad); }),
              std::string("invalid literal for int() with base 10: '") + bad + "'");
    EXPECT_FALSE(WholeNumberValue(bad).has_value()) << bad;
  }
  // The limit counts digits: 4300 still parse and 4301 fail, in both forms of the parser.
  EXPECT_EQ(ErrorOf([] { ParseWholeNumber(std::string(4301, '1')); }),
            "Exceeds the limit (4300 digits) for integer string conversion: "
            "value has 4301 digits; use sys.set_int_max_str_digits() to "
            "increase the limit");
  EXPECT_FALSE(WholeNumberValue(std::string(4301, '1')).has_value());
  EXPECT_NO_THROW(ParseWholeNumber(std::string(4300, '1')));
  EXPECT_TRUE(WholeNumberValue(std::string(4300, '1')).has_value());
}

TEST(Floats, ParseAndErrors) {
  EXPECT_EQ(ParseFloatText(" 1_0.5 "), 10.5);
  // Numbers out of range are not errors: too large gives infinity with its sign, too small gives
  // zero.
  EXPECT_EQ(ParseFloatText("1e400"), INFINITY);
  EXPECT_EQ(ParseFloatText("-1e400"), -INFINITY);
  EXPECT_EQ(ParseFloatText("1e-400"), 0.0);
  EXPECT_EQ(ParseFloatText("-Infinity"), -INFINITY);
  EXPECT_TRUE(std::isnan(ParseFloatText("NaN")));
  EXPECT_EQ(ParseFloatText(".5"), 0.5);
  EXPECT_EQ(ParseFloatText("5."), 5.0);
  // The plain forms writers use read exactly as strtod reads them.
  for (const char* plain :
       {"0.1", "-2.5", "1E-3", "4.5e+20", "123456789012345678901234567890", "0.30000000000000004",
        "4.9406564584124654e-324", "2.2250738585072011e-308", "1.7976931348623157e308", "-0",
        "1e-400", "1e400"}) {
    // strtod serves as the reference here. The list includes a subnormal, the largest finite
    // double and texts beyond both ends of the range.
    EXPECT_EQ(ParseFloatText(plain), std::strtod(plain, nullptr)) << plain;
    EXPECT_EQ(FloatTextValue(plain), std::strtod(plain, nullptr)) << plain;
  }
  EXPECT_EQ(FloatTextValue(" 1_0.5 "), 10.5);
  // The grammar is narrower than that of strtod, which would read 0x10 as 16. An underscore is
  // allowed only between digits.
  for (const char* bad : {"0x10", "1p3", "1__0", "_1", "1_", ".", "e5", "1e", "1.5.5"}) {
    EXPECT_EQ(ErrorOf([&] { ParseFloatText(bad); }),
              std::string("could not convert string to float: '") + bad + "'");
    EXPECT_FALSE(FloatTextValue(bad).has_value()) << bad;
  }
}

TEST(ColumnIndex, Letters) {
  EXPECT_EQ(ColumnIndex(""), 0);
  EXPECT_EQ(ColumnIndex("A"), 1);
  EXPECT_EQ(ColumnIndex("Z"), 26);
  EXPECT_EQ(ColumnIndex("AA"), 27);
  // Letters are base-26 digits from 1 to 26 in either case: 1 * 676 + 2 * 26 + 3 = 731.
  EXPECT_EQ(ColumnIndex("abc"), 731);
  EXPECT_EQ(ColumnIndex("ZZZ"), 18278);
  EXPECT_EQ(ErrorOf([] { ColumnIndex("ABCD"); }),
            "'ABCD' is not a valid column name. Column names are from A to ZZZ");
  EXPECT_EQ(ErrorOf([] { ColumnIndex("A1"); }),
            "'A1' is not a valid column name. Column names are from A to ZZZ");
}

// A book context with style 1 a date, style 2 a duration, style 0 a date
// (for the empty-s case).
XlsxCellContext Book() {
  // The shared strings sit behind a pointer that a new context already has set, so the list is
  // assigned through it.
  XlsxCellContext b;
  *b.shared = {"zero", "one", "two"};
  b.date_styles = {0, 1, 2};
  b.td_styles = {2};
  return b;
}

// Differs from Book in leaving style 0 out of the date styles, so a cell without an s attribute
// reads as a plain number.
XlsxCellContext PlainBook() {
  XlsxCellContext b;
  *b.shared = {"zero", "one", "two"};
  b.date_styles = {1, 2};
  // Style 2 is in both sets, and the duration reading wins: 1.5 gives "1 day, 12:00:00".
  b.td_styles = {2};
  return b;
}

// The opening tag is left unfinished, so the argument must supply any attributes, close the tag
// and end the element, as in r="A1"/>.
XmlNode Cell(const std::string& xml) {
  std::string doc = "<c xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" " + xml;
  MemorySource src(doc);
  return ParseXmlTree(src, 1 << 20);
}

TEST(ParseCell, Values) {
  struct Case {
    const char* xml;
    const char* text;
    bool nil;
  };
  // Several rows fix what is ignored. Only the first v counts, even when it is empty, and each
  // rich-text run gives only its first t, so "x" is dropped. Phonetic text in rPh is skipped, and
  // the _x005F_ escape stays as written. For booleans, any listed number but 0 is TRUE.
  const Case cases[] = {
      {"><v>42</v></c>", "42", false},
      {"t=\"n\"><v>42.0</v></c>", "42", false},
      {"><v>0.1</v></c>", "0.1", false},
      {"><v>1e-7</v></c>", "1e-07", false},
      {"><v>1e400</v></c>", "inf", false},
      {"><v>-1e400</v></c>", "-inf", false},
      {"><v> 1_000 </v></c>", "1000", false},
      {"><v>1E3</v></c>", "1000", false},
      {"><v>2.50</v></c>", "2.5", false},
      {"t=\"b\"><v>1</v></c>", "TRUE", false},
      {"t=\"b\"><v>0</v></c>", "FALSE", false},
      {"t=\"b\"><v>2</v></c>", "TRUE", false},
      {"t=\"s\"><v>2</v></c>", "two", false},
      {"t=\"s\"><v> 1 </v></c>", "one", false},
      {"s=\"1\"><v>45000</v></c>", "2023-03-15", false},
      {"s=\"2\"><v>1.5</v></c>", "1 day, 12:00:00", false},
      {"s=\"1\"><v>9223372036854775808</v></c>", "#VALUE!", false},
      {"s=\"1\"><v>-9223372036854775808</v></c>", "#VALUE!", false},
      {"t=\"d\"><v>2024-03-05T14:30</v></c>", "2024-03-05T14:30:00", false},
      {"t=\"e\"><v>#REF!</v></c>", "#REF!", false},
      {"t=\"str\"><v> x </v></c>", " x ", false},
      {"><f>A1+1</f><v>3</v></c>", "3", false},
      {"><f>A1+1</f></c>", "", true},
      {"><v></v><v>5</v></c>", "", true},
      {"t=\"inlineStr\"><is><r><t>ab</t></r><r><rPr/><t>cd</t><t>x</t></r>"
       "<rPh><t>no</t></rPh></is></c>",
       "abcd", false},
      {"t=\"inlineStr\"><is><t>a_x005F_b</t></is></c>", "a_x005F_b", false},
      {"t=\"inlineStr\"><v>1</v></c>", "", true},
      {"t=\"\"><v>raw</v></c>", "raw", false},
  };
  const XlsxCellContext book = PlainBook();
  for (const Case& c : cases) {
    int64_t col = 0;
    XlsxCell cell;
    // An unexpected exception is reported with its XML and the loop goes on, so one bad row does
    // not hide the rest.
    try {
      cell = ParseCell(book, Cell(c.xml), col);
    } catch (const std::exception& e) {
      ADD_FAILURE() << c.xml << ": " << e.what();
      continue;
    }
    EXPECT_EQ(cell.text(), c.text) << c.xml;
    EXPECT_EQ(cell.nil, c.nil) << c.xml;
  }
}

TEST(NumberText, WholeDaysReadAsTheGeneralReadingDoes) {
  // A space in front takes the general reading of whole numbers.
  const XlsxCellContext book = PlainBook();
  for (int64_t style : {1, 2}) {
    // The days sit at the edges where a shortcut could differ: around 1900-02-28, at the last
    // valid date and at the longest duration, plus one with leading zeros.
    for (const char* day : {"0", "1", "59", "60", "61", "45000", "2958465", "2958466", "999999999",
                            "1000000000", "000123"}) {
      EXPECT_EQ(NumberText(book, day, style), NumberText(book, std::string(" ") + day, style))
          << day << " style " << style;
    }
  }
}

TEST(ParseCell, EmptyStyleIsNeverADate) {
  const XlsxCellContext book = Book();
  int64_t col = 0;
  // An empty s is not the same as a missing one: only the missing one falls back to style 0, a
  // date in this context.
  EXPECT_EQ(ParseCell(book, Cell("s=\"\"><v>45000</v></c>"), col).text(), "45000");
  EXPECT_EQ(ParseCell(book, Cell("><v>45000</v></c>"), col).text(), "2023-03-15");
}

TEST(ParseCell, Errors) {
  struct Case {
    const char* xml;
    const char* message;
  };
  // A shared index of -1 does not count from the end, and one that is not a number gives the same
  // range error. A bad style, by contrast, reports the failed integer parse.
  const Case cases[] = {
      {"t=\"s\"><v>3</v></c>", "list index out of range"},
      {"t=\"s\"><v>-1</v></c>", "list index out of range"},
      {"t=\"s\"><v>x</v></c>", "list index out of range"},
      {"><v>inf</v></c>", "invalid literal for int() with base 10: 'inf'"},
      {"t=\"b\"><v>true</v></c>", "invalid literal for int() with base 10: 'true'"},
      {"s=\"x\"><v>1</v></c>", "invalid literal for int() with base 10: 'x'"},
      {"r=\"ABCD1\"><v>1</v></c>",
       "'ABCD' is not a valid column name. Column names are from A to ZZZ"},
      {"t=\"d\"><v>2023-02-29</v></c>", "day is out of range for month"},
      {"><v>1.2.3</v></c>", "could not convert string to float: '1.2.3'"},
  };
  const XlsxCellContext book = PlainBook();
  for (const Case& c : cases) {
    int64_t col = 0;
    EXPECT_EQ(ErrorOf([&] { ParseCell(book, Cell(c.xml), col); }), c.message) << c.xml;
  }
}

TEST(ParseCell, Columns) {
  const XlsxCellContext book = PlainBook();
  int64_t col = 0;
  std::vector<int64_t> got;
  // One col is shared by all the cells. Without a reference a cell takes the next column, so D1
  // gives 4 and the cell after it 5. The reference "12" has no letters and gives 0.
  for (const char* xml : {"r=\"A1\"/>", "/>", "r=\"D1\"/>", "/>", "r=\"12\"/>", "r=\"AB12\"/>"}) {
    got.push_back(ParseCell(book, Cell(xml), col).col);
  }
  EXPECT_EQ(got, (std::vector<int64_t>{1, 2, 4, 5, 0, 28}));
}

TEST(ParseCell, TooLongText) {
  const XlsxCellContext book = PlainBook();
  int64_t col = 0;
  // 32,767 characters is the longest text accepted.
  std::string ok(32767, 'x');
  EXPECT_EQ(ParseCell(book, Cell("t=\"str\"><v>" + ok + "</v></c>"), col).val, ok);
  // 32,767 two-byte characters are within the limit, one more is not.
  std::string wide;
  for (int i = 0; i < 32767; ++i) wide += "\xC3\xA9";
  EXPECT_NO_THROW(ParseCell(book, Cell("t=\"str\"><v>" + wide + "</v></c>"), col));
  // Catching ParseError checks the type as well as the message.
  try {
    ParseCell(book, Cell("t=\"inlineStr\"><is><t>" + ok + "y</t></is></c>"), col);
    ADD_FAILURE() << "no failure";
  } catch (const ParseError& e) {
    EXPECT_EQ(e.what(), kCellTooLong);
  }
}

}  // namespace
}  // namespace ks::files::readers::xlsx
