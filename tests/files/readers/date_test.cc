/*
 * Pins down how written dates are read, with fixed texts and the ISO date each must give.
 * ParseDate is checked from the outside, through ReadDate, for the date it finds and the format it
 * reports; Strptime is checked for a single format against the whole text. Readings and
 * IsSeasonText cover the ambiguous cases, where day and month could swap or a year and month could
 * be a span of two years.
 */
#include "files/readers/date.h"

#include <gtest/gtest.h>

#include <string>

namespace ks::files::readers {
namespace {

// Folds a failed read into the text "no date", so that the table below can hold dates and refusals
// in one column.
std::string ReadDate(std::string_view text, std::string_view order = "") {
  auto r = ParseDate(text, order);
  return r ? r->date.ISO() : "no date";
}

// With no order given, day first is tried before month first: "05/03/2024" is 5 March, and
// "12/25/2024" falls through to month first because 25 is no month. Under "dmy" that fallback is
// closed and the same text gives no date.
TEST(ParseDate, WrittenForms) {
  struct Case {
    std::string_view text, order, want;
  } cases[] = {
      {"2024-03-05", "", "2024-03-05"},
      {"05/03/2024", "", "2024-03-05"},
      {"05/03/2024", "dmy", "2024-03-05"},
      {"05/03/2024", "mdy", "2024-05-03"},
      {"12/25/2024", "", "2024-12-25"},
      {"12/25/2024", "dmy", "no date"},
      {"31/04/2024", "", "no date"},
      {"29/02/2023", "", "no date"},
      {"29/02/2024", "", "2024-02-29"},
      {"5 Jan 2024", "", "2024-01-05"},
      {"5 JAN 2024", "", "2024-01-05"},
      {"5-jan-2024", "", "2024-01-05"},
      {"5  Jan 2024", "", "2024-01-05"},
      {"5\u00a0Jan 2024", "", "2024-01-05"},
      {"January 5, 2024", "", "2024-01-05"},
      {"Jan-24", "", "2024-01-01"},
      {"Jan'24", "", "2024-01-01"},
      {"24-Jan", "", "2024-01-01"},
      {"March 2024", "", "2024-03-01"},
      {"September 2024", "", "2024-09-01"},
      {"1940-01", "", "1940-01-01"},
      {"2024-12", "mdy", "2024-12-01"},
      {"2024-13", "", "no date"},
      {"2024-00", "", "no date"},
      {"05-03-69", "", "1969-03-05"},
      {"05-03-68", "", "2068-03-05"},
      {"2024-03-05 14:30:00", "", "2024-03-05"},
      {"2024-03-05T14:30:00Z", "", "2024-03-05"},
      {"2024-03-05t14:30:00z", "", "2024-03-05"},
      {"2024-03-05 14:30:00.123456", "", "2024-03-05"},
      {"2000-01-01T08:00:00.000Z", "", "2000-01-01"},
      {"2000-01-01T08:00:00.00Z", "", "2000-01-01"},
      {"2024-03-05 14:30:60", "", "no date"},
      {"2024-03-05 24:00", "", "no date"},
      {"2024-03-05 14:30:00.1234567", "", "no date"},
      {"2024-03- 5", "", "2024-03-05"},
      {"\u0662\u0660\u0662\u0664-03-05", "", "2024-03-05"},
      {"2024-\u0660\u0663-05", "", "no date"},
      {"  2024-03-05\t", "", "2024-03-05"},
      {"0000-01-01", "", "no date"},
      {"1.2.24", "", "2024-02-01"},
      {"2024-03-123", "", "no date"},
      {"hello", "", "no date"},
      {"", "", "no date"},
      {"1234", "", "no date"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ReadDate(c.text, c.order), c.want) << c.text << " " << c.order;
}

// The second part must be the last two digits of the following year, and the century may turn:
// 1999 is followed by 00. "2010-12" skips a year and stays a plain year and month.
TEST(IsSeasonText, TwoYearsInARow) {
  EXPECT_TRUE(IsSeasonText("2010-11"));
  EXPECT_TRUE(IsSeasonText(" 1999-00 "));
  EXPECT_FALSE(IsSeasonText("2010-12"));
  EXPECT_FALSE(IsSeasonText("2010-11-01"));
  EXPECT_FALSE(IsSeasonText("201a-11"));
}

TEST(ParseDate, ReportsTheFormat) {
  auto r = ParseDate("12/25/2024", "");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->format, "%m/%d/%Y");
  auto month_only = ParseDate("Mar 2024", "");
  ASSERT_TRUE(month_only);
  EXPECT_EQ(month_only->format, "%b %Y");
  bool listed = false;
  for (std::string_view f : MonthOnlyFormats()) listed = listed || f == month_only->format;
  EXPECT_TRUE(listed);
  // The sizes are fixed here, so adding or removing a format means changing these numbers too.
  EXPECT_EQ(DateFormats().size(), 44u);
  EXPECT_EQ(MonthOnlyFormats().size(), 8u);
}

// The two readings are filled independently. "25.12.2024" has only a day-first one, since 25
// cannot be a month, and a text that starts with the year or has a month name has neither.
TEST(Readings, DayFirstAndMonthFirstEvidence) {
  DateReadings both = Readings("05/03/2024");
  ASSERT_TRUE(both.day_first && both.month_first);
  EXPECT_EQ(both.day_first->ISO(), "2024-03-05");
  EXPECT_EQ(both.month_first->ISO(), "2024-05-03");

  DateReadings month_only = Readings("12/25/2024");
  EXPECT_FALSE(month_only.day_first);
  ASSERT_TRUE(month_only.month_first);
  EXPECT_EQ(month_only.month_first->ISO(), "2024-12-25");

  DateReadings day_only = Readings(" 25.12.2024 ");
  ASSERT_TRUE(day_only.day_first);
  EXPECT_FALSE(day_only.month_first);

  DateReadings letters = Readings("Jan 5");
  EXPECT_FALSE(letters.day_first || letters.month_first);
  DateReadings iso = Readings("2024-03-05");
  EXPECT_FALSE(iso.day_first || iso.month_first);
}

// Unlike ParseDate, Strptime trims nothing, so one blank at either end fails the match, and so
// does an unknown directive.
TEST(Strptime, WholeTextAndDirectives) {
  EXPECT_TRUE(Strptime("2024-03-05", "%Y-%m-%d"));
  EXPECT_FALSE(Strptime(" 2024-03-05", "%Y-%m-%d"));
  EXPECT_FALSE(Strptime("2024-03-05 ", "%Y-%m-%d"));
  EXPECT_FALSE(Strptime("2024-03-05", "%Y-%m-%q"));
  // "50%%%Y" splits into the literal 50, %% for one percent sign, and %Y, which takes 2024.
  auto percent = Strptime("50%2024", "50%%%Y");
  ASSERT_TRUE(percent);
  EXPECT_EQ(percent->y, 2024);
  EXPECT_EQ(DaysIn(2000, 2), 29);
  EXPECT_EQ(DaysIn(1900, 2), 28);
}

}  // namespace
}  // namespace ks::files::readers
