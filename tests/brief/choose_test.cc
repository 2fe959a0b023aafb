// Choosing and probing the home cards of a source, the table order and the fallback measure.
#include "brief/choose.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "brief/candidates.h"
#include "home_fixture.h"

namespace ks::brief {
namespace {

// The key must match the table name that SalesTable uses. The data ends 13 days before
// NovemberCalendar's today, so November has no rows yet.
const DataSpans kSpans = {
    {"sales", {.latest = absl::CivilDay(2025, 10, 28), .earliest = absl::CivilDay(2024, 1, 1)}}};

// Keeps order and repeats, so a comparison also notices a moved or doubled kind.
std::vector<std::string> Kinds(const std::vector<HomeCard>& cards) {
  std::vector<std::string> out;
  for (const HomeCard& card : cards) out.push_back(card.kind);
  return out;
}

// A probe that records what it was asked and finds a figure unless `zero` says otherwise.
struct FakeProbe {
  std::function<bool(const answer::Choices&)> zero = [](const answer::Choices&) { return false; };
  std::vector<answer::Choices> asked;
  // The returned function holds a pointer to this object, so the FakeProbe must stay in place for
  // as long as the Probe is used. A choice is recorded before it is judged, which means `asked`
  // also counts the cards that were turned down. True tells the chooser to keep the card.
  Probe Get() {
    return [this](const Context&, const answer::Choices& choices) {
      asked.push_back(choices);
      return !zero(choices);
    };
  }
};

TEST(ChooseHomeCardsTest, BestFirstOnePerKindTwoPerGrouping) {
  const answer::Vocab vocab = HomeVocab({SalesTable()});
  // A null probe takes the cards by score alone, without asking whether they have figures.
  const std::vector<HomeCard> cards =
      ChooseHomeCards(vocab, Context(), NovemberCalendar(), kSpans, nullptr);
  ASSERT_EQ(cards.size(), kMostHomeCards);
  std::set<std::string> kinds;
  std::map<std::string, int> groups;
  for (size_t i = 0; i < cards.size(); ++i) {
    SCOPED_TRACE(cards[i].kind);
    // insert() reports false for a kind already seen, which is how a second card of one kind is
    // caught.
    EXPECT_TRUE(kinds.insert(cards[i].kind).second);
    if (!cards[i].group.empty()) {
      // Counts first and compares after, so the third card on the same grouping breaks the limit.
      // Cards without a grouping are not counted.
      EXPECT_LE(++groups[cards[i].group], 2);
    }
    if (i > 0) {
      EXPECT_LE(cards[i].score, cards[i - 1].score);
    }
    EXPECT_FALSE(cards[i].question.empty());
    // Every choice is marked as the user's, and the check has completed the choices.
    EXPECT_EQ(cards[i].choices.output_from, "user");
    for (const answer::Grouping& grouping : cards[i].choices.groupings) {
      // The fixture's customers are known by their e-mail address only, and such a personal column
      // must not become a grouping.
      EXPECT_NE(grouping.column, "customer_email");
    }
  }
  EXPECT_EQ(cards[0].kind, "winning");
  // Questions carry whole period labels where subtitles carry short ones.
  ASSERT_TRUE(cards[0].choices.period.has_value());
  EXPECT_NE(cards[0].question.find(cards[0].choices.period->label), std::string::npos)
      << cards[0].question;
}

TEST(ChooseHomeCardsTest, Probing) {
  const answer::Vocab vocab = HomeVocab({SalesTable()});
  {
    SCOPED_TRACE("cards beyond the eighth are never probed");
    FakeProbe probe;
    // Kept in a variable because ChooseHomeCards takes the probe by address.
    const Probe run = probe.Get();
    const std::vector<HomeCard> cards =
        ChooseHomeCards(vocab, Context(), NovemberCalendar(), kSpans, &run);
    EXPECT_EQ(cards.size(), kMostHomeCards);
    // One probe for each card returned: choosing stops as soon as the page is full.
    EXPECT_EQ(probe.asked.size(), kMostHomeCards);
  }
  {
    SCOPED_TRACE("a card with only zeros gives way to another kind");
    // The unprobed choice is the baseline. It has to contain a trend card, which the probe then
    // turns down.
    const std::vector<HomeCard> unprobed =
        ChooseHomeCards(vocab, Context(), NovemberCalendar(), kSpans, nullptr);
    FakeProbe probe;
    probe.zero = [](const answer::Choices& choices) { return choices.output == "trend"; };
    const Probe run = probe.Get();
    const std::vector<HomeCard> cards =
        ChooseHomeCards(vocab, Context(), NovemberCalendar(), kSpans, &run);
    ASSERT_EQ(cards.size(), kMostHomeCards);
    std::vector<std::string> want = Kinds(unprobed);
    want.erase(std::find(want.begin(), want.end(), "trend"));
    const std::vector<std::string> got = Kinds(cards);
    // The seven other cards keep their order and move up over the gap, and the replacement comes
    // last. That costs nine probes, eight for the first choices and one for the replacement.
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + 7), want);
    EXPECT_EQ(std::find(got.begin(), got.end(), "trend"), got.end());
    EXPECT_EQ(probe.asked.size(), kMostHomeCards + 1);
  }
  {
    SCOPED_TRACE("choosing ends after 16 probes");
    FakeProbe probe;
    // With every candidate turned down, the limit on probes is what ends the search, and the
    // result is an empty list instead of cards known to be zero.
    probe.zero = [](const answer::Choices&) { return true; };
    const Probe run = probe.Get();
    EXPECT_TRUE(ChooseHomeCards(vocab, Context(), NovemberCalendar(), kSpans, &run).empty());
    EXPECT_EQ(probe.asked.size(), static_cast<size_t>(kMostProbes));
  }
}

