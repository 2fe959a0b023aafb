/*
 * Checks the text of the SQL that Generate writes, without running it. OrdersVocab describes one
 * small schema for several engines, and the tests compare whole statements, so a change of spacing
 * or line breaks shows up as well as a change of meaning. The remaining tests cover the total that
 * goes with a top N, conditions on groups, the errors for requests that cannot be written, and the
 * handover of histograms to a callback.
 */
#include "answer/sql_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/errors.h"

namespace ks::answer {
namespace {

// Builds the same schema for whichever engine is named, so differences in the expected SQL come
// from the dialect alone. The engine name is not checked here: the error test passes one that the
// writer does not know, and it is Generate that refuses it.
Vocab OrdersVocab(std::string engine, std::string left, std::string right) {
  Vocab vocab;
  vocab.dialect = {.engine = engine, .quote_left = left, .quote_right = right};
  VTable table;
  table.schema = "dbo";
  table.name = "Orders";
  // Requests name this table both as "dbo.Orders" and as "orders"; each must lead to the same FROM
  // clause.
  table.ref = "dbo.Orders";
  // The spelling matters. On Oracle the upper-case REGION is written bare while Amount and
  // OrderDate need quotes to keep their case. The column period_key has the same name as the key
  // column that a comparison adds, which forces one of them to be renamed.
  for (auto [name, kind] : std::vector<std::pair<std::string, std::string>>{{"REGION", "text"},
                                                                            {"Amount", "number"},
                                                                            {"OrderDate", "date"},
                                                                            {"ShipDate", "date"},
                                                                            {"period_key", "text"},
                                                                            {"Paid", "bool"}}) {
    table.AddColumn({.name = name, .kind = kind});
  }
  vocab.AddTable(std::move(table));
  // A saved view has no table of its own in the database: its SQL is placed in the FROM clause as
  // a subquery, "FROM (SELECT ...) v".
  VTable view;
  view.ref = view.name = "big";
  view.kind = "saved_view";
  view.view_sql = "SELECT * FROM dbo.Orders WHERE Amount > 100";
  vocab.AddView(std::move(view));
  // The expression is copied into the statement as written, in parentheses. That is why Amount
  // appears there without quotes even on Oracle, where the writer quotes it elsewhere.
  vocab.measures.push_back({.id = 3, .name = "margin", .expression = "SUM(Amount) * 0.2"});
  return vocab;
}

// Shared by the tests below, which read them or copy them but do not change them. The golden cases
// keep pointers to them.
const Vocab kMsSql = OrdersVocab("mssql", "[", "]");
const Vocab kOracle = OrdersVocab("oracle", "\"", "\"");
const Vocab kMySql = OrdersVocab("mysql", "`", "`");
// With a year starting in April, February 2025 gives (2025 - 1) * 10 + FLOOR(MOD(2 + 8, 12) / 3) +
// 1 = 20244, the quarter key spelled out in the MySQL trend case.
const Calendar kApril{.fy_start = 4};

// The default name "Sales" becomes the alias "sales" in the expected statements.
Measure SumAmount(std::string name = "Sales") {
  return {.name = name, .column = "Amount", .agg = "sum"};
}

// A request and the exact statement it must produce.
struct GoldenCase {
  std::string name;
  // Points to one of the constants above, so the case does not copy a whole schema.
  const Vocab* vocab;
  Choices choices;
  std::string sql;
};

// A ranking with a top leaves out rows without a group. It tests for NULL and for empty text,
// except on Oracle, where empty text is NULL already. A top of one keeps ties: groups are compared
// with the best figure in a HAVING subquery, and the limit becomes 10 instead of 1. When the
// filter names the two rows to compare, as for "difference" and "yes_no", the top is dropped,
// because keeping a single row would leave nothing to compare it with.
TEST(Generate, Goldens) {
  // Aliases are made unique and usable: a second "Sales" becomes sales_2, a second month key takes
  // its column's name as shipdate_month, "2024 target" becomes c_2024_target, "%%" leaves nothing
  // and becomes x, and a third measure without a name becomes m3. On SQL Server text beyond ASCII
  // gets the N prefix, so N'Nörd' stands next to a plain 'South'. The divisor of a "per" measure
  // is wrapped in NULLIF, so a count of zero gives NULL instead of a division error.
  const GoldenCase cases[] = {
      {"mssql ranking with top and a text filter, among rows that have a region",
       &kMsSql,
       {.table = "dbo.Orders",
        .measures = {SumAmount()},
        .groupings = {{.column = "REGION"}},
        .filters = {{.column = "REGION", .op = "in", .values = {"Nörd", "South"}}},
        .top = Top{.n = 5}},
       "SELECT TOP 5 REGION AS [region], SUM(Amount) AS [sales]\n"
       "FROM dbo.Orders\n"
       "WHERE REGION IN (N'Nörd', 'South')\n"
       "  AND REGION IS NOT NULL\n"
       "  AND REGION <> ''\n"
       "GROUP BY REGION\n"
       "ORDER BY [sales] DESC, [region]"},
      {"oracle ranking from the bottom, where an empty text is null",
       &kOracle,
       {.table = "orders",
        .measures = {SumAmount()},
        .groupings = {{.column = "REGION"}},
        .top = Top{.n = 5, .asc = true}},
       "SELECT REGION AS \"region\", SUM(\"Amount\") AS \"sales\"\n"
       "FROM \"dbo\".\"Orders\"\n"
       "WHERE REGION IS NOT NULL\n"
       "GROUP BY REGION\n"
       "ORDER BY \"sales\" ASC, \"region\"\n"
       "FETCH FIRST 5 ROWS ONLY"},
      {"mssql top one keeps the groups tied for it, among rows that have a group",
       &kMsSql,
       {.table = "dbo.Orders",
        .measures = {SumAmount()},
        .groupings = {{.column = "REGION"}},
        .top = Top{.n = 1}},
       "SELECT TOP 10 REGION AS [region], SUM(Amount) AS [sales]\n"
       "FROM dbo.Orders\n"
       "WHERE REGION IS NOT NULL\n"
       "  AND REGION <> ''\n"
       "GROUP BY REGION\n"
       "HAVING SUM(Amount) = (SELECT MAX(best) FROM (SELECT SUM(Amount) AS best\n"
       "FROM dbo.Orders\n"
       "WHERE REGION IS NOT NULL\n"
       "  AND REGION <> ''\n"
       "GROUP BY REGION) top_ties_groups)\n"
       "ORDER BY [sales] DESC, [region]"},
      {"the different months of a date are counted by their year and month",
       &kMsSql,
       {.table = "dbo.Orders",
        .measures =
            {{.name = "Months", .column = "OrderDate", .agg = "count_distinct", .grain = "month"}}},
       "SELECT COUNT(DISTINCT YEAR(OrderDate) * 100 + MONTH(OrderDate)) AS [months]\n"
       "FROM dbo.Orders"},
      {"the gap of two named rows reads both rows whichever way it is taken",
       &kMsSql,
       {.table = "dbo.Orders",
        .measures = {SumAmount()},
        .groupings = {{.column = "REGION"}},
        .filters = {{.column = "REGION", .op = "in", .values = {"North", "East"}}},
        .top = Top{.n = 1, .asc = true},
        .output = "difference"},
       "SELECT REGION AS [region], SUM(Amount) AS [sales]\n"
       "FROM dbo.Orders\n"
       "WHERE REGION IN ('North', 'East')\n"
       "GROUP BY REGION\n"
       "ORDER BY [region]"},
      {"mssql distinct list sorted by its own column",
       &kMsSql,
       {.table = "orders",
        .columns = {"REGION", "Amount"},
        .sort = Sort{.column = "amount", .desc = true},
        .top = Top{.n = 10},
        .output = "list"},
       "SELECT DISTINCT TOP 10 REGION AS [region], Amount AS [amount]\n"
       "FROM dbo.Orders\n"
       "ORDER BY [amount] DESC, [region]"},
      {"oracle comparison with a clashing column alias",
       &kOracle,
       {.table = "orders",
        .measures = {SumAmount()},
        .groupings = {{.column = "period_key"}},
        .date_column = "OrderDate",
        .period = Period{.start = "2025-01-01", .end = "2025-02-01"},
        .compare = Period{.start = "2024-01-01", .end = "2024-02-01"},
        .output = "change"},
       "SELECT 'current' AS \"period_key\", \"period_key\" AS \"period_key_2\", SUM(\"Amount\") "
       "AS \"sales\"\n"
       "FROM \"dbo\".\"Orders\"\n"
       "WHERE \"OrderDate\" >= DATE '2025-01-01'\n"
       "  AND \"OrderDate\" < DATE '2025-02-01'\n"
       "GROUP BY \"period_key\"\n"
       "UNION ALL\n"
       "SELECT 'previous' AS \"period_key\", \"period_key\" AS \"period_key_2\", "
       "SUM(\"Amount\") AS \"sales\"\n"
       "FROM \"dbo\".\"Orders\"\n"
       "WHERE \"OrderDate\" >= DATE '2024-01-01'\n"
       "  AND \"OrderDate\" < DATE '2024-02-01'\n"
       "GROUP BY \"period_key\""},
      {"mssql share with yes/no filter and two month keys",
       &kMsSql,
       {.table = "orders",
        .measures = {SumAmount(), SumAmount()},
        .groupings = {{.column = "OrderDate", .grain = "month"},
                      {.column = "ShipDate", .grain = "month"}},
        .filters = {{.column = "Paid", .op = "=", .values = {true}}},
        .share_of = {{.column = "REGION", .op = "starts_with", .values = {"N"}}},
        .output = "share"},
       "SELECT 'part' AS [part_key], YEAR(OrderDate) * 100 + MONTH(OrderDate) AS [month], "
       "YEAR(ShipDate) * 100 + MONTH(ShipDate) AS [shipdate_month], SUM(Amount) AS [sales], "
       "SUM(Amount) AS [sales_2]\n"
       "FROM dbo.Orders\n"
       "WHERE Paid = 1\n"
       "  AND LOWER(REGION) LIKE 'n%' ESCAPE '!'\n"
       "GROUP BY YEAR(OrderDate) * 100 + MONTH(OrderDate), YEAR(ShipDate) * 100 + "
       "MONTH(ShipDate)\n"
       "UNION ALL\n"
       "SELECT 'whole' AS [part_key], YEAR(OrderDate) * 100 + MONTH(OrderDate) AS [month], "
       "YEAR(ShipDate) * 100 + MONTH(ShipDate) AS [shipdate_month], SUM(Amount) AS [sales], "
       "SUM(Amount) AS [sales_2]\n"
       "FROM dbo.Orders\n"
       "WHERE Paid = 1\n"
       "GROUP BY YEAR(OrderDate) * 100 + MONTH(OrderDate), YEAR(ShipDate) * 100 + "
       "MONTH(ShipDate)"},
      {"oracle published measure over a saved view, odd measure names",
       &kOracle,
       {.table = "big",
        .measures = {{.name = "2024 target", .per = "REGION", .measure_id = 3},
                     {.name = "%%", .column = "*", .agg = "count"},
                     {.column = "Amount", .agg = "max"}},
        .output = "number"},
       "SELECT (SUM(Amount) * 0.2) * 1.0 / NULLIF(COUNT(DISTINCT REGION), 0) AS "
       "\"c_2024_target\", COUNT(*) AS \"x\", MAX(\"Amount\") AS \"m3\"\n"
       "FROM (SELECT * FROM dbo.Orders WHERE Amount > 100) v"},
      {"mysql trend ignores its top and doubles backslashes",
       &kMySql,
       {.table = "orders",
        .measures = {SumAmount()},
        .groupings = {{.column = "OrderDate", .grain = "quarter"}},
        .filters = {{.column = "REGION", .op = "=", .values = {"a\\b"}}},
        .top = Top{.n = 3},
        .output = "trend"},
       "SELECT (EXTRACT(YEAR FROM OrderDate) - CASE WHEN EXTRACT(MONTH FROM OrderDate) < 4 THEN 1 "
       "ELSE 0 END) * 10 + FLOOR(MOD(EXTRACT(MONTH FROM OrderDate) + 8, 12) / 3) + 1 AS "
       "`quarter`, SUM(Amount) AS `sales`\n"
       "FROM dbo.Orders\n"
       "WHERE REGION = 'a\\\\b'\n"
       "GROUP BY (EXTRACT(YEAR FROM OrderDate) - CASE WHEN EXTRACT(MONTH FROM OrderDate) < 4 "
       "THEN 1 ELSE 0 END) * 10 + FLOOR(MOD(EXTRACT(MONTH FROM OrderDate) + 8, 12) / 3) + 1\n"
       "ORDER BY `quarter`"},
      {"mssql published measure of two named rows, each worked out over its own rows",
       &kMsSql,
       {.table = "dbo.Orders",
        .measures = {{.name = "margin", .measure_id = 3}},
        .groupings = {{.column = "REGION"}},
        .filters = {{.column = "REGION", .op = "in", .values = {"East", "West"}}},
        .top = Top{.n = 1},
        .output = "yes_no"},
       "SELECT REGION AS [region], (SUM(Amount) * 0.2) AS [margin]\n"
       "FROM dbo.Orders\n"
       "WHERE REGION IN ('East', 'West')\n"
       "GROUP BY REGION\n"
       "ORDER BY [region]"},
  };
  for (const GoldenCase& c : cases) {
    // The case name is printed on a mismatch, and EXPECT lets the remaining cases run.
    EXPECT_EQ(Generate(c.choices, *c.vocab, kApril).sql, c.sql) << c.name;
  }
}

TEST(Generate, RestOfATopN) {
  // One grouping, one sum and a top: the shape for which the writer adds a second query with the
  // total.
  Choices choices{.table = "orders",
                  .measures = {SumAmount()},
                  .groupings = {{.column = "REGION"}},
                  .top = Top{.n = 3},
                  .chart = "bar"};
  const Query query = Generate(choices, kMsSql, kApril);
  // Stops the test before the null pointer would be read below.
  ASSERT_NE(query.rest, nullptr);
  // The total has no WHERE clause, although the ranking itself leaves out empty regions. It covers
  // the whole table, including rows that have no region.
  EXPECT_EQ(query.rest->sql, "SELECT SUM(Amount) AS [sales]\nFROM dbo.Orders");
  EXPECT_EQ(query.rest->shape, "plain");
  // Compares the serialised text, so the order of the fields counts too. Each key pairs the alias
  // in the result with the column it came from. The nested rest query has no keys and no rest of
  // its own.
  EXPECT_EQ(query.Json().dump(),
            R"({"sql":"SELECT TOP 3 REGION AS [region], SUM(Amount) AS [sales]\nFROM dbo.Orders\n)"
            R"(WHERE REGION IS NOT NULL\n  AND REGION <> ''\n)"
            R"(GROUP BY REGION\nORDER BY [sales] DESC, [region]","shape":"plain","keys":[{"alias":)"
            R"("region","column":"REGION"}],"measures":["sales"],"rest":{"sql":"SELECT )"
            R"(SUM(Amount) AS [sales]\nFROM dbo.Orders","shape":"plain","keys":[],"measures":)"
            R"(["sales"]}})");
  // A ranking of averages has no sum across groups.
  choices.measures[0].agg = "avg";
  EXPECT_EQ(Generate(choices, kMsSql, kApril).rest, nullptr);
}

