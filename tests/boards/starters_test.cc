// Starter boards from a source's kept home cards: the order for each audience, the limits of
// the numbers and charts rows, the starters too thin to offer, the widths of the numbers row,
// and the tiles aligned on one period with the numbers compared with the period before.
#include "boards/starters.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "answer/check.h"

namespace ks::boards {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

answer::Vocab Shop() {
  answer::VocabInputs in;
  in.source_id = 9;
  in.source_name = "Shop";
  in.snapshot.catalog.tables = {
      {.name = "Sales",
       .columns = {{.name = "order_date", .kind = "date"},
                   {.name = "region", .kind = "text"},
                   {.name = "amount", .kind = "number"}}},
  };
  return answer::BuildVocab(in);
}

const answer::Calendar kCalendar{.fy_start = 4, .today = absl::CivilDay(2025, 6, 15)};

answer::Period Month(std::string start, std::string end) {
  return {.start = std::move(start), .end = std::move(end), .from = "user"};
}

answer::Choices Amount(std::optional<answer::Period> period = std::nullopt) {
  return {.table = "Sales",
          .measures = {{.column = "amount", .agg = "sum", .from = "user"}},
          .date_column = "order_date",
          .period = std::move(period)};
}

std::map<std::string, StarterCard> CardsOf(const std::vector<std::string>& kinds) {
  std::map<std::string, StarterCard> cards;
  for (const std::string& kind : kinds) {
    cards[kind] = {.kind = kind, .title = kind + " title", .question = kind, .choices = Amount()};
  }
  return cards;
}

std::vector<std::string> CardKinds(const Starter& starter) {
  std::vector<std::string> kinds;
  for (const StarterTile& tile : starter.tiles) kinds.push_back(tile.card_kind);
  return kinds;
}

const Starter* Find(const std::vector<Starter>& starters, std::string_view kind) {
  for (const Starter& starter : starters) {
    if (starter.kind == kind) return &starter;
  }
  return nullptr;
}

TEST(Starters, OrderForAudience) {
  const std::vector<std::string_view> overview = StarterKinds()[0].card_kinds;
  const std::vector<std::string_view> sales = OrderForAudience(overview, "sales");
  EXPECT_THAT(std::vector<std::string_view>(sales.begin(), sales.begin() + 4),
              ElementsAre("winning", "geo", "lookup", "aov"));
  EXPECT_THAT(OrderForAudience(overview, "board"), ElementsAreArray(overview));
  EXPECT_THAT(OrderForAudience(overview, ""), ElementsAreArray(overview));
  EXPECT_THAT(OrderForAudience({"orders", "trend", "overdue", "lookup"}, "finance"),
              ElementsAre("lookup", "overdue", "orders", "trend"));
}

TEST(Starters, RowsLimitsAndAudience) {
  const auto cards = CardsOf({"lookup", "aov", "orders", "compare", "units", "avg_price", "winning",
                              "geo", "trend", "changed", "mix"});
  const std::vector<Starter> starters = Starters(cards, "Sales", Shop(), kCalendar);
  const Starter* overview = Find(starters, "overview");
  ASSERT_NE(overview, nullptr);
  EXPECT_EQ(overview->audience, "sales");
  // Numbers first, in the starter's order (the first four of six); then the charts the audience
  // wants first.
  EXPECT_THAT(CardKinds(*overview), ElementsAre("lookup", "aov", "orders", "compare", "winning",
                                                "geo", "trend", "changed"));
  EXPECT_EQ(overview->tiles[0].kind, "number");
  EXPECT_EQ(overview->tiles[4].kind, "chart");
  EXPECT_EQ(overview->tiles[4].width, 2);

  // Without preferences each starter keeps its own order.
  const std::vector<Starter> unordered = Starters(cards, "", Shop(), kCalendar);
  const Starter* plain = Find(unordered, "overview");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->audience, "");
  EXPECT_THAT(CardKinds(*plain), ElementsAre("lookup", "aov", "orders", "compare", "trend",
                                             "winning", "changed", "mix"));

