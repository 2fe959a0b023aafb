/*
 * Tests how a board's settings are laid over a tile's choices, how they are read from and written
 * to JSON, and which ones are refused. No store or service is involved: WithSettings takes the
 * choices, the tile's id, a vocabulary and the settings, and returns the changed choices with the
 * names of the filters it skipped. SettingsOf and ToJson are tested as a pair, and CheckSettings
 * by the detail of the error it throws.
 */
#include "boards/settings.h"

#include <gtest/gtest.h>

namespace ks::boards {
namespace {

// A small vocabulary that has region but no channel, so one board filter finds its column and the
// other does not.
answer::Vocab OrdersVocab() {
  answer::Vocab vocab;
  answer::VTable table;
  table.ref = "orders";
  table.name = "orders";
  table.AddColumn({.name = "region"});
  table.AddColumn({.name = "amount"});
  vocab.AddTable(std::move(table));
  return vocab;
}

answer::Choices WithPeriod(std::string output, bool grouped) {
  answer::Choices choices{.v = 1, .table = "orders", .date_column = "order_date"};
  choices.measures.push_back({.column = "amount", .agg = "sum"});
  // Both the phrase and the origin differ from what the board sets, so a replaced period can be
  // told from one left alone.
  choices.period = answer::Period{.phrase = "this year", .relative = true, .from = "parser"};
  choices.output = std::move(output);
  if (grouped) choices.groupings.push_back({.column = "region"});
  return choices;
}

TEST(WithSettings, TheBoardPeriodAndComparisonReachOnlyTilesThatTakeThem) {
  const answer::Vocab vocab = OrdersVocab();
  // Tile 7 is listed as keeping its own period, and tile 1 is not. The calls below pass one of
  // these ids to choose the case.
  const Settings settings{.period = "last month", .compare = "previous period", .own = {7}};

  const Applied number = WithSettings(WithPeriod("number", false), 1, vocab, settings);
  EXPECT_EQ(number.choices->period->phrase, "last month");
  EXPECT_EQ(number.choices->period->from, "user");
  ASSERT_TRUE(number.choices->compare.has_value());
  EXPECT_EQ(number.choices->compare->phrase, "previous period");
  // A number with a comparison needs another output, so the two change together.
  EXPECT_EQ(number.choices->output, "comparison");

  const Applied grouped = WithSettings(WithPeriod("number", true), 1, vocab, settings);
  EXPECT_FALSE(grouped.choices->compare.has_value()) << "a tile with groupings gets no comparison";

  // The same choices under id 7 keep "this year", and they get no comparison from the board
  // either.
  const Applied own = WithSettings(WithPeriod("number", false), 7, vocab, settings);
  EXPECT_EQ(own.choices->period->phrase, "this year");
  EXPECT_FALSE(own.choices->compare.has_value());

  answer::Choices undated = WithPeriod("number", false);
  // Without a date column there is nothing to apply a period to, so the board's period is not put
  // in.
  undated.date_column.clear();
  EXPECT_EQ(WithSettings(undated, 1, vocab, settings).choices->period->phrase, "this year");
}

TEST(WithSettings, BoardFiltersApplyWhereTheTableHasTheColumnElseAreSkipped) {
  // Tile 1 keeps its own period here, yet the region filter below still reaches it: own holds back
  // the period and the comparison, not the filters.
  Settings settings{.own = {1}};
  settings.filters.push_back({.column = "region", .op = "eq", .values = {"North"}});
  settings.filters.push_back({.column = "channel", .op = "eq", .values = {"Web"}});
  const Applied applied = WithSettings(WithPeriod("number", false), 1, OrdersVocab(), settings);
  ASSERT_EQ(applied.choices->filters.size(), 1u);
  EXPECT_EQ(applied.choices->filters[0].column, "region");
  EXPECT_EQ(applied.choices->filters[0].from, "user");
  EXPECT_EQ(applied.skipped, std::vector<std::string>{"channel"});
}

TEST(BoardSettings, ReadLenientlyFromStoreAndRoundTrip) {
  // Text that cannot be parsed gives default settings and does not throw, so a board with damaged
  // settings can still be read.
  EXPECT_EQ(SettingsOf("not json").period, "");
  // Empty fields are left out of the JSON.
  EXPECT_EQ(ToJson(Settings{}).dump(), "{}");
  Settings settings{.period = "last month", .pages = {"A", "B"}, .own = {3}};
  settings.filters.push_back({.column = "region", .op = "eq", .values = {"North"}});
  const Settings back = SettingsOf(ToJson(settings).dump());
  EXPECT_EQ(back.period, "last month");
  EXPECT_EQ(back.pages, settings.pages);
  EXPECT_EQ(back.own, settings.own);
  ASSERT_EQ(back.filters.size(), 1u);
  EXPECT_EQ(back.filters[0].column, "region");
}

TEST(BoardSettings, CompareIsCheckedBeforeTheCounts) {
  // Returns the detail of the refusal, or an empty string when the settings are accepted.
  auto detail = [](const Settings& s) -> std::string {
    try {
      CheckSettings(s);
    } catch (const Error& e) {
      return e.detail();
    }
    return "";
  };
  // Both fields are wrong, so the message shows which check runs first. With a valid comparison,
  // the next call gets as far as the page count.
  EXPECT_EQ(detail({.compare = "last month", .pages = std::vector<std::string>(12, "p")}),
            "compare is previous period or same period last year");
  EXPECT_EQ(detail({.compare = "previous period", .pages = std::vector<std::string>(11, "p")}),
            "at most 10 pages and 5 filters");
  // A period of 61 characters is refused with the same message as too many pages.
  EXPECT_EQ(detail({.period = std::string(61, 'x')}), "at most 10 pages and 5 filters");
  // A page name of exactly 60 characters is still accepted.
  EXPECT_EQ(detail({.pages = {std::string(60, 'x')}}), "");
}

}  // namespace
}  // namespace ks::boards