// OthersApply says whether a total over everything goes with a ranking. It takes just the request
// and no schema, so the table "t" does not have to exist.
TEST(Generate, OthersApply) {
  const Choices base{.table = "t",
                     .measures = {SumAmount()},
                     .groupings = {{.column = "REGION"}},
                     .top = Top{.n = 5}};
  // The unchanged request must pass, otherwise the refusals below would prove nothing.
  EXPECT_TRUE(OthersApply(base));
  struct Case {
    std::string name;
    // A plain function pointer is enough, as none of the lambdas captures anything.
    void (*change)(Choices&);
  };
  // Each case breaks one condition. Most of them take away the meaning of a total that the shown
  // groups are a part of. With max, groups of 5 and 8 have an overall maximum of 8, not 13, so
  // nothing sensible remains after the shown groups.
  const Case refusals[] = {
      {"no top", [](Choices& c) { c.top.reset(); }},
      {"two groupings", [](Choices& c) { c.groupings.push_back({.column = "x"}); }},
      {"no measures", [](Choices& c) { c.measures.clear(); }},
      {"comparison period", [](Choices& c) { c.compare = Period{.start = "2024-01-01"}; }},
      {"share of", [](Choices& c) { c.share_of.push_back({.column = "x", .op = "is_null"}); }},
      {"list output", [](Choices& c) { c.output = "list"; }},
      {"trend output", [](Choices& c) { c.output = "trend"; }},
      {"published measure", [](Choices& c) { c.measures[0].measure_id = 3; }},
      {"per", [](Choices& c) { c.measures[0].per = "x"; }},
      {"over", [](Choices& c) { c.measures[0].over = "x"; }},
      {"max", [](Choices& c) { c.measures[0].agg = "max"; }},
      {"a place below the top", [](Choices& c) { c.top = Top{.n = 1, .place = 2}; }},
  };
  for (const Case& c : refusals) {
    // Starts from a fresh copy, so that changes do not add up and a refusal is due to its own
    // case.
    Choices choices = base;
    c.change(choices);
    EXPECT_FALSE(OthersApply(choices)) << c.name;
  }
}

