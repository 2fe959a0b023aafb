// A year said in a question ("in 2004", "during 2010", "of 1999") over a table kept by year
// number filters that column; over a dated table it is the calendar year on the date column.
// Financial years are read only where the question says so.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "answer/check.h"
#include "answer/reader.h"
#include "answer/reader_text.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

using testing::FilterTexts;
using testing::MeasureTexts;
using testing::PeriodText;

// Medals by year number; films with a release date; a table with neither.
Vocab Tables() {
  return reader::VocabFromJson(nlohmann::json::parse(R"({
    "source_id": 5,
    "tables": [
      {"ref": "medals", "rows": 12, "columns": [
        {"name": "Year", "kind": "number"},
        {"name": "Nation", "kind": "text", "samples": ["Japan", "Iran", "Kenya", "Peru"]},
        {"name": "Gold", "kind": "number", "role": "measure"},
        {"name": "Silver", "kind": "number", "role": "measure"}]},
      {"ref": "releases", "rows": 9, "columns": [
        {"name": "Released", "kind": "date", "role": "date"},
        {"name": "Film", "kind": "text", "samples": ["Dune", "Heat", "Jaws", "Alien"]},
        {"name": "Takings", "kind": "number", "role": "measure"}]}]})"));
}

Parsed ReadYear(std::string_view question, int fy_start = 1) {
  static const Vocab kTables = Tables();
  return Parse(kTables, question,
               Calendar{.fy_start = fy_start, .today = absl::CivilDay(2025, 6, 15)});
}

// Both financial-year starts: a year said as one is the calendar year whichever it is.
constexpr int kFinancialYearStarts[] = {1, 4};

TEST(YearInQuestion, FiltersTheYearNumberOfATableKeptByYear) {
  struct Case {
    const char* question;
    const char* filter;
  };
  const Case cases[] = {
      {"how many gold did Japan get in 2004", "Year = 2004"},
      {"total gold in 1985", "Year = 1985"},  // before the years sales data starts
      {"gold during 2010", "Year = 2010"},
      {"silver of 1999", "Year = 1999"},
      {"gold in 1896", "Year = 1896"},
  };
  for (const int fy_start : kFinancialYearStarts) {
    for (const Case& c : cases) {
      const Parsed parsed = ReadYear(c.question, fy_start);
      EXPECT_TRUE(parsed.complete) << c.question << " " << parsed.Json().dump();
      EXPECT_EQ(parsed.choices.table, "medals") << c.question;
      const std::vector<std::string> filters = FilterTexts(parsed.choices);
      EXPECT_TRUE(std::find(filters.begin(), filters.end(), c.filter) != filters.end())
          << c.question << " " << parsed.Json().dump();
      EXPECT_FALSE(parsed.choices.period.has_value()) << c.question;
    }
  }
}

TEST(YearInQuestion, IsTheCalendarYearOnADatedTableUnlessAFinancialYearIsSaid) {
  struct Case {
    const char* question;
    int fy_start;
    const char* period;
  };
  const Case cases[] = {
      {"takings in 2004", 1, "2004-01-01..2005-01-01"},
      {"takings in 2004", 4, "2004-01-01..2005-01-01"},
      {"takings during 1985", 4, "1985-01-01..1986-01-01"},
      {"takings in FY 2004", 4, "2003-04-01..2004-04-01"},
      {"takings in fiscal year 2010", 4, "2009-04-01..2010-04-01"},
      // A live source's relative years stay as they were: the financial year where one is kept.
      {"takings last year", 4, "2024-04-01..2025-04-01"},
      {"takings last year", 1, "2024-01-01..2025-01-01"},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadYear(c.question, c.fy_start);
    EXPECT_TRUE(parsed.complete) << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(parsed.choices.table, "releases") << c.question;
    EXPECT_EQ(PeriodText(parsed.choices.period), c.period) << c.question << " fy " << c.fy_start;
    EXPECT_TRUE(FilterTexts(parsed.choices).empty()) << c.question;
  }
}

// Counting "the previous year" from today over a table kept by year would pick a year its rows
// may not reach (or a neighbour the question did not mean): the reading is left incomplete.
TEST(YearInQuestion, DeclinesYearsCountedFromTodayOnATableKeptByYear) {
  const char* const cases[] = {
      "gold last year",
      "gold in the previous year after 1987",
      "which nation won the most gold this year",
  };
  for (const int fy_start : kFinancialYearStarts) {
    for (const char* question : cases) {
      const Parsed parsed = ReadYear(question, fy_start);
      EXPECT_FALSE(parsed.complete) << question << " " << parsed.Json().dump();
    }
  }
}

