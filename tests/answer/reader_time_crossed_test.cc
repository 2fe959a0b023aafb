// Values held once in each time ("region" beside "year"): two of them set against each other in
// one time kept ("did North or South have the larger population in 2010", "was wind or solar
// higher in March 2020"), and the change of one figure asked as an amount ("how much did wind
// output increase from 2019 to 2020").
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

// Three regions, each on one row of each of ten years, with a population (a level).
Vocab RegionYears(int64_t rows) {
  return reader::VocabFromJson(nlohmann::json::parse(R"({"source_id": 71, "tables": [
      {"ref": "regions", "rows": )" + std::to_string(rows) +
                                                     R"(, "columns": [
        {"name": "year", "kind": "number", "db_type": "BIGINT", "distinct": 10, "filled": 30,
         "samples": ["2001", "2005", "2010"]},
        {"name": "region", "kind": "text", "distinct": 3, "filled": 30,
         "samples": ["North", "South", "West"]},
        {"name": "population", "kind": "number", "filled": 30,
         "samples": ["120000", "98000", "101000"]}]}]})"));
}

// Three sources of power, each on one row of each of 24 months, with the output made (a level:
// its name says nothing of building up).
Vocab SourceMonths(int64_t rows) {
  return reader::VocabFromJson(nlohmann::json::parse(R"({"source_id": 72, "tables": [
      {"ref": "power", "rows": )" + std::to_string(rows) +
                                                     R"(, "columns": [
        {"name": "month", "kind": "date", "distinct": 24, "filled": 72},
        {"name": "source", "kind": "text", "distinct": 3, "filled": 72,
         "samples": ["Coal", "Wind", "Solar"]},
        {"name": "output", "kind": "number", "filled": 72,
         "samples": ["350", "120", "80"]}]}]})"));
}

Parsed ReadCrossed(const Vocab& vocab, std::string_view question) {
  return Parse(vocab, question, Calendar{.today = absl::CivilDay(2025, 6, 15)});
}

TEST(TimeCrossed, TwoValuesInOneTimeAreRankedByTheirLevelThere) {
  testing::ExpectReadings(RegionYears(30),
                          {
                              {"did north or south have the larger population in 2010?",
                               "regions",
                               {"avg(population)"},
                               {"region"},
                               {"region in North|South", "year = 2010"},
                               true,
                               "1"},
                              {"which region had a smaller population in 2005, west or north?",
                               "regions",
                               {"avg(population)"},
                               {"region"},
                               {"region in West|North", "year = 2005"},
                               true,
                               "1 asc"},
                          });
  struct Case {
    const char* question;
    const char* top;
  };
  for (const Case& c : {Case{"was wind or solar higher in march 2020?", "1"},
                        Case{"was the output lower for coal or wind in 2021?", "1 asc"}}) {
    const Parsed parsed = ReadCrossed(SourceMonths(72), c.question);
    EXPECT_TRUE(parsed.complete) << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(parsed.choices.output, "ranking") << c.question;
    EXPECT_EQ(testing::MeasureTexts(parsed.choices), std::vector<std::string>{"avg(output)"})
        << c.question;
    EXPECT_EQ(testing::TopText(parsed.choices), c.top) << c.question;
    EXPECT_TRUE(parsed.choices.period.has_value()) << c.question;
  }
}

TEST(TimeCrossed, DeclinesWhereTheValuesMayHoldOtherRowsInTheTime) {
  // Rows beyond one for each region and year: a region's rows of 2010 are not its one level.
  const Parsed repeated =
      ReadCrossed(RegionYears(45), "did north or south have the larger population in 2010?");
  EXPECT_FALSE(repeated.complete) << repeated.Json().dump();
  const Parsed unnamed = ReadCrossed(SourceMonths(90), "was wind or solar higher in march 2020?");
  EXPECT_FALSE(unnamed.complete) << unnamed.Json().dump();
}

TEST(TimeCrossed, ChangeAsAnAmountIsTheLaterLessTheEarlier) {
  struct Case {
    const char* question;
    const char* top;
    std::vector<std::string> filters;
  };
  const Case regions[] = {
      {"how much did north's population grow from 2001 to 2010?",
       "1",
       {"region = North", "year in 2010|2001"}},
      {"by how much did the population of south fall between 2005 and 2010?",
       "1 asc",
       {"region = South", "year in 2010|2005"}},
  };
  for (const Case& c : regions) {
    const Parsed parsed = ReadCrossed(RegionYears(30), c.question);
    EXPECT_TRUE(parsed.complete) << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(parsed.choices.output, "difference") << c.question;
    EXPECT_EQ(testing::FilterTexts(parsed.choices), c.filters) << c.question;
    EXPECT_EQ(testing::TopText(parsed.choices), c.top) << c.question;
  }
  const Case sources[] = {
      {"how much did wind output increase from 2020 to 2021?", "1", {"source = Wind"}},
      {"how much did the output of coal drop from 2020 to 2021?", "1 asc", {"source = Coal"}},
  };
  for (const Case& c : sources) {
    const Parsed parsed = ReadCrossed(SourceMonths(72), c.question);
    EXPECT_TRUE(parsed.complete) << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(parsed.choices.output, "difference") << c.question;
    EXPECT_EQ(testing::FilterTexts(parsed.choices), c.filters) << c.question;
    EXPECT_EQ(testing::TopText(parsed.choices), c.top) << c.question;
    // The change is told from the period it ends in, each period's level its average.
    ASSERT_TRUE(parsed.choices.period.has_value() && parsed.choices.compare.has_value());
    EXPECT_EQ(testing::PeriodText(parsed.choices.period), "2021-01-01..2022-01-01") << c.question;
    EXPECT_EQ(testing::MeasureTexts(parsed.choices), std::vector<std::string>{"avg(output)"})
        << c.question;
  }
  // A level summed over rows that need not be one per period is no figure of either.
  const Parsed repeated =
      ReadCrossed(SourceMonths(90), "how much did wind output increase from 2020 to 2021?");
  EXPECT_FALSE(repeated.complete && repeated.choices.output == "difference")
      << repeated.Json().dump();
}

}  // namespace
}  // namespace ks::answer