// Columns named with keywords come quoted on every engine, wherever the statement names them.
TEST(Generate, QuotesKeywordColumnsOnEveryEngine) {
  struct Case {
    std::string engine, left, right, sql;
  };
  // DuckDB, PostgreSQL and Oracle get NULLS LAST, because their descending order can put missing
  // figures first. MySQL and SQL Server treat NULL as the lowest value, so there it comes last
  // without the clause. Oracle also quotes the lower-case table name t, which it would otherwise
  // read as T.
  const Case cases[] = {
      {"duckdb", "\"", "\"",
       "SELECT \"group\" AS \"group\", SUM(\"binary\") AS \"b\"\nFROM t\nWHERE \"order\" = 'x'\n"
       "GROUP BY \"group\"\nORDER BY \"b\" DESC NULLS LAST, \"group\""},
      {"postgres", "\"", "\"",
       "SELECT \"group\" AS \"group\", SUM(\"binary\") AS \"b\"\nFROM t\nWHERE \"order\" = 'x'\n"
       "GROUP BY \"group\"\nORDER BY \"b\" DESC NULLS LAST, \"group\""},
      {"mysql", "`", "`",
       "SELECT `group` AS `group`, SUM(`binary`) AS `b`\nFROM t\nWHERE `order` = 'x'\n"
       "GROUP BY `group`\nORDER BY `b` DESC, `group`"},
      {"mssql", "[", "]",
       "SELECT [group] AS [group], SUM([binary]) AS [b]\nFROM t\nWHERE [order] = 'x'\n"
       "GROUP BY [group]\nORDER BY [b] DESC, [group]"},
      {"oracle", "\"", "\"",
       "SELECT \"group\" AS \"group\", SUM(\"binary\") AS \"b\"\nFROM \"t\"\nWHERE \"order\" = "
       "'x'\n"
       "GROUP BY \"group\"\nORDER BY \"b\" DESC NULLS LAST, \"group\""},
  };
  for (const Case& c : cases) {
    Vocab vocab;
    vocab.dialect = {.engine = c.engine, .quote_left = c.left, .quote_right = c.right};
    VTable table;
    table.ref = table.name = "t";
    table.AddColumn({.name = "group", .kind = "text"});
    table.AddColumn({.name = "binary", .kind = "number"});
    table.AddColumn({.name = "order", .kind = "text"});
    vocab.AddTable(std::move(table));
    // The request has no top, so no condition on empty groups is added and the WHERE clause holds
    // the filter alone.
    const Query query = Generate({.table = "t",
                                  .measures = {{.name = "b", .column = "binary", .agg = "sum"}},
                                  .groupings = {{.column = "group"}},
                                  .filters = {{.column = "order", .op = "=", .values = {"x"}}},
                                  .output = "ranking"},
                                 vocab, kApril);
    EXPECT_EQ(query.sql, c.sql) << c.engine;
  }
}