  EXPECT_THAT(Starters(CardsOf({"lookup", "trend", "geo"}), "", Shop(), kCalendar), IsEmpty())
      << "three cards fill no starter";
}

TEST(Starters, WidthsOfTheNumbersRow) {
  struct Case {
    std::vector<std::string> kinds;
    std::vector<int> widths;
  };
  const Case cases[] = {
      {{"lookup", "trend", "winning", "mix"}, {4, 2, 2, 2}},
      {{"lookup", "aov", "trend", "winning"}, {2, 2, 2, 2}},
      {{"lookup", "aov", "orders", "trend"}, {2, 1, 1, 2}},
      {{"lookup", "aov", "orders", "compare"}, {1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    const std::vector<Starter> starters = Starters(CardsOf(c.kinds), "", Shop(), kCalendar);
    const Starter* overview = Find(starters, "overview");
    ASSERT_NE(overview, nullptr) << c.kinds[1];
    std::vector<int> widths;
    for (const StarterTile& tile : overview->tiles) widths.push_back(tile.width);
    EXPECT_EQ(widths, c.widths) << c.kinds[1] << " " << c.kinds[2];
  }
}

TEST(Starters, DesignedAlignsPeriodsAndComparesNumbers) {
  const answer::Vocab shop = Shop();
  const answer::Period may = Month("2025-05-01", "2025-06-01");
  std::vector<StarterTile> tiles = {
      {.card_kind = "lookup", .question = "q1", .kind = "number", .choices = Amount(may)},
      {.card_kind = "geo", .question = "q2", .choices = Amount(Month("2025-04-01", "2025-05-01"))},
      {.card_kind = "mix", .question = "q3", .choices = Amount()},
  };
  tiles[2].choices.groupings = {{.column = "region", .from = "user"}};
  Designed(tiles, shop, kCalendar);
  // The number compares with April, the month before.
  ASSERT_TRUE(tiles[0].choices.compare.has_value());
  EXPECT_EQ(tiles[0].choices.compare->start, "2025-04-01");
  EXPECT_EQ(tiles[0].choices.compare->end, "2025-05-01");
  EXPECT_EQ(tiles[0].choices.output, "comparison");
  EXPECT_NE(tiles[0].question, "q1");
  // The chart takes the board's period; a tile without a period keeps its question.
  ASSERT_TRUE(tiles[1].choices.period.has_value());
  EXPECT_EQ(tiles[1].choices.period->start, "2025-05-01");
  EXPECT_NE(tiles[1].question, "q2");
  EXPECT_FALSE(tiles[2].choices.period.has_value());
  EXPECT_EQ(tiles[2].question, "q3");
}

TEST(Starters, DesignedKeepsWhatCannotBeAligned) {
  const answer::Vocab shop = Shop();
  // Over time and already compared: no plain period to align on, each keeps its own.
  answer::Choices by_month = Amount(Month("2025-01-01", "2025-06-01"));
  by_month.groupings = {{.column = "order_date", .grain = "month", .from = "user"}};
  answer::Choices compared = Amount(Month("2025-05-01", "2025-06-01"));
  compared.compare = Month("2024-05-01", "2024-06-01");
  // A number whose period has no period before it keeps its choices without a comparison.
  answer::Choices open = Amount(answer::Period{.phrase = "all time", .from = "user"});
  std::vector<StarterTile> tiles = {
      {.card_kind = "trend", .choices = by_month},
      {.card_kind = "compare", .kind = "number", .choices = compared},
      {.card_kind = "lookup", .question = "q", .kind = "number", .choices = open},
  };
  Designed(tiles, shop, kCalendar);
  EXPECT_EQ(tiles[0].choices.period->start, "2025-01-01");
  EXPECT_EQ(tiles[1].choices.period->start, "2025-05-01");
  EXPECT_EQ(tiles[1].choices.compare->start, "2024-05-01");
  EXPECT_FALSE(tiles[2].choices.compare.has_value());
}

}  // namespace
}  // namespace ks::boards
