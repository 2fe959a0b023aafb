/*
 * Checks the query gate one stage at a time and then as a whole. ValidatePython judges the raw
 * text and yields a cleaned query; ValidateDuckDB then judges DuckDB's serialized tree, or the
 * tokens alone when no tree can be had. ValidateSelectOnly runs the whole path, and
 * ValidateSelectOnlyTables adds a list of allowed tables. Most tests are tables of queries with
 * the exact refusal expected, so a change of wording, or of which stage refuses first, shows up as
 * a failure.
 */
#include "files/ask/gate.h"

#include <absl/strings/str_format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/ask/gate_internal.h"

namespace ks::files::ask {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// The name put in here depends on the stage that refuses. For a qualified table the text stage and
// the token check report only "main", while the tree stage reports "main.ds_2_b". For a file name
// in quotes the token check keeps the quotes, 'data.csv', and the tree stage drops them,
// /etc/passwd.
constexpr char kNotDatasetFmt[] =
    "Query references '%s', which is not an ingested dataset. Queries may only read tables "
    "created by ingesting your data.";

std::string NotDatasetText(std::string_view name) { return absl::StrFormat(kNotDatasetFmt, name); }

// The tree stage reports the function in lower case, so Read_Text becomes read_text, while the
// token check repeats the spelling of the query, as in READ_csv.
std::string ReadsOutsideText(std::string_view name) {
  return absl::StrFormat(
      "Query uses '%s', which reads outside your data. Only read-only queries over ingested "
      "datasets are permitted.",
      name);
}

// The word is expected in capitals however the query spells it: "SELECT update FROM ds_1_a" is
// refused for UPDATE.
std::string WriteWordText(std::string_view word) {
  return absl::StrFormat(
      "Query contains a disallowed operation: %s. Only read-only SELECT queries are permitted.",
      word);
}

std::string FirstWordText(std::string_view word) {
  return absl::StrFormat("Only SELECT queries are allowed; generated statement starts with '%s'.",
                         word);
}

// The quoted remainder starts after the dashes and any space behind them, ends with the line, and
// is cut to 60 characters. A comment of 70 x's followed by "and z = 1" is therefore reported as 60
// x's.
std::string SwallowText(std::string_view rest) {
  return absl::StrFormat(
      "The generated query has a comment that swallowed part of it: everything after '--' on "
      "that line was ignored, including '%s'. The query would have run and returned a "
      "plausible but wrong answer, so it was rejected instead.",
      rest);
}

// Refusal text, or "" when accepted.
std::string Outcome(const Verdict& v) { return v.ok() ? "" : v.refusal->Msg(); }

struct Case {
  std::string query;
  std::string refusal;  // "" means accepted
};

TEST(ValidatePython, TextStage) {
  // The first word runs up to white space, so "(SELECT 1)" is refused for "(SELECT". One closing
  // semicolon is dropped before the checks: ";" leaves an empty first word, and "SELECT 1;;" still
  // holds a semicolon and counts as several statements. A comment is refused when it looks like
  // lost SQL, not merely for holding a word such as "and": "-- and b > 2" is refused, "-- north
  // and south, ordered by amount" passes, and so does "-- sandbox".
  const Case cases[] = {
      {"", "No SQL statement was found in the model's response."},
      {" \n\t ", "No SQL statement was found in the model's response."},
      {"-- only a note", FirstWordText("--")},
      {";", FirstWordText("")},
      {"/* c */ SELECT 1", FirstWordText("/*")},
      {"(SELECT 1)", FirstWordText("(SELECT")},
      {"SELECT 1; DROP TABLE x",
       "Multiple SQL statements were generated; only a single SELECT is allowed."},
      {"SELECT 1;;", "Multiple SQL statements were generated; only a single SELECT is allowed."},
      {"DELETE FROM ds_1_a", FirstWordText("DELETE")},
      {"select a from ds_1_a", ""},
      {"SELECT a FROM ds_1_a -- the amounts", ""},
      {"SELECT a FROM ds_1_a WHERE n = 'x -- and y'", ""},
      {"SELECT a FROM ds_1_a -- and b > 2", SwallowText("and b > 2")},
      {"SELECT a FROM ds_1_a --order  by a", SwallowText("order  by a")},
      {"SELECT a\nFROM ds_1_a -- WHERE b = 1\nLIMIT 5", SwallowText("WHERE b = 1")},
      {"SELECT a FROM ds_1_a -- " + std::string(70, 'x') + " and z = 1",
       SwallowText(std::string(60, 'x'))},
      {"SELECT a FROM ds_1_a WHERE b = 1 -- c = 2 OR d = 3", SwallowText("c = 2 OR d = 3")},
      {"SELECT a FROM ds_1_a -- north and south, ordered by amount", ""},
      {"SELECT a FROM ds_1_a -- sandbox", ""},
      {"SELECT update FROM ds_1_a", WriteWordText("UPDATE")},
      // Words in comments and quotes are notes and names, not statements.
      {"SELECT a FROM ds_1_a /* set of regions */", ""},
      {"SELECT a FROM ds_1_a -- Load date and amount", ""},
      {"SELECT a\n-- copy of the sales figures\nFROM ds_1_a", ""},
      {"SELECT a FROM ds_1_a /* a /* nested */ set */", WriteWordText("SET")},
      {"SELECT a FROM ds_1_a # set", WriteWordText("SET")},  // no comment to DuckDB
      {"SELECT a FROM ds_1_a/**/CROSS JOIN ds_1_b", ""},
      {"SELECT call, t.call FROM ds_1_a t", ""},
      {"SELECT a FROM ds_1_a WHERE b IN (CALL boom())", WriteWordText("CALL")},
      {"SELECT a FROM ds_1_a; COPY ds_1_a TO 'x'",
       "Multiple SQL statements were generated; only a single SELECT is allowed."},
      {"SELECT 'update', \"copy\" FROM ds_1_a", ""},
      {"SELECT created_at FROM ds_1_a LIMIT 1 OFFSET 2", ""},
      {"SELECT * FROM read_csv('/etc/passwd')", NotDatasetText("read_csv")},
      {"SELECT * FROM customers", NotDatasetText("customers")},
      {"SELECT * FROM \"ds_1_a\"", ""},
      {"SELECT * FROM main.ds_1_a", NotDatasetText("main")},
      {"SELECT * FROM [ds_1_a]", NotDatasetText("[ds_1_a]")},
      {"SELECT * FROM `ds_1_a`", NotDatasetText("`ds_1_a`")},
      {"WITH t AS (SELECT * FROM ds_1_a) SELECT * FROM t", ""},
      {"WITH t AS (SELECT 1), u AS (SELECT 2) SELECT * FROM u", ""},
      {"SELECT EXTRACT(YEAR FROM a_date) FROM ds_1_a", ""},
      {"SELECT * FROM ds_1_a LEFT JOIN other ON true", ""},  // left to the tree stage
      {"SELECT * FROM ds_1_a JOIN other ON true", NotDatasetText("other")},
  };
  for (const Case& c : cases) EXPECT_EQ(Outcome(ValidatePython(c.query)), c.refusal) << c.query;
}

TEST(ValidatePython, CleanedText) {
  // White space is trimmed before the semicolon is removed and not again afterwards, so the space
  // in front of the semicolon survives. Letter case and inner spacing stay as they were.
  EXPECT_EQ(ValidatePython("  select  A  from ds_1_a ;\n").cleaned, "select  A  from ds_1_a ");
  // U+3000 is the ideographic space, three bytes in UTF-8. Trimming has to know it as white space,
  // or the first word would not be SELECT.
  EXPECT_EQ(ValidatePython("\u3000SELECT 1;").cleaned, "SELECT 1");
}

TEST(CteNames, FindsNamesAfterWithAndCommas) {
  // Names come back in lower case and without their quotes, so "B" is found as b.
  EXPECT_THAT(CteNames("WITH A AS (SELECT 1), \"B\" AS (SELECT 2) SELECT 1"),
              UnorderedElementsAre("a", "b"));
  // The search goes by the pattern of the text and not by grammar: "y AS (" after a comma counts
  // as a name even though there is no WITH.
  EXPECT_THAT(CteNames("SELECT x, y AS (z) FROM t"), UnorderedElementsAre("y"));
  EXPECT_THAT(CteNames("with recursive r AS (SELECT 1) SELECT 1"), UnorderedElementsAre("r"));
  // RECURSIVE is skipped only as a whole word. Glued to the r it is simply the name, recursiver.
  EXPECT_THAT(CteNames("WITH RECURSIVEr AS (SELECT 1) SELECT 1"),
              UnorderedElementsAre("recursiver"));
  // A column list between the name and AS breaks the pattern, so t is not found. In the next case
  // WITH is the tail of a longer word and introduces nothing.
  EXPECT_THAT(CteNames("WITH t(a) AS (SELECT 1) SELECT 1"), IsEmpty());
  EXPECT_THAT(CteNames("SELECT 1 FROMWITH x AS (SELECT 1)"), IsEmpty());
}

TEST(TableTargets, ReadsNamesAfterTargetWords) {
  // Only the name directly after FROM, JOIN or PIVOT is taken. The b after the comma is not
  // returned, so tables listed that way have to be caught by the later stages.
  EXPECT_THAT(TableTargets("SELECT * FROM a, b JOIN c ON x PIVOT d"), ElementsAre("a", "c", "d"));
  // FROM 2 inside SUBSTRING yields nothing because 2 is not a name. The outer quotes are removed
  // but the doubled quote inside stays doubled, unlike in DuckTokenize, which turns it into one.
  EXPECT_THAT(TableTargets("SELECT SUBSTRING(x FROM 2) FROM \"q\"\"t\""), ElementsAre("q\"\"t"));
  EXPECT_THAT(TableTargets("SELECT * FROM (SELECT 1)"), IsEmpty());
  EXPECT_THAT(TableTargets(""), IsEmpty());
}

// --- Parse-tree stage and the whole gate -------------------------------------------------

TEST(ValidateSelectOnly, WholeGate) {
  // The first cases with "customers" and "main.ds_2_b" sit behind a LEFT JOIN, which the text
  // stage lets through, so their refusals prove that the tree stage ran. Table functions are
  // refused in a FROM list even when harmless, as range(3) is, with unnest as the exception.
  // Function names are checked wherever an expression may stand: in the select list, in WHERE and
  // in a join condition.
  const Case cases[] = {
      {"SELECT region, SUM(amount) FROM ds_1_sales GROUP BY region", ""},
      {"SELECT * FROM ds_1_sales s LEFT JOIN customers c ON s.id = c.id",
       NotDatasetText("customers")},
      {"SELECT * FROM ds_1_sales s LEFT JOIN main.ds_2_b c ON true", NotDatasetText("main.ds_2_b")},
      {"SELECT * FROM ds_1_a, read_parquet('x.parquet')",
       "Query reads from 'read_parquet', which is not an ingested dataset. Queries may only read "
       "tables created by ingesting your data."},
      {"SELECT * FROM ds_1_a, glob('*')",
       "Query reads from 'glob', which is not an ingested dataset. Queries may only read "
       "tables created by ingesting your data."},
      {"SELECT * FROM ds_1_a, range(3)",
       "Query reads from 'range', which is not an ingested dataset. Queries may only read "
       "tables created by ingesting your data."},
      {"SELECT * FROM ds_1_a, unnest([1, 2])", ""},
      {"SELECT Read_Text('/etc/passwd') FROM ds_1_a", ReadsOutsideText("read_text")},
      {"SELECT main.\"read_blob\"('/etc/passwd') FROM ds_1_a", ReadsOutsideText("read_blob")},
      {"SELECT a FROM ds_1_a WHERE b = getenv('HOME')", ReadsOutsideText("getenv")},
      {"SELECT a FROM ds_1_a x JOIN ds_1_b y ON query_table('t') IS NOT NULL",
       ReadsOutsideText("query_table")},
      {"SELECT error('boom') FROM ds_1_a", ReadsOutsideText("error")},
      {"SELECT current_setting('threads') FROM ds_1_a", ReadsOutsideText("current_setting")},
      {"SELECT * FROM ds_1_a x, '/etc/passwd' y", NotDatasetText("/etc/passwd")},
      {"SELECT * FROM ds_1_a x, \"data.csv\" y", NotDatasetText("data.csv")},
      {"SELECT * FROM (DESCRIBE ds_1_a)",
       "Queries may only read the rows of ingested datasets, not describe or summarise tables."},
      {"SELECT * FROM (SUMMARIZE ds_1_a)",
       "Queries may only read the rows of ingested datasets, not describe or summarise tables."},
      {"WITH RECURSIVE r AS (SELECT 1 AS n UNION ALL SELECT n + 1 FROM r WHERE n < 3) "
       "SELECT * FROM r",
       ""},
      {"WITH a AS (SELECT * FROM ds_1_x), b AS (SELECT * FROM a) SELECT * FROM b JOIN a ON true",
       ""},
      {"SELECT * FROM ds_1_a WHERE", "The query could not be read: syntax error at end of input"},
      {"SELECT 'abc",
       "The query could not be read: unterminated quoted string at or near \"'abc\""},
      {"SELECT * FROM ds_1_a PIVOT (sum(v) FOR k IN ('a', 'b'))", ""},
      {"SELECT * FROM (PIVOT ds_1_a ON k USING sum(v))", ""},
      {"SELECT * FROM (PIVOT other ON k USING sum(v))", NotDatasetText("other")},
  };
  // No list of tables is given here, so names such as ds_1_x pass by their form alone; no such
  // table has to exist.
  for (const Case& c : cases) EXPECT_EQ(Outcome(ValidateSelectOnly(c.query)), c.refusal) << c.query;
}

// DuckDB's parser stops at a NUL byte, so text after one would be run by a
// caller that passes the whole text but never checked.
TEST(ValidateSelectOnly, RefusesTextWithANulByte) {
  using namespace std::string_literals;
  // The s suffix matters: it builds each string with its full length. Without it the conversion
  // from a C string would stop at the NUL, and the test would only see the harmless text in front
  // of it.
  for (const std::string& query : {"SELECT 1 FROM ds_1_a\0, read_text('/etc/passwd')"s,
                                   "SELECT 1 FROM ds_1_a\0, ds_9_b"s, "SELECT 1\0"s}) {
    EXPECT_EQ(Outcome(ValidateSelectOnly(query)),
              "Only a single read-only SELECT statement is allowed.");
    EXPECT_EQ(Outcome(ValidateSelectOnlyTables(query, {"ds_1_a"})),
              "Only a single read-only SELECT statement is allowed.");
    const TablesResult tables = ReferencedTables(query);
    // TablesResult is not a Verdict, so Outcome cannot be used. The refusal must be known to be
    // present before it is dereferenced, hence ASSERT and not EXPECT.
    ASSERT_TRUE(tables.refusal.has_value());
    EXPECT_EQ(tables.refusal->Msg(), "Only a single read-only SELECT statement is allowed.");
  }
}

// DuckDB binds the first (anchor) term of a recursive expression before the
// expression exists: there its name is an ordinary table (or a file path).
TEST(CheckTree, OnlyTheRecursiveTermOfARecursiveCteMayReadItself) {
  // Builds a tree by hand in which the recursive expression R reads r in one of its two terms; the
  // argument, "left" or "right", becomes the JSON key of that term. The key is a capital R and the
  // inner table a small r, so the test also requires names to match without regard to case. The
  // outer query reads R as well, which is allowed in both trees.
  const auto tree = [](std::string_view term) {
    return nlohmann::json::parse(absl::StrFormat(R"({"node": {"type": "SELECT_NODE",
      "cte_map": {"map": [{"key": "R", "value": {"query": {"node": {"type": "RECURSIVE_CTE_NODE",
        "%s": {"type": "BASE_TABLE", "table_name": "r", "schema_name": "", "catalog_name": ""}}}}}]},
      "from_table": {"type": "BASE_TABLE", "table_name": "R", "schema_name": "", "catalog_name": ""}}})",
                                                 term));
  };
  EXPECT_FALSE(CheckTree(tree("right"), {}).has_value());
  const Refusal anchor = CheckTree(tree("left"), {});
  ASSERT_TRUE(anchor.has_value());
  // The refusal names r, as the inner table is written, and not R, so it comes from the anchor
  // term and not from the outer query.
  EXPECT_EQ(anchor->Msg(), NotDatasetText("r"));
}