// Groups kept by their figure: a ranking shows only the groups that pass, a count of the
// grouped column's different values counts them; each engine gets the same subquery.
TEST(Generate, KeepsGroupsByTheirFigure) {
  // Keeps the regions that have fewer than three rows. The figure that decides is a measure of its
  // own and need not be one of those shown.
  const Having fewer_than_three{
      .column = "REGION", .figure = {.column = "*", .agg = "count"}, .op = "<", .value = 3};
  const Choices ranked{.table = "dbo.Orders",
                       .measures = {{.name = "Orders", .column = "*", .agg = "count"}},
                       .groupings = {{.column = "REGION"}},
                       .having = fewer_than_three,
                       .output = "ranking"};
  Choices counted{.table = "dbo.Orders",
                  .measures = {{.name = "Regions", .column = "REGION", .agg = "count_distinct"}},
                  .filters = {{.column = "Amount", .op = ">", .values = {10}}},
                  .having = fewer_than_three,
                  .output = "number"};
  // Changes the condition for the counting request alone; ranked keeps its own copy. The limit
  // stays 3 and "!=" is written as "<>", which gives HAVING SUM("Amount") <> 3.
  counted.having->op = "!=";
  counted.having->figure = {.column = "Amount", .agg = "sum"};
  struct Case {
    std::string name;
    const Vocab* vocab;
    const Choices* choices;
    std::string sql;
  };
  // The condition becomes a subquery that returns the regions to keep. The filters on rows are
  // repeated inside it, because they change the figure: with amounts of 5 and 20 and the filter
  // Amount > 10, a region's total must be 20 and not 25.
  const Case cases[] = {
      {"mssql ranking of the groups kept", &kMsSql, &ranked,
       "SELECT REGION AS [region], COUNT(*) AS [orders]\nFROM dbo.Orders\n"
       "WHERE REGION IN (SELECT REGION FROM dbo.Orders\nWHERE REGION IS NOT NULL\n"
       "GROUP BY REGION\nHAVING COUNT(*) < 3)\nGROUP BY REGION\n"
       "ORDER BY [orders] DESC, [region]"},
      {"oracle count of the groups kept, the rows' filter applied inside too", &kOracle, &counted,
       "SELECT COUNT(DISTINCT REGION) AS \"regions\"\nFROM \"dbo\".\"Orders\"\n"
       "WHERE \"Amount\" > 10\n  AND REGION IN (SELECT REGION FROM \"dbo\".\"Orders\"\n"
       "WHERE \"Amount\" > 10\n  AND REGION IS NOT NULL\nGROUP BY REGION\n"
       "HAVING SUM(\"Amount\") <> 3)"},
      {"mysql ranking of the groups kept", &kMySql, &ranked,
       "SELECT REGION AS `region`, COUNT(*) AS `orders`\nFROM dbo.Orders\n"
       "WHERE REGION IN (SELECT REGION FROM dbo.Orders\nWHERE REGION IS NOT NULL\n"
       "GROUP BY REGION\nHAVING COUNT(*) < 3)\nGROUP BY REGION\n"
       "ORDER BY `orders` DESC, `region`"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Generate(*c.choices, *c.vocab, kApril).sql, c.sql) << c.name;
  }
  // A copy, so that ranked can be used once more below. The operator of a condition on groups is
  // checked like any other, and an unknown one is refused instead of being copied into the SQL.
  Choices unknown = ranked;
  unknown.having->op = "like";
  EXPECT_THROW(Generate(unknown, kMySql, kApril), InvalidArgument);
  // A total over the rest of the groups would hold groups the condition left out.
  Choices top = ranked;
  top.top = Top{.n = 2};
  EXPECT_FALSE(OthersApply(top));
}

