/*
 * Checks how stored rules fill in what a question left unsaid. Each test builds a vocabulary from
 * the sales inputs plus rules written as JSON, runs ApplyRules on hand-made choices, and looks at
 * two results: the ids returned for the rules that took effect, and the choices, which are changed
 * in place. The cases that return no ids show where a rule must give way.
 */
#include <gtest/gtest.h>

#include "answer/assembly/vocab_source.h"
#include "sales_vocab.h"

namespace ks::answer {
namespace {

// A fixed today keeps relative phrases stable: "last month" seen from 15 June 2025 starts on
// 2025-05-01.
const Calendar kRulesCalendar{.fy_start = 4, .today = absl::CivilDay(2025, 6, 15)};

// Rules enter through the inputs, so they pass through BuildVocab before ApplyRules sees them.
Vocab WithRules(std::vector<StoreRule> rules) {
  VocabInputs in = testing::SalesInputs();
  in.rules = std::move(rules);
  return BuildVocab(in);
}

constexpr char kNorthOnly[] =
    R"({"kind":"default_filter","table":"sales","filter":{"column":"region","op":"=","values":["North"]}})";

TEST(ApplyRules, DefaultFilterUnlessTheQuestionFiltersThatColumn) {
  // Only rule 3 fits a question on sales: rule 4 names no table and a column that sales lacks, and
  // rule 5 belongs to targets.
  Vocab vocab = WithRules({{.id = 3, .machine = kNorthOnly},
                           {.id = 4,
                            .machine = R"({"kind":"default_filter","filter":{"column":"nowhere",)"
                                       R"("op":"=","values":["x"]}})"},
                           {.id = 5,
                            .machine = R"({"kind":"default_filter","table":"targets",)"
                                       R"("filter":{"column":"month","op":"is_null"}})"}});
  Choices choices{.table = "sales"};
  EXPECT_EQ(ApplyRules(vocab, choices, kRulesCalendar), std::vector<int64_t>{3});
  ASSERT_EQ(choices.filters.size(), 1u);
  EXPECT_EQ(choices.filters[0].from, "rule");
  EXPECT_EQ(choices.filters[0].rule_id, 3);

  // "Region" differs in case from the rule's "region" and still counts as the same column, so the
  // question's own filter wins.
  Choices filtered{.table = "sales", .filters = {{.column = "Region", .op = "=", .values = {"S"}}}};
  EXPECT_TRUE(ApplyRules(vocab, filtered, kRulesCalendar).empty());
  Choices unknown{.table = "nowhere"};
  EXPECT_TRUE(ApplyRules(vocab, unknown, kRulesCalendar).empty());
}

TEST(ApplyRules, DefaultPeriodOnlyWhereAPeriodFits) {
  // Rule 8 sets the period and is the only id returned. "All time" puts no limit on the dates, so
  // rule 9 is not reported, even when it stands alone as below.
  Vocab vocab =
      WithRules({{.id = 8, .machine = R"({"kind":"default_period","phrase":"last month"})"},
                 {.id = 9, .machine = R"({"kind":"default_period","phrase":"all time"})"}});
  Choices choices{.table = "sales", .output = "number"};
  EXPECT_EQ(ApplyRules(vocab, choices, kRulesCalendar), std::vector<int64_t>{8});
  ASSERT_TRUE(choices.period);
  EXPECT_EQ(choices.period->start, "2025-05-01");
  EXPECT_EQ(choices.period->from, "rule");

  Choices list{.table = "sales", .output = "list"};
  EXPECT_TRUE(ApplyRules(vocab, list, kRulesCalendar).empty());
  Choices all_time_only{.table = "sales", .output = "number"};
  EXPECT_TRUE(
      ApplyRules(
          WithRules({{.id = 9, .machine = R"({"kind":"default_period","phrase":"all time"})"}}),
          all_time_only, kRulesCalendar)
          .empty());

  // Removes order_date, the second column of sales. The targets table still has a date, which
  // shows that only the table asked about decides whether a period fits.
  VocabInputs undated = testing::SalesInputs();
  undated.snapshot.catalog.tables[0].columns.erase(
      undated.snapshot.catalog.tables[0].columns.begin() + 1);
  undated.rules = {{.id = 8, .machine = R"({"kind":"default_period","phrase":"last month"})"}};
  Choices no_dates{.table = "sales", .output = "number"};
  EXPECT_TRUE(ApplyRules(BuildVocab(undated), no_dates, kRulesCalendar).empty());
}

}  // namespace
}  // namespace ks::answer
