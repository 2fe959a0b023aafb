#include "answer/assembly/roles.h"

#include <gtest/gtest.h>

namespace ks::answer {
namespace {

ColumnStats Number(std::string name, int64_t rows, int64_t distinct, double min, double max,
                   int64_t positive, std::string db_type = "BIGINT") {
  return {.name = std::move(name),
          .kind = "number",
          .db_type = std::move(db_type),
          .rows = rows,
          .filled = rows,
          .distinct = distinct,
          .min = min,
          .max = max,
          .positive = positive};
}

ColumnStats Date(std::string name, int64_t rows, int64_t filled, int64_t first_of_month = 0) {
  return {.name = std::move(name),
          .kind = "date",
          .rows = rows,
          .filled = filled,
          .distinct = filled,
          .first_of_month = first_of_month};
}

ColumnStats TextStats(std::string name, int64_t rows, int64_t distinct,
                      std::vector<std::string> samples = {}) {
  return {.name = std::move(name),
          .kind = "text",
          .rows = rows,
          .filled = rows,
          .distinct = distinct,
          .samples = std::move(samples)};
}

TEST(TableRoles, RowCounterIsHiddenAndNeverTheMeasure) {
  RoleGuess guess =
      GuessTableRoles("t", {Number("line", 10, 10, 1, 10, 10), Number("serial_zero", 5, 5, 0, 4, 4),
                            Number("two_rows", 2, 2, 1, 2, 2)});
  EXPECT_EQ(guess.row_counters, (std::vector<std::string>{"line", "serial_zero"}));
  EXPECT_EQ(guess.measure, "");
  std::vector<store::GuessedRole> roles = guess.Roles();
  ASSERT_EQ(roles.size(), 2u);
  EXPECT_EQ(roles[0].role, "id");
  EXPECT_TRUE(roles[0].hide);
  for (const std::string name : {"No.", "#", "S.No", "index", "Unnamed: 0", "row_number", ""}) {
    EXPECT_EQ(GuessTableRoles("t", {Number(name, 8, 8, 1, 8, 8)}).row_counters,
              std::vector<std::string>{name})
        << name;
  }
}

// A running count named for places is each row's standing, and one named for a thing (games,
// rounds, weeks) counts those things: questions ask about both, so they stay visible as
// identifiers rather than hidden as row numbers. Only the rows' own number is hidden.
TEST(TableRoles, RunningPlacesAndThingsStayVisible) {
  for (const std::string name :
       {"Rank", "Pos.", "Position", "Final place", "Finish", "Game", "Round", "Week", "Episode"}) {
    RoleGuess guess = GuessTableRoles("t", {Number(name, 8, 8, 1, 8, 8)});
    EXPECT_TRUE(guess.row_counters.empty()) << name;
    EXPECT_EQ(guess.identifiers, (std::vector<std::string>{name})) << name;
  }
}

// A running count called "id" is each record's key, which questions pick rows by ("the name of id
// 4"): it stays visible. A row number the file adds beside it ("row id", "index") stays hidden.
TEST(TableRoles, RunningIdStaysVisibleAsTheRecordKey) {
  struct Case {
    std::string name;
    bool hidden;
  };
  const Case cases[] = {{"id", false},    {"ID", false},       {"Id", false},
                        {"row id", true}, {"record_id", true}, {"index", true}};
  for (const Case& c : cases) {
    const RoleGuess guess = GuessTableRoles("t", {Number(c.name, 8, 8, 0, 7, 7)});
    EXPECT_EQ(guess.row_counters.size(), c.hidden ? 1u : 0u) << c.name;
    EXPECT_EQ(guess.identifiers.size(), c.hidden ? 0u : 1u) << c.name;
    EXPECT_EQ(guess.measure, "") << c.name;
  }
}

// Numbers that name things are never the figure to add up; they become "id" roles that stay
// visible, so that they can still be counted and grouped by.
TEST(TableRoles, IdentifiersAreNeverMeasures) {
  struct Case {
    ColumnStats column;
    bool identifier;
  };
  const Case cases[] = {
      {Number("store_no", 200, 40, 1, 40, 200), true},
      {Number("StoreID", 200, 40, 1, 40, 200), true},
      {Number("zip", 200, 150, 10001, 99950, 200), true},
      {Number("invoice number", 200, 200, 5000, 9000, 200), true},
      {Number("Sku Code", 200, 90, 3, 900, 200), true},
      {Number("No.", 200, 200, 7, 206, 200), true},
      // Unnamed whole numbers: an unbroken run, or distinct codes of one length.
      {Number("ref_a", 200, 200, 501, 700, 200), true},
      {Number("customer", 200, 200, 100000, 999999, 200), true},
      // A count that runs afresh for each sensor: every number from 1 to 5041, on 18914 rows.
      {Number("reading", 18914, 5041, 1, 5041, 18914), true},
      // Whole numbers named only for a place or a kind of thing are their codes.
      {Number("region", 37000, 26, 1, 94, 37000), true},
      {Number("Type", 200, 4, 1, 4, 200), true},
      {Number("store", 200, 40, 1, 40, 200), true},
      // So are whole numbers under the name of a group people are put in (sex 1 or 2).
      {Number("group", 9, 3, 1, 3, 9), true},
      {Number("Sex", 200, 2, 1, 2, 200), true},
      {Number("gender", 200, 2, 0, 1, 100), true},
      // ... not a figure of them, nor fractions.
      {Number("group_size", 200, 30, 2, 40, 200), false},
      {Number("region_sales", 200, 180, 5, 900, 200), false},
      {Number("region", 200, 180, 0.5, 9.5, 200, "DOUBLE"), false},
      // ... but not a short run, nor one with numbers missing.
      {Number("minutes", 18914, 300, 1, 300, 18914), false},
      {Number("reading_b", 18914, 5000, 1, 5041, 18914), false},
      // Measures: counts named "number of", money, quantities, small tables, decimals.
      {Number("number of staff", 200, 40, 1, 90, 200), false},
      {Number("num_orders", 200, 40, 1, 90, 200), false},
      {Number("amount", 200, 200, 1000, 9999, 200), false},
      {Number("units", 200, 200, 501, 700, 200), false},
      {Number("points", 5, 5, 41, 45, 5), false},
      {Number("population", 200, 200, 1200, 9000000, 200), false},
      {Number("weight", 200, 200, 1000.5, 9999.5, 200, "DOUBLE"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column.name);
    EXPECT_EQ(IsIdentifier(c.column), c.identifier);
    if (c.identifier) {
      EXPECT_EQ(ScoreMeasure(c.column).score, 0);
    }
  }

  RoleGuess guess = GuessTableRoles("stores", {Number("store_no", 200, 40, 1, 40, 200),
                                               Number("zip", 200, 150, 10001, 99950, 200),
                                               Number("total", 200, 180, 5, 900, 200, "DOUBLE")});
  EXPECT_EQ(guess.measure, "total");
  EXPECT_EQ(guess.identifiers, (std::vector<std::string>{"store_no", "zip"}));
  std::vector<store::GuessedRole> roles = guess.Roles();
  ASSERT_EQ(roles.size(), 3u);
  EXPECT_EQ(roles[1].column, "store_no");
  EXPECT_EQ(roles[1].role, "id");
  EXPECT_FALSE(roles[1].hide);
}

// One column of whole numbers, all different and of one length, reads as a code; several such
// columns in one table (employment by sector, month by month) are its figures.
TEST(TableRoles, SeveralColumnsThatOnlyLookLikeCodesAreFigures) {
  const ColumnStats invoice = Number("invoice", 300, 300, 100234, 100987, 300);
  RoleGuess one = GuessTableRoles("invoices", {invoice, Number("amount", 300, 250, 5, 900, 300)});
  EXPECT_EQ(one.identifiers, (std::vector<std::string>{"invoice"}));

  RoleGuess several = GuessTableRoles(
      "employment", {Date("month", 120, 120, 120), Number("nonfarm", 120, 120, 129726, 143093, 120),
                     Number("private", 120, 120, 107250, 120993, 120),
                     Number("construction", 120, 90, 5400, 7700, 120)});
  EXPECT_TRUE(several.identifiers.empty());
  EXPECT_EQ(several.measure, "nonfarm");
  // Named as identifiers, they stay identifiers however many there are.
  RoleGuess named = GuessTableRoles("codes", {Number("store_no", 300, 300, 1001, 1300, 300),
                                              Number("zip", 300, 300, 10001, 99950, 300)});
  EXPECT_EQ(named.identifiers, (std::vector<std::string>{"store_no", "zip"}));
}

TEST(TableRoles, MoneyBeatsQuantityAndRatesAreNoCandidates) {
  RoleGuess guess = GuessTableRoles(
      "sales",
      {Number("amount", 100, 80, 5, 900, 100, "DOUBLE"), Number("quantity", 100, 20, 1, 30, 100),
       Number("unit_price", 100, 50, 1, 99, 100), Date("order_date", 100, 100),
       Date("due_date", 100, 100), TextStats("region", 100, 8), TextStats("customer_code", 100, 8),
       TextStats("notes", 100, 60)});
  EXPECT_EQ(guess.measure, "amount");
  EXPECT_EQ(guess.format, "money");
  EXPECT_EQ(guess.quantity, "quantity");
  EXPECT_EQ(guess.date, "order_date");
  EXPECT_EQ(guess.grouping, "region");
  EXPECT_TRUE(guess.groupings.empty());
  EXPECT_EQ(ScoreMeasure(Number("unit_price", 100, 50, 1, 99, 100)).score, 0);
  // A money word before a period's word names when, not how much.
  EXPECT_EQ(ScoreMeasure(Number("budget_year", 100, 31, 1980, 2010, 100)).score, 0);
  EXPECT_EQ(ScoreMeasure(Number("sales_qtr", 100, 4, 1, 4, 100)).score, 0);
  EXPECT_GT(ScoreMeasure(Number("budget", 100, 80, 5, 900, 100, "DOUBLE")).score, 0);
  EXPECT_EQ(ScoreDate(Date("order_date", 100, 100)) - ScoreDate(Date("due_date", 100, 100)), 15);

  std::vector<store::GuessedRole> roles = guess.Roles();
  ASSERT_EQ(roles.size(), 4u);
  EXPECT_EQ(roles[0].column, "amount");
  EXPECT_TRUE(roles[0].is_main);
  EXPECT_EQ(roles[0].format, "money");
  EXPECT_EQ(roles[1].column, "quantity");
  EXPECT_FALSE(roles[1].is_main);
  EXPECT_EQ(roles[1].format, "number");
}

// A name says money through a money word; words that only qualify a figure ("Total", "Net")
// say it only over figures with fractions, since whole-number totals count points and medals.
TEST(TableRoles, MoneyOnlyWhereTheNameOrTheFiguresSayIt) {
  struct Case {
    ColumnStats column;
    std::string format;  // of the guess with this column as the only number
  } cases[] = {
      {Number("Total points", 30, 25, 3, 90, 30), "number"},
      {Number("Goals", 30, 12, 1, 40, 30), "number"},
      {Number("Network", 30, 25, 3, 90, 30), "number"},
      {Number("Total", 30, 25, 3, 90, 30), "number"},
      {Number("Total", 30, 25, 3.5, 90.25, 30, "DOUBLE"), "money"},
      {Number("Net sales", 30, 25, 3, 90, 30), "money"},
      {Number("amount_usd", 30, 25, 3, 90, 30), "money"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column.name);
    const RoleGuess guess = GuessTableRoles("t", {c.column});
    EXPECT_EQ(guess.format, c.format);
  }
}

TEST(TableRoles, OnlyAQuantityBecomesTheMeasureAsANumber) {
  RoleGuess guess = GuessTableRoles("t", {Number("qty", 50, 10, 1, 40, 50)});
  EXPECT_EQ(guess.measure, "qty");
  EXPECT_EQ(guess.format, "number");
  EXPECT_EQ(guess.quantity, "");
}

TEST(TableRoles, OtherNumberNeedsTwentyFive) {
  // Fill 10 + base 10, 0 for a positive share under 0.9, 3 for DOUBLE: 23.
  ColumnStats height = Number("height", 10, 9, 1, 50, 8, "DOUBLE");
  EXPECT_EQ(ScoreMeasure(height).score, 23);
  EXPECT_EQ(GuessTableRoles("t", {height}).measure, "");
  // Fill 9 (9 of 10 rows) + base 10 + positive share 10 = 29.
  height.db_type = "BIGINT";
  height.filled = 9;
  height.positive = 9;
  EXPECT_EQ(ScoreMeasure(height).score, 29);
  EXPECT_EQ(GuessTableRoles("t", {height}).measure, "height");
  EXPECT_EQ(GuessTableRoles("t", {height}).format, "number");
}

TEST(TableRoles, GroupScores) {
  EXPECT_EQ(ScoreGroup(TextStats("region", 100, 8)), 60);
  EXPECT_EQ(ScoreGroup(TextStats("region", 100, 60)), 0);
  EXPECT_EQ(ScoreGroup(TextStats("customer_code", 100, 8)), 0);
  EXPECT_EQ(ScoreGroup(TextStats("currency", 100, 2)), 0);
  EXPECT_EQ(ScoreGroup(TextStats("region", 100, 2)), 10 + 30 + 2 + 5);
  // Samples count in place of the distinct estimate when there are 1 to 99 of them.
  EXPECT_EQ(ScoreGroup(TextStats("region", 100, 500, {"a", "b", "c"})), 60);
  std::string long_text(41, 'x');
  EXPECT_EQ(ScoreGroup(TextStats("region", 100, 3, {long_text, long_text, "c"})), 0);
  ColumnStats sparse = TextStats("region", 100, 8);
  sparse.filled = 79;
  EXPECT_EQ(ScoreGroup(sparse), 0);
}

TEST(TableRoles, CurrencyColumnSetsTheCurrencyOnlyForMoney) {
  ColumnStats currency = TextStats("currency", 10, 1, {"inr"});
  RoleGuess money = GuessTableRoles("t", {Number("amount", 10, 9, 1, 500, 10), currency});
  EXPECT_EQ(money.currency, "INR");
  RoleGuess count = GuessTableRoles("t", {Number("qty", 10, 9, 1, 500, 10), currency});
  EXPECT_EQ(count.currency, "");
}

TEST(TableRoles, DatesEverywhereOnFirstOfMonthScoreLower) {
  EXPECT_EQ(ScoreDate(Date("period", 10, 10)), 30);
  EXPECT_EQ(ScoreDate(Date("period", 10, 10, 10)), 22);
  EXPECT_EQ(ScoreDate(Date("created_at", 10, 1)), 0);  // one value
  EXPECT_EQ(ScoreDate(Date("updated_at", 10, 2)), 4 + 10 + 10 - 15);
  EXPECT_EQ(ScoreDate(Date("due", 10, 2)), 1);  // below 1, still a candidate
}

TEST(TableRoles, JsonLeavesOutEmptyFields) {
  RoleGuess guess{.table = "t", .measure = "amount", .format = "money"};
  EXPECT_EQ(ToJson(guess).dump(), R"({"table":"t","measure":"amount","format":"money"})");
}

// Whole numbers all different and of one length under a name that ends in a plural of things
// ("Website Visits" month by month) count those things: a figure, never a code. A plural-looking
// name that is no count ("Status", "Address") or a period ("Years") says nothing of the kind.
TEST(TableRoles, PluralNamesCountThingsRatherThanCode) {
  struct Case {
    ColumnStats column;
    bool identifier;
  };
  const Case cases[] = {
      {Number("Website Visits", 48, 48, 18000, 64000, 48), false},
      {Number("page_views", 60, 60, 10234, 98765, 60), false},
      {Number("Calls", 30, 30, 1200, 8800, 30), false},
      {Number("Status", 40, 40, 1000, 9999, 40), true},
      {Number("years", 40, 40, 1001, 1999, 40), true},
      {Number("account", 40, 40, 100000, 999999, 40), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column.name);
    EXPECT_EQ(IsIdentifier(c.column), c.identifier);
  }
  RoleGuess kpis =
      GuessTableRoles("monthly_kpis", {Date("month", 48, 48, 48),
                                       Number("Website Visits", 48, 48, 18000, 64000, 48),
                                       Number("revenue", 48, 48, 190000, 420000, 48, "DOUBLE")});
  EXPECT_TRUE(kpis.identifiers.empty());
}

}  // namespace
}  // namespace ks::answer