// Periods kept by their total: the rows are grouped by the period of their date, in the
// subquery and in the rows it keeps alike.
TEST(Generate, KeepsPeriodsByTheirTotal) {
  // Asks in how many months West sold for more than 500. The measure and the condition use the
  // same column and grain, so the months that are counted are the months that were tested.
  const Choices months{.table = "dbo.Orders",
                       .measures = {{.name = "Months",
                                     .column = "OrderDate",
                                     .agg = "count_distinct",
                                     .grain = "month"}},
                       .filters = {{.column = "REGION", .op = "=", .values = {"West"}}},
                       .having = Having{.column = "OrderDate",
                                        .grain = "month",
                                        .figure = {.column = "Amount", .agg = "sum"},
                                        .op = ">",
                                        .value = 500},
                       .output = "number"};
  // Turns a date into a single number, 2024-04-15 into 202404, so that the same month of two years
  // stays apart. The expected statement uses it four times: in the outer SELECT, before IN, in the
  // inner SELECT and in GROUP BY. If the inner and outer forms differed, IN would compare unlike
  // keys.
  const std::string month = "EXTRACT(YEAR FROM OrderDate) * 100 + EXTRACT(MONTH FROM OrderDate)";
  EXPECT_EQ(Generate(months, kMySql, kApril).sql,
            "SELECT COUNT(DISTINCT " + month + ") AS `months`\nFROM dbo.Orders\n" +
                "WHERE REGION = 'West'\n  AND " + month + " IN (SELECT " + month +
                " FROM dbo.Orders\nWHERE REGION = 'West'\n  AND OrderDate IS NOT NULL\n" +
                "GROUP BY " + month + "\nHAVING SUM(Amount) > 500)");
}

