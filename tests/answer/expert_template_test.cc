/*
 * Exercises the round trip that turns an expert's SQL into a reusable template: literals are found
 * as named parts, their places are replaced by {{...}} markers, and the markers are written out
 * again as literals of a given dialect. Each part carries spans, offsets into the query text, so
 * FindPlaceholders and MakeTemplate must be given the same string. FillTemplate then takes the
 * template with those parts and, if there are any, Bindings that replace a part's own values by
 * name. The later tests get such bindings from a user's question, using the sample values of a
 * small vocabulary.
 */
#include "answer/expert_template.h"

#include <absl/strings/str_join.h>
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "answer/expert_sql.h"
#include "answer/sql_scan.h"
#include "files/duck/duck.h"
#include "live/guard/guard.h"

namespace ks::answer {
namespace {

// A fixed today and a year starting in January keep the results the same on whatever day the tests
// run.
Calendar TestCalendar() { return Calendar{.fy_start = 1, .today = absl::CivilDay(2024, 6, 15)}; }

// One line per part with the fields its kind uses.
std::string Describe(const Placeholder& part) {
  std::string out = part.name + " " + part.kind;
  if (!part.column.empty()) out += " " + part.column;
  // The end printed is exclusive: it is the day after the last one covered, even when the SQL
  // named the last day itself.
  if (part.kind == "period") out += " " + part.start + ".." + part.end;
  // "incl" and "strict" record how the SQL spelled its bounds. The dates are already normalised,
  // so FillTemplate needs these flags to shift a bound back to the day the operator expects.
  if (part.end_inclusive) out += " incl";
  if (part.start_strict) out += " strict";
  if (part.kind == "date") out += " " + part.day;
  if (part.kind == "value") out += " " + part.op + " " + absl::StrJoin(part.values, "/");
  if (part.kind == "top") out += " " + std::to_string(part.n);
  // Only the unusual state is printed, so an expected line without "unticked" also asserts that
  // the part is suggested.
  if (!part.suggested) out += " unticked";
  return out;
}

std::vector<std::string> Found(const std::string& sql) {
  std::vector<std::string> out;
  for (const Placeholder& part : FindPlaceholders(sql, TestCalendar()))
    out.push_back(Describe(part));
  return out;
}

TEST(FindPlaceholders, Cases) {
  struct Case {
    std::string sql;
    std::vector<std::string> parts;
  };
  // Two bounds on one column make a period, while a lone bound or bounds on different columns stay
  // single dates. An inclusive end moves on a day (BETWEEN ... '2024-03-31' ends at 2024-04-01)
  // and so does a strict start (> '2024-03-31' starts at 2024-04-01). Lists drop repeats that
  // differ only in case and keep the first spelling. Negated conditions are found but not
  // suggested. LIKE patterns, bare numbers, text ranges and LIMIT 0 give no part.
  const std::vector<Case> cases = {
      {"SELECT a FROM t WHERE d BETWEEN '2024-01-01' AND '2024-03-31'",
       {"p1 period d 2024-01-01..2024-04-01 incl"}},
      {"SELECT a FROM t WHERE d >= '2024-01-01' AND d <= TIMESTAMP '2024-01-31 23:59'",
       {"p1 period d 2024-01-01..2024-02-01 incl"}},
      {"SELECT a FROM t WHERE d > '2024-03-31' AND d < '2024-05-01'",
       {"p1 period d 2024-04-01..2024-05-01 strict"}},
      {"SELECT a FROM t WHERE d = DATE '2024-05-01'", {"p1 date d 2024-05-01"}},
      {"SELECT a FROM t WHERE d >= '2024-01-01'", {"p1 date d 2024-01-01"}},
      {"SELECT a FROM t WHERE d >= CAST('2024-01-01' AS DATE) AND e < '2024-02-01'",
       {"p1 date d 2024-01-01", "p2 date e 2024-02-01"}},
      {"SELECT a FROM t WHERE d >= TO_DATE('2024-01-01', 'YYYY-MM-DD') AND d < '2024-02-01'",
       {"p1 period d 2024-01-01..2024-02-01"}},
      {"SELECT a FROM t WHERE region IN ('North', 'South', 'north')",
       {"p1 value region in North/South"}},
      {"SELECT a FROM t WHERE region NOT IN ('North')", {"p1 value region not_in North unticked"}},
      {"SELECT a FROM t WHERE region <> 'North'", {"p1 value region <> North unticked"}},
      {"SELECT a FROM t WHERE b = 'y' AND a = 'x'", {"p1 value a = x", "p2 value b = y"}},
      {"SELECT a FROM t WHERE t.stamp = '2024-01-01T00:00:00Z'",
       {"p1 value stamp = 2024-01-01T00:00:00Z"}},
      {"SELECT a FROM t WHERE name LIKE 'A%' AND amount > 1000 AND code BETWEEN 'a' AND 'b'", {}},
      {"SELECT a FROM t LIMIT 0", {}},
      {"SELECT a FROM t FETCH FIRST 5 ROWS ONLY", {"p1 top 5"}},
      {"SELECT TOP 3 a FROM t", {"p1 top 3"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Found(c.sql), c.parts) << c.sql;
  // The second literal alone is as long as the limit, so the whole query exceeds it, and then even
  // the short 'x' gives no part.
  EXPECT_TRUE(
      Found("SELECT a FROM t WHERE k = 'x' OR k = '" + std::string(kMaxExpertSqlChars, 'y') + "'")
          .empty());
}

TEST(FindPlaceholders, TheWholeExampleAndItsTemplate) {
  const std::string sql =
      "SELECT region, SUM(amount) FROM sales WHERE order_date >= DATE '2024-04-01' AND "
      "order_date < DATE '2024-07-01' AND status = 'paid' GROUP BY region ORDER BY 2 DESC "
      "LIMIT 10";
  // The text is padded with white space here and again for MakeTemplate below: the markers must
  // still land on the literals although the template comes out trimmed.
  const std::vector<Placeholder> parts = FindPlaceholders("\n  " + sql + "\n", TestCalendar());
  // Numbers go by kind before position: the period, then the row count, then the value, although
  // LIMIT is written last.
  EXPECT_EQ(Found(sql), (std::vector<std::string>{"p1 period order_date 2024-04-01..2024-07-01",
                                                  "p2 top 10", "p3 value status = paid"}));
  EXPECT_EQ(parts[1].label, "the number of rows: 10");
  EXPECT_EQ(parts[2].label, "status = paid");
  // A period has two places and so two markers, p1.start and p1.end. The DATE keyword belongs to
  // the replaced span; were it left behind, filling would write it twice.
  EXPECT_EQ(MakeTemplate("\n  " + sql + "\n", parts),
            "SELECT region, SUM(amount) FROM sales WHERE order_date >= {{p1.start}} AND "
            "order_date < {{p1.end}} AND status = {{p3}} GROUP BY region ORDER BY 2 DESC "
            "LIMIT {{p2}}");
  // With no bindings the note falls back on the values the query was written with, and it names
  // only the parts it is handed, so the period is missing here.
  EXPECT_EQ(BindingNote({parts[1], parts[2]}, {}, TestCalendar()),
            "The expert's query, for top 10 · status paid.");
}

TEST(MakeTemplate, CollapsesOnlyListsOfOnePart) {
  // Both region literals belong to one part, so the list shrinks to a single marker and can later
  // be filled with more or fewer values than the expert wrote.
  const std::string sql = "SELECT a FROM t WHERE region IN ('North', 'South') AND k = 'x'";
  const std::vector<Placeholder> parts = FindPlaceholders(sql, TestCalendar());
  // Value parts are numbered by column name, which makes k the first part although region comes
  // first in the text.
  EXPECT_EQ(MakeTemplate(sql, parts), "SELECT a FROM t WHERE region IN ({{p2}}) AND k = {{p1}}");

  // Hand-made spans over "IN ('a', 'b')": 4 to 7 covers 'a' with its quotes and 9 to 12 covers
  // 'b', the end being exclusive. As the two literals belong to different parts, the comma between
  // them has to stay.
  Placeholder one{.name = "p1", .kind = "value", .spans = {{"value", 4, 7}}};
  Placeholder two{.name = "p2", .kind = "value", .spans = {{"value", 9, 12}}};
  EXPECT_EQ(MakeTemplate("IN ('a', 'b')", {one, two}), "IN ({{p1}}, {{p2}})");
}

TEST(MakeTemplate, Refusals) {
  const std::string sql = "SELECT a FROM t WHERE k = 'x'";
  struct Case {
    std::vector<LitSpan> spans;
    std::string error;
  };
  // The literal 'x' sits at 26 to 29, the end of the text. So 26 to 40 runs past the end, 26 to 26
  // is empty, and 20 to 27 shares position 26 with the correct span.
  const std::vector<Case> cases = {
      {{}, "the changeable part p1 has no place in the query"},
      {{{"value", 26, 40}}, "the changeable part p1 is out of place: run the query again"},
      {{{"value", 26, 26}}, "the changeable part p1 is out of place: run the query again"},
      {{{"value", 20, 27}, {"value", 26, 29}}, "two changeable parts overlap"},
  };
  for (const Case& c : cases) {
    const Placeholder part{.name = "p1", .kind = "value", .spans = c.spans};
    try {
      MakeTemplate(sql, {part});
      // Reached only when nothing was thrown. An exception of another type passes the catch below
      // and fails the test by itself.
      ADD_FAILURE() << c.error;
    } catch (const TemplateError& error) {
      EXPECT_EQ(error.what(), c.error);
    }
  }
}

struct DialectCase {
  const char* engine;
  const char* day;  // how 2024-01-01 is written
};
// SQL Server has no DATE '...' literal, hence the CAST; the other four engines share one spelling.
const DialectCase kDialects[] = {{"duckdb", "DATE '2024-01-01'"},
                                 {"postgres", "DATE '2024-01-01'"},
                                 {"mysql", "DATE '2024-01-01'"},
                                 {"mssql", "CAST('2024-01-01' AS DATE)"},
                                 {"oracle", "DATE '2024-01-01'"}};

TEST(FillTemplate, WritesEachDialectsLiterals) {
  const std::string sql =
      "SELECT a FROM t WHERE d BETWEEN '2024-01-01' AND '2024-03-31' AND r IN ('Café', 'b') "
      "AND k = 'x' LIMIT 10";
  const std::vector<Placeholder> parts = FindPlaceholders(sql, TestCalendar());
  const std::string tmpl = MakeTemplate(sql, parts);
  for (const DialectCase& c : kDialects) {
    const SqlDialect dialect = SqlDialect::For(c.engine);
    const std::string start = dialect.DateLit("2024-01-01");
    // Checks the dialect against a hand-written literal first, because the expectation below is
    // itself built with DateLit.
    EXPECT_EQ(start, c.day) << c.engine;
    // A null bindings pointer means that every part is filled with its own stored values. The
    // period is stored as ending on 2024-04-01, yet BETWEEN includes its upper bound, so
    // 2024-03-31 has to be written back.
    EXPECT_EQ(FillTemplate(dialect, tmpl, parts, nullptr),
              "SELECT a FROM t WHERE d BETWEEN " + start + " AND " + dialect.DateLit("2024-03-31") +
                  " AND r IN (" + dialect.Str("Café") + ", 'b') AND k = 'x' LIMIT 10")
        << c.engine;
  }
}

TEST(FillTemplate, BindingsOverrideFieldByField) {
  const std::string sql =
      "SELECT a FROM t WHERE d >= '2024-01-01' AND d < '2024-02-01' AND e = '2024-05-01' AND "
      "r IN ('North') AND k = 'x' LIMIT 10";
  const std::vector<Placeholder> parts = FindPlaceholders(sql, TestCalendar());
  // The bindings below go by part name, so the count is settled first: p1 is the period on d, p2
  // the day on e, p3 the row count, p4 the value of k and p5 the list on r.
  ASSERT_EQ(parts.size(), 5u);
  // p4 gets two values, but k = takes a single literal, so only the first, 'y', is written. p5
  // stands in an IN list and grows from one value to two.
  const Bindings bindings = {{"p1", {.start = "2024-04-01", .end = "2024-05-01"}},
                             {"p2", {.day = "2024-06-30"}},
                             {"p3", {.n = 3}},
                             {"p4", {.values = {"y", "z"}}},
                             {"p5", {.values = {"West", "East"}}}};
  EXPECT_EQ(FillTemplate(SqlDialect::For("duckdb"), MakeTemplate(sql, parts), parts, &bindings),
            "SELECT a FROM t WHERE d >= DATE '2024-04-01' AND d < DATE '2024-05-01' AND e = "
            "DATE '2024-06-30' AND r IN ('West', 'East') AND k = 'y' LIMIT 3");
}

TEST(FillTemplate, Refusals) {
  const SqlDialect dialect = SqlDialect::For("duckdb");
  struct Case {
    std::string sql;
    Bindings bindings;
    std::string error;
  };
  // The backwards period comes from the query itself, with empty bindings: finding the parts
  // accepts it and only filling refuses it. The other cases start from a good query and spoil it
  // by a binding, among them 2024-02-30, which has the form of a date but is no calendar day.
  const std::vector<Case> cases = {
      {"SELECT a FROM t LIMIT 10", {{"p1", {.n = 200000}}}, "a top of 200000 rows cannot be used"},
      {"SELECT a FROM t WHERE d >= '2024-05-01' AND d < '2024-04-01'",
       {},
       "the period 2024-05-01 – 2024-04-01 cannot be used"},
      {"SELECT a FROM t WHERE d >= '2024-05-01' AND d < '2024-06-01'",
       {{"p1", {.start = "2024-05-01", .end = "May"}}},
       "the period 2024-05-01 – May cannot be used"},
      {"SELECT a FROM t WHERE d = '2024-05-01'",
       {{"p1", {.day = "2024-02-30"}}},
       "the day 2024-02-30 cannot be used"},
  };
  for (const Case& c : cases) {
    const std::vector<Placeholder> parts = FindPlaceholders(c.sql, TestCalendar());
    try {
      FillTemplate(dialect, MakeTemplate(c.sql, parts), parts, &c.bindings);
      ADD_FAILURE() << c.error;
    } catch (const TemplateError& error) {
      EXPECT_EQ(error.what(), c.error);
    }
  }
  try {
    // No part is called p9, so its marker would survive into the SQL. FillTemplate has to throw
    // instead of returning a query the database cannot read.
    FillTemplate(dialect, "SELECT a FROM t WHERE k = {{p9}}", {}, nullptr);
    ADD_FAILURE();
  } catch (const TemplateError& error) {
    // Both sides are char pointers here, so EXPECT_EQ would compare addresses and not the text.
    EXPECT_STREQ(error.what(), "a changeable part of the expert's query was left unfilled");
  }
}

// Values that try to end their literal, add a statement or bring in another marker stay one
// string literal holding exactly that value, and the guard admits the filled query.
TEST(FillTemplate, HostileValuesStayLiterals) {
  const std::string sql = "SELECT a FROM sales WHERE k = 'x' AND r = 'y'";
  const std::vector<Placeholder> parts = FindPlaceholders(sql, TestCalendar());
  const std::string tmpl = MakeTemplate(sql, parts);
  // The hostile value goes into p1 while p2 keeps its own 'y'. If filling went over its own output
  // again, the value {{p2}} would turn into that 'y'.
  ASSERT_EQ(tmpl, "SELECT a FROM sales WHERE k = {{p1}} AND r = {{p2}}");
  const std::vector<std::string> hostile = {
      "{{p2}}",          "O'Brien",   "x'; DROP TABLE sales; --",
      "a\\' OR 1=1 -- ", "/* x */ '", "{{p1}}{{p2.day}}"};
  struct Engine {
    const char* name;
    live::guard::Policy policy;
  };
  const std::vector<Engine> engines = {
      {"postgres", {.engine = "postgres", .exposed = {{"public", "sales"}}, .schemas = {"public"}}},
      {"mysql",
       {.engine = "mysql",
        .database = "shop",
        .exposed = {{"shop", "sales"}},
        .schemas = {"shop"}}},
      {"mssql", {.engine = "mssql", .exposed = {{"dbo", "sales"}}, .schemas = {"dbo"}}},
  };
  for (const Engine& engine : engines) {
    const SqlDialect dialect = SqlDialect::For(engine.name);
    for (const std::string& value : hostile) {
      const Bindings bindings = {{"p1", {.values = {value}}}};
      const std::string filled = FillTemplate(dialect, tmpl, parts, &bindings);
      SCOPED_TRACE(std::string(engine.name) + ": " + filled);
      const std::vector<SqlTok> tokens = ScanSql(filled);
      // The filled query must scan to the same twelve tokens as the original, numbered from 0: the
      // value of k is token 7 and the value of r is token 11. A value that broke out of its quotes
      // would change this count.
      ASSERT_EQ(tokens.size(), 12u);
      EXPECT_EQ(tokens[7].kind, TokKind::kString);
      // MySQL by default reads a backslash inside a string as an escape, so a value holding one
      // can be spelled differently there, and the token's text is not compared.
      if (std::string(engine.name) != "mysql") {
        EXPECT_EQ(tokens[7].Value(), value);
      }
      // The last literal is still intact, so nothing in the first value ran on into the rest of
      // the query.
      EXPECT_EQ(tokens[11].Value(), "y");
      const live::guard::CheckResult checked = live::guard::Check(filled, engine.policy);
      EXPECT_TRUE(std::holds_alternative<live::guard::Checked>(checked));
    }
  }
}

TEST(FillTemplate, StrictLowerBoundCoversThePeriodsFirstDayOnDuckDB) {
  namespace duck = files::duck;
  duck::Database db(":memory:");
  duck::Connection conn(db);
  // The table holds the first and last day of April and the day just outside each end, so a bound
  // that is off by one day adds or loses a row.
  duck::Exec(conn.get(),
             "CREATE TABLE t AS SELECT CAST(d AS DATE) AS d FROM (VALUES ('2024-03-31'), "
             "('2024-04-01'), ('2024-04-30'), ('2024-05-01')) v(d)");
  auto days = [&](const std::string& sql) {
    duck::Result result;
    duck::Query(conn.get(), sql, result);
    std::vector<std::string> out;
    for (idx_t row = 0; row < duckdb_row_count(result.get()); ++row) {
      char* text = duckdb_value_varchar(result.get(), 0, row);
      // The text is copied into the vector before DuckDB's buffer is freed. The queries passed in
      // must not return NULL, since a string cannot be built from a null pointer.
      out.emplace_back(text);
      duckdb_free(text);
    }
    return out;
  };
  const Bindings april = {{"p1", {.start = "2024-04-01", .end = "2024-05-01"}}};
  const std::vector<std::string> want = {"2024-04-01", "2024-04-30"};
  // Three spellings of the same month, all filled with April. The first has a strict lower bound,
  // so it must become d > 2024-03-31; writing the period's start there unchanged would lose 1
  // April. The other two name their last day and must end on 2024-04-30, not on 2024-05-01.
  for (const std::string sql :
       {"SELECT CAST(d AS VARCHAR) FROM t WHERE d > '2024-02-29' AND d < '2024-04-01' ORDER BY d",
        "SELECT CAST(d AS VARCHAR) FROM t WHERE d BETWEEN DATE '2024-03-01' AND DATE "
        "'2024-03-31' ORDER BY d",
        "SELECT CAST(d AS VARCHAR) FROM t WHERE d >= '2024-03-01' AND d <= '2024-03-31' ORDER "
        "BY d"}) {
    const std::vector<Placeholder> parts = FindPlaceholders(sql, TestCalendar());
    ASSERT_EQ(parts.size(), 1u) << sql;
    const std::string filled =
        FillTemplate(SqlDialect::For("duckdb"), MakeTemplate(sql, parts), parts, &april);
    EXPECT_EQ(days(filled), want) << filled;
  }
}

TEST(Placeholder, StoredJsonKeys) {
  const std::string sql =
      "SELECT a FROM t WHERE d > '2024-03-31' AND d <= '2024-04-30' AND k = 'x'";
  const std::vector<Placeholder> parts = FindPlaceholders(sql, TestCalendar());
  const nlohmann::json json = parts;
  // The library sorts object keys by name, so the dump can be compared as text. Only the keys the
  // part's kind uses are written: a period has no "values" and a value has no "start". Spans
  // include the quotes and exclude their end: '2024-03-31' starts at 26 and, being 12 characters
  // long, ends at 38.
  EXPECT_EQ(
      json[0].dump(),
      R"js({"column":"d","end":"2024-05-01","end_inclusive":true,"kind":"period",)js"
      R"js("label":"the period: Apr 2024 (d)","name":"p1","spans":[{"a":26,"b":38,"role":"start"},)js"
      R"js({"a":48,"b":60,"role":"end"}],"start":"2024-04-01","start_strict":true,"suggested":true})js");
  EXPECT_EQ(json[1].dump(),
            R"js({"column":"k","kind":"value","label":"k = x","name":"p2","op":"=",)js"
            R"js("spans":[{"a":69,"b":72,"role":"value"}],"suggested":true,"values":["x"]})js");
  // Reading the JSON back must give equal parts, including the fields that were left out because
  // they held their defaults.
  EXPECT_EQ(json.get<std::vector<Placeholder>>(), parts);
}

TEST(ParamColumns, SaysWhatATemplateAbsorbs) {
  const ParamCover cover = ParamColumns(FindPlaceholders(
      "SELECT a FROM t WHERE Region = 'x' AND d = '2024-01-01' LIMIT 4", TestCalendar()));
  // Only value columns are listed, in lower case. The column d is absent because a date part is
  // reported by its own flag.
  EXPECT_EQ(cover.columns, std::set<std::string>{"region"});
  EXPECT_TRUE(cover.date);
  EXPECT_TRUE(cover.top);
  EXPECT_FALSE(cover.period);
}

TEST(NextDay, AndPrevDay) {
  // 2024 is a leap year, so February has a 29th to step onto, from either side.
  EXPECT_EQ(NextDay("2024-02-28"), "2024-02-29");
  EXPECT_EQ(NextDay("2024-12-31"), "2025-01-01");
  EXPECT_EQ(PrevDay("2024-03-01"), "2024-02-29");
  // Text that is not a date comes back unchanged.
  EXPECT_EQ(PrevDay("soon"), "soon");
}

}  // namespace
}  // namespace ks::answer

namespace ks::answer {
namespace {

Vocab TemplateSalesVocab() {
  Vocab vocab;
  vocab.source_name = "Sales";
  vocab.dialect.engine = "duckdb";
  VTable table;
  table.ref = table.name = "sales";
  table.label = "Sales";
  table.rows = 100;
  // "New  York" has two spaces on purpose: a question typed with one must still match, and the
  // stored spelling must come back.
  table.AddColumn({.name = "region",
                   .kind = "text",
                   .chat = "region",
                   .samples = {"North", "South", "West", "New  York"}});
  table.AddColumn({.name = "order_date", .kind = "date", .chat = "order date"});
  table.AddColumn({.name = "amount", .kind = "number", .chat = "amount"});
  // The sample "west" equals a region apart from case, so a question naming west would also bind
  // this column if its personal mark were ignored.
  table.AddColumn(
      {.name = "email", .kind = "text", .chat = "email", .personal = true, .samples = {"west"}});
  vocab.AddTable(std::move(table));
  VTable view;
  view.ref = view.name = "view_regions";
  view.label = "Regions";
  view.kind = "saved_view";
  // Differs from the table's column in case and brings a value of its own, East, which shows that
  // values are gathered by column name across tables and views.
  view.AddColumn({.name = "Region", .kind = "text", .samples = {"West", "East"}});
  vocab.AddView(std::move(view));
  return vocab;
}

TEST(BindQuestion, WhatAQuestionGivesEachPart) {
  const Vocab vocab = TemplateSalesVocab();
  const std::string sql =
      "SELECT region, SUM(amount) FROM sales WHERE order_date >= '2024-01-01' AND order_date < "
      "'2024-02-01' AND order_day = '2024-01-05' AND region IN ('North') AND email = 'a' GROUP "
      "BY region LIMIT 10";
  const std::vector<Placeholder> parts = FindPlaceholders(sql, TestCalendar());
  ASSERT_EQ(parts.size(), 5u);  // period, day, top, email, region
  struct Case {
    std::string question;
    std::vector<std::string> bound;  // part name and what it got
  };
  // A part the question says nothing about gets no binding and keeps the expert's value. A whole
  // month fills the period but not the single day, while 5 March fills both, as the period
  // 2024-03-05..2024-03-06 and as the day. The regions come back in the order and spelling of the
  // vocabulary, not of the question.
  const std::vector<Case> cases = {
      {"sales by region", {}},
      {"top 3 regions by sales in May 2024", {"p1 2024-05-01..2024-06-01", "p3 3"}},
      {"sales on 5 March 2024", {"p1 2024-03-05..2024-03-06", "p2 2024-03-05"}},
      {"sales for west and east and new york",
       {"p5 West/New  York/East"}},  // the personal email column gives nothing
  };
  for (const Case& c : cases) {
    std::vector<std::string> got;
    for (const auto& [name, bound] : BindQuestion(vocab, c.question, TestCalendar(), parts)) {
      std::string line = name;
      if (!bound.start.empty()) line += " " + bound.start + ".." + bound.end;
      if (!bound.day.empty()) line += " " + bound.day;
      if (!bound.values.empty()) line += " " + absl::StrJoin(bound.values, "/");
      if (bound.n > 0) line += " " + std::to_string(bound.n);
      got.push_back(line);
    }
    EXPECT_EQ(got, c.bound) << c.question;
  }
}

TEST(BindQuestion, AValueNamedInTheQuestionFillsTheInList) {
  const Vocab vocab = TemplateSalesVocab();
  const std::string sql = "SELECT SUM(amount) FROM sales WHERE region IN ('North', 'South')";
  const std::vector<Placeholder> parts = FindPlaceholders(sql, TestCalendar());
  const std::string tmpl = MakeTemplate(sql, parts);
  // The two regions share one marker, which lets the single value found in the question replace
  // the whole list.
  EXPECT_EQ(tmpl, "SELECT SUM(amount) FROM sales WHERE region IN ({{p1}})");
  const Bindings bound = BindQuestion(vocab, "total amount for west", TestCalendar(), parts);
  EXPECT_EQ(FillTemplate(vocab, tmpl, parts, &bound),
            "SELECT SUM(amount) FROM sales WHERE region IN ('West')");
  EXPECT_EQ(BindingNote(parts, bound, TestCalendar()), "The expert's query, for region West.");
  // Empty bindings make the note tell the query's own regions, the same values an unbound fill
  // would use.
  EXPECT_EQ(BindingNote(parts, {}, TestCalendar()), "The expert's query, for region North, South.");
  // The name matches in any case. The table's samples come first, then those the view adds, and
  // West, present in both, is listed once.
  EXPECT_EQ(ValuesOf(vocab, "REGION"),
            (std::vector<std::string>{"North", "South", "West", "New  York", "East"}));
  EXPECT_TRUE(ValuesOf(vocab, "email").empty());
}

}  // namespace
}  // namespace ks::answer