TEST(CheckTree, LaterCteOnlySeesEarlierOnes) {
  // Expression a reads b, which is defined only after it, so b must be taken for an ordinary
  // table. The outer node has no from_table, which leaves the read inside a as the only possible
  // source of the refusal.
  const nlohmann::json tree = nlohmann::json::parse(R"({"node": {"type": "SELECT_NODE",
    "cte_map": {"map": [
      {"key": "a", "value": {"query": {"node": {"type": "SELECT_NODE",
        "from_table": {"type": "BASE_TABLE", "table_name": "b", "schema_name": "", "catalog_name": ""}}}}},
      {"key": "b", "value": {"query": {"node": {"type": "SELECT_NODE"}}}}]}}})");
  auto r = CheckTree(tree, {});
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->Msg(), NotDatasetText("b"));
}

TEST(DeniedFunction, PrefixesAndCase) {
  for (std::string_view name : {"read_csv",
                                "READ_JSON_AUTO",
                                "glob",
                                "query_table",
                                "pragma_x",
                                "duckdb_settings",
                                "sniff_csv",
                                "parquet_scan",
                                "iceberg_scan",
                                "delta_scan",
                                "sqlite_scan",
                                "postgres_scan",
                                "mysql_query",
                                "httpfs",
                                "getenv",
                                "current_setting",
                                "load_aws_credentials",
                                "install_x",
                                "which_secret",
                                "sql_auto_complete",
                                "json_execute_serialized_sql",
                                "arrow_scan",
                                "seq_scan",
                                "Error"}) {
    EXPECT_TRUE(DeniedFunction(name)) << name;
  }
  for (std::string_view name :
       {"json_serialize_plan", "Write_Log", "nextval", "currval", "setseed", "getvariable",
        "pg_get_viewdef", "format_type", "get_block_size", "checkpoint", "truncate_duckdb_logs"}) {
    EXPECT_TRUE(DeniedFunction(name)) << name;
  }
  // Near misses that keep the matching from growing too wide: "errors" passes although "Error" is
  // denied, "format" although "format_type" is, and "json_serialize_sql" although
  // "json_serialize_plan" is.
  for (std::string_view name : {"sum", "errors", "lower", "regexp_matches", "unnest",
                                "json_serialize_sql", "format", "random", "now"}) {
    EXPECT_FALSE(DeniedFunction(name)) << name;
  }
}

