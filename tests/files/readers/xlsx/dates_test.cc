/*
 * Checks the functions that turn serial numbers, durations and ISO texts into cell text, along
 * with the format-code tests that pick dates and durations. Serials and durations out of range
 * yield the text #VALUE!, while a bad ISO text throws. The calendar helpers are tested last, by
 * converting day counts to dates and back.
 */
#include "files/readers/xlsx/dates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace ks::files::readers::xlsx {
namespace {

TEST(DateFormats, IsDateFormat) {
  struct Case {
    const char* code;
    bool date;
  };
  // Only the first section counts, so "General;yyyy" is no date. Bracketed colours, quoted text
  // and the character after a backslash or underscore are ignored: "_hh" is a date through its
  // second h alone. Quotes around a line break do not hide their letters.
  const Case cases[] = {
      {"yyyy-mm-dd", true},    {"[h]:mm:ss", true},   {"[$-409]mmmm d, yyyy", true},
      {"[HH]:MM", true},       {"_hh", true},         {"General", false},
      {"0.00", false},         {"[Red]0.00", false},  {"0_s", false},
      {"General;yyyy", false}, {"0\" days\"", false}, {"0\\s", false},
      {"0\"da\nys\"", true},   {"d-mmm-yy", true},    {"#,##0.00_);[Red](#,##0.00)", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsDateFormat(c.code), c.date) << c.code;
}

TEST(DateFormats, IsTimedeltaFormat) {
  EXPECT_TRUE(IsTimedeltaFormat("[h]:mm:ss"));
  EXPECT_TRUE(IsTimedeltaFormat("[mm]:ss"));
  EXPECT_TRUE(IsTimedeltaFormat("[HH]:MM"));
  EXPECT_TRUE(IsTimedeltaFormat("[Red][h]:mm"));
  EXPECT_FALSE(IsTimedeltaFormat("mm:ss"));
  // An elapsed-time bracket in a later section does not count.
  EXPECT_FALSE(IsTimedeltaFormat("0;[h]"));
}

TEST(FloatDivmod, FloorAndFraction) {
  EXPECT_EQ(FloatDivmod(2.75).whole, 2);
  EXPECT_EQ(FloatDivmod(2.75).frac, 0.75);
  // The whole part rounds down, not toward zero, so the fraction is never negative: -0.25 is -1 +
  // 0.75.
  EXPECT_EQ(FloatDivmod(-0.25).whole, -1);
  EXPECT_EQ(FloatDivmod(-0.25).frac, 0.75);
  EXPECT_EQ(FloatDivmod(-3).whole, -3);
  EXPECT_EQ(FloatDivmod(-3).frac, 0);
}

TEST(ExcelDate, System1900) {
  struct Case {
    double value;
    const char* text;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // Below 1 only a time is shown, unless rounding fills the day, as 0.999999999 does. Serial 60
  // repeats 1900-02-28, since 1900 had no 29 February, and 61 is 1 March. Fractions round to
  // milliseconds, so 45000.123456789 ends in .667000.
  const Case cases[] = {
      {0, "00:00:00"},
      {0.5, "12:00:00"},
      {0.75, "18:00:00"},
      {0.999999999, "1900-01-01"},
      {1, "1900-01-01"},
      {1.5, "1900-01-01T12:00:00"},
      {59, "1900-02-28"},
      {60, "1900-02-28"},
      {60.25, "1900-02-28T06:00:00"},
      {61, "1900-03-01"},
      {45000, "2023-03-15"},
      {45000.5, "2023-03-15T12:00:00"},
      {45000.123456789, "2023-03-15T02:57:46.667000"},
      {-1, "1899-12-29"},
      {-0.5, "1899-12-29T12:00:00"},
      {-693593, "0001-01-01"},
      {-693594, "#VALUE!"},
      {2958465, "9999-12-31"},
      {2958465.5, "9999-12-31T12:00:00"},
      {2958466, "#VALUE!"},
      {inf, "#VALUE!"},
      {std::nan(""), "#VALUE!"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExcelDate(false, false, c.value), c.text) << c.value;
  }
  // With the first flag set the serial is taken as a whole number; the range check still applies.
  EXPECT_EQ(ExcelDate(true, false, 45000), "2023-03-15");
  EXPECT_EQ(ExcelDate(true, false, 9e18), "#VALUE!");
}

TEST(ExcelDate, System1904) {
  EXPECT_EQ(ExcelDate(false, true, 0), "00:00:00");
  EXPECT_EQ(ExcelDate(false, true, 1), "1904-01-02");
  EXPECT_EQ(ExcelDate(false, true, 59), "1904-02-29");
  EXPECT_EQ(ExcelDate(false, true, 60), "1904-03-01");
  // This system starts 1,462 days later, so its last valid serial is 2958465 - 1462 = 2957003.
  EXPECT_EQ(ExcelDate(false, true, 2957003), "9999-12-31");
  EXPECT_EQ(ExcelDate(false, true, 2957004), "#VALUE!");
}

TEST(ExcelTimedelta, Floats) {
  struct Case {
    double value;
    const char* text;
  };
  // Negative durations round the days down and add a positive time: -0.25 is -1 day plus 18 hours.
  // The last row in range has 999,999,999 days.
  const Case cases[] = {
      {0, "0:00:00"},
      {0.5, "12:00:00"},
      {1.25, "1 day, 6:00:00"},
      {2.5, "2 days, 12:00:00"},
      {1.0000001, "1 day, 0:00:00.009000"},
      {0.99999999999, "1 day, 0:00:00"},
      {999999999.5, "999999999 days, 12:00:00"},
      {1000000000, "#VALUE!"},
      {-0.25, "-1 day, 18:00:00"},
      {-1.5, "-2 days, 12:00:00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExcelTimedelta(false, 0, c.value), c.text) << c.value;
  }
}

TEST(ExcelTimedelta, WholeNumbers) {
  // The whole day count goes in the second argument, and the float stays 0.
  EXPECT_EQ(ExcelTimedelta(true, 0, 0), "0:00:00");
  EXPECT_EQ(ExcelTimedelta(true, 1, 0), "1 day, 0:00:00");
  EXPECT_EQ(ExcelTimedelta(true, -2, 0), "-2 days, 0:00:00");
  EXPECT_EQ(ExcelTimedelta(true, 1000000000, 0), "#VALUE!");
}

TEST(ExcelTimedelta, Parts) {
  EXPECT_EQ(DurationText(0, 3600, 0), "1:00:00");
  EXPECT_EQ(DurationText(1, 0, 0), "1 day, 0:00:00");
  EXPECT_EQ(DurationText(-1, 64800, 0), "-1 day, 18:00:00");
  // 45296 seconds are 12 * 3600 + 34 * 60 + 56, and the last argument is in microseconds.
  EXPECT_EQ(DurationText(2, 45296, 500000), "2 days, 12:34:56.500000");
}

TEST(IsoCellText, Texts) {
  struct Case {
    const char* in;
    const char* out;
  };
  // A time at midnight is dropped, and so is one set off by a space instead of T. The Z is
  // accepted but not shown. Durations carry upward: 36 hours become 1 day, 12:00:00.
  const Case cases[] = {
      {"2024-03-05", "2024-03-05"},
      {"2024-03-05T14:30", "2024-03-05T14:30:00"},
      {"2024-03-05T14:30:15.5Z", "2024-03-05T14:30:15.500000"},
      {"2024-03-05T00:00:00", "2024-03-05"},
      {"2024-03-05 14:30", "2024-03-05"},
      {"14:30", "14:30:00"},
      {"T14:30:15.25", "14:30:15.250000"},
      {"PT1H30M", "1:30:00"},
      {"PT36H", "1 day, 12:00:00"},
      {"PT90.5S", "0:01:30.500000"},
      {"PT0S", "0:00:00"},
      {"2024-02-29", "2024-02-29"},
  };
  for (const Case& c : cases) EXPECT_EQ(IsoCellText(c.in), c.out) << c.in;
}

TEST(IsoCellText, Errors) {
  struct Case {
    const char* in;
    const char* message;
  };
  // Messages cover more than they say: a bad month or year gives the day message, and minute 60
  // gives the hour message. An hour count too large to hold is reported as an invalid value.
  const Case cases[] = {
      {"2023-02-29", "day is out of range for month"},
      {"2024-13-01", "day is out of range for month"},
      {"0000-01-01", "day is out of range for month"},
      {"2024-03-05T24:00", "hour must be in 0..23"},
      {"12:60", "hour must be in 0..23"},
      {"PT", "Invalid datetime value PT"},
      {"P1D", "Invalid datetime value P1D"},
      {"1:30", "Invalid datetime value 1:30"},
      {"PT99999999999999999999H", "Invalid datetime value PT99999999999999999999H"},
  };
  for (const Case& c : cases) {
    try {
      IsoCellText(c.in);
      ADD_FAILURE() << c.in << " did not fail";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), c.message) << c.in;
    }
  }
}

TEST(Civil, RoundTrip) {
  // Day 0 is 0001-01-01 and 3652058 is 9999-12-31, which equals 693593 + 2958465, the last serial
  // of the 1900 system.
  for (int64_t d : {int64_t{0}, int64_t{59}, int64_t{693593}, int64_t{3652058}}) {
    CivilDay c = CivilFromDays(d);
    EXPECT_EQ(DaysFromCivil(c.year, c.month, c.day), d);
  }
  EXPECT_EQ(DaysFromCivil(1, 1, 1), 0);
}

}  // namespace
}  // namespace ks::files::readers::xlsx