// A pattern's text is escaped for LIKE and quoted: its quote, percent and underscore match
// themselves.
TEST(Generate, EscapesTextPatterns) {
  const Query query =
      Generate({.table = "dbo.Orders",
                .measures = {{.name = "Orders", .column = "*", .agg = "count"}},
                .filters = {{.column = "REGION", .op = "contains", .values = {"it's 5%_off"}}},
                .output = "number"},
               kMySql, kApril);
  // Two escapes are at work. The apostrophe is doubled for the string literal, while % and _ get a
  // "!" for LIKE, which the ESCAPE clause declares. Only the outer two percent signs act as
  // wildcards. LOWER on the column makes the match ignore case, so the pattern has to be in lower
  // case as well.
  EXPECT_EQ(query.sql,
            "SELECT COUNT(*) AS `orders`\nFROM dbo.Orders\n"
            "WHERE LOWER(REGION) LIKE '%it''s 5!%!_off%' ESCAPE '!'");
}

// Sort terms are compared by their expression without the direction, and the first one wins. A
// later "a" or "b" DESC would change nothing, since rows that reach it are already equal on that
// column. The order of the remaining terms is kept.
TEST(Generate, Dedupe) {
  EXPECT_EQ(Dedupe({"\"a\" DESC NULLS LAST", "\"a\"", "\"b\" ASC", "\"b\" DESC", "\"c\""}),
            (std::vector<std::string>{"\"a\" DESC NULLS LAST", "\"b\" ASC", "\"c\""}));
}