// --- Strict token check (the parser instance unavailable) --------------------------------

TEST(CheckTokensStrict, DecidesWithoutTheParser) {
  // A null parser means no tree can be built, which sends ValidateDuckDB to the token check.
  const ParserState unavailable{nullptr, "cannot open"};
  // The token check has to work out by itself where a FROM list begins and ends, since a table may
  // follow any comma in it; many cases put "other" after something that could wrongly end the
  // list, such as l.limit. It also has to track scope: a common table expression is readable by
  // later ones and by its own query, but not outside the parentheses that hold it. A recursive one
  // may read itself only in the second term of a UNION, so an ORDER BY after that term is refused.
  const Case cases[] = {
      {"SELECT * FROM ds_1_a, ds_2_b", ""},
      {"SELECT * FROM ds_1_a, other", NotDatasetText("other")},
      {"SELECT * FROM 'data.csv'", NotDatasetText("'data.csv'")},
      {"SELECT SUBSTRING(x FROM 2) FROM ds_1_a", ""},
      {"SELECT * FROM ds_1_a;;", ""},
      {"SELECT * FROM ds_1_a; SELECT 2",
       "Multiple SQL statements were generated; only a single SELECT is allowed."},
      {"SELECT * FROM ds_1_a LEFT JOIN other ON true", NotDatasetText("other")},
      {"SELECT * FROM main.ds_1_a", NotDatasetText("main")},
      {"SELECT * FROM read_csv('x')", ReadsOutsideText("read_csv")},
      {"SELECT * FROM ds_1_a, range(3)", NotDatasetText("range")},
      {"SELECT * FROM ds_1_a, unnest([1])", ""},
      {"SELECT * FROM LATERAL ds_1_a", ""},
      {"SELECT \"READ_csv\"('x') FROM ds_1_a", ReadsOutsideText("READ_csv")},
      {"SELECT * FROM (DESCRIBE ds_1_a)",
       "Queries may only read the rows of ingested datasets, not describe or summarise tables."},
      {"WITH t AS (SELECT * FROM ds_1_a) SELECT * FROM t", ""},
      {"SELECT * FROM ds_1_a WHERE x IN (SELECT y FROM other)", NotDatasetText("other")},
      {"SELECT a, b FROM ds_1_a WHERE a IN (1, 2) ORDER BY a, b", ""},
      {"SELECT 'unterminated", "Only a single read-only SELECT statement is allowed."},
      {"SELECT 1 /* /* nested */", "Only a single read-only SELECT statement is allowed."},
      {"SELECT $tag$ x $tag$ FROM ds_1_a", ""},
      {"SELECT E'\\'' FROM ds_1_a", ""},
      // Tables inside parentheses that stand for a table, and subqueries in calls.
      {"SELECT * FROM (ds_1_a CROSS JOIN other)", NotDatasetText("other")},
      {"SELECT * FROM ds_1_a JOIN ((ds_2_b CROSS JOIN 'x.csv')) q ON true",
       NotDatasetText("'x.csv'")},
      {"SELECT * FROM (ds_1_a CROSS JOIN ds_2_b)", ""},
      {"SELECT ARRAY(SELECT y FROM other)", NotDatasetText("other")},
      {"SELECT ARRAY(FROM 'x.csv')", NotDatasetText("'x.csv'")},
      {"SELECT 1 WHERE EXISTS (TABLE other)", NotDatasetText("other")},
      {"SELECT 1 WHERE EXISTS (PIVOT_WIDER other ON k USING sum(v))", NotDatasetText("other")},
      {"SELECT * FROM (VALUES (1), (2)) v(x)", ""},
      {"SELECT EXTRACT(YEAR FROM d) FROM ds_1_a", ""},
      {"SELECT * FROM ds_1_a PIVOT (sum(v) FOR k IN ('a', 'b')) p, other", NotDatasetText("other")},
      {"SELECT * FROM ds_1_a UNPIVOT (v FOR k IN (a, b))", ""},
      {"SELECT * FROM (UNPIVOT ds_1_a ON a, b INTO NAME k VALUE v)", ""},
      {"SELECT * FROM (WITH a AS (SELECT 1), b AS (SELECT 2) SELECT * FROM a, b)", ""},
      {"SELECT * FROM (VALUES (1, 2), (3, 4)) v(x, y), other", NotDatasetText("other")},
      {"SELECT * FROM unnest([1]) WITH ORDINALITY AS t(x, i), other", NotDatasetText("other")},
      // Common table expressions count only where DuckDB lets the query read them.
      {"SELECT * FROM (WITH t AS (SELECT 1) SELECT * FROM t) q, t", NotDatasetText("t")},
      {"WITH a AS (SELECT * FROM t), t AS (SELECT 1) SELECT * FROM a", NotDatasetText("t")},
      {"WITH t AS (SELECT * FROM t) SELECT * FROM t", NotDatasetText("t")},
      {"WITH RECURSIVE t AS (SELECT 1 UNION ALL SELECT * FROM t) SELECT * FROM t", ""},
      {"WITH RECURSIVE t AS (SELECT * FROM t UNION ALL SELECT 1) SELECT * FROM t",
       NotDatasetText("t")},
      {"WITH RECURSIVE t AS (SELECT * FROM t) SELECT * FROM t", NotDatasetText("t")},
      {"WITH RECURSIVE t AS (SELECT 1 UNION SELECT 2 ORDER BY (SELECT 1 FROM t)) SELECT * FROM t",
       NotDatasetText("t")},
      {"WITH a AS (SELECT 1), b AS (SELECT * FROM a) SELECT * FROM (SELECT * FROM b) q, a", ""},
      // A number ends where DuckDB ends it: a word glued to it is a word.
      {"SELECT 1FROM other", NotDatasetText("other")},
      {"SELECT 1.FROM other", NotDatasetText("other")},
      {"SELECT .5FROM other", NotDatasetText("other")},
      {"SELECT 1e2FROM other", NotDatasetText("other")},
      {"SELECT 1_000e1_0FROM other", NotDatasetText("other")},
      {"SELECT 1eFROM other", ""},  // "1" and the alias "eFROM": no table at all
      {"SELECT 0x1F, 0b101, 1.5e-3, 1_000 FROM ds_1_a", ""},
      {"SELECT 1 FROM ds_1_a JOIN ds_1_b ON 1=1JOIN other ON true", NotDatasetText("other")},
      // A reserved word after a dot or AS is a name and ends no FROM list.
      {"SELECT * FROM ds_1_a JOIN (SELECT 1 AS \"limit\") l ON l.limit = 1, other",
       NotDatasetText("other")},
      {"SELECT * FROM ds_1_a JOIN ds_1_b l ON l.order = 1, other", NotDatasetText("other")},
      {"SELECT * FROM ds_1_a JOIN ds_1_b l ON l.offset = l.for, other", NotDatasetText("other")},
      {"SELECT * FROM ds_1_a JOIN ds_1_b l ON l.select = l.into AND l.fetch = l.qualify, other",
       NotDatasetText("other")},
      {"SELECT * FROM ds_1_a JOIN ds_1_b l ON l.having = l.window, other", NotDatasetText("other")},
      {"SELECT * FROM ds_1_a JOIN ds_1_b l ON l.where = 1, other", NotDatasetText("other")},
      {"SELECT * FROM ds_1_a JOIN ds_1_b l ON true WHERE l.a = 1 ORDER BY l.limit, 2", ""},
      // UNION BY NAME makes no recursive expression: the name in it is a table.
      {"WITH RECURSIVE x AS (SELECT 1 AS a UNION ALL BY NAME SELECT a FROM x) SELECT * FROM x",
       NotDatasetText("x")},
      {"WITH RECURSIVE x AS (SELECT 1 AS a UNION BY NAME SELECT a FROM x) SELECT * FROM x",
       NotDatasetText("x")},
      {"WITH RECURSIVE x AS (SELECT 1 AS a UNION ALL SELECT a + 1 FROM x WHERE a < 3) "
       "SELECT * FROM x",
       ""},
  };
  for (const Case& c : cases) {
    // Calling ValidateDuckDB directly skips the text stage. That is why "SELECT * FROM ds_1_a;;"
    // is accepted here, while ValidatePython refuses a doubled semicolon.
    const Refusal r = ValidateDuckDB(c.query, unavailable);
    EXPECT_EQ(r ? r->Msg() : "", c.refusal) << c.query;
  }
}

