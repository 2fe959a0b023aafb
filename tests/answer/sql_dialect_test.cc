/*
 * Compares the SQL text that SqlDialect writes for five engines with exact strings; no database is
 * run. The tests climb from names and literals to the aggregates, conditions and grouping keys
 * built out of them, so a change in quoting shows up in many of them at once. Most are tables of
 * cases that pair a dialect and an input with the wanted text, where even a moved space or bracket
 * fails. Column kinds and types are handed in as functions from a column name to a string, empty
 * when unknown. Input that cannot be written as SQL must raise InvalidArgument.
 */
#include "answer/sql_dialect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/errors.h"

namespace ks::answer {
namespace {

// The opening and closing quote marks are separate arguments because SQL Server's brackets differ
// from each other. The other four engines pass the same mark twice.
SqlDialect Duck() { return SqlDialect::For("duckdb", "\"", "\""); }
SqlDialect Pg() { return SqlDialect::For("postgres", "\"", "\""); }
SqlDialect My() { return SqlDialect::For("mysql", "`", "`"); }
SqlDialect Ms() { return SqlDialect::For("mssql", "[", "]"); }
SqlDialect Ora() { return SqlDialect::For("oracle", "\"", "\""); }

// Shared by the name and the string tests: the raw text goes in, and the wanted text includes its
// quotes.
struct TextCase {
  SqlDialect dialect;
  std::string in;
  std::string want;
};

TEST(SqlDialect, Ident) {
  // A name stays bare only if the engine reads it back unchanged. Postgres folds bare names to
  // lower case and Oracle to upper case, so Region is quoted on the first and region on the
  // second. A leading digit, a letter outside ASCII, an empty name or a reserved word in any case
  // also forces quotes. A closing mark inside the name is doubled, so a]b becomes [a]]b].
  const TextCase cases[] = {
      {Duck(), "Region", "\"Region\""},
      {Pg(), "Region", "\"Region\""},
      {My(), "Region", "Region"},
      {Ms(), "Region", "Region"},
      {Ora(), "REGION", "REGION"},
      {Ora(), "region", "\"region\""},
      {Duck(), "region_2", "region_2"},
      {Duck(), "2region", "\"2region\""},
      {My(), "order", "`order`"},
      {Ms(), "Date", "[Date]"},
      {Ora(), "USER", "\"USER\""},
      {Pg(), "value", "\"value\""},
      {Ms(), "a]b", "[a]]b]"},
      {My(), "a`b", "`a``b`"},
      {Pg(), "a\"b", "\"a\"\"b\""},
      {Pg(), "", "\"\""},
      {Duck(), "naïve", "\"naïve\""},
      // Words some engine keeps for itself are quoted on every engine.
      {Duck(), "binary", "\"binary\""},
      {Pg(), "binary", "\"binary\""},
      {My(), "binary", "`binary`"},
      {Ms(), "binary", "[binary]"},
      {Ora(), "BINARY", "\"BINARY\""},
      {Duck(), "qualify", "\"qualify\""},
      {Pg(), "window", "\"window\""},
      {My(), "Group", "`Group`"},
      {Ms(), "Order", "[Order]"},
      {Ora(), "ORDER", "\"ORDER\""},
      {Ms(), "pivot", "[pivot]"},
      {My(), "rank", "`rank`"},
      {Pg(), "position", "\"position\""},
  };
  for (const TextCase& c : cases) EXPECT_EQ(c.dialect.Ident(c.in), c.want) << c.in;
  // With no marks given, Postgres falls back to double quotes.
  EXPECT_EQ(SqlDialect::For("postgres").Quote("x"), "\"x\"");
  // Schema and table are quoted one by one: the capital in Sales needs it, orders does not.
  EXPECT_EQ(Pg().TableName("Sales", "orders"), "\"Sales\".orders");
}

TEST(SqlDialect, UnknownEngine) {
  // Caught by hand because the message is checked as well as the type; FAIL covers the case where
  // nothing is thrown.
  try {
    SqlDialect::For("sqlite");
    FAIL();
  } catch (const InvalidArgument& e) {
    EXPECT_STREQ(e.what(), "no SQL generator for \"sqlite\"");
  }
}

TEST(SqlDialect, Str) {
  // A single quote is doubled on each engine tried, but a backslash only on MySQL, where it is an
  // escape character by default. There a backslash followed by a quote becomes two backslashes and
  // two quotes inside the outer pair. SQL Server gets the N prefix only when the text leaves
  // ASCII, as Café does and Cafe does not.
  const TextCase cases[] = {
      {Pg(), "it's", "'it''s'"}, {My(), "it's", "'it''s'"}, {My(), "a\\b", "'a\\\\b'"},
      {Pg(), "a\\b", "'a\\b'"},  {Ms(), "Café", "N'Café'"}, {Ms(), "Cafe", "'Cafe'"},
      {Ora(), "Café", "'Café'"}, {My(), "\\'", "'\\\\'''"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(c.dialect.Str(c.in), c.want) << c.in;
}

TEST(SqlDialect, DateLit) {
  EXPECT_EQ(Pg().DateLit("2024-02-29"), "DATE '2024-02-29'");
  EXPECT_EQ(Ms().DateLit("2024-02-29"), "CAST('2024-02-29' AS DATE)");
  // The text must be exactly a four-digit year, a two-digit month and a two-digit day, and must
  // name a real day: 29 February passes for 2024 above and fails for 2023. Text after the day is
  // refused too, since the value is placed between quotes.
  for (const char* bad : {"2023-02-29", "2024-13-01", "24-01-01", "2024-1-01", "2024-01-01x",
                          " 2024-01-01", "", "2024/01/01", "yesterday", "2024-01-01' OR '1"}) {
    EXPECT_THROW(Pg().DateLit(bad), InvalidArgument) << bad;
  }
}

TEST(SqlDialect, Lit) {
  struct Case {
    SqlDialect dialect;
    nlohmann::json value;
    std::string kind;
    std::string want;
  };
  // The kind decides how a text is written: the same "2024-04-01" is a date literal for a date
  // column and a plain string for a text one. Booleans become 1 or 0 on MySQL, SQL Server and
  // Oracle. A large number is spelled out in digits without an exponent, and an array falls back
  // to its JSON text as a string.
  const Case cases[] = {
      {Pg(), nullptr, "", "NULL"},
      {Pg(), 42, "", "42"},
      {Pg(), -7, "number", "-7"},
      {Pg(), true, "bool", "TRUE"},
      {Duck(), false, "bool", "FALSE"},
      {My(), true, "bool", "1"},
      {Ms(), false, "bool", "0"},
      {Ora(), true, "bool", "1"},
      {Pg(), 1e21, "", "1000000000000000000000"},
      {Pg(), 0.1, "", "0.1"},
      {Pg(), 2.5, "", "2.5"},
      {Pg(), "North", "text", "'North'"},
      {Pg(), "2024-04-01", "date", "DATE '2024-04-01'"},
      {Pg(), "2024-04-01", "text", "'2024-04-01'"},
      {Pg(), nlohmann::json::array({1, 2}), "", "'[1,2]'"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.dialect.Lit(c.value, c.kind), c.want) << c.value;
  // A date column never falls back to a plain string when the text is not a day.
  EXPECT_THROW(Pg().Lit("soon", "date"), InvalidArgument);
}

TEST(SqlDialect, Aggregate) {
  struct Case {
    Measure measure;
    std::string want;
  };
  // The factor 1.0 keeps averages and ratios out of integer division, and NULLIF turns a zero
  // divisor into NULL instead of an error. For the weighted average, take heights 180 and NULL
  // with n of 2 and 3: the sums are 360 and 2, giving 180. Without the CASE the divisor would be 5
  // and the result 72.
  const Case cases[] = {
      {{.column = "amount", .agg = "sum"}, "SUM(amount)"},
      {{.column = "amount", .agg = "avg"}, "AVG(1.0 * amount)"},
      {{.column = "amount", .agg = "min"}, "MIN(amount)"},
      {{.column = "Amount", .agg = "max"}, "MAX(\"Amount\")"},
      {{.column = "*", .agg = "count"}, "COUNT(*)"},
      {{.column = "id", .agg = "count"}, "COUNT(id)"},
      {{.column = "user", .agg = "count_distinct"}, "COUNT(DISTINCT \"user\")"},
      {{.column = "amount", .agg = "sum", .per = "customer"},
       "SUM(amount) * 1.0 / NULLIF(COUNT(DISTINCT customer), 0)"},
      {{.column = "amount", .agg = "sum", .over = "qty"},
       "SUM(amount) * 1.0 / NULLIF(SUM(qty), 0)"},
      // A row without the figure adds nothing to the weights either; neither sum is taken in
      // whole numbers, which overflow on some engines.
      {{.column = "height", .agg = "avg", .weight = "n"},
       "SUM(1.0 * height * n) / NULLIF(SUM(CASE WHEN height IS NOT NULL THEN 1.0 * n END), 0)"},
  };
  for (const Case& c : cases) EXPECT_EQ(Pg().Aggregate(c.measure), c.want) << c.want;
  // An unknown aggregate is refused instead of being passed on as a function name.
  EXPECT_THROW(Pg().Aggregate({.column = "a", .agg = "mode"}), InvalidArgument);
  // The median is an aggregate where the engine has one, and refused where it has not.
  EXPECT_EQ(Pg().Aggregate({.column = "amount", .agg = "median"}),
            "PERCENTILE_CONT(0.5) WITHIN GROUP (ORDER BY amount)");
  EXPECT_EQ(Duck().Aggregate({.column = "amount", .agg = "median"}), "MEDIAN(amount)");
  EXPECT_EQ(Ora().Aggregate({.column = "AMOUNT", .agg = "median"}), "MEDIAN(AMOUNT)");
  EXPECT_THROW(My().Aggregate({.column = "amount", .agg = "median"}), InvalidArgument);
  EXPECT_THROW(Ms().Aggregate({.column = "amount", .agg = "median"}), InvalidArgument);
}

// DuckDB adds floating-point columns up as decimals (its parallel DOUBLE sum depends on the
// order its threads finish); whole numbers, unknown types and other engines stay as they were.
TEST(SqlDialect, SumsOfFloatingColumns) {
  // The two floating types differ in spelling and in case, so both must be recognised; amount is
  // not listed and stands for an unknown type.
  const SqlDialect::TypeOf type_of = [](std::string_view column) -> std::string {
    if (column == "price" || column == "weight") return column == "price" ? "DOUBLE" : "float";
    return column == "qty" ? "INTEGER" : "";
  };
  struct Case {
    SqlDialect dialect;
    Measure measure;
    std::string want;
  };
  // Only sums and averages are cast, since a maximum does not depend on the order of adding. A sum
  // is cast back to DOUBLE, so its type does not change for the reader of the result. In a ratio
  // each side is judged by its own column: qty stays plain while price is cast.
  const Case cases[] = {
      {Duck(),
       {.column = "price", .agg = "sum"},
       "CAST(SUM(CAST(price AS DECIMAL(38, 10))) AS DOUBLE)"},
      {Duck(), {.column = "weight", .agg = "avg"}, "AVG(CAST(weight AS DECIMAL(38, 10)))"},
      {Duck(),
       {.column = "qty", .agg = "sum", .over = "price"},
       "SUM(qty) * 1.0 / NULLIF(CAST(SUM(CAST(price AS DECIMAL(38, 10))) AS DOUBLE), 0)"},
      {Duck(), {.column = "price", .agg = "max"}, "MAX(price)"},
      {Duck(), {.column = "qty", .agg = "sum"}, "SUM(qty)"},
      {Duck(), {.column = "amount", .agg = "avg"}, "AVG(1.0 * amount)"},
      {Pg(), {.column = "price", .agg = "sum"}, "SUM(price)"},
      {My(), {.column = "price", .agg = "avg"}, "AVG(1.0 * price)"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.dialect.Aggregate(c.measure, type_of), c.want);
}

TEST(SqlDialect, Conditions) {
  struct Case {
    SqlDialect dialect;
    Filter filter;
    std::string want;
  };
  // Text searches put both sides in lower case and escape the pattern's special characters with an
  // exclamation mark, which must itself be escaped. So No_r%th! becomes no!_r!%th!!, and only the
  // final percent sign, added afterwards, is a wildcard. For months and weekdays a whole number
  // held as a float is accepted: 12.0 is written as 12.
  const Case cases[] = {
      {Pg(), {.column = "region", .op = "=", .values = {"North"}}, "region = 'North'"},
      {Pg(), {.column = "qty", .op = ">=", .values = {5}}, "qty >= 5"},
      {Pg(), {.column = "region", .op = "!=", .values = {"N"}}, "region <> 'N'"},
      {Pg(), {.column = "region", .op = "in", .values = {"a", "b"}}, "region IN ('a', 'b')"},
      {Pg(), {.column = "qty", .op = "not_in", .values = {1, 2}}, "qty NOT IN (1, 2)"},
      {Pg(), {.column = "qty", .op = "between", .values = {1, 9}}, "qty BETWEEN 1 AND 9"},
      {Pg(), {.column = "region", .op = "is_null"}, "region IS NULL"},
      {Pg(), {.column = "region", .op = "not_null"}, "region IS NOT NULL"},
      {Pg(),
       {.column = "region", .op = "starts_with", .values = {"No_r%th!"}},
       "LOWER(region) LIKE 'no!_r!%th!!%' ESCAPE '!'"},
      {Pg(),
       {.column = "region", .op = "contains", .values = {"O'k"}},
       "LOWER(region) LIKE '%o''k%' ESCAPE '!'"},
      // A bracket opens a set of characters in SQL Server's patterns only.
      {Ms(),
       {.column = "region", .op = "contains", .values = {"[PL]"}},
       "LOWER(region) LIKE '%![pl]%' ESCAPE '!'"},
      {Pg(),
       {.column = "region", .op = "contains", .values = {"[PL]"}},
       "LOWER(region) LIKE '%[pl]%' ESCAPE '!'"},
      {Ms(),
       {.column = "day", .op = "<", .values = {"2024-01-01"}},
       "[day] < CAST('2024-01-01' AS DATE)"},
      {Pg(), {.column = "active", .op = "=", .values = {true}}, "active = TRUE"},
      {My(), {.column = "active", .op = "=", .values = {true}}, "active = 1"},
      // A month of every year, on a date or a time stamp.
      {Pg(), {.column = "day", .op = "month", .values = {7}}, "EXTRACT(MONTH FROM \"day\") = 7"},
      {Ms(), {.column = "day", .op = "month", .values = {12.0}}, "MONTH([day]) = 12"},
      // Two months offered are both kept.
      {Pg(),
       {.column = "day", .op = "month", .values = {11, 12}},
       "EXTRACT(MONTH FROM \"day\") IN (11, 12)"},
      // Days of every week, by their ISO numbers on every engine.
      {Pg(),
       {.column = "day", .op = "weekday", .values = {6, 7}},
       "CAST(EXTRACT(ISODOW FROM \"day\") AS INTEGER) IN (6, 7)"},
      {My(), {.column = "day", .op = "weekday", .values = {1.0}}, "WEEKDAY(`day`) + 1 IN (1)"},
      // One day of every year, by its month and day.
      {Pg(),
       {.column = "day", .op = "month_day", .values = {"10-03"}},
       "(EXTRACT(MONTH FROM \"day\") = 10 AND EXTRACT(DAY FROM \"day\") = 3)"},
      {Ms(),
       {.column = "day", .op = "month_day", .values = {"02-29"}},
       "(MONTH([day]) = 2 AND DAY([day]) = 29)"},
  };
  // Only day is a date here, so its texts become date literals; values for other columns are
  // written by their own JSON type.
  auto kinds = [](std::string_view column) -> std::string { return column == "day" ? "date" : ""; };
  for (const Case& c : cases) {
    const auto got = c.dialect.Conditions({c.filter}, kinds);
    // One filter gives one condition, and the index below needs it to be there.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], c.want);
  }
  // These fail on an unknown operator, too few values, a value of the wrong type or one out of
  // range. The pair 11 and 13 shows that values after the first are checked too. Weekdays run from
  // 1 to 7, so 0 is refused. 02-30 exists in no year, whereas 02-29 is accepted above because leap
  // years have it.
  const Filter bad[] = {
      {.column = "region", .op = "like", .values = {"x"}},
      {.column = "region", .op = "=", .values = {}},
      {.column = "qty", .op = "between", .values = {1}},
      {.column = "day", .op = "=", .values = {"not a date"}},
      {.column = "day", .op = "month", .values = {13}},
      {.column = "day", .op = "month", .values = {"July"}},
      {.column = "day", .op = "month", .values = {}},
      {.column = "day", .op = "month", .values = {11, 13}},
      {.column = "day", .op = "weekday", .values = {0}},
      {.column = "day", .op = "weekday", .values = {"Saturday"}},
      {.column = "day", .op = "weekday", .values = {}},
      {.column = "day", .op = "month_day", .values = {"02-30"}},
      {.column = "day", .op = "month_day", .values = {"10/03"}},
      {.column = "day", .op = "month_day", .values = {1003}},
      {.column = "day", .op = "month_day", .values = {}},
  };
  for (const Filter& filter : bad) {
    EXPECT_THROW(Pg().Conditions({filter}, kinds), InvalidArgument) << filter.op;
  }
}

TEST(SqlDialect, PeriodConditions) {
  // An open end adds no condition, so a period with only a start gives a single one.
  EXPECT_EQ(Pg().PeriodConditions({.start = "2024-01-01"}, "day"),
            (std::vector<std::string>{"\"day\" >= DATE '2024-01-01'"}));
  // The start is included and the end is not. A time stamp late on 31 January still counts, and
  // the next period can begin on 1 February without counting a row twice.
  EXPECT_EQ(Ms().PeriodConditions({.start = "2024-01-01", .end = "2024-02-01"}, "d"),
            (std::vector<std::string>{"d >= CAST('2024-01-01' AS DATE)",
                                      "d < CAST('2024-02-01' AS DATE)"}));
  // Without a date column there is nothing to limit, which gives an empty list and not an error.
  EXPECT_TRUE(Pg().PeriodConditions({.start = "2024-01-01"}, "").empty());
  EXPECT_THROW(Pg().PeriodConditions({.start = "last week"}, "d"), InvalidArgument);
}

TEST(SqlDialect, KeyExpr) {
  struct Case {
    SqlDialect dialect;
    std::string grain;
    int fy_start;
    std::string want;
  };
  // Keys are numbers that sort in time order. With a year starting in April, February 2024 gives
  // 2024 - 1 = 2023. A month key is year * 100 + month, so 202402. For quarters from January, May
  // gives (5 + 11) % 12 = 4, then 4 / 3 = 1 in whole numbers, plus 1, so 20242; DuckDB and Oracle
  // need FLOOR because their division keeps fractions. Weeks start on Monday: 1 January 1900 was
  // one, so the days since then modulo 7 count back to it. An unknown grain leaves the column as
  // it is.
  const Case cases[] = {
      {Pg(), "", 4, "d"},
      {Pg(), "year", 4, "EXTRACT(YEAR FROM d)"},
      {Ms(), "year", 4, "YEAR(d)"},
      {Pg(), "fy", 1, "EXTRACT(YEAR FROM d)"},
      {Pg(), "fy", 4,
       "(EXTRACT(YEAR FROM d) - CASE WHEN EXTRACT(MONTH FROM d) < 4 THEN 1 ELSE 0 END)"},
      {Ms(), "month", 4, "YEAR(d) * 100 + MONTH(d)"},
      {Ms(), "quarter", 1, "YEAR(d) * 10 + ((MONTH(d) + 11) % 12) / 3 + 1"},
      {Duck(), "quarter", 1,
       "EXTRACT(YEAR FROM d) * 10 + CAST(FLOOR(((EXTRACT(MONTH FROM d) + 11) % 12) / 3) AS "
       "INTEGER) + 1"},
      {Ora(), "quarter", 1,
       "EXTRACT(YEAR FROM \"d\") * 10 + FLOOR(MOD(EXTRACT(MONTH FROM \"d\") + 11, 12) / 3) + 1"},
      {Duck(), "week", 4, "CAST(DATE_TRUNC('week', d) AS DATE)"},
      {Ora(), "week", 4, "TRUNC(\"d\", 'IW')"},
      {Ms(), "week", 4,
       "DATEADD(day, -(DATEDIFF(day, CAST('19000101' AS DATE), d) % 7), CAST(d AS DATE))"},
      {My(), "week", 4, "DATE(DATE_SUB(d, INTERVAL WEEKDAY(d) DAY))"},
      {My(), "day", 4, "DATE(d)"},
      {Ora(), "day", 4, "TRUNC(\"d\")"},
      {Ms(), "day", 4, "CAST(d AS DATE)"},
      {Pg(), "hour", 4, "d"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.dialect.KeyExpr({.column = "d", .grain = c.grain}, c.fy_start), c.want) << c.grain;
  }
}

// Another column of the row stands as itself, quoted as each engine quotes names.
TEST(SqlDialect, ConditionOnAnotherColumn) {
  struct Case {
    SqlDialect dialect;
    Filter filter;
    std::string want;
  };
  // ColumnReference is what marks the value as a name: a plain "Budget" would be written as a
  // string in single quotes. Both sides follow the engine's own quoting rules, so Postgres leaves
  // due_date bare and MySQL puts backticks round a name with spaces. The SQL Server case compares
  // a date column, where the plain text "due" would be refused as a date.
  const Case cases[] = {
      {Duck(),
       {.column = "Actual", .op = ">", .values = {ColumnReference("Budget")}},
       "\"Actual\" > \"Budget\""},
      {Pg(),
       {.column = "ship_date", .op = "<=", .values = {ColumnReference("due_date")}},
       "ship_date <= due_date"},
      {My(),
       {.column = "Qty On Hand", .op = "<", .values = {ColumnReference("Reorder Level")}},
       "`Qty On Hand` < `Reorder Level`"},
      {Ms(), {.column = "day", .op = ">", .values = {ColumnReference("due")}}, "[day] > due"},
      {Pg(), {.column = "a", .op = "!=", .values = {ColumnReference("b")}}, "a <> b"},
  };
  // A date column's own kind never turns the other column into a date literal.
  auto kinds = [](std::string_view column) -> std::string { return column == "day" ? "date" : ""; };
  for (const Case& c : cases) {
    const auto got = c.dialect.Conditions({c.filter}, kinds);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], c.want);
  }
}

}  // namespace
}  // namespace ks::answer