TEST(Generate, Errors) {
  struct Case {
    std::string name;
    // Held by value, because one case builds a schema for an engine that the constants do not
    // cover.
    Vocab vocab;
    Choices choices;
    std::string message;  // empty: any InvalidArgument
  };
  // The unknown names must appear in the message, so that the caller can tell which part of the
  // request was wrong. The last two cases accept any wording: 2024-02-30 has the form of a date
  // but is not a day in the calendar, and "last week" is no date at all, although it is compared
  // with a date column.
  const Case cases[] = {
      {"unknown table", kMsSql, {.table = "nope", .measures = {SumAmount()}}, "no table nope"},
      {"unknown engine",
       OrdersVocab("sqlite", "", ""),
       {.table = "orders"},
       "no SQL generator for \"sqlite\""},
      {"unknown published measure",
       kMsSql,
       {.table = "orders", .measures = {{.name = "m", .measure_id = 99}}},
       "there is no published measure 99"},
      {"unknown aggregation",
       kMsSql,
       {.table = "orders", .measures = {{.name = "m", .column = "Amount", .agg = "mode"}}},
       "unknown aggregation mode"},
      {"unknown operator",
       kMsSql,
       {.table = "orders",
        .measures = {SumAmount()},
        .filters = {{.column = "REGION", .op = "~", .values = {"x"}}}},
       "unknown filter operator \"~\""},
      {"unreadable period",
       kMsSql,
       {.table = "orders",
        .measures = {SumAmount()},
        .date_column = "OrderDate",
        .period = Period{.start = "2024-02-30"}},
       ""},
      {"unreadable date value",
       kMsSql,
       {.table = "orders",
        .measures = {SumAmount()},
        .filters = {{.column = "OrderDate", .op = "=", .values = {"last week"}}}},
       ""},
  };
  for (const Case& c : cases) {
    try {
      Generate(c.choices, c.vocab, kApril);
      // Reached only if Generate did not throw. An exception of another type is not caught here
      // and fails the whole test.
      ADD_FAILURE() << c.name;
    } catch (const InvalidArgument& e) {
      if (!c.message.empty()) {
        EXPECT_EQ(e.what(), c.message) << c.name;
      }
    }
  }
  // A distribution is a known output, but this call passes no function to write it. That is
  // reported as a missing precondition and not as a bad argument.
  EXPECT_THROW(Generate({.table = "orders", .measures = {SumAmount()}, .output = "distribution"},
                        kMsSql, kApril),
               FailedPrecondition);
}