TEST(DuckTokenize, Kinds) {
  // Comments, nested ones included, leave no token. A quoted identifier gives its bare name, with
  // "a""b" becoming a"b, while a string keeps its prefix, quotes and escapes. This lets later
  // checks compare names directly and still tell a string from a name.
  const DuckTokens t =
      DuckTokenize("SELECT \"a\"\"b\", E'x\\'y', $1, 1.5e3, U&\"q\" -- c\n/* a /* b */ */;");
  ASSERT_FALSE(t.error.has_value());
  std::vector<std::string> vs;
  for (const DuckTok& tok : t.toks) vs.push_back(tok.v);
  EXPECT_THAT(
      vs, ElementsAre("SELECT", "a\"b", ",", "E'x\\'y'", ",", "$1", ",", "1.5e3", ",", "q", ";"));
  // Each construct left open has its own message, and the tokenizer stops there instead of
  // guessing where it ends.
  EXPECT_EQ(DuckTokenize("\"open").error, "unterminated quoted identifier");
  EXPECT_EQ(DuckTokenize("$a$ body").error, "unterminated dollar-quoted string");
  EXPECT_EQ(DuckTokenize("/* x").error, "unterminated comment");
  EXPECT_EQ(DuckTokenize("x'").error, "unterminated string");
}

