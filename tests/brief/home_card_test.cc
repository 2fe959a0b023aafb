/*
 * Checks how MergeHomeCards joins the card lists of several sources into one page of at most n
 * cards. The cards carry just a source, a kind and a score, and Order turns the result into short
 * strings, so each case reads as the expected order.
 */
#include "brief/home_card.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ks::brief {
namespace {

HomeCard Card(int64_t source, std::string kind, int score) {
  return HomeCard{.kind = std::move(kind), .source_id = source, .score = score};
}

// "source:kind" of each card, in order.
std::vector<std::string> Order(const std::vector<HomeCard>& cards) {
  std::vector<std::string> out;
  for (const HomeCard& card : cards)
    out.push_back(std::to_string(card.source_id) + ":" + card.kind);
  return out;
}

TEST(MergeHomeCardsTest, Cases) {
  struct Case {
    std::string name;
    std::vector<std::vector<HomeCard>> lists;
    size_t n;
    std::vector<std::string> order;
  };
  // In the second case the second "top" counts as 80 − 40 = 40 and drops behind "status" with 45.
  // In the third, the card scoring 10 takes a place from one scoring 99, because each source is
  // served first.
  const Case cases[] = {
      {"one source, best first",
       {{Card(1, "trend", 50), Card(1, "top", 90)}},
       8,
       {"1:top", "1:trend"}},
      {"a repeated kind loses 40 per earlier card of that kind",
       {{Card(1, "top", 90), Card(1, "trend", 60)}, {Card(2, "top", 80), Card(2, "status", 45)}},
       8,
       {"1:top", "1:trend", "2:status", "2:top"}},
      {"every source gets its best card first",
       {{Card(1, "a", 100), Card(1, "b", 99), Card(1, "c", 98)}, {Card(2, "d", 10)}},
       2,
       {"1:a", "2:d"}},
      {"the rest fill up to n",
       {{Card(1, "a", 100), Card(1, "b", 99), Card(1, "c", 98)}, {Card(2, "d", 10)}},
       3,
       {"1:a", "1:b", "2:d"}},
      {"no lists", {}, 8, {}},
      {"n of zero", {{Card(1, "a", 100)}}, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Order(MergeHomeCards(c.lists, c.n)), c.order);
  }
}

TEST(MergeHomeCardsTest, CardsKeepTheirOwnScores) {
  const std::vector<HomeCard> merged =
      MergeHomeCards({{Card(1, "top", 90)}, {Card(2, "top", 80)}}, 8);
  ASSERT_EQ(merged.size(), 2u);
  // The penalty for a repeated kind affects the order alone; the stored score is not lowered to
  // 40.
  EXPECT_EQ(merged[1].score, 80);
}

}  // namespace
}  // namespace ks::brief
