// What a table offers home cards: its figure, its columns and its periods.
#include "brief/profile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "home_fixture.h"

namespace ks::brief {
namespace {

// An absent column gives an empty name, so a check on it fails with a message instead of crashing
// on a null pointer.
std::string NameOf(const answer::VColumn* column) { return column == nullptr ? "" : column->name; }

std::vector<std::string> Names(const std::vector<const answer::VColumn*>& columns) {
  std::vector<std::string> out;
  for (const answer::VColumn* column : columns) out.push_back(column->name);
  return out;
}

TEST(ProfileTableTest, TheColumnsOfASalesTable) {
  const answer::Vocab vocab = HomeVocab({SalesTable()});
  const answer::VTable& table = vocab.Tables()[0];
  // The table is passed a second time as the main table, which makes profile.main true and lets
  // the given measure count.
  const TableProfile profile = ProfileTable(
      vocab, table, &table, answer::Measure{.column = "amount", .agg = "sum", .from = "default"});
  EXPECT_TRUE(profile.main);
  EXPECT_EQ(profile.measure.column, "amount");
  EXPECT_EQ(NameOf(profile.money), "amount");
  EXPECT_EQ(NameOf(profile.qty), "qty");
  EXPECT_EQ(NameOf(profile.date), "sold_on");
  EXPECT_EQ(NameOf(profile.order), "order_id");
  EXPECT_EQ(NameOf(profile.status), "status");
  EXPECT_FALSE(profile.counted);
  // The customers are known by their e-mail address only: personal, so never a grouping.
  for (const std::string& name : Names(profile.dims)) EXPECT_NE(name, "customer_email");
  EXPECT_EQ(profile.dims.front()->name, "region");
}

TEST(ProfileTableTest, TheFigureOfATable) {
  struct Case {
    std::string name;
    answer::VTable table;
    bool main;                             // profiled as the main table
    // Counts only for the main table: in the last case it is given, but the table is not the main
    // one and its own fee is summed.
    std::optional<answer::Measure> given;  // the source's chosen measure
    std::string column, agg, mname;
    // True where the figure is a count of rows or an average price, false where a column is
    // summed.
    bool counted;
  };
  answer::VColumn balance = NumberColumn("outstanding_balance", "money");
  answer::VColumn guessed = NumberColumn("score", "");
  // A guessed column must not carry the figure even if it was chosen, so amount takes its place.
  guessed.guessed = true;
  // Has both the money format and the measure role, so the personal-sounding name is the only
  // thing that rules it out.
  answer::VColumn email_total = NumberColumn("email_total", "money", "measure");
  // With no usable given measure the figure is found in steps. A summed column comes first, where
  // the measure role outweighs a sales word and a sales word outweighs a cost. A balance is not
  // summed, as it is a level and not a flow. A price is averaged, and a table with nothing to add
  // up has its rows counted under a name made from the table's own.
  const Case cases[] = {
      {"a sales word beats a cost",
       HomeTable("t", {NumberColumn("cost", "money"), NumberColumn("net_sales", "money")}), false,
       std::nullopt, "net_sales", "sum", "", false},
      {"a measure role outweighs the name",
       HomeTable("t", {NumberColumn("revenue", "money"), NumberColumn("cost", "money", "measure")}),
       false, std::nullopt, "cost", "sum", "", false},
      {"a balance is no turnover; the quantity is summed instead",
       HomeTable("t", {balance, NumberColumn("units", "quantity")}), false, std::nullopt, "units",
       "sum", "", false},
      {"only a price: its average, counted",
       HomeTable("t", {NumberColumn("unit_price", "price"), DateColumn("day")}), false,
       std::nullopt, "unit_price", "avg", "", true},
      {"nothing to add up: the rows are counted",
       HomeTable("orders", {TextColumn("city", "", {"A", "B"})}), false, std::nullopt, "*", "count",
       "Number of orders", true},
      {"the chosen measure on its own table",
       HomeTable("t", {NumberColumn("amount", "money"), NumberColumn("tax", "money")}), true,
       answer::Measure{.name = "Tax", .column = "tax", .agg = "sum"}, "tax", "sum", "Tax", false},
      {"a chosen measure on a guessed column is dropped",
       HomeTable("t", {guessed, NumberColumn("amount", "money")}), true,
       answer::Measure{.column = "score", .agg = "sum"}, "amount", "sum", "", false},
      {"a chosen measure of a personal column is dropped",
       HomeTable("t", {email_total, NumberColumn("amount", "money")}), true,
       answer::Measure{.column = "email_total", .agg = "sum"}, "amount", "sum", "", false},
      {"another table's measure is not this table's",
       HomeTable("t", {NumberColumn("fee", "money")}), false,
       answer::Measure{.column = "tax", .agg = "sum"}, "fee", "sum", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const answer::Vocab vocab = HomeVocab({c.table});
    const answer::VTable& table = vocab.Tables()[0];
    // Both arguments point at the same table inside the vocabulary, not at the copy in the row.
    const TableProfile profile = ProfileTable(vocab, table, c.main ? &table : nullptr, c.given);
    EXPECT_EQ(profile.measure.column, c.column);
    EXPECT_EQ(profile.measure.agg, c.agg);
    // An empty mname in a row means that the exact words are not checked; the next check still
    // asks for some name.
    if (!c.mname.empty()) {
      EXPECT_EQ(profile.mname, c.mname);
    }
    EXPECT_FALSE(profile.mname.empty());
    EXPECT_EQ(profile.counted, c.counted);
  }
}

TEST(ProfileTableTest, ColumnChoosers) {
  struct Case {
    std::string name;
    answer::VColumn column;
    bool groupable;
  };
  // Same values as a column that may be grouped by, so the flag alone makes the difference; the
  // marked column below works the same way.
  answer::VColumn hidden = TextColumn("region", "", {"N", "S"});
  hidden.hidden = true;
  answer::VColumn marked = TextColumn("region", "", {"N", "S"});
  marked.personal = true;
  // One character more than 40, long enough to count as a long value. Two of three long values
  // rule a column out, two of four do not.
  const std::string long_value(41, 'x');
  // Customers may have many values: 99 pass, where 61 are too many for a column without a meaning.
  // The other limits still hold for them, as one value is too few and an e-mail column stays out.
  const Case cases[] = {
      {"a few short values", TextColumn("region", "", {"N", "S", "E"}), true},
      {"one value", TextColumn("region", "", {"N"}), false},
      {"a customer with many values", TextColumn("customer", "customer", Numbered(99, "C")), true},
      {"a customer with one value", TextColumn("customer", "customer", {"C"}), false},
      {"too many values", TextColumn("code", "", Numbered(61, "C")), false},
      {"mostly long values", TextColumn("note", "", {long_value, long_value, "short"}), false},
      {"half long values", TextColumn("note", "", {long_value, "a", "b", long_value}), true},
      {"an id role", TextColumn("region", "", {"N", "S"}, "id"), false},
      {"an order number", TextColumn("ref", "order", {"1", "2"}), false},
      {"a number", NumberColumn("region", ""), false},
      {"hidden", hidden, false},
      {"marked personal", marked, false},
      {"named like personal data", TextColumn("customer_email", "customer", {"a@x", "b@x"}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Groupable(c.column), c.groupable);
  }

  // Case and outer spaces do not matter. "Non" counts only as a word of its own, before a hyphen
  // or a space, so "Nonsense" below is a real value, and "Brother" is not caught by the "other"
  // inside it.
  for (const char* value :
       {"", " - ", "NA", "n/a", "Misc", "none", "Unknown", "Non-food", "non veg", "Others"}) {
    EXPECT_TRUE(OtherBucket(value)) << value;
  }
  for (const char* value : {"Online", "Nonsense", "Brother"}) EXPECT_FALSE(OtherBucket(value));

  const answer::VColumn city = TextColumn("city", "geography", Numbered(12, "C"));
  const answer::VColumn state = TextColumn("state", "geography", Numbered(50, "S"));
  const answer::VColumn zone = TextColumn("zone", "geography", Numbered(5, "Z"));
  const answer::VColumn region = TextColumn("sales_region", "geography", Numbered(4, "R"));
  EXPECT_EQ(BestOf({&city, &zone}), &city);      // a city name beats an equal count
  EXPECT_EQ(BestOf({&state, &zone}), &zone);     // few values beat a state of many
  EXPECT_EQ(BestOf({&city, &region}), &region);  // a region beats a city
  // The product columns have no values, so their names alone decide. The best one is listed last
  // to show that it does not win by its place.
  const answer::VColumn style = TextColumn("style", "product", {});
  const answer::VColumn sku = TextColumn("sku", "product", {});
  const answer::VColumn item = TextColumn("item_name", "product", {});
  EXPECT_EQ(BestProduct({&style, &sku, &item}), &item);
  EXPECT_EQ(BestProduct({&style, &sku}), &sku);
  EXPECT_TRUE(IsCurrencyCol(TextColumn("Currency_Code", "", {})));
}

TableProfile Dated(const answer::Vocab& vocab, std::optional<absl::CivilDay> earliest,
                   std::optional<absl::CivilDay> latest) {
  // Profiled as a table that is not the main one. The two dates are then set by hand, so the
  // period tests depend on them and not on what the profile found.
  TableProfile profile = ProfileTable(vocab, vocab.Tables()[0], nullptr, std::nullopt);
  profile.earliest = earliest;
  profile.latest = latest;
  return profile;
}

TEST(CardPeriodsTest, TrendStartsAtTheFirstFullMonthOfData) {
  const answer::Vocab vocab = HomeVocab({SalesTable()});
  const CardEnv env{.vocab = &vocab, .calendar = NovemberCalendar()};
  const absl::CivilDay latest(2025, 10, 28);
  struct Case {
    std::string name;
    absl::CivilDay earliest;
    std::string start;
    bool relative;
  };
  // The window is the twelve months from November 2024 to October 2025. Data that starts on 20
  // March leaves that month too thin, so the trend starts in April, while a start on the 5th still
  // keeps March. Data from 2 October would leave a single month, so the full window stays.
  const Case cases[] = {
      {"data from the 20th: the next month", absl::CivilDay(2025, 3, 20), "2025-04-01", false},
      {"data from the 5th: that month", absl::CivilDay(2025, 3, 5), "2025-03-01", false},
      {"data older than the window", absl::CivilDay(2023, 6, 1), "2024-11-01", true},
      {"data of the window's last month only", absl::CivilDay(2025, 10, 2), "2024-11-01", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<answer::Period> trend = TrendPeriod(env, Dated(vocab, c.earliest, latest));
    ASSERT_TRUE(trend.has_value());
    EXPECT_EQ(trend->start, c.start);
    EXPECT_EQ(trend->end, "2025-11-01");
    EXPECT_EQ(trend->relative, c.relative);
    EXPECT_EQ(trend->from, "user");
    // A shortened trend no longer matches a phrase such as "last 12 months", so its label with the
    // fixed dates is used as the phrase.
    if (!c.relative) {
      EXPECT_EQ(trend->phrase, trend->label);
    }
  }
  // Calendar months are counted with both ends: one day of December plus January to October makes
  // 11.
  EXPECT_EQ(MonthsOf(Dated(vocab, absl::CivilDay(2024, 12, 31), latest)), 11);
  // Without a first date there is no length to tell, and the answer is 0 instead of a guess.
  EXPECT_EQ(MonthsOf(Dated(vocab, std::nullopt, latest)), 0);
}

TEST(CardPeriodsTest, ComparisonsFollowTheData) {
  const answer::Vocab vocab = HomeVocab({SalesTable()});
  const CardEnv env{.vocab = &vocab, .calendar = NovemberCalendar()};
  struct Case {
    std::string name;
    absl::CivilDay earliest;
    // The year pair sets the same quarter of the year before against the current one, and repeats
    // the plain pair if the data does not go back that far.
    std::string current, previous, year_current, year_previous;  // starts; "" when absent
  };
  // The earlier period has to be covered by data nearly from its start. From 3 April the April to
  // June quarter is covered, so quarters are compared. From 15 June it is not, but September is,
  // which gives October against September. From 20 September even that month is not covered, and
  // all four periods stay empty.
  const Case cases[] = {
      {"a year and more: quarters, and the year before", absl::CivilDay(2024, 1, 1), "2025-07-01",
       "2025-04-01", "2025-07-01", "2024-07-01"},
      {"since April: quarters; the year falls back to them", absl::CivilDay(2025, 4, 3),
       "2025-07-01", "2025-04-01", "2025-07-01", "2025-04-01"},
      {"since June: last month against the month before", absl::CivilDay(2025, 6, 15), "2025-10-01",
       "2025-09-01", "2025-10-01", "2025-09-01"},
      {"since late September: nothing to compare", absl::CivilDay(2025, 9, 20), "", "", "", ""},
  };
  // Turns an absent period into an empty string, so a row can expect "nothing" in the same way as
  // a date.
  auto start = [](const std::optional<answer::Period>& period) {
    return period ? period->start : "";
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ComparedPeriods got =
        ComparePeriods(env, Dated(vocab, c.earliest, absl::CivilDay(2025, 10, 28)));
    EXPECT_EQ(start(got.current), c.current);
    EXPECT_EQ(start(got.previous), c.previous);
    EXPECT_EQ(start(got.year_current), c.year_current);
    EXPECT_EQ(start(got.year_previous), c.year_previous);
    if (got.previous) {
      EXPECT_EQ(got.previous->from, "user");
    }
  }
}

// PeriodFor reads a phrase from where the data ends. Seen from the calendar's November, "last
// quarter" would be July to September, for which this table has no rows.
TEST(CardPeriodsTest, StaleDataGetsFixedPeriods) {
  const answer::Vocab vocab = HomeVocab({SalesTable()});
  const CardEnv env{.vocab = &vocab, .calendar = NovemberCalendar()};
  // Data that ended in February: its last quarter is Jan–Mar 2025, fixed by its dates.
  const TableProfile profile =
      Dated(vocab, absl::CivilDay(2024, 1, 1), absl::CivilDay(2025, 2, 10));
  const std::optional<answer::Period> quarter = PeriodFor(env, profile, "last quarter");
  ASSERT_TRUE(quarter.has_value());
  EXPECT_EQ(quarter->start, "2025-01-01");
  // Were it relative, the period would later be worked out again from today and move away from the
  // data, so both its dates and its phrase are fixed.
  EXPECT_FALSE(quarter->relative);
  EXPECT_EQ(quarter->phrase, quarter->label);
  const std::optional<answer::Period> so_far = PeriodFor(env, profile, "this FY so far");
  ASSERT_TRUE(so_far.has_value());
  // The last date, 10 February 2025, lies in the financial year that began in April 2024, so that
  // year is meant and not the one running in November.
  EXPECT_EQ(so_far->start, "2024-04-01");

  // A table without a date column cannot be limited to any period, so even a known phrase gives
  // none.
  const answer::Vocab undated = HomeVocab({HomeTable("t", {NumberColumn("amount", "money")})});
  EXPECT_FALSE(PeriodFor(env, Dated(undated, std::nullopt, std::nullopt), "last quarter"));
  // Here the table does have a date column; the unknown phrase is what leaves the result empty.
  EXPECT_FALSE(PeriodFor(env, Dated(vocab, std::nullopt, std::nullopt), "no such period"));
}

}  // namespace
}  // namespace ks::brief
