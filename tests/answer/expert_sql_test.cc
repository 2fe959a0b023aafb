/*
 * Checks how ReadSql turns the text of one SELECT into a SqlShape of items, tables, conditions,
 * grouping and row limit. Most tests are tables of small statements, each wrapping one fragment in
 * a fixed SELECT so that a failure points at that fragment. What the reader can't break down is
 * still expected to keep its source text, with the parsed fields left empty. Flags folds the
 * yes-or-no fields into one string for the first table; the other tests compare fields directly.
 */
#include "answer/expert_sql.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ks::answer {
namespace {

// A compact view of a shape, so that each case states only what it is about.
std::string Flags(const SqlShape& shape) {
  // The words are added in a fixed order, so an expected string must list them in that order:
  // "readable asc", not "asc readable". A shape with no flag set gives "".
  std::string out;
  if (shape.readable) out += "readable ";
  if (shape.derived) out += "derived ";
  if (shape.has_union) out += "union ";
  if (shape.joins) out += "joins ";
  if (shape.or_at_top) out += "or ";
  if (shape.group_expr) out += "group_expr ";
  if (shape.having) out += "having ";
  if (shape.distinct) out += "distinct ";
  if (shape.top_asc) out += "asc ";
  // Drops the blank after the last word. The check is needed because pop_back on an empty string
  // is undefined.
  if (!out.empty()) out.pop_back();
  return out;
}

// Covers the whole-statement flags and the row limit. A union inside a FROM subquery counts as
// derived alone, and an OR inside parentheses doesn't count as one at the top.
TEST(ReadSql, Flags) {
  struct Case {
    std::string sql;
    std::string flags;
    // Compared in every case, so a statement listed without a number must report 0.
    int64_t top = 0;
  };
  // When several row limits appear, the last one wins: TOP 5, LIMIT 7 and FETCH FIRST 9 together
  // give 9. A fraction such as TOP 2.5 gives 0. The first sort key decides the direction, so
  // "ORDER BY a, b DESC" is still ascending. GROUP BY 3 over two items points at no item and is
  // flagged as an expression.
  const std::vector<Case> cases = {
      {"", ""},
      {"-- only a comment\n/* and another */", ""},
      {"UPDATE t SET a = 1", ""},
      {"WITH x AS (SELECT 1) SELECT * FROM x", "derived"},
      {"SELECT a FROM t UNION SELECT a FROM u", "union"},
      {"SELECT a FROM t EXCEPT SELECT a FROM u", "union"},
      {"SELECT a FROM (SELECT a FROM t UNION SELECT a FROM u) x", "derived"},
      {"SELECT 1", ""},
      {"SELECT * FROM t", "readable"},
      {"SELECT TOP 5 name FROM t ORDER BY name", "readable asc", 5},
      {"SELECT TOP 5 name FROM t ORDER BY name DESC NULLS LAST", "readable", 5},
      {"SELECT a, b FROM t ORDER BY a, b DESC", "readable asc"},
      {"SELECT a FROM t ORDER BY a DESC", "readable"},
      {"SELECT TOP 5 a FROM t LIMIT 7", "readable", 7},
      {"SELECT TOP 5 a FROM t LIMIT 7 FETCH FIRST 9 ROWS ONLY", "readable", 9},
      {"SELECT a FROM t OFFSET 20 ROWS FETCH NEXT 10 ROWS ONLY", "readable", 10},
      {"SELECT a FROM t LIMIT 5, 10", "readable", 5},
      {"SELECT TOP 2.5 a FROM t", "readable", 0},
      {"SELECT DISTINCT a FROM t", "readable distinct"},
      {"SELECT a, COUNT(*) FROM t GROUP BY a HAVING COUNT(*) > 1", "readable having"},
      {"SELECT a, b FROM t GROUP BY 3", "readable group_expr"},
      {"SELECT a FROM t GROUP BY YEAR(d)", "readable group_expr"},
      {"SELECT a FROM t WHERE a = 1 OR b = 2", "readable or"},
      {"SELECT a FROM t WHERE (a = 1 OR b = 2)", "readable"},
      {"SELECT a FROM a JOIN b ON a.id = b.id", "readable joins"},
      {"SELECT x FROM a, (SELECT 1 AS x) x", "derived"},
      {"SELECT a FROM t;;", "readable"},
  };
  for (const Case& c : cases) {
    const SqlShape shape = ReadSql(c.sql);
    EXPECT_EQ(Flags(shape), c.flags) << c.sql;
    EXPECT_EQ(shape.top, c.top) << c.sql;
  }
}

// "SELECT 1, 2" does list two items, yet without a FROM they must not show up in the shape.
TEST(ReadSql, UnionOrNoFromLeavesEverythingElseEmpty) {
  for (const char* sql : {"SELECT a FROM t UNION SELECT a FROM u", "SELECT 1, 2"}) {
    const SqlShape shape = ReadSql(sql);
    EXPECT_TRUE(shape.items.empty()) << sql;
    EXPECT_TRUE(shape.tables.empty()) << sql;
  }
}

// The literal alone has kMaxExpertSqlChars characters, so the text around it pushes the statement
// past that length. The same statement with a short literal would be readable and have one item.
TEST(ReadSql, OverlongTextIsNotScanned) {
  const std::string sql =
      "SELECT a FROM t WHERE a = '" + std::string(kMaxExpertSqlChars, 'x') + "'";
  EXPECT_FALSE(ReadSql(sql).readable);
  EXPECT_TRUE(ReadSql(sql).items.empty());
}

// Reads all clauses at once, to see that none spills into the next. GROUP BY 1 has to come out as
// "region", the first item, and the FROM text has to stop before WHERE while keeping the alias.
TEST(ReadSql, TheWholeExample) {
  const SqlShape shape = ReadSql(
      "SELECT region, SUM(amount) AS total FROM sales s WHERE s.year = 2024 AND status IN "
      "('paid', 'sent') GROUP BY 1 ORDER BY total DESC LIMIT 10");
  ASSERT_EQ(shape.tables.size(), 1u);
  EXPECT_EQ(shape.tables[0].name, "sales");
  EXPECT_EQ(shape.tables[0].alias, "s");
  ASSERT_EQ(shape.items.size(), 2u);
  EXPECT_EQ(shape.items[0].column, "region");
  EXPECT_EQ(shape.items[1].agg, "sum");
  EXPECT_EQ(shape.items[1].arg, "amount");
  EXPECT_EQ(shape.items[1].alias, "total");
  // The expression keeps the spelling of the statement, while agg above is in lower case.
  EXPECT_EQ(shape.items[1].expr, "SUM(amount)");
  ASSERT_EQ(shape.conds.size(), 2u);
  EXPECT_EQ(shape.conds[0].column, "year");
  EXPECT_EQ(shape.conds[0].qual, "s");
  EXPECT_EQ(shape.conds[0].op, "=");
  EXPECT_EQ(shape.conds[0].values, std::vector<ShapeValue>{int64_t{2024}});
  EXPECT_EQ(shape.conds[1].column, "status");
  EXPECT_EQ(shape.conds[1].op, "in");
  EXPECT_EQ(shape.conds[1].values, (std::vector<ShapeValue>{"paid", "sent"}));
  EXPECT_EQ(shape.group_by, std::vector<std::string>{"region"});
  EXPECT_EQ(shape.top, 10);
  EXPECT_FALSE(shape.top_asc);
  EXPECT_EQ(shape.from_text, "sales s");
  EXPECT_TRUE(shape.readable);
}

// The same statement quoted the ways the engines quote names reads the same.
TEST(ReadSql, QuotedNamesInEveryDialect) {
  // The empty pair stands for names written without quotes.
  for (const auto& [left, right] : std::vector<std::pair<std::string, std::string>>{
           {"", ""}, {"\"", "\""}, {"`", "`"}, {"[", "]"}}) {
    auto q = [&](const std::string& name) { return left + name + right; };
    // A blank can be part of a name only inside quotes, so the unquoted round uses an underscore
    // instead.
    const std::string amount = left.empty() ? "Net_Amount" : "Net Amount";
    const std::string sql = "SELECT " + q("Region") + ", SUM(" + q("o") + "." + q(amount) + ") " +
                            q("Total") + " FROM " + q("dbo") + "." + q("Orders") + " " + q("o") +
                            " WHERE " + q("o") + "." + q("Status") + " <> 'x'";
    const SqlShape shape = ReadSql(sql);
    SCOPED_TRACE(sql);
    ASSERT_EQ(shape.tables.size(), 1u);
    // Schema and table are quoted apart but come back as one name, joined by a dot and without the
    // quotes.
    EXPECT_EQ(shape.tables[0].name, "dbo.Orders");
    EXPECT_EQ(shape.tables[0].alias, "o");
    ASSERT_EQ(shape.items.size(), 2u);
    EXPECT_EQ(shape.items[0].column, "Region");
    EXPECT_EQ(shape.items[1].arg, amount);
    EXPECT_EQ(shape.items[1].alias, "Total");
    ASSERT_EQ(shape.conds.size(), 1u);
    EXPECT_EQ(shape.conds[0].column, "Status");
    EXPECT_EQ(shape.conds[0].qual, "o");
    EXPECT_EQ(shape.conds[0].op, "!=");
  }
}

// An alias is cut off the expression, with or without AS. DISTINCT is understood inside COUNT but
// makes MIN complex, as does arithmetic in or around an aggregate. Plain arithmetic such as "a +
// b" isn't complex: it just has no column. In "a.b desc" the last word must not be taken for an
// alias.
TEST(ReadSql, Items) {
  struct Case {
    std::string item;
    std::string expr, alias, agg, arg, column;
    bool complex = false;
  };
  const std::vector<Case> cases = {
      {"*", "*", "", "", "", ""},
      {"t.region", "t.region", "", "", "", "region"},
      {"region r", "region", "r", "", "", "region"},
      {"region AS \"Area\"", "region", "Area", "", "", "region"},
      {"COUNT(DISTINCT customer_id)", "COUNT(DISTINCT customer_id)", "", "count_distinct",
       "customer_id"},
      {"count(*) n", "count(*)", "n", "count", "*"},
      {"MAX(o.amount) AS top_amount", "MAX(o.amount)", "top_amount", "max", "amount"},
      {"MIN(DISTINCT x)", "MIN(DISTINCT x)", "", "", "", "", true},
      {"SUM(a * b)", "SUM(a * b)", "", "", "", "", true},
      {"SUM(a) / COUNT(*)", "SUM(a) / COUNT(*)", "", "", "", "", true},
      {"ROUND(SUM(a), 2) AS s", "ROUND(SUM(a), 2)", "s", "", "", "", true},
      {"a + b", "a + b", "", "", "", ""},
      {"'x' label", "'x' label", "", "", "", ""},
      {"a.b desc", "a.b desc", "", "", "", ""},
  };
  for (const Case& c : cases) {
    const SqlShape shape = ReadSql("SELECT " + c.item + " FROM t");
    // One item is expected even for "ROUND(SUM(a), 2) AS s", whose inner comma must not split the
    // list. The assertion also guards the index below; when it fails, the remaining cases don't
    // run.
    ASSERT_EQ(shape.items.size(), 1u) << c.item;
    const ShapeItem& item = shape.items[0];
    EXPECT_EQ(item.expr, c.expr) << c.item;
    EXPECT_EQ(item.alias, c.alias) << c.item;
    EXPECT_EQ(item.agg, c.agg) << c.item;
    EXPECT_EQ(item.arg, c.arg) << c.item;
    EXPECT_EQ(item.column, c.column) << c.item;
    EXPECT_EQ(item.complex, c.complex) << c.item;
  }
}

// A condition that fits no known form, such as LIKE or a comparison of two columns, keeps its text
// and leaves column, op and values empty. Of several qualifiers the nearest stays:
// "sales.dbo.amount" gives "dbo". A whole number is expected as int64_t, but a negative one as a
// floating value, -5.0.
TEST(ReadSql, Conditions) {
  struct Case {
    std::string where;
    std::string column, qual, op;
    std::vector<ShapeValue> values;
    // Set when the value is a real calendar day: '2024-02-29' qualifies and '2024-02-30' remains a
    // plain string. A time is cut off, so TIMESTAMP '2024-03-01 10:00' gives "2024-03-01".
    bool date = false;
  };
  const std::vector<Case> cases = {
      {"x = -5", "x", "", "=", {-5.0}},
      {"x = 5", "x", "", "=", {int64_t{5}}},
      {"x >= 2.5", "x", "", ">=", {2.5}},
      {"name = 'O''Brien'", "name", "", "=", {"O'Brien"}},
      {"name = N'Café'", "name", "", "=", {"Café"}},
      {"(a = 1)", "a", "", "=", {int64_t{1}}},
      {"((a <> 'x'))", "a", "", "!=", {"x"}},
      {"sales.dbo.amount > 10", "amount", "dbo", ">", {int64_t{10}}},
      {"k NOT IN (1, 2)", "k", "", "not_in", {int64_t{1}, int64_t{2}}},
      {"d IS NULL", "d", "", "is_null", {}},
      {"d IS NOT NULL", "d", "", "not_null", {}},
      {"d = '2024-02-30'", "d", "", "=", {"2024-02-30"}},
      {"d = '2024-02-29'", "d", "", "=", {"2024-02-29"}, true},
      {"d < TIMESTAMP '2024-03-01 10:00'", "d", "", "<", {"2024-03-01"}, true},
      {"d < CAST('2024-03-01' AS DATE)", "d", "", "<", {"2024-03-01"}, true},
      {"d < TO_DATE('2024-03-01', 'YYYY-MM-DD')", "d", "", "<", {"2024-03-01"}, true},
      {"d < DATE '2024-3-1'", "", "", "", {}},
      {"name LIKE 'A%'", "", "", "", {}},
      {"a = b", "", "", "", {}},
      {"UPPER(a) = 'X'", "", "", "", {}},
      {"a = 1 + 1", "", "", "", {}},
  };
  for (const Case& c : cases) {
    const SqlShape shape = ReadSql("SELECT a FROM t WHERE " + c.where);
    ASSERT_EQ(shape.conds.size(), 1u) << c.where;
    const ShapeCond& cond = shape.conds[0];
    // The text is the source as written, outer parentheses included, even where the column was
    // read from inside them.
    EXPECT_EQ(cond.text, c.where) << c.where;
    EXPECT_EQ(cond.column, c.column) << c.where;
    EXPECT_EQ(cond.qual, c.qual) << c.where;
    EXPECT_EQ(cond.op, c.op) << c.where;
    EXPECT_EQ(cond.values, c.values) << c.where;
    EXPECT_EQ(cond.date, c.date) << c.where;
  }
}

// The first AND here joins the two bounds and the second starts a new condition, so the count must
// be two, not three. One bound written with DATE and one as a bare string still make a date range.
TEST(ReadSql, BetweenKeepsItsAndAndADanglingAndGivesAnEmptyPiece) {
  SqlShape shape =
      ReadSql("SELECT a FROM t WHERE d BETWEEN DATE '2024-01-01' AND '2024-03-31' AND k = 1");
  ASSERT_EQ(shape.conds.size(), 2u);
  EXPECT_EQ(shape.conds[0].op, "between");
  EXPECT_EQ(shape.conds[0].values, (std::vector<ShapeValue>{"2024-01-01", "2024-03-31"}));
  EXPECT_TRUE(shape.conds[0].date);
  EXPECT_EQ(shape.conds[1].column, "k");

  // Nothing follows the AND, yet a second condition is expected, with empty text and no column.
  shape = ReadSql("SELECT a FROM t WHERE k = 1 AND");
  ASSERT_EQ(shape.conds.size(), 2u);
  EXPECT_EQ(shape.conds[1].text, "");
  EXPECT_EQ(shape.conds[1].column, "");
}

// Join words, ON and USING must not be mistaken for aliases: in "a INNER JOIN b" the table a has
// none. LATERAL is skipped rather than read as a name.
TEST(ReadSql, Tables) {
  struct Case {
    std::string from;
    std::vector<std::string> tables;  // name, or name "/" alias
  };
  const std::vector<Case> cases = {
      {"dbo.orders o", {"dbo.orders/o"}},
      {"a JOIN b ON a.id = b.id", {"a", "b"}},
      {"a AS x LEFT OUTER JOIN b y USING (id), c", {"a/x", "b/y", "c"}},
      {"a INNER JOIN b ON (a.id = b.id) WHERE a.k = 1", {"a", "b"}},
      {"a, LATERAL b", {"a", "b"}},
  };
  for (const Case& c : cases) {
    // The constant item does no harm here, because a FROM follows it.
    const SqlShape shape = ReadSql("SELECT 1 FROM " + c.from);
    std::vector<std::string> got;
    for (const ShapeTable& table : shape.tables) {
      got.push_back(table.alias.empty() ? table.name : table.name + "/" + table.alias);
    }
    EXPECT_EQ(got, c.tables) << c.from;
  }
}

// Positions are resolved through the select list: 2 stands for t.k and gives "k", without its
// qualifier, just as t.z gives "z". A position that lands on SUM(a) names no column and sets
// group_expr.
TEST(ReadSql, GroupByPositionsNameColumnItems) {
  const SqlShape shape = ReadSql("SELECT r, t.k, SUM(a) FROM t GROUP BY 1, 2, t.z");
  EXPECT_EQ(shape.group_by, (std::vector<std::string>{"r", "k", "z"}));
  EXPECT_FALSE(shape.group_expr);
  EXPECT_TRUE(ReadSql("SELECT r, SUM(a) FROM t GROUP BY 2").group_expr);
}

// Four characters stand before the padded statement, and a blank, a semicolon and a newline after
// it. Texts cut at offsets that ignored the leading ones would be off by four, and the trailing
// ones must not leak into the last condition.
TEST(ReadSql, LeadingBlankLinesDoNotShiftTexts) {
  const std::string sql = "SELECT SUM(a) AS s FROM t x WHERE (k = 1)";
  const SqlShape plain = ReadSql(sql);
  const SqlShape padded = ReadSql("\n\n  " + sql + " ;\n");
  EXPECT_EQ(padded.items[0].expr, plain.items[0].expr);
  EXPECT_EQ(padded.conds[0].text, "(k = 1)");
  EXPECT_EQ(padded.from_text, "t x");
}

}  // namespace
}  // namespace ks::answer