TEST(ChooseHomeCardsTest, TheFirstFourTablesByRelevance) {
  // Four tables with a figure alone, and a smaller fifth with order numbers too: its order
  // cards would come in if more than four tables were profiled.
  std::vector<answer::VTable> tables;
  for (int i = 0; i < 4; ++i) {
    // The row counts run from 100 down to 97, which puts the orders table with its 50 rows in
    // fifth place.
    tables.push_back(
        HomeTable("t" + std::to_string(i), {NumberColumn("amount", "money")}, 100 - i));
  }
  tables.push_back(HomeTable(
      "orders", {NumberColumn("amount", "money"), TextColumn("order_no", "order", {})}, 50));
  const answer::Vocab vocab = HomeVocab(tables);
  const std::vector<HomeCard> cards =
      ChooseHomeCards(vocab, Context(), NovemberCalendar(), {}, nullptr);
  // One lookup card is all that is left: the tables have no dates or groupings to build on, and a
  // kind appears once. It comes from t0, the table with the most rows.
  EXPECT_EQ(Kinds(cards), std::vector<std::string>{"lookup"});
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_EQ(cards[0].table, "t0");
}

TEST(TablesByRelevanceTest, MainThenMoneyThenDatesThenViews) {
  answer::VTable view = HomeTable("stock_view", {DateColumn("day")}, 5);
  view.kind = "view";
  answer::VColumn hidden_money = NumberColumn("secret", "money");
  hidden_money.hidden = true;
  // The row counts work against the expected order, so size alone cannot produce it. "main" leads
  // with one row because it is passed in as the main table, "sales" with 10 rows wins by its money
  // column, and the view with 5 rows goes before "log" with 50. Hidden money does not count, so
  // "hidden" ranks by its 900 rows, behind "notes" with 1000.
  const answer::Vocab vocab = HomeVocab(
      {HomeTable("notes", {TextColumn("text", "", {})}, 1000),
       HomeTable("hidden", {hidden_money}, 900),
       HomeTable("sales", {NumberColumn("amount", "money"), DateColumn("day")}, 10), view,
       HomeTable("log", {DateColumn("day")}, 50), HomeTable("main", {TextColumn("a", "", {})}, 1)});
  std::vector<std::string> order;
  for (const answer::VTable* table : TablesByRelevance(vocab, vocab.Table("main"))) {
    order.push_back(table->ref);
  }
  EXPECT_EQ(order,
            (std::vector<std::string>{"main", "sales", "stock_view", "log", "notes", "hidden"}));
}

