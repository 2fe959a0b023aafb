/*
 * Checks what the builder is given to offer: an aggregation for a column, the list of periods, and
 * the whole vocabulary as one JSON document. The inputs are made in memory, and the results are
 * compared by entry or as exact dumps. Json is the ordered variant, so a dump also pins the order
 * of the keys. The calendar is a constant, which keeps the expected periods the same whatever day
 * the tests run.
 */
#include "answer/assembly/builder.h"

#include <gtest/gtest.h>

#include "sales_vocab.h"

namespace ks::answer {
namespace {

using Json = nlohmann::ordered_json;

// With a year that starts in April, 15 June 2025 falls in Q1 of FY 2025-26. The expected names of
// years and quarters below follow from these two values.
const Calendar kCalendar{.fy_start = 4, .today = absl::CivilDay(2025, 6, 15)};

TEST(BuilderAgg, ProposesSumOrAverage) {
  struct Case {
    std::string name;
    std::string kind;
    std::string semantic;
    // Empty means that no aggregation is proposed, as for the text and date columns. The two
    // list_price rows differ only in semantic: "money" turns the average into a sum.
    std::string want;
  } cases[] = {
      {"order_qty", "number", "", "sum"},   {"list_price", "number", "", "avg"},
      {"credit_days", "number", "", "avg"}, {"list_price", "number", "money", "sum"},
      {"unit_price", "number", "", "sum"},  {"discount_pct", "number", "", "avg"},
      {"amount", "number", "", "sum"},      {"region", "text", "", ""},
      {"order_date", "date", "", ""},       {"rate", "number", "price", "avg"},
  };
  for (const Case& c : cases) {
    VColumn column{.name = c.name, .kind = c.kind, .semantic = c.semantic};
    EXPECT_EQ(BuilderAgg(&column), c.want) << c.name << " " << c.semantic;
  }
  EXPECT_EQ(BuilderAgg(nullptr), "");
  // The name "x" gives no hint, so the percent format alone has to lead to the average.
  VColumn percent{.name = "x", .kind = "number", .format = "percent"};
  EXPECT_EQ(BuilderAgg(&percent), "avg");
}

// Keeps the order of the entries, so that callers can check the first and the last. The entries
// are const, and operator[] on a const object must not be given a missing key: each entry needs a
// "phrase".
std::vector<std::string> Phrases(const Json& periods) {
  std::vector<std::string> out;
  for (const Json& entry : periods) out.push_back(entry["phrase"]);
  return out;
}

TEST(BuilderPeriods, RelativeOnlyWithoutARange) {
  Json periods = BuilderPeriods(kCalendar, std::nullopt, std::nullopt);
  std::vector<std::string> phrases = Phrases(periods);
  ASSERT_FALSE(phrases.empty());
  EXPECT_EQ(phrases.front(), "last 7 days");
  EXPECT_EQ(phrases.back(), "all time");
  for (const Json& entry : periods) {
    // The key has to be absent: a has_data of false would fail here too, since without a range
    // nothing is known about the data.
    EXPECT_FALSE(entry.contains("has_data")) << entry.dump();
    EXPECT_FALSE(entry.contains("anchored")) << entry.dump();
  }
  // A latest date before the earliest counts as no range.
  Json reversed = BuilderPeriods(kCalendar, absl::CivilDay(2025, 5, 1), absl::CivilDay(2024, 1, 1));
  // The same length as without a range shows that no years or quarters were added.
  EXPECT_EQ(reversed.size(), periods.size());
  EXPECT_FALSE(reversed.back().contains("has_data"));
}

TEST(BuilderPeriods, AnchoredYearsAndQuartersTheDataSpans) {
  // Eight financial years of data, up to 10 Jun 2025.
  Json periods = BuilderPeriods(kCalendar, absl::CivilDay(2017, 5, 1), absl::CivilDay(2025, 6, 10));
  // The data begin in FY 2017-18, yet the expected list stops at FY 2021-22 and at Q2 FY 2024-25.
  // Counting the ones listed under relative phrases, that makes five years and four quarters.
  std::vector<std::string> anchored;
  for (const Json& entry : periods) {
    // value() falls back to false, so entries without the key are passed over instead of throwing.
    if (entry.value("anchored", false)) anchored.push_back(entry["phrase"]);
  }
  // A financial year or quarter that a relative phrase already names is listed once, under
  // that phrase, now anchored: this quarter is Q1 FY 2025-26, last FY is FY 2024-25.
  EXPECT_EQ(anchored, (std::vector<std::string>{"this quarter", "last quarter", "last FY",
                                                "FY 2025-26", "FY 2023-24", "FY 2022-23",
                                                "FY 2021-22", "Q3 FY 2024-25", "Q2 FY 2024-25"}));
  // The data end on 10 June, inside the seven days before 15 June but short of their end: a
  // partial overlap is enough for has_data.
  for (const Json& entry : periods) {
    if (entry["phrase"] == "last 7 days") {
      EXPECT_TRUE(entry["has_data"]);
    }
  }
  EXPECT_TRUE(periods.back()["has_data"]);
}

TEST(BuilderVocabulary, EveryKeyEvenWithoutMeasureOrRange) {
  VocabInputs in;
  in.source_id = 4;
  in.kind = "file";
  std::vector<std::string> many;
  for (int i = 0; i < 200; ++i) many.push_back("v" + std::to_string(i));
  in.snapshot.catalog.tables = {
      {.name = "people",
       .columns = {testing::Col("email", "text"), testing::Col("tag", "text", 200)}},
      {.name = "hidden", .columns = {testing::Col("secret", "text")}}};
  // Two ways to hold a column back: a personal one stays listed but without samples, while one not
  // shown in chat is left out of its table's columns.
  in.dictionary = {{.table_ref = "people", .column = "email", .personal = true},
                   {.table_ref = "hidden", .column = "secret", .shown_in_chat = false}};
  in.samples = {{"people.tag", many}};
  Vocab vocab = BuildVocab(in);
  store::Source stored{.id = 4, .name = "People", .plugin = "files"};
  Json got = BuilderVocabulary(vocab, stored, kCalendar, {});
  // Count the keys before reading them: operator[] on a non-const object adds a missing key as
  // null, which would change the size.
  EXPECT_EQ(got.size(), 15u);
  EXPECT_EQ(got["roles"].dump(), R"({"measure":"","date":"","grouping":"","guessed":false})");
  EXPECT_EQ(got["cards"], Json::array());
  EXPECT_EQ(got["measures"], Json::array());
  EXPECT_EQ(got["data_range"], nullptr);
  EXPECT_EQ(got["fy_start_month"], 4);
  EXPECT_EQ(got["aggregations"].size(), 6u);
  EXPECT_EQ(got["operators"].size(), 13u);
  EXPECT_EQ(got["outputs"].size(), 8u);
  EXPECT_EQ(got["outputs"][0].dump(), R"({"id":"number","label":"One number"})");
  EXPECT_EQ(got["charts"].size(), 9u);
  EXPECT_EQ(got["shortcuts"].size(), 6u);
  EXPECT_EQ(got["grains"].size(), 6u);

  const Json& people = got["tables"][0]["columns"];
  EXPECT_TRUE(people[0]["personal"]);
  EXPECT_FALSE(people[0].contains("samples"));
  EXPECT_EQ(people[0]["badge"], "ABC");
  // Of the 200 samples only 50 are passed on, while the distinct count below still says 200.
  EXPECT_EQ(people[1]["samples"].size(), 50u);
  EXPECT_EQ(people[1]["distinct"], 200);
  // A text column has no aggregation to propose, and the key is then left out, not written as an
  // empty string.
  EXPECT_FALSE(people[1].contains("agg"));
  EXPECT_EQ(got["tables"][1]["columns"], nullptr);

  std::vector<std::string> named;
  for (const Json& entry : got["periods"]) named.push_back(entry["phrase"]);
  EXPECT_EQ(named.size(), 10u);
  // The exact dump also shows that has_data is absent, as the range passed in was empty.
  EXPECT_EQ(got["periods"][8].dump(),
            R"({"phrase":"same period last year","label":"Same period last year","compare":true})");
}

TEST(BuilderVocabulary, RangeAndMainRoles) {
  VocabInputs in = testing::SalesInputs();
  // The main measure appears in the roles under its chat name, "Net sales", and its guessed flag
  // sets the one for the roles as a whole.
  in.dictionary.push_back({.table_ref = "sales",
                           .column = "amount",
                           .chat_name = "Net sales",
                           .role = "measure",
                           .is_main = true,
                           .guessed = true});
  // The description is a single space, which counts as none: the definition expected below is the
  // expression.
  in.measures = {{.id = 2,
                  .name = "Revenue",
                  .expression = "SUM(amount)",
                  .table_ref = "sales",
                  .description = " ",
                  .format = "money"}};
  Vocab vocab = BuildVocab(in);
  Json got = BuilderVocabulary(vocab, {.id = 7, .name = "Shop", .plugin = "files"}, kCalendar,
                               {.earliest = "2024-04-01", .latest = "2025-05-31"});
  EXPECT_EQ(got["roles"].dump(),
            R"({"measure":"Net sales","date":"order date","grouping":"region","guessed":true})");
  EXPECT_EQ(got["data_range"].dump(), R"({"earliest":"2024-04-01","latest":"2025-05-31"})");
  EXPECT_EQ(got["measures"][0]["definition"], "SUM(amount)");
  EXPECT_EQ(got["cards"].size(), 6u);
}

}  // namespace
}  // namespace ks::answer