// Albums by year; films by release date; clubs with a season year and a founding year held
// as a plain number; hosts with two years.
Vocab EventTables() {
  return reader::VocabFromJson(nlohmann::json::parse(R"({
    "source_id": 6,
    "tables": [
      {"ref": "albums", "rows": 8, "columns": [
        {"name": "Year", "kind": "number"},
        {"name": "Album", "kind": "text", "samples": ["Blue", "Red", "Green", "Grey"]},
        {"name": "Label", "kind": "text", "samples": ["Acme", "Zeta"]}]},
      {"ref": "films", "rows": 9, "columns": [
        {"name": "Released", "kind": "date", "role": "date"},
        {"name": "Film", "kind": "text", "samples": ["Dune", "Heat", "Jaws", "Alien"]}]},
      {"ref": "clubs", "rows": 7, "columns": [
        {"name": "Year", "kind": "number"},
        {"name": "Club", "kind": "text", "samples": ["Lions", "Hawks", "Otters"]},
        {"name": "Foundation", "kind": "number"}]},
      {"ref": "hosts", "rows": 4, "columns": [
        {"name": "Bid year", "kind": "number"},
        {"name": "Games year", "kind": "number"},
        {"name": "City", "kind": "text", "samples": ["Oslo", "Rome", "Lima", "Kyiv"]}]},
      {"ref": "elections", "rows": 6, "columns": [
        {"name": "Year", "kind": "number"},
        {"name": "Candidate", "kind": "text", "samples": ["Ames", "Boyd", "Cruz"]},
        {"name": "Outcome", "kind": "text", "samples": ["Won", "Defeated by a recount"]}]}]})"));
}

Parsed ReadEvent(std::string_view question) {
  static const Vocab kTables = EventTables();
  return Parse(kTables, question, Calendar{.today = absl::CivilDay(2025, 6, 15)});
}

TEST(EventVerbBeforeAYear, NamesTheTablesOnlyDate) {
  struct Case {
    const char* question;
    const char* table;
    const char* filter;  // empty: the period stays on the date column
  };
  const Case cases[] = {
      {"how many albums were released in 2001?", "albums", "Year = 2001"},
      {"what is the total number of albums recorded after 1999", "albums", "Year >= 2000"},
      {"how many films were released in 2001", "films", ""},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadEvent(c.question);
    EXPECT_TRUE(parsed.complete) << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(parsed.choices.table, c.table) << c.question;
    const std::vector<std::string> filters = FilterTexts(parsed.choices);
    if (*c.filter != '\0') {
      EXPECT_EQ(filters, std::vector<std::string>{c.filter}) << c.question;
    } else {
      EXPECT_TRUE(filters.empty()) << c.question;
      EXPECT_EQ(PeriodText(parsed.choices.period), "2001-01-01..2002-01-01") << c.question;
    }
  }
}

TEST(EventVerbBeforeAYear, DeclinesWhereTheVerbMayNameAnotherColumn) {
  const char* const cases[] = {
      "how many clubs were founded in 1900",  // Foundation is a column the year is not read on
      "how many cities were chosen in 2001",  // two years: which one is meant is unknown
      "how many albums were released in 2001 by Acme Records",  // words still unread
      "how many candidates were defeated in 2001",  // a condition on Outcome, not the date
  };
  for (const char* question : cases) {
    EXPECT_FALSE(ReadEvent(question).complete)
        << question << " " << ReadEvent(question).Json().dump();
  }
}

// Clubs by season with a founding year held as a whole number; buildings whose only year is
// when they were built; bands whose Formed column is a decimal, so not a year.
Vocab FoundingTables() {
  return reader::VocabFromJson(nlohmann::json::parse(R"({
    "source_id": 7,
    "tables": [
      {"ref": "clubs", "rows": 40, "columns": [
        {"name": "Year", "kind": "number", "db_type": "BIGINT"},
        {"name": "Club", "kind": "text", "samples": ["Lions", "Hawks", "Otters"]},
        {"name": "Founded", "kind": "number", "db_type": "BIGINT"},
        {"name": "Points", "kind": "number", "db_type": "BIGINT", "role": "measure"}]},
      {"ref": "towers", "rows": 12, "columns": [
        {"name": "Tower", "kind": "text", "samples": ["Spire", "Needle", "Beacon"]},
        {"name": "Year built", "kind": "number", "db_type": "INTEGER"},
        {"name": "Floors", "kind": "number", "db_type": "INTEGER", "role": "measure"}]},
      {"ref": "bands", "rows": 9, "columns": [
        {"name": "Band", "kind": "text", "samples": ["Echo", "Drift", "Moss"]},
        {"name": "Formed", "kind": "number", "db_type": "DOUBLE"}]}]})"));
}

Parsed ReadFounding(std::string_view question) {
  static const Vocab kTables = FoundingTables();
  return Parse(kTables, question, Calendar{.today = absl::CivilDay(2025, 6, 15)});
}

