/*
 * Checks the ready-made question cards and the decisions behind them. MainMeasure picks the number
 * the cards are about, DataCalendars moves "today" back when the data is old, and Covered tells
 * whether the data reaches far enough back for a period. Templates brings these together and drops
 * the cards that the vocabulary cannot support. The dates are fixed, so the expected periods can
 * be worked out by hand.
 */
#include "answer/assembly/templates.h"

#include <gtest/gtest.h>

#include "sales_vocab.h"

namespace ks::answer {
namespace {

// With a financial year from April and today on 15 June 2025, the current quarter is April to June
// 2025 and the last full one is January to March 2025.
const Calendar kTemplatesCalendar{.fy_start = 4, .today = absl::CivilDay(2025, 6, 15)};

// Reduces the cards to their ids, so that one comparison checks both which cards exist and their
// order.
std::vector<std::string> Ids(const std::vector<TemplateCard>& cards) {
  std::vector<std::string> out;
  for (const TemplateCard& card : cards) out.push_back(card.id);
  return out;
}

TEST(MainMeasure, DictionaryThenPublishedThenMoneyByName) {
  VocabInputs in = testing::SalesInputs();
  Vocab vocab = BuildVocab(in);
  std::optional<MainMeasureOf> main = MainMeasure(vocab);
  ASSERT_TRUE(main);
  EXPECT_EQ(main->table->ref, "sales");
  EXPECT_EQ(main->measure.column, "amount");
  EXPECT_EQ(main->measure.agg, "sum");
  EXPECT_EQ(main->measure.from, "default");

  // "Ghost" names a table that is not in the catalog, so it is passed over and the second measure,
  // id 12, is taken. A published measure beats the default choice of sales.amount.
  in.measures = {{.id = 11, .name = "Ghost", .table_ref = "nowhere"},
                 {.id = 12, .name = "Revenue", .table_ref = "targets"}};
  vocab = BuildVocab(in);
  main = MainMeasure(vocab);
  ASSERT_TRUE(main);
  EXPECT_EQ(main->table->ref, "targets");
  EXPECT_EQ(main->measure.measure_id, 12);
  EXPECT_EQ(main->measure.from, "dictionary");

  // Both marks below are on the sales table and compete with the published measure on targets.
  // This one comes first in the list but is hidden from chat.
  in.dictionary.push_back({.table_ref = "sales",
                           .column = "qty",
                           .shown_in_chat = false,
                           .role = "measure",
                           .is_main = true});
  in.dictionary.push_back(
      {.table_ref = "sales", .column = "unit_price", .role = "measure", .is_main = true});
  // The vocabulary is built again after each change to the inputs, and the main measure is looked
  // up again from the new one.
  vocab = BuildVocab(in);
  main = MainMeasure(vocab);
  ASSERT_TRUE(main);
  EXPECT_EQ(main->measure.column, "unit_price");  // the hidden main mark is passed over
  EXPECT_EQ(main->measure.from, "dictionary");
}

TEST(MainMeasure, MoneyScores) {
  VocabInputs in;
  // Three number columns compete here. The expected one stands last, so the choice comes from the
  // score of the name and not from the column order.
  in.snapshot.catalog.tables = {
      {.name = "ledger",
       .row_estimate = 10,
       .columns = {testing::Col("day", "date"), testing::Col("branch", "text"),
                   testing::Col("balance_due_inr", "number"),
                   testing::Col("unit_price_inr", "number"),
                   testing::Col("net_sales_inr", "number")}}};
  in.samples = {{"ledger.branch", {"A", "B"}}};
  Vocab vocab = BuildVocab(in);
  std::optional<MainMeasureOf> main = MainMeasure(vocab);
  ASSERT_TRUE(main);
  EXPECT_EQ(main->measure.column, "net_sales_inr");

  // A view wins an equal score over a larger table; a score of 0 or less is never chosen.
  in.snapshot.catalog.tables = {
      {.name = "big",
       .row_estimate = 100,
       .columns = {testing::Col("day", "date"), testing::Col("amount", "number")}},
      {.name = "v",
       .kind = "view",
       .row_estimate = 1,
       .columns = {testing::Col("day", "date"), testing::Col("amount", "number")}},
      {.name = "owed",
       .row_estimate = 1000,
       .columns = {testing::Col("day", "date"), testing::Col("outstanding", "number")}}};
  // The samples belonged to the ledger table, which is no longer in the catalog.
  in.samples.clear();
  vocab = BuildVocab(in);
  main = MainMeasure(vocab);
  ASSERT_TRUE(main);
  // Tables big and v hold the same columns, so they score the same; v wins with 1 row against 100.
  // The 1000 rows of owed do not help it.
  EXPECT_EQ(main->table->ref, "v");
  // With owed as the only table, nothing scores above 0 and the result is empty, not a poor last
  // choice.
  in.snapshot.catalog.tables.resize(0);
  in.snapshot.catalog.tables.push_back(
      {.name = "owed",
       .columns = {testing::Col("day", "date"), testing::Col("outstanding", "number")}});
  EXPECT_FALSE(MainMeasure(BuildVocab(in)));
}

TEST(DataCalendars, MoveOnlyForDataBeforeTheCurrentQuarter) {
  // 20 April 2025 lies in the current quarter, so today stays as it is. The same holds below when
  // the latest date is unknown.
  DataCalendarPair same = DataCalendars(kTemplatesCalendar, absl::CivilDay(2025, 4, 20));
  EXPECT_FALSE(same.moved);
  EXPECT_EQ(same.first.Today(), kTemplatesCalendar.Today());
  EXPECT_FALSE(DataCalendars(kTemplatesCalendar, std::nullopt).moved);

  // The data ends inside October to December 2024. The first calendar stands on 1 January 2025,
  // the day after that quarter, so "last quarter" means the quarter with the data. The second
  // stands on the last day of data, for periods that run "so far".
  DataCalendarPair moved = DataCalendars(kTemplatesCalendar, absl::CivilDay(2024, 11, 20));
  EXPECT_TRUE(moved.moved);
  EXPECT_EQ(moved.first.Today(), absl::CivilDay(2025, 1, 1));
  EXPECT_EQ(moved.second.Today(), absl::CivilDay(2024, 11, 20));
  // Moving the day must keep the start of the financial year, or the quarters and years would
  // shift too.
  EXPECT_EQ(moved.first.FYStart(), 4);
}

TEST(Covered, DataMustBeginWithinATenth) {
  // The end is exclusive: 31 + 28 + 31 = 90 days, so the data may begin up to 9 days late. 10
  // January is 9 days after the start and passes; 11 January is 10 days after it and fails.
  Period ninety{.start = "2025-01-01", .end = "2025-04-01"};
  EXPECT_TRUE(Covered(ninety, absl::CivilDay(2025, 1, 10)));
  EXPECT_FALSE(Covered(ninety, absl::CivilDay(2025, 1, 11)));
  // An unknown first day counts as covered, and so does a period without an end, even when the
  // data begins two months after its start.
  EXPECT_TRUE(Covered(ninety, std::nullopt));
  EXPECT_TRUE(Covered(Period{.start = "2025-01-01"}, absl::CivilDay(2025, 3, 1)));
}

TEST(Templates, SixCardsWithCheckedChoices) {
  Vocab vocab = testing::SalesVocab();
  // Both dates of the data are unknown, so the calendar is not moved and no comparison is dropped
  // for lack of coverage.
  std::vector<TemplateCard> cards =
      Templates(vocab, kTemplatesCalendar, std::nullopt, std::nullopt);
  EXPECT_EQ(Ids(cards), (std::vector<std::string>{"winning", "changed", "slipping", "compare",
                                                  "trend", "lookup"}));
  const TemplateCard& winning = cards[0];
  EXPECT_EQ(winning.title, "Who's winning");
  EXPECT_EQ(winning.choices.groupings[0].column, "region");
  EXPECT_EQ(winning.choices.top->n, 5);
  EXPECT_EQ(winning.choices.period->start, "2025-01-01");
  EXPECT_EQ(winning.choices.table_from, "default");
  EXPECT_EQ(winning.choices.output_from, "user");
  EXPECT_FALSE(winning.question.empty());
  // The slipping card sorts upwards, to show the lowest values first.
  EXPECT_TRUE(cards[2].choices.top->asc);
  EXPECT_EQ(cards[3].choices.compare->start, "2024-01-01");  // a year earlier
  EXPECT_EQ(cards[4].choices.groupings[0].grain, "month");
  EXPECT_EQ(cards[5].choices.output, "number");
  EXPECT_EQ(ToJson(cards[0])["choices"]["table"], "sales");
}

TEST(Templates, NoGroupingsGiveAtMostCompareTrendAndLookup) {
  VocabInputs in = testing::SalesInputs();
  in.samples.clear();
  // Without samples and without the third column there is nothing left to group by, so winning,
  // changed and slipping drop out and the other three keep their order.
  in.snapshot.catalog.tables[0].columns.erase(in.snapshot.catalog.tables[0].columns.begin() + 2);
  std::vector<TemplateCard> cards =
      Templates(BuildVocab(in), kTemplatesCalendar, std::nullopt, std::nullopt);
  EXPECT_EQ(Ids(cards), (std::vector<std::string>{"compare", "trend", "lookup"}));
  // A single text column gives neither a number nor a date, so there are no cards at all.
  in.snapshot.catalog.tables = {{.name = "t", .columns = {testing::Col("x", "text")}}};
  EXPECT_TRUE(Templates(BuildVocab(in), kTemplatesCalendar, std::nullopt, std::nullopt).empty());
}

TEST(Templates, OldDataIsDescribedAsOfItsLastQuarter) {
  Vocab vocab = testing::SalesVocab();
  // Data from 20 Mar 2024 to 20 Nov 2024; today is in June 2025.
  std::vector<TemplateCard> cards = Templates(
      vocab, kTemplatesCalendar, absl::CivilDay(2024, 11, 20), absl::CivilDay(2024, 3, 20));
  ASSERT_EQ(cards[0].id, "winning");
  const Period& last_quarter = *cards[0].choices.period;
  EXPECT_EQ(last_quarter.start, "2024-10-01");
  EXPECT_EQ(last_quarter.end, "2025-01-01");
  // The period is stored as fixed dates and its phrase is its own label. A phrase such as "last
  // quarter", worked out again from June 2025, would mean January to March 2025, where this data
  // has no rows.
  EXPECT_FALSE(last_quarter.relative);
  EXPECT_EQ(last_quarter.phrase, last_quarter.label);
  // The quarter before (Jul-Sep 2024) is covered: the change card compares quarters.
  EXPECT_EQ(cards[1].choices.compare->start, "2024-07-01");
  // The year-earlier quarter is not covered: the compare card takes the change pair.
  EXPECT_EQ(cards[3].choices.compare->start, "2024-07-01");
  // The trend starts on the first of the month after the data's first day (the 20th).
  EXPECT_EQ(cards[4].choices.period->start, "2024-04-01");
  EXPECT_EQ(cards[4].choices.period->kind, "range");
  // "so far" runs to the data's last day.
  EXPECT_EQ(cards[5].choices.period->start, "2024-04-01");
}

TEST(Templates, DataStartingMidQuarterComparesMonths) {
  Vocab vocab = testing::SalesVocab();
  // Data from 15 Feb 2025 to 10 Jun 2025: the quarter before last (Jan-Mar) is not covered.
  std::vector<TemplateCard> cards = Templates(
      vocab, kTemplatesCalendar, absl::CivilDay(2025, 6, 10), absl::CivilDay(2025, 2, 15));
  // The data reaches the current quarter, so today stays 15 June and May is the last full month.
  // It is compared with April, which begins after the first day of data, 15 February.
  EXPECT_EQ(cards[1].choices.period->start, "2025-05-01");
  EXPECT_EQ(cards[1].choices.compare->start, "2025-04-01");
  EXPECT_EQ(cards[2].choices.compare->start, "2025-04-01");
}

}  // namespace
}  // namespace ks::answer