// Each row: the text, its tokens as kind letter and value, and the lexError
// (empty when none). On an error the tokens before it are kept.
TEST(DuckTokenize, TokensAndErrors) {
  struct Case {
    std::string_view text;
    std::vector<std::string> toks;
    std::string error;
  };
  // In DuckKind order: word, quoted identifier, string, number, parameter, operator.
  constexpr const char* kLetters[] = {"w", "q", "s", "n", "p", "o"};
  // A number ends at the first character that cannot continue it. In 0b2 the 2 is no binary digit,
  // which leaves the number 0 and the word b2; 1e has no exponent digits and splits into 1 and e.
  // A dollar-quoted string ends only at its own tag, so the lone $ inside $t1$ y $ $t1$ belongs to
  // the text, and a $ that opens neither a tag nor a parameter is an operator. Operators come out
  // one character at a time: <= gives two tokens.
  const std::vector<Case> cases = {
      {"", {}, ""},
      {" \t\r\n\v\f", {}, ""},
      {"a -- note\rb", {"w:a", "w:b"}, ""},
      {"a /* x /* y */ z */ b", {"w:a", "w:b"}, ""},
      {"/* a /* b */", {}, "unterminated comment"},
      {"'it''s' e'\\'' b'01' N'x' X'ff' u&'d'",
       {"s:'it''s'", "s:e'\\''", "s:b'01'", "s:N'x'", "s:X'ff'", "s:u&'d'"},
       ""},
      {"a 'open", {"w:a"}, "unterminated string"},
      {"E'\\'", {}, "unterminated string"},
      {"\"a\"\"b\" u&\"c\"", {"q:a\"b", "q:c"}, ""},
      {"u&\"c", {}, "unterminated quoted identifier"},
      {"$12 $$x$$ $t1$ y $ $t1$ $ $a b",
       {"p:$12", "s:$$x$$", "s:$t1$ y $ $t1$", "o:$", "o:$", "w:a", "w:b"},
       ""},
      {"$tag$ body $other$", {}, "unterminated dollar-quoted string"},
      {"0x1F 0b101 0b2 1_000.5e-3 .5 1e 1FROM",
       {"n:0x1F", "n:0b101", "n:0", "w:b2", "n:1_000.5e-3", "n:.5", "n:1", "w:e", "n:1", "w:FROM"},
       ""},
      {"x$1 _y \xC3\xA9t\xC3\xA9 a.b",
       {"w:x$1", "w:_y", "w:\xC3\xA9t\xC3\xA9", "w:a", "o:.", "w:b"},
       ""},
      {"a<=b;", {"w:a", "o:<", "o:=", "w:b", "o:;"}, ""},
  };
  for (const Case& c : cases) {
    const DuckTokens t = DuckTokenize(c.text);
    std::vector<std::string> got;
    // The kind is used directly as an index into kLetters, so the array must gain a letter, in the
    // same position, whenever DuckKind gains a value.
    for (const DuckTok& tok : t.toks)
      got.push_back(std::string(kLetters[static_cast<int>(tok.kind)]) + ":" + tok.v);
    EXPECT_EQ(got, c.toks) << c.text;
    EXPECT_EQ(t.error.value_or(""), c.error) << c.text;
  }
}

}  // namespace
}  // namespace ks::files::ask