TEST(YearNamedByAVerb, FiltersThatColumnAndCountsRows) {
  struct Case {
    const char* question;
    const char* table;
    const char* filter;
    const char* measure;
  };
  const Case cases[] = {
      {"how many clubs were founded in 1900", "clubs", "Founded = 1900", "count(*)"},
      {"how many clubs were founded before 1900", "clubs", "Founded < 1900", "count(*)"},
      {"total points in 1990", "clubs", "Year = 1990", "sum(Points)"},
      {"how many towers were built after 1960", "towers", "Year built >= 1961", "count(*)"},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadFounding(c.question);
    EXPECT_EQ(parsed.choices.table, c.table) << c.question;
    EXPECT_EQ(FilterTexts(parsed.choices), std::vector<std::string>{c.filter})
        << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(MeasureTexts(parsed.choices), std::vector<std::string>{c.measure})
        << c.question << " " << parsed.Json().dump();
    EXPECT_TRUE(parsed.complete) << c.question << " " << parsed.Json().dump();
  }
}

TEST(YearNamedByAVerb, NeverAddsUpAColumnOfYears) {
  for (const char* question : {"how many clubs were founded in 1900", "founded of the Lions",
                               "how many towers were built after 1960"}) {
    const Parsed parsed = ReadFounding(question);
    for (const std::string& measure : MeasureTexts(parsed.choices)) {
      EXPECT_NE(measure, "sum(Founded)") << question;
      EXPECT_NE(measure, "sum(Year built)") << question;
    }
  }
}

// The hint for a year the table cannot apply quotes the year as typed: the period's label may
// name a financial year the question never said.
TEST(YearInQuestion, HintOnATableWithoutDatesQuotesTheWordsAsTyped) {
  static const Vocab kTables = FoundingTables();
  for (const int fy_start : kFinancialYearStarts) {
    const std::string question = "how many bands were there in 2002";
    const Parsed parsed = Parse(
        kTables, question, Calendar{.fy_start = fy_start, .today = absl::CivilDay(2025, 6, 15)});
    EXPECT_FALSE(parsed.complete) << parsed.Json().dump();
    const auto hint =
        std::find_if(parsed.hints.begin(), parsed.hints.end(), [](const std::string& text) {
          return text.find("is a period, but bands has no date") != std::string::npos;
        });
    ASSERT_NE(hint, parsed.hints.end()) << parsed.Json().dump();
    const size_t open = hint->find("“") + std::string_view("“").size();
    const std::string quoted = hint->substr(open, hint->find("”") - open);
    EXPECT_NE(question.find(quoted), std::string::npos) << *hint << " fy " << fy_start;
  }
}

TEST(YearNumberColumn, NamedByAnEventWhenWholeAndWithinTheYears) {
  struct Case {
    const char* name;
    const char* db_type;
    std::vector<std::string> samples;
    bool year;
  };
  const Case cases[] = {
      {"Year", "BIGINT", {}, true},
      {"Founded", "BIGINT", {}, true},
      {"Release", "INTEGER", {}, true},
      {"Year built", "", {}, true},
      {"Opened", "BIGINT", {"1931", "2004"}, true},
      {"Season", "BIGINT", {"1998", "1999"}, true},
      {"Date", "BIGINT", {"2001"}, true},
      {"Founded", "DOUBLE", {}, false},        // not a whole number
      {"Founded", "BIGINT", {"1750"}, false},  // before any year read
      {"Season", "BIGINT", {}, false},         // may be a numbered season
      {"Season", "BIGINT", {"1", "2"}, false},
      {"Date", "BIGINT", {}, false},  // may be a day of the month
      {"Founded members", "BIGINT", {}, true},
      {"Members", "BIGINT", {}, false},
      {"Number of clubs founded here", "BIGINT", {}, false},
      {"Establishment", "BIGINT", {}, true},
      {"Year of construction", "BIGINT", {}, true},
      {"Inception", "BIGINT", {"1987"}, true},
      {"Establishment", "DOUBLE", {}, false},
      {"Date of incorporation", "BIGINT", {}, true},
      {"Establishment", "BIGINT", {"1750"}, false},
      {"Construction", "BIGINT", {}, false},  // may be what building cost
      {"Foundation", "BIGINT", {}, false},    // may be what a building stands on
      {"Founding members", "BIGINT", {}, false},
  };
  for (const Case& c : cases) {
    const VColumn column{
        .name = c.name, .db_type = c.db_type, .kind = "number", .samples = c.samples};
    EXPECT_EQ(YearNumber(column), c.year) << c.name << " " << c.db_type;
  }
}

}  // namespace
}  // namespace ks::answer
