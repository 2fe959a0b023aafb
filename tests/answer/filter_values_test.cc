#include "answer/filter_values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ks::answer {
namespace {

using Json = nlohmann::json;

const Calendar kFilterCalendar{.fy_start = 4, .today = absl::CivilDay(2025, 6, 15)};

TEST(NormaliseOp, AliasesAndPassThrough) {
  const std::pair<std::string, std::string> cases[] = {
      {" IS NULL ", "is_null"},
      {"Not_Equals", "!="},
      {"==", "="},
      {"=", "="},
      {"between", "between"},
      {"is not", "is not"},
      {"not like", "not like"},
      {"starts with", "starts with"},
      {"!==", "!=="},
      {"", ""},
      {"   ", ""},
      {"NOT IN", "not_in"},
      {"LIKE", "contains"},
      {"gte", ">="},
      {"is not null", "not_null"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(NormaliseOp(in), out) << "[" << in << "]";
}

struct CoerceCase {
  std::string kind;
  Json value;
  Json want;          // null when refused
  std::string error;  // expected refusal
};

// Coerces each case's value under `op` over a column of the case's kind.
template <size_t N>
void ExpectCoerced(const CoerceCase (&cases)[N], std::string_view op) {
  for (const CoerceCase& c : cases) {
    const VColumn column{.name = "c", .kind = c.kind};
    const Coerced got = Coerce(c.value, column, op, kFilterCalendar);
    EXPECT_EQ(got.error, c.error) << c.kind << " " << c.value.dump();
    if (c.error.empty()) {
      EXPECT_EQ(got.value, c.want) << c.kind << " " << c.value.dump();
    }
  }
}

TEST(Coerce, ByColumnKind) {
  const CoerceCase cases[] = {
      // Numbers. A comma counts only where it groups digits (Western or Indian).
      {"number", "\u20B91,50,000", 150000.0, ""},
      {"number", "$1,250.5", 1250.5, ""},
      {"number", "12,34,567", 1234567.0, ""},
      {"number", "-1,000", -1000.0, ""},
      {"number", "$1,25", nullptr, "\"$1,25\" is not a number"},
      {"number", "\u20B91,50", nullptr, "\"\u20B91,50\" is not a number"},
      {"number", "1,2345", nullptr, "\"1,2345\" is not a number"},
      {"number", "1.5,000", nullptr, "\"1.5,000\" is not a number"},
      {"number", ",100", nullptr, "\",100\" is not a number"},
      {"number", "1e3", 1000.0, ""},
      {"number", " 42 ", 42.0, ""},
      {"number", "$ 12", nullptr, "\"$ 12\" is not a number"},
      {"number", "NaN", nullptr, "\"NaN\" is not a number"},
      {"number", "Inf", nullptr, "\"Inf\" is not a number"},
      {"number", true, 1.0, ""},
      {"number", 7, 7.0, ""},
      {"number", nullptr, nullptr, "<nil> is not a number"},
      {"number", Json::array({1}), nullptr, "[1] is not a number"},
      // Yes or no.
      {"bool", "Yes", true, ""},
      {"bool", "0", false, ""},
      {"bool", 0.5, true, ""},
      {"bool", "t", nullptr, "t is not yes or no"},
      {"bool", 1, nullptr, "1 is not yes or no"},
      // Dates.
      {"date", "1 Apr 2025", "2025-04-01", ""},
      {"date", "2025-04-01T10:30:00", "2025-04-01", ""},
      {"date", "April", nullptr, "\"April\" is not a date"},
      {"date", "2025-02-30", nullptr, "\"2025-02-30\" is not a date"},
  };
  ExpectCoerced(cases, "=");
}

// A month of every year takes its number or its name, and only on a date.
TEST(Coerce, MonthOfTheYear) {
  const CoerceCase cases[] = {
      {"date", 7, 7, ""},
      {"date", 12.0, 12, ""},
      {"date", "July", 7, ""},
      {"date", " sept ", 9, ""},
      {"date", "3", 3, ""},
      {"date", 0, nullptr, "0 is not a month of the year"},
      {"date", 7.5, nullptr, "7.5 is not a month of the year"},
      {"date", "Julember", nullptr, "Julember is not a month of the year"},
      {"number", 7, nullptr, "a month of the year is a condition on a date only"},
  };
  ExpectCoerced(cases, "month");
}

// A day of every week takes its ISO number or its name, and only on a date.
TEST(Coerce, DayOfTheWeek) {
  const CoerceCase cases[] = {
      {"date", 6, 6, ""},
      {"date", 7.0, 7, ""},
      {"date", "Saturday", 6, ""},
      {"date", " mon ", 1, ""},
      {"date", "2", 2, ""},
      {"date", 0, nullptr, "0 is not a day of the week"},
      {"date", 8, nullptr, "8 is not a day of the week"},
      {"date", "Caturday", nullptr, "Caturday is not a day of the week"},
      {"number", 6, nullptr, "a day of the week is a condition on a date only"},
  };
  ExpectCoerced(cases, "weekday");
}

TEST(Coerce, TextMatchesStoredSample) {
  const VColumn column{
      .name = "region", .kind = "text", .samples = {"North ", "south", "\u00C9vora"}};
  const struct {
    Json value;
    std::string op;
    std::string want;
  } cases[] = {
      {"north", "=", "North "},  // the stored form, trailing blank and all
      {"SOUTH", "in", "south"},
      {"\u00E9VORA", "=", "\u00C9vora"},  // folded beyond ASCII
      {"north", "contains", "north"},
      {" West ", "=", "West"},
      {5.0, "=", "5"},
      {2.5, "=", "2.5"},
  };
  for (const auto& c : cases) {
    const Coerced got = Coerce(c.value, column, c.op, kFilterCalendar);
    EXPECT_EQ(got.error, "");
    EXPECT_EQ(got.value, c.want) << c.value.dump();
  }
}

TEST(ValueText, GeneralNumberForm) {
  const std::pair<Json, std::string> cases[] = {
      {1.0, "1"},         {2.5, "2.5"}, {1e6, "1e+06"}, {123456.0, "123456"}, {0.0001, "0.0001"},
      {0.00001, "1e-05"}, {-3.0, "-3"}, {"a b", "a b"}, {true, "true"},
  };
  for (const auto& [value, want] : cases) EXPECT_EQ(ValueText(value), want) << value.dump();
}

// Only lower-case words joined by single underscores or hyphens are slugs: a code in capitals,
// a name with blanks, a date and a doubled or dangling joint are said as written.
TEST(SlugWords, OnlyLowerCaseWordsJoinedOnce) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"large_airport", "large airport"},
      {"master-ball", "master ball"},
      {"tm01-case_b2", "tm01 case b2"},
      {"covid-19", "covid 19"},
      {"US-TX", ""},
      {"Large_Airport", ""},
      {"large airport", ""},
      {"2024-01-05", ""},
      {"a__b", ""},
      {"-ball", ""},
      {"ball-", ""},
      {"heliport", ""},
      {"caf\u00e9-bar", ""},
  };
  for (const auto& [cell, want] : cases) EXPECT_EQ(SlugWords(cell), want) << cell;
}

// A day of every year is written "MM-DD" whatever the padding said, names a day some year has,
// and holds only on a date.
TEST(Coerce, DayOfTheYear) {
  const CoerceCase cases[] = {
      {"date", "10-03", "10-03", ""},
      {"date", " 2-9 ", "02-09", ""},
      {"date", "02-29", "02-29", ""},
      {"date", "02-30", nullptr, "02-30 is not a day of the year"},
      {"date", "13-01", nullptr, "13-01 is not a day of the year"},
      {"date", "10/03", nullptr, "10/03 is not a day of the year"},
      {"date", "2012-10-03", nullptr, "2012-10-03 is not a day of the year"},
      {"date", 1003, nullptr, "1003 is not a day of the year"},
      {"number", "10-03", nullptr, "a day of the year is a condition on a date only"},
  };
  ExpectCoerced(cases, "month_day");
}

}  // namespace
}  // namespace ks::answer