namespace ks::files::ask {
namespace {

// DuckDB admits up to 1000 levels of nesting; the tree walks must get through
// them on an ordinary stack (the gate's bounds refuse such a query first).
TEST(ValidateSelectOnly, DeeplyNestedSubqueries) {
  std::string query = "SELECT * FROM ";
  // Each level adds one pair of parentheses, so 450 stays within DuckDB's limit but far exceeds
  // the gate's bound of 64.
  constexpr int kDepth = 450;
  for (int level = 0; level < kDepth; ++level) query += "(SELECT * FROM ";
  query += "ds_1_a";
  for (int level = 0; level < kDepth; ++level) query += ")";
  // The stages are called directly, with one serialized tree shared by both tree walks, because
  // the public entry points would refuse the query before any walk began.
  const Serialized serialized = SerializeSql(query, Parser());
  EXPECT_FALSE(ValidateDuckDB(query, serialized).has_value());
  const TablesResult tables = ReferencedTablesOf(query, serialized);
  EXPECT_FALSE(tables.refusal.has_value());
  EXPECT_THAT(tables.tables, ElementsAre("ds_1_a"));
  EXPECT_FALSE(CheckTokensStrict(query).has_value());
  // The same text through the public entry point stops at the bounds. It also holds 451 SELECT
  // blocks, more than the 256 allowed, but the nesting of parentheses is what gets reported.
  EXPECT_EQ(Outcome(ValidateSelectOnlyTables(query, {"ds_1_a"})),
            "The query nests parentheses more than 64 deep, which is more than any question "
            "needs.");
}

}  // namespace
}  // namespace ks::files::ask

