/*
 * Tests the checks that warn a reader when an answer may not be the figure asked for. Some work on
 * the question and the structured choices, others on the SQL text, and CheckChoices and CheckSql
 * gather the warnings in a fixed order. Most tests share small vocabularies of one sales table,
 * which differ in how much is known about the values of a column. Expected messages are written
 * out in full, so a change of wording in the checks must be made here too.
 */
#include "answer/plausible.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ks::answer {
namespace {

// Builds the one-table vocabulary. The kind and the region's distinct count together decide
// whether the five samples may be treated as the full list of values.
Vocab SalesVocab(std::string kind, int64_t distinct) {
  Vocab vocab;
  vocab.kind = kind;
  VTable table;
  table.ref = table.name = "sales";
  table.AddColumn({.name = "region",
                   .kind = "text",
                   .samples = {"North", "South", "East", "West", "Central"},
                   .distinct = distinct});
  table.AddColumn({.name = "revenue", .kind = "number", .chat = "revenue"});
  // The chat name is what messages print: the column is unit_price, but the expected warning says
  // "unit price".
  table.AddColumn({.name = "unit_price", .kind = "number", .chat = "unit price"});
  // Two samples and a distinct count of 2, so this list is complete for each vocabulary. CheckSql
  // relies on that when it reports 'Pending'.
  table.AddColumn({.name = "status", .kind = "text", .samples = {"Open", "Closed"}, .distinct = 2});
  vocab.AddTable(std::move(table));
  return vocab;
}

// For files an unlisted value is reported even with a count of -1.
const Vocab kFiles = SalesVocab("file", -1);
// Five distinct values match the five samples, so a live table can be checked too.
const Vocab kLiveKnown = SalesVocab("live", 5);
// With -1 on a live table the samples may be only some of the values, so nothing is reported.
const Vocab kLiveUnknown = SalesVocab("live", -1);

// The result is the matched wording in lower case with single blanks, or empty. "times" counts as
// multiplication only when it does not tell how often: "how many times", "three times" and "at
// times" are passed over, and the search goes on to a later "times".
TEST(AsksArithmetic, Words) {
  struct Case {
    std::string question;
    std::string want;
  };
  const Case cases[] = {
      {"What is revenue minus cost by region?", "minus"},
      {"revenue DIVIDED   BY orders", "divided by"},
      {"the difference between sales and cost", "difference between"},
      {"cost deducted from sales", "deducted"},
      {"How many times did each customer order?", ""},
      {"three times last year", ""},
      {"at times sales drop", ""},
      {"price times quantity", "times"},
      {"how many times, then price times the quantity", "times"},
      {"Subtraction table", ""},
      {"total sales by region", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(AsksArithmetic(c.question), c.want) << c.question;
}

const std::string kCalculation =
    "Your question asks for a calculation (“minus”), but this answer adds up revenue as it is. "
    "Please check it is the figure you asked for.";
const std::string kAll =
    "The share came out at exactly 100%: the condition meant to pick out the part matched every "
    "row. Please check the condition, and the values it compares with.";
const std::string kNone =
    "The share came out at exactly 0%: the condition meant to pick out the part matched no rows. "
    "Please check the condition, and the values it compares with.";

// Each case changes one thing from a plain sum of revenue by region. The calculation warning falls
// away when the table is unknown, the measure has an id, a division meets a measure with a per
// part, or the output is a list.
TEST(CheckChoices, Warnings) {
  const Choices revenue{.table = "sales",
                        .measures = {{.name = "Revenue", .column = "revenue", .agg = "sum"}},
                        .groupings = {{.column = "region"}}};
  // 99.9996 is near enough to 100 to count as exactly 100%, while 99.5 in the next table is not.
  // The text cell before it must be skipped.
  const CheckedTable share_table{.columns = {{"region", "Region"}, {"share", "Share %"}},
                                 .rows = {{std::string("North"), 99.9996}}};
  const CheckedTable half_table{.columns = {{"share", "Share %"}}, .rows = {{99.5}}};
  // An integer zero under a column with an empty label, so the check has to handle whole numbers
  // and go by the column name.
  const CheckedTable zero_table{.columns = {{"pct", ""}}, .rows = {{int64_t{0}}}};
  // Over several rows 100 and 0 can both be proper shares, so only a single-row answer is judged.
  const CheckedTable two_rows{.columns = {{"share", "Share %"}}, .rows = {{100.0}, {0.0}}};
  // Changes a copy, so the shared base stays the same for the cases that follow.
  auto with = [&](auto change) {
    Choices choices = revenue;
    change(choices);
    return choices;
  };
  struct Case {
    std::string name;
    Choices choices;
    std::string question;
    const CheckedTable* shaped;
    std::vector<AnswerCheck> want;
  };
  const Case cases[] = {
      {"arithmetic over a plain total",
       revenue,
       "What is revenue minus cost by region?",
       nullptr,
       {{"calculation", kCalculation}}},
      {"no arithmetic", revenue, "revenue by region", nullptr, {}},
      {"unknown table",
       with([](Choices& c) { c.table = "nope"; }),
       "revenue minus cost",
       nullptr,
       {}},
      {"published measure",
       with([](Choices& c) { c.measures[0].measure_id = 4; }),
       "revenue minus cost",
       nullptr,
       {}},
      {"divided by with a per part",
       with([](Choices& c) { c.measures[0].per = "region"; }),
       "revenue divided by stores",
       nullptr,
       {}},
      {"divided by over a line break, with a per part",
       with([](Choices& c) { c.measures[0].per = "region"; }),
       "revenue divided\nby stores",
       nullptr,
       {}},
      {"list output",
       with([](Choices& c) { c.output = "list"; }),
       "revenue minus cost",
       nullptr,
       {}},
      {"two columns named with and",
       with([](Choices& c) {
         c.measures.push_back({.name = "p", .column = "unit_price", .agg = "sum"});
       }),
       "price times quantity",
       nullptr,
       {{"calculation",
         "Your question asks for a calculation (“times”), but this answer adds up revenue and "
         "unit price as it is. Please check it is the figure you asked for."}}},
      {"share rounding to 100",
       with([](Choices& c) { c.output = "share"; }),
       "share of north",
       &share_table,
       {{"all_or_nothing", kAll}}},
      {"share of 99.5", with([](Choices& c) { c.output = "share"; }), "share", &half_table, {}},
      {"share of 0 through share-of filters",
       with([](Choices& c) { c.share_of.push_back({.column = "region", .op = "is_null"}); }),
       "share",
       &zero_table,
       {{"all_or_nothing", kNone}}},
      {"two rows", with([](Choices& c) { c.output = "share"; }), "share", &two_rows, {}},
      {"share without a shaped answer",
       with([](Choices& c) { c.output = "share"; }),
       "share",
       nullptr,
       {}},
      {"both, calculation first",
       with([](Choices& c) { c.output = "share"; }),
       "revenue minus cost as a share",
       &share_table,
       {{"calculation", kCalculation}, {"all_or_nothing", kAll}}},
  };
  for (const Case& c : cases) {
    // Compares whole lists, so an extra warning or a wrong order fails as well as a missing one.
    EXPECT_EQ(CheckChoices(c.choices, kFiles, c.question, c.shaped), c.want) << c.name;
  }
}

// The result names the clause where AND and OR meet at one level of parentheses, or is empty. The
// AND of BETWEEN does not count, nor do words in strings, comments or quoted names, and WHERE and
// HAVING are judged apart.
TEST(MixedAndOr, Clauses) {
  struct Case {
    std::string sql;
    std::string want;
  };
  const Case cases[] = {
      {"SELECT * FROM t WHERE a = 1 AND b = 2 OR c = 3", "WHERE clause"},
      {"SELECT * FROM t WHERE a = 1 AND (b = 2 OR c = 3)", ""},
      {"SELECT * FROM t WHERE x BETWEEN 1 AND 5 OR y = 2", ""},
      {"SELECT CASE WHEN a = 1 AND b = 2 OR c = 3 THEN 1 END FROM t", "CASE condition"},
      {"SELECT * FROM a JOIN b ON a.x = b.x AND a.y = 1 OR b.z = 2 WHERE q = 1", "join condition"},
      {"SELECT * FROM t WHERE (a = 1 AND b = 2 OR c = 3)", "WHERE clause"},
      {"SELECT * FROM t WHERE a = 1 AND b = 'x OR y'", ""},
      {"SELECT * FROM t WHERE a = 1 AND b = 2 GROUP BY c HAVING x > 1 OR y > 2", ""},
      {"SELECT * FROM t WHERE a = 1 -- OR b = 2\n AND c = 3", ""},
      {"SELECT * FROM t WHERE \"or\" = 1 AND b = 2", ""},
      {"a AND b OR c", "conditions"},
      {"SELECT * FROM t WHERE a = 1 /* never closed OR", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(MixedAndOr(c.sql), c.want) << c.sql;
}

// Plain words come back in upper case. Quoted names come back in lower case behind a NUL byte, so
// the column "or" cannot be taken for the keyword. The semicolon gives no token, and an unclosed
// quote gives a lone NUL.
TEST(SqlTokens, Forms) {
  const std::vector<CheckToken> tokens =
      SqlTokens("SELECT t.amount, [My Col] FROM x WHERE s <> 'it''s' AND n>=2; \"open");
  // The explicit length 7 is needed for the quoted name: without it the string would stop at the
  // leading NUL and be empty.
  const std::vector<CheckToken> want = {{.word = "SELECT"},
                                        {.word = "T.AMOUNT"},
                                        {.word = ","},
                                        {.word = std::string("\0my col", 7)},
                                        {.word = "FROM"},
                                        {.word = "X"},
                                        {.word = "WHERE"},
                                        {.word = "S"},
                                        {.word = "<>"},
                                        {.str = "it's", .lit = true},
                                        {.word = "AND"},
                                        {.word = "N"},
                                        {.word = ">="},
                                        {.word = "2"},
                                        {.word = std::string(1, '\0')}};
  EXPECT_EQ(tokens, want);
}

// The message lists four samples at most here: "Central", the fifth, is left out.
const std::string kNort =
    "The query compares region with “Nort”, which is not one of its values (they are like "
    "“North”, “South”, “East”, “West”), so that condition keeps no row. Please check the "
    "condition.";
// With <> or != the effect is the reverse: an unknown value shuts out nothing, so the condition
// keeps every row.
const std::string kNortEvery =
    "The query compares region with “Nort”, which is not one of its values (they are like "
    "“North”, “South”, “East”, “West”), so that condition leaves out no row: it keeps every row. "
    "Please check the condition.";

// Case is ignored, so 'north' is a known value, and a repeated comparison is reported once. IN
// lists, a literal on the left, number columns and unknown columns give no message, nor does a
// null vocabulary.
TEST(UnknownValues, Messages) {
  struct Case {
    std::string sql;
    const Vocab* vocab;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"SELECT 1 FROM sales WHERE region = 'Nort'", &kFiles, {kNort}},
      {"SELECT 1 FROM sales WHERE region <> 'Nort'", &kFiles, {kNortEvery}},
      {"SELECT 1 FROM sales WHERE s.\"REGION\" != 'Nort'", &kFiles, {kNortEvery}},
      {"SELECT 1 FROM sales WHERE region = 'north'", &kFiles, {}},
      {"SELECT 1 FROM sales WHERE region = 'Nort' OR region = 'Nort'", &kFiles, {kNort}},
      {"SELECT 1 FROM sales WHERE region = 'Nort'", &kLiveKnown, {kNort}},
      {"SELECT 1 FROM sales WHERE region = 'Nort'", &kLiveUnknown, {}},
      {"SELECT 1 FROM sales WHERE region = 'Nort'", nullptr, {}},
      {"SELECT 1 FROM sales WHERE region IN ('Nort') AND 'Nort' = region", &kFiles, {}},
      {"SELECT 1 FROM sales WHERE revenue = '5' AND other = 'x'", &kFiles, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(UnknownValues(c.sql, c.vocab), c.want) << c.sql;
}

TEST(KnownColumn, AmbiguousAcrossTables) {
  Vocab vocab = kFiles;
  VTable other;
  other.ref = other.name = "targets";
  other.AddColumn({.name = "Region", .kind = "text", .samples = {"N", "S"}});
  vocab.AddTable(std::move(other));
  // Two tables now hold this name when case is ignored, and a bare name cannot tell which one is
  // meant, so no column is returned.
  EXPECT_EQ(KnownColumn(vocab, "REGION"), nullptr);
  // The NUL prefix is the form SqlTokens gives a quoted name, and the lookup must accept it.
  EXPECT_NE(KnownColumn(kFiles, std::string("\0region", 7)), nullptr);
  // The column exists but holds numbers, so it has no list of values to compare with.
  EXPECT_EQ(KnownColumn(kFiles, "revenue"), nullptr);
}

TEST(CheckSql, Warnings) {
  // Sets off each kind of check at once: AND mixed with OR, and two unknown values, 'Nort' and
  // 'Pending', which give one warning each.
  const std::string mixed =
      "SELECT SUM(x) AS ratio FROM sales WHERE status = 'Open' AND region = 'North' OR region = "
      "'Nort' OR status = 'Pending'";
  const std::string and_or =
      "The query combines AND and OR in its WHERE clause without parentheses, so AND is applied "
      "first — which may not be the conditions you meant. Please check the conditions (the query "
      "is under “How this was worked out”).";
  struct Case {
    std::string name;
    std::string sql;
    std::string question;
    std::vector<std::string> columns;
    std::vector<std::vector<Cell>> rows;
    std::vector<std::string> keys;
  };
  // "SELECT 1" has no conditions, so these rows test the share check alone. A value of 1 is
  // suspect for a ratio but not for a share, where it may be 1 percent. With 50 and then 100 in
  // one row, the second column still sets off the warning.
  const Case cases[] = {
      {"ratio of 1",
       "SELECT 1",
       "what ratio of orders were late",
       {"ratio"},
       {{int64_t{1}}},
       {"all_or_nothing"}},
      {"share of 1", "SELECT 1", "what share of orders were late", {"share"}, {{int64_t{1}}}, {}},
      {"not a share question", "SELECT 1", "orders that were late", {"pct"}, {{0.0}}, {}},
      {"two rows", "SELECT 1", "what share", {"share"}, {{0.0}, {0.0}}, {}},
      {"first signalling column",
       "SELECT 1",
       "% late",
       {"name", "share", "pct"},
       {{std::string("x"), 50.0, 100.0}},
       {"all_or_nothing"}},
      {"all three kinds in order",
       mixed,
       "what ratio of orders",
       {"ratio"},
       {{1.0}},
       {"and_or", "all_or_nothing", "unknown_value", "unknown_value"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> keys;
    const auto checks = CheckSql(c.sql, &kFiles, c.question, c.columns, c.rows);
    for (const AnswerCheck& check : checks) keys.push_back(check.key);
    EXPECT_EQ(keys, c.keys) << c.name;
    // The emptiness test must come first, since most cases expect no checks or a different first
    // key.
    if (!checks.empty() && checks[0].key == "and_or") {
      EXPECT_EQ(checks[0].message, and_or);
    }
  }
}

}  // namespace
}  // namespace ks::answer