// Generate does not write histograms itself: it works out the pieces of the statement and passes
// them to the callback, which fills in the query.
TEST(Generate, HandsHistogramsToTheirWriter) {
  const Choices choices{.table = "orders",
                        .measures = {SumAmount()},
                        .groupings = {{.column = "REGION"}},
                        .filters = {{.column = "Paid", .op = "=", .values = {false}}},
                        .output = "distribution"};
  // Collects what the callback receives, so that it can be checked after Generate returns.
  std::vector<std::string> seen;
  const Query query = Generate(
      choices, kMsSql, kApril,
      [&](const Choices&, Query& q, const std::vector<std::string>& keys,
          const std::vector<std::string>& figures, const std::vector<std::string>& conditions) {
        // The request has one grouping, one measure and one filter, so each list has a first
        // element. The strings are copied, because the arguments are only references.
        seen = {keys[0], figures[0], conditions[0]};
        q.shape = "distribution";
        q.sql = "histogram";
      });
  // The pieces arrive in the engine's own SQL but without aliases, and the filter on false is
  // already written as 0 for SQL Server.
  EXPECT_EQ(seen, (std::vector<std::string>{"REGION", "SUM(Amount)", "Paid = 0"}));
  EXPECT_EQ(query.shape, "distribution");
  // The callback set no keys, and Generate adds none of its own for this output.
  EXPECT_TRUE(query.keys.empty());
}

}  // namespace
}  // namespace ks::answer