namespace ks::files::ask {
namespace {

// Queries that DuckDB's tree cannot be had for must still meet every check:
// PIVOT forms (no serialisation), invalid UTF-8 and non-finite literals.
TEST(ValidateSelectOnly, WaysIntoTheTokenCheckAreGuarded) {
  const std::string invalid_utf8 = "The query is not valid UTF-8 text.";
  // 1e999 overflows a double to infinity, which JSON cannot express, yet the query is an ordinary
  // one and must pass. The PIVOT case ending in "1=1FROM" shows that DuckDB's own syntax errors
  // are still reported for a query that cannot be serialized.
  const Case cases[] = {
      {"SELECT * FROM (PIVOT ds_1_t1 ON region USING sum(amount)) p "
       "JOIN (SELECT 1 AS \"limit\") l ON l.limit = 1, t_other",
       NotDatasetText("t_other")},
      {"SELECT * FROM (PIVOT ds_1_t1 ON region USING sum(amount)) p, ds_1_t2 x WHERE 1=1FROM",
       "The query could not be read: syntax error at or near \"FROM\""},
      {"SELECT * FROM (PIVOT ds_1_t1 ON region USING sum(amount)) p CROSS JOIN (SELECT 1FROM "
       "t_other)",
       NotDatasetText("t_other")},
      {"WITH RECURSIVE x AS (SELECT 1 AS a UNION ALL BY NAME SELECT a FROM x) "
       "SELECT * FROM x, (PIVOT ds_1_t1 ON region USING sum(amount))",
       NotDatasetText("x")},
      {"SELECT 1 FROM ds_1_t1 -- caf\xe9", invalid_utf8},
      {"SELECT '\xff' FROM ds_1_t1", invalid_utf8},
      {"SELECT 1e999 FROM ds_1_t1", ""},
      {"SELECT 1e999, -1e999 FROM ds_1_t1, t_other", NotDatasetText("t_other")},
      {"SELECT 1e999 FROM ds_1_t1 JOIN (SELECT 1 AS \"limit\") l ON l.limit = 1, t_other",
       NotDatasetText("t_other")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Outcome(ValidateSelectOnly(c.query)), c.refusal) << c.query;
    // t_other is on the allowed list on purpose: queries reading it must be refused all the same,
    // so the list does not replace the rule about dataset names. For those only the refusal itself
    // is required, not its wording; accepted queries and invalid UTF-8 must give the same outcome
    // as above.
    const Verdict tables = ValidateSelectOnlyTables(c.query, {"ds_1_t1", "ds_1_t2", "t_other"});
    if (c.refusal.empty() || c.refusal == invalid_utf8) {
      EXPECT_EQ(Outcome(tables), c.refusal) << c.query;
    } else {
      EXPECT_FALSE(tables.ok()) << c.query;
    }
  }
}

TEST(NullNonFinite, ReplacesOnlyNumbersOutsideStrings) {
  // The minus sign has to go together with Infinity, since "-null" would not be JSON either.
  // Telling strings apart depends on the escapes: in a\"NaN the escaped quote does not end the
  // string, so NaN stays, while in "\\" the backslash is itself escaped, the string does end, and
  // the Infinity after it is replaced. 1.5e308 still fits a double and is left alone.
  const std::pair<std::string, std::string> cases[] = {
      {R"({"v":Infinity,"w":-Infinity,"x":NaN})", R"({"v":null,"w":null,"x":null})"},
      {R"({"s":"Infinity and NaN","t":"a\"NaN"})", R"({"s":"Infinity and NaN","t":"a\"NaN"})"},
      {R"(["\\",Infinity])", R"(["\\",null])"},
      {R"({"v":1.5e308})", R"({"v":1.5e308})"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(NullNonFinite(in), want) << in;
}

}  // namespace
}  // namespace ks::files::ask
