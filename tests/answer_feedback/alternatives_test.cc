#include "answer/engine/alternatives.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "answer/period_phrases.h"

namespace ks::answer {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

plugin::Column Col(std::string name, std::string kind) {
  return plugin::Column{.name = std::move(name), .kind = std::move(kind)};
}

// Orders with two dates, a region, a status and two money figures.
Vocab Orders() {
  VocabInputs in;
  in.source_id = 3;
  in.source_name = "Shop";
  in.snapshot.catalog.tables = {
      {.name = "orders",
       .columns = {Col("order_date", "date"), Col("ship_date", "date"), Col("region", "text"),
                   Col("status", "text"), Col("amount", "number"), Col("discount", "number"),
                   Col("customer_id", "number")}},
  };
  in.dictionary = {{.table_ref = "orders", .column = "amount", .format = "money"},
                   {.table_ref = "orders", .column = "discount", .format = "money"}};
  in.samples = {{"orders.region", {"North", "Nort", "North East", "South", "West"}},
                {"orders.status", {"Open", "Cancelled", "Returned", "Shipped"}}};
  return BuildVocab(in);
}

const Calendar kCalendar{.fy_start = 4, .today = absl::CivilDay(2025, 6, 15)};

Choices Revenue() {
  return Choices{.v = 1,
                 .table = "orders",
                 .measures = {{.column = "amount", .agg = "sum"}},
                 .date_column = "order_date",
                 .output = "number"};
}

std::vector<std::string> Labels(const std::vector<Variant>& variants) {
  std::vector<std::string> out;
  for (const Variant& variant : variants) out.push_back(variant.label);
  return out;
}

TEST(Variants, PeriodsOfThisMonthInAnAprilYear) {
  Choices choices = Revenue();
  choices.period = Resolve(kCalendar, "this month");
  ASSERT_TRUE(choices.period);
  const std::vector<Variant> variants = Variants(choices, Orders(), kCalendar, "period");
  EXPECT_THAT(
      Labels(variants),
      ElementsAre("Last 3 months", "This FY so far", "Same period last year", "Last quarter",
                  "Last FY", kCalendar.FYLabel(2025), "Previous period", "Using ship date"));
  for (const Variant& variant : variants) {
    EXPECT_EQ(variant.choices.period->from, "user") << variant.label;
    EXPECT_TRUE(variant.choices.notes.empty());
  }
  EXPECT_EQ(variants.back().choices.date_column, "ship_date");
}

TEST(Variants, AWholeFinancialYearOffersItsLastQuarterAndTheCalendarYear) {
  Choices choices = Revenue();
  choices.period = kCalendar.Make("FY 2023-24", "fy", false, absl::CivilDay(2023, 4, 1),
                                  absl::CivilDay(2024, 4, 1));
  const std::vector<std::string> labels =
      Labels(Variants(choices, Orders(), kCalendar, "time_period"));
  EXPECT_THAT(labels, ::testing::Contains("Last quarter of " + kCalendar.FYLabel(2023)));
  EXPECT_THAT(labels, ::testing::Contains("Calendar year 2023"));
  // The previous period is the same year before: one of them is passed over.
  EXPECT_EQ(std::count(labels.begin(), labels.end(), "Previous period") +
                std::count(labels.begin(), labels.end(), "Same period last year"),
            1);
}

TEST(Variants, ChartsByOutput) {
  struct Case {
    std::string output;
    bool grouped;
    std::vector<std::string> labels;
  };
  const Case cases[] = {
      {"ranking", true, {"Share of the total"}},
      {"share", true, {"Ranking"}},
      {"trend", true, {"Ranking"}},
      {"change", true, {"Comparison of two periods"}},
      {"comparison", true, {"What changed"}},
      {"comparison", false, {}},
      {"number", false, {}},
  };
  for (const Case& c : cases) {
    Choices choices = Revenue();
    choices.output = c.output;
    if (c.grouped) choices.groupings = {{.column = "region"}};
    EXPECT_EQ(Labels(Variants(choices, Orders(), kCalendar, "chart")), c.labels) << c.output;
  }
}

TEST(Variants, WordsTryTheClosestValuesThenNoFilter) {
  Choices choices = Revenue();
  choices.filters = {{.column = "region", .op = "=", .values = {"North"}}};
  const std::vector<Variant> variants = Variants(choices, Orders(), kCalendar, "word");
  ASSERT_EQ(variants.size(), 4u);
  EXPECT_EQ(variants[0].label, "Region: Nort");
  EXPECT_EQ(variants[0].detail, "instead of North");
  EXPECT_EQ(variants[1].label, "Region: North East");
  EXPECT_EQ(variants[2].label, "Region: South");
  EXPECT_THAT(variants[3].label, StartsWith("Without \u201c"));
  EXPECT_THAT(variants[3].choices.filters, IsEmpty());
}

TEST(Variants, MissingExclusionsGroupingAndComparison) {
  Choices choices = Revenue();
  choices.period = Resolve(kCalendar, "last quarter");
  std::vector<std::string> labels = Labels(Variants(choices, Orders(), kCalendar, "missing"));
  EXPECT_THAT(labels, ::testing::IsSupersetOf({"Excluding Cancelled", "Excluding Returned"}));
  EXPECT_THAT(labels.back(), StartsWith("Compared with "));

  choices.filters = {{.column = "STATUS", .op = "=", .values = {"Open"}}};
  choices.period->start.clear();
  choices.period->end.clear();
  labels = Labels(Variants(choices, Orders(), kCalendar, "missing"));
  EXPECT_THAT(labels, ::testing::Not(::testing::Contains("Excluding Cancelled")));
  for (const std::string& label : labels)
    EXPECT_THAT(label, ::testing::Not(StartsWith("Compared")));
}

TEST(Variants, MeasuresKeepTheFormatAndAverageASum) {
  const std::vector<std::string> labels =
      Labels(Variants(Revenue(), Orders(), kCalendar, "measure"));
  ASSERT_GE(labels.size(), 2u);
  EXPECT_EQ(labels[0], "Discount");
  EXPECT_EQ(labels[1], "Average amount");
  EXPECT_THAT(labels, ::testing::Not(::testing::Contains("Customer id")));
}

TEST(ProblemKind, AcceptedWordsAndTheirKinds) {
  const std::pair<std::string, std::string> cases[] = {
      {"time_period", "period"}, {"period", "period"}, {"measure", "numbers"},
      {"numbers", "numbers"},    {"word", "word"},     {"missing", "missing"},
      {"chart", "chart"},        {"other", "other"}};
  for (const auto& [word, kind] : cases) EXPECT_EQ(ProblemKind(word), kind) << word;
  EXPECT_FALSE(ProblemKind(""));
  EXPECT_FALSE(ProblemKind("Period"));
}

std::vector<Alternative> Readings(std::vector<std::string> ids) {
  std::vector<Alternative> out;
  for (std::string& id : ids) out.push_back({.id = std::move(id)});
  return out;
}

TEST(OfferedReadings, ReplacesAWholeListAndKeepsTheNewestAnswers) {
  OfferedReadings offered(2);
  offered.Put(1, Readings({"a1", "a2"}));
  const OfferedReadings::List first = offered.Get(1);
  offered.Put(1, Readings({"a4"}));
  ASSERT_EQ(first->size(), 2u);  // a list taken earlier stays whole
  EXPECT_EQ(offered.Get(1)->front().id, "a4");

  offered.Put(2, Readings({"a1"}));
  offered.Put(3, Readings({"a1"}));  // the map is full: answer 1 goes
  EXPECT_EQ(offered.size(), 2u);
  EXPECT_TRUE(offered.Get(1)->empty());
  EXPECT_EQ(offered.Get(3)->size(), 1u);
}

TEST(OfferedReadings, StaysBoundedUnderConcurrentOffers) {
  OfferedReadings offered(100);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&offered, t] {
      for (int64_t id = 0; id < 1000; ++id) {
        offered.Put(t * 1000 + id, Readings({"a1"}));
        offered.Get(id);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(offered.size(), 100u);
}

}  // namespace
}  // namespace ks::answer
