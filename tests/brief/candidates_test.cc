// The candidate home cards of one table.
#include "brief/candidates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "home_fixture.h"

namespace ks::brief {
namespace {

// Checks which home cards a table offers, with what scores, titles and query choices, without
// loading any rows. Make builds a vocabulary from hand-written columns, profiles its first table,
// sets the span of the data by hand and asks for the candidates. The result keeps the vocabulary
// beside the candidates, and tests look cards up by kind or compare the whole list in order. Most
// tests run a table of cases, changing the columns, the span or whether the table is the main one.
struct Made {
  answer::Vocab vocab;
  std::vector<Candidate> candidates;

  // Returns the first match, or null when the kind was not offered. The pointer leads into this
  // object's list, so the object must outlive it; tests keep it in a named variable for that
  // reason.
  const Candidate* Find(std::string_view kind) const {
    for (const Candidate& candidate : candidates) {
      if (candidate.card.kind == kind) return &candidate;
    }
    return nullptr;
  }
  // Keeps order and duplicates, so a kind offered twice shows up twice.
  std::vector<std::string> Kinds() const {
    std::vector<std::string> out;
    for (const Candidate& candidate : candidates) out.push_back(candidate.card.kind);
    return out;
  }
};

// The candidates of the vocabulary's first table, profiled as the main table or not, with data
// from `earliest` to 28 October 2025.
Made Make(std::vector<answer::VTable> tables, bool main = true,
          absl::CivilDay earliest = absl::CivilDay(2024, 1, 1)) {
  Made made{.vocab = HomeVocab(std::move(tables))};
  const answer::VTable& table = made.vocab.Tables()[0];
  // Passing the table itself as the main one, or null, is what separates the two profiles; the
  // scores depend on it.
  TableProfile profile = ProfileTable(made.vocab, table, main ? &table : nullptr, std::nullopt);
  // No rows exist to read a span from, so both ends are written in after profiling and before the
  // candidates are made, which depend on them.
  profile.latest = absl::CivilDay(2025, 10, 28);
  profile.earliest = earliest;
  made.candidates =
      Candidates(CardEnv{.vocab = &made.vocab, .calendar = NovemberCalendar()}, profile);
  return made;
}

TEST(CardKindsTest, TwentyKindsWithTheirTexts) {
  EXPECT_EQ(CardKinds().size(), 20u);
  const CardKind* winning = FindCardKind("winning");
  ASSERT_NE(winning, nullptr);
  EXPECT_EQ(winning->title, "Who's winning?");
  EXPECT_EQ(winning->base_score, 100);
  EXPECT_EQ(FindCardKind("status_share")->icon, "alert");
  // An unknown kind gives null, not an empty entry.
  EXPECT_EQ(FindCardKind("nothing"), nullptr);
}

TEST(CandidatesTest, ASalesTableOffersEveryKindThatApplies) {
  const Made made = Make({SalesTable()});
  // No overdue card without a due date; no geo card when the regions are the main grouping;
  // no top customers when the only customer column is personal.
  EXPECT_EQ(made.Kinds(), (std::vector<std::string>{
                              "winning", "trend", "lookup", "changed", "slipping", "compare",
                              "status_share", "best_sellers", "slow_movers", "by_person", "versus",
                              "aov", "avg_price", "mix", "best_month", "units", "orders"}));
  for (const Candidate& candidate : made.candidates) {
    SCOPED_TRACE(candidate.card.kind);
    for (const answer::Grouping& grouping : candidate.card.choices.groupings) {
      EXPECT_NE(grouping.column, "customer_email");
    }
    EXPECT_EQ(candidate.card.source_id, 3);
    EXPECT_EQ(candidate.card.table, "sales");
    // The candidate's group and the card's group are either both set or both empty. They differ in
    // form: for the winning card the first is "sales|region", with the table, and the second just
    // "region".
    EXPECT_EQ(candidate.group.empty(), candidate.card.group.empty());
  }

  const HomeCard& winning = made.Find("winning")->card;
  EXPECT_EQ(winning.score, 109);  // 100, 4 for the main grouping, 5 for money with a date
  EXPECT_EQ(winning.title, "Who's winning?");
  EXPECT_EQ(winning.subtitle, "Top regions by Amount, Jul–Sep 2025");
  EXPECT_EQ(winning.choices.top->n, 5);
  EXPECT_EQ(winning.choices.groupings[0].from, "user");
  EXPECT_EQ(made.Find("winning")->group, "sales|region");

  const HomeCard& versus = made.Find("versus")->card;
  EXPECT_EQ(versus.title, "Online vs Store");
  EXPECT_EQ(versus.score, 89);  // 80, 4 for a channel, 5
  EXPECT_EQ(versus.choices.output, "share");

  const HomeCard& status = made.Find("status_share")->card;
  EXPECT_EQ(status.title, "What share was cancelled?");
  // Counting distinct order ids means an order spread over several rows counts once in the share.
  EXPECT_EQ(status.choices.measures[0].agg, "count_distinct");
  EXPECT_EQ(status.choices.measures[0].column, "order_id");

  const HomeCard& slipping = made.Find("slipping")->card;
  EXPECT_EQ(slipping.group, "product");
  EXPECT_TRUE(slipping.choices.top->asc);
  // Slipping is measured against the same quarter a year before, July 2024, and not the quarter
  // just before. The default earliest day of 1 January 2024 is early enough to cover it.
  EXPECT_EQ(slipping.choices.compare->start, "2024-07-01");

  EXPECT_EQ(made.Find("best_sellers")->card.choices.measures[0].column, "qty");
  EXPECT_TRUE(made.Find("slow_movers")->card.choices.top->asc);
  EXPECT_EQ(made.Find("mix")->card.group, "region");  // nothing else has 3 to 12 values
  // The order value divides by orders and the price by quantity, so the two averages differ only
  // in their divisor: "per" names an id column, "over" a number column.
  EXPECT_EQ(made.Find("aov")->card.choices.measures[0].per, "order_id");
  EXPECT_EQ(made.Find("avg_price")->card.choices.measures[0].over, "qty");
  EXPECT_EQ(made.Find("best_month")->card.choices.top->n, 24);
}

TEST(CandidatesTest, ARowCountOrAnAverageKeepsFewKinds) {
  struct Case {
    std::string name;
    answer::VTable table;
    bool main;
    std::vector<std::string> kinds;
    std::vector<int> scores;
  };
  // With no number column there is nothing to add up, so the cards count rows.
  const std::vector<answer::VColumn> orders = {TextColumn("city", "", {"A", "B", "C"}),
                                               DateColumn("placed_on")};
  std::vector<answer::VColumn> prices = orders;
  prices.push_back(NumberColumn("unit_price", "price"));
  // The first two cases differ only in whether the table is the main one, and every score drops by
  // 15: 75 to 60, 71 to 56, 47 to 32 and 51 to 36.
  const Case cases[] = {
      {"rows counted on the main table",
       HomeTable("orders", orders),
       true,
       {"winning", "trend", "lookup", "mix"},
       {75, 71, 47, 51}},
      {"rows counted on another table",
       HomeTable("orders", orders),
       false,
       {"winning", "trend", "lookup", "mix"},
       {60, 56, 32, 36}},
      // Nor a mix: a share of averages means nothing.
      {"an average price has no trend",
       HomeTable("prices", prices),
       true,
       {"winning", "lookup"},
       {75, 47}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Made made = Make({c.table}, c.main);
    EXPECT_EQ(made.Kinds(), c.kinds);
    // Bounded by both lists, so a wrong number of candidates fails on the kinds above without
    // reading past the scores.
    for (size_t i = 0; i < made.candidates.size() && i < c.scores.size(); ++i) {
      const HomeCard& card = made.candidates[i].card;
      EXPECT_EQ(card.score, c.scores[i]) << card.kind;
      // Only the trend keeps the date here. The other cards carry no period or date column even
      // though the table has a date, and their "period" parameter must exist but be empty, since
      // at() throws on a missing key.
      if (card.kind != "trend") {
        EXPECT_FALSE(card.choices.period.has_value()) << card.kind;
        EXPECT_EQ(card.choices.date_column, "") << card.kind;
        EXPECT_EQ(card.params.at("period"), "") << card.kind;
      }
    }
  }
  const Made counted = Make({HomeTable("orders", orders)});
  EXPECT_EQ(counted.Find("lookup")->card.subtitle, "Number of orders");
  EXPECT_EQ(counted.Find("mix")->card.subtitle, "Number of orders by city");
}

TEST(CandidatesTest, ChangeCardsFollowTheData) {
  struct Case {
    std::string name;
    absl::CivilDay earliest;
    std::string changed_start;  // "" when no changed or compare card is made
  };
  // The data ends on 28 October 2025, so the last full quarter is July to September and needs
  // April to June before it. Starting on 15 June leaves that gap, so the cards turn to October
  // against September. Starting on 20 September cuts into September too, and no change card is
  // left.
  const Case cases[] = {
      {"quarters", absl::CivilDay(2024, 1, 1), "2025-07-01"},
      {"months when the quarter before is not covered", absl::CivilDay(2025, 6, 15), "2025-10-01"},
      {"none when the month before is not covered either", absl::CivilDay(2025, 9, 20), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Made made = Make({SalesTable()}, true, c.earliest);
    const Candidate* changed = made.Find("changed");
    const Candidate* compare = made.Find("compare");
    if (c.changed_start.empty()) {
      EXPECT_EQ(changed, nullptr);
      EXPECT_EQ(compare, nullptr);
      // Slipping needs even older data, so it goes as well.
      EXPECT_EQ(made.Find("slipping"), nullptr);
      continue;
    }
    ASSERT_NE(changed, nullptr);
    ASSERT_NE(compare, nullptr);
    EXPECT_EQ(changed->card.choices.period->start, c.changed_start);
    EXPECT_EQ(compare->card.choices.period->start, c.changed_start);
    EXPECT_EQ(compare->card.choices.compare->from, "user");
  }
}

TEST(CandidatesTest, OverdueCards) {
  answer::VColumn due = DateColumn("due_on", "due_date");
  due.chat = "Due date";
  // "Unpaid" and "Partially paid" contain the word "paid" but still owe money, so only "Paid" and
  // "Closed" may end up in the excluded values.
  const std::vector<std::string> states = {"Paid", "Unpaid", "Partially paid", "Closed", "Open"};
  const Made plain =
      Make({HomeTable("bills", {due, NumberColumn("amount", "money"), DateColumn("billed_on")})});
  const Candidate* bare = plain.Find("overdue");
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->card.choices.output, "number");
  EXPECT_EQ(bare->card.subtitle, "Amount past its due date");
  EXPECT_FALSE(bare->card.choices.period.has_value());
  EXPECT_EQ(bare->card.choices.date_column, "");
  ASSERT_EQ(bare->card.choices.filters.size(), 1u);
  // Strictly before: a bill due on the last data day is not yet overdue.
  EXPECT_EQ(bare->card.choices.filters[0].op, "<");
  // The data ends before today, so overdue is counted from its last day.
  EXPECT_EQ(bare->card.choices.filters[0].values[0], "2025-10-28");

  // A customer column with 30 values turns the single number into a ranking of ten, and the status
  // column adds a second filter that leaves out settled bills.
  const Made settled = Make({HomeTable(
      "bills", {due, NumberColumn("amount", "money"), TextColumn("status", "status", states),
                TextColumn("customer", "customer", Numbered(30, "C")), DateColumn("billed_on")})});
  const Candidate* grouped = settled.Find("overdue");
  ASSERT_NE(grouped, nullptr);
  EXPECT_EQ(grouped->card.choices.output, "ranking");
  EXPECT_EQ(grouped->card.group, "customer");
  EXPECT_EQ(grouped->card.choices.top->n, 10);
  ASSERT_EQ(grouped->card.choices.filters.size(), 2u);
  EXPECT_EQ(grouped->card.choices.filters[1].op, "not_in");
  EXPECT_EQ(grouped->card.choices.filters[1].values,
            (std::vector<nlohmann::json>{"Paid", "Closed"}));

  // When there is a paid date, an empty one marks the bill as open. It takes the place of the
  // status filter, so there are still two filters and not three.
  const Made paid = Make(
      {HomeTable("bills", {due, DateColumn("paid_on", "paid_date"), NumberColumn("amount", "money"),
                           TextColumn("status", "status", states)})});
  const answer::Choices& choices = paid.Find("overdue")->card.choices;
  ASSERT_EQ(choices.filters.size(), 2u);
  EXPECT_EQ(choices.filters[1].column, "paid_on");
  EXPECT_EQ(choices.filters[1].op, "is_null");
}

TEST(CandidatesTest, VersusAndMixColumns) {
  const answer::VColumn money = NumberColumn("amount", "money");
  const answer::VColumn day = DateColumn("day");
  struct Case {
    std::string name;
    std::vector<answer::VColumn> columns;
    std::string versus, mix;  // the grouping of each card, "" when none
  };
  // A versus card needs a column of exactly two real values, so "Online" with "Other" gives none.
  // A mix needs 3 to 12 values: in the first case the channel has only two, and in the second the
  // currency has three but is passed over for the region. In the last case both "kind" and "mode"
  // have two values, and the earlier column wins.
  const Case cases[] = {
      {"a catch-all second value gives no versus",
       {TextColumn("channel", "channel", {"Online", "Other"}), money, day},
       "",
       ""},
      {"a currency column is never mixed",
       {TextColumn("region", "", {"N", "S", "E", "W"}),
        TextColumn("currency", "", {"INR", "USD", "EUR"}), money, day},
       "",
       "region"},
      {"another column of 3 to 12 values before the main grouping",
       {TextColumn("region", "", {"N", "S", "E", "W"}),
        TextColumn("tier", "category", {"A", "B", "C"}), money, day},
       "",
       "tier"},
      {"one versus card per table",
       {TextColumn("region", "", {"N", "S", "E"}), TextColumn("kind", "", {"New", "Repeat"}),
        TextColumn("mode", "", {"Cash", "Card"}), money, day},
       "kind",
       "region"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Made made = Make({HomeTable("t", c.columns)});
    const Candidate* versus = made.Find("versus");
    const Candidate* mix = made.Find("mix");
    EXPECT_EQ(versus == nullptr ? "" : versus->card.group, c.versus);
    EXPECT_EQ(mix == nullptr ? "" : mix->card.group, c.mix);
    const std::vector<std::string> kinds = made.Kinds();
    // Find stops at the first match, so only a count can show a second versus card.
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "versus"), c.versus.empty() ? 0 : 1);
  }
}

}  // namespace
}  // namespace ks::brief