TEST(AnyMeasureTest, MoneyThenQuantityThenAPlainFigure) {
  answer::VColumn personal = NumberColumn("amount", "money");
  personal.personal = true;
  struct Case {
    std::string name;
    std::vector<answer::VTable> tables;
    std::string table, column;  // "" when none
  };
  // Money is looked for in all tables before any quantity, and larger tables go first within a
  // step. A figure without a meaning is the last resort. In a single table, names that look like
  // numbers, years or codes and percentages are skipped, which leaves "weight". With several
  // tables, "weight" is not enough and the column needs the measure role.
  const Case cases[] = {
      {"money in a smaller table beats a quantity",
       {HomeTable("stock", {NumberColumn("units", "quantity")}, 500),
        HomeTable("sales", {NumberColumn("amount", "money")}, 10)},
       "sales",
       "amount"},
      {"the largest table first",
       {HomeTable("small", {NumberColumn("fee", "money")}, 5),
        HomeTable("big", {NumberColumn("net", "money")}, 50)},
       "big",
       "net"},
      {"a personal or id column is passed over",
       {HomeTable(
           "t", {personal, NumberColumn("ref", "money", "id"), NumberColumn("units", "quantity")})},
       "t",
       "units"},
      {"one table: the first plain figure that is no identifier",
       {HomeTable("t", {NumberColumn("Order No", ""), NumberColumn("fiscal_year", ""),
                        NumberColumn("zip", ""), NumberColumn("rate", "percent"),
                        NumberColumn("weight", "")})},
       "t",
       "weight"},
      {"several tables: a plain figure only with a measure role",
       {HomeTable("a", {NumberColumn("weight", "")}),
        HomeTable("b", {NumberColumn("score", "", "measure")})},
       "b",
       "score"},
      {"nothing to add up",
       {HomeTable("a", {NumberColumn("weight", "")}), HomeTable("b", {DateColumn("day")})},
       "",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Has to outlive the result, whose table is a pointer.
    const answer::Vocab vocab = HomeVocab(c.tables);
    const std::optional<answer::MainMeasureOf> got = AnyMeasure(vocab);
    // Without a measure both sides are the empty string, so the row for "nothing to add up" needs
    // no branch of its own.
    EXPECT_EQ(got ? got->table->ref : "", c.table);
    EXPECT_EQ(got ? got->measure.column : "", c.column);
    if (got) {
      EXPECT_EQ(got->measure.agg, "sum");
      EXPECT_EQ(got->measure.from, "default");
    }
  }
}

TEST(QuestionOfTest, QuestionsByKind) {
  answer::Choices choices;
  // The long label here and the short "period" parameter below differ on purpose: the expected
  // questions show that the label is the one used.
  choices.period = answer::Period{.label = "Last quarter (Jul–Sep 2025)"};
  choices.compare = answer::Period{.label = "Apr–Jun 2025"};
  const answer::Vocab vocab = HomeVocab({SalesTable()});
  struct Case {
    std::string kind;
    bool grouped;
    std::string question;
  };
  // Each row carries a comparison period, but only the "changed" question names it. "winning" and
  // "top_customers" share their parameters and differ in the "10".
  const Case cases[] = {
      {"winning", true, "Top regions by Amount, Last quarter (Jul–Sep 2025)"},
      {"changed", true, "Amount by region, Last quarter (Jul–Sep 2025) vs Apr–Jun 2025"},
      {"status_share", true, "What share of Orders was cancelled, Last quarter (Jul–Sep 2025)"},
      {"top_customers", true, "Top 10 regions by Amount, Last quarter (Jul–Sep 2025)"},
      {"overdue", false, "Amount past its due date"},
      {"overdue", true, "Amount past its due date, by region"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    HomeCard card{.kind = c.kind,
                  .params = {{"measure", "Amount"},
                             {"group", "region"},
                             {"groups", "regions"},
                             {"orders", "Orders"},
                             {"value", "cancelled"},
                             {"due", "due date"},
                             {"period", "Jul–Sep 2025"}}};
    answer::Choices asked = choices;
    if (c.grouped) asked.groupings = {{.column = "region"}};
    // An overdue card has no period, so both the choice and the parameter are emptied, and the
    // question must end without a dangling comma.
    if (c.kind == "overdue") asked.period.reset();
    if (c.kind == "overdue") card.params["period"] = "";
    EXPECT_EQ(QuestionOf(asked, vocab, card), c.question);
  }
}

}  // namespace
}  // namespace ks::brief
