/*
 * Holds the SQL lexer to exact output, from single tokens up to whole statements. Token tests pass
 * text through SqlTokenize and a helper that turns kinds and texts into string pairs, so that
 * expectations read as plain tables. Statement tests compare the exact text of the pieces that
 * SqlparseParse returns, or just their number. The tests share no state and may run in any order.
 */
#include "files/ask/lexer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace ks::files::ask {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

using Toks = std::vector<std::pair<std::string, std::string>>;

// Tokens without white space, as (kind, text).
Toks Significant(std::string_view text) {
  // White space is dropped here, so a test built on this helper cannot notice a lost or badly
  // split gap. CoversEveryByte closes that hole by joining all tokens again. Kind and text are
  // copied into strings, so the result does not depend on how long the tokens live.
  Toks out;
  for (const SqlTok& t : SqlTokenize(text)) {
    if (!t.IsWhitespace()) out.emplace_back(KindName(t.t), t.v);
  }
  return out;
}

// Keeps the text of a statement untrimmed, so expectations show which side of a split the white
// space falls on.
std::vector<std::string> Statements(std::string_view text) {
  std::vector<std::string> out;
  for (const SqlStatement& st : SqlparseParse(text)) out.push_back(st.String());
  return out;
}

// A longer word wins over a keyword at its start (from_date is one name), and a phrase such as
// LEFT OUTER JOIN is one token. A line comment takes its newline with it. A quote that is never
// closed becomes a one-character error, after which lexing goes on: 'abc gives the error ' and
// then the name abc.
TEST(SqlTokenize, KindsOfTheRuleTable) {
  struct Case {
    std::string_view text;
    Toks want;
  } cases[] = {
      {"FROM(", {{"Keyword", "FROM"}, {"Punctuation", "("}}},
      {"from_date", {{"Name", "from_date"}}},
      {"count(x)", {{"Name", "count"}, {"Punctuation", "("}, {"Name", "x"}, {"Punctuation", ")"}}},
      {"LEFT OUTER JOIN t", {{"Keyword", "LEFT OUTER JOIN"}, {"Name", "t"}}},
      {"Straße", {{"Name", "Straße"}}},
      {"SELECT", {{"Keyword.DML", "SELECT"}}},
      {"with", {{"Keyword.CTE", "with"}}},
      {"int", {{"Name.Builtin", "int"}}},
      {"ascii", {{"Name", "ascii"}}},
      {"a.b", {{"Name", "a"}, {"Punctuation", "."}, {"Name", "b"}}},
      {"1.5 .5 12 0x1F 1e-3",
       {{"Literal.Number.Float", "1.5"},
        {"Literal.Number.Float", ".5"},
        {"Literal.Number.Integer", "12"},
        {"Literal.Number.Hexadecimal", "0x1F"},
        {"Literal.Number.Float", "1e-3"}}},
      {"'it''s' \"na\"\"me\"",
       {{"Literal.String.Single", "'it''s'"}, {"Literal.String.Symbol", "\"na\"\"me\""}}},
      {"x::int", {{"Name", "x"}, {"Punctuation", "::"}, {"Name.Builtin", "int"}}},
      {"a := $1 ? :name %s %(k)s",
       {{"Name", "a"},
        {"Assignment", ":="},
        {"Name.Placeholder", "$1"},
        {"Name.Placeholder", "?"},
        {"Name.Placeholder", ":name"},
        {"Name.Placeholder", "%s"},
        {"Name.Placeholder", "%(k)s"}}},
      {"-- note\n", {{"Comment.Single", "-- note\n"}}},
      {"--+ hint", {{"Comment.Single.Hint", "--+ hint"}}},
      {"a >= b <> c",
       {{"Name", "a"},
        {"Operator.Comparison", ">="},
        {"Name", "b"},
        {"Operator.Comparison", "<>"},
        {"Name", "c"}}},
      {"x NOT LIKE y", {{"Name", "x"}, {"Operator.Comparison", "NOT LIKE"}, {"Name", "y"}}},
      {"ORDER BY a DESC NULLS LAST",
       {{"Keyword", "ORDER BY"}, {"Name", "a"}, {"Keyword.Order", "DESC NULLS LAST"}}},
      {"CREATE OR REPLACE", {{"Keyword.DDL", "CREATE OR REPLACE"}}},
      {"`q``n` [br]", {{"Name", "`q``n`"}, {"Name", "[br]"}}},
      {"AT TIME ZONE 'UTC'", {{"Keyword.TZCast", "AT TIME ZONE 'UTC'"}}},
      {"\\copy", {{"Generic.Command", "\\copy"}}},
      {"\x01", {{"Error", "\x01"}}},
      {"'abc", {{"Error", "'"}, {"Name", "abc"}}},
      // An invalid byte is one non-word character: inside a string it is
      // taken like any other, alone it is an error token.
      {"'a\xff"
       "b' x\xff",
       {{"Literal.String.Single",
         "'a\xff"
         "b'"},
        {"Name", "x"},
        {"Error", "\xff"}}},
  };
  // The input is printed on failure because the loop would otherwise not tell which row broke.
  for (const auto& c : cases) EXPECT_EQ(Significant(c.text), c.want) << c.text;
}

// A comment or dollar-quoted body is one token, delimiters included, which hides any semicolon in
// it. Without a matching closer the opening characters are lexed as ordinary text.
TEST(SqlTokenize, DelimitedSpans) {
  EXPECT_THAT(
      Significant("a /* x; y */ b"),
      ElementsAre(Pair("Name", "a"), Pair("Comment.Multiline", "/* x; y */"), Pair("Name", "b")));
  EXPECT_THAT(Significant("/*+ hint */"),
              ElementsAre(Pair("Comment.Multiline.Hint", "/*+ hint */")));
  // An unclosed comment falls back to the rule table.
  EXPECT_THAT(Significant("/* x"),
              ElementsAre(Pair("Operator", "/"), Pair("Wildcard", "*"), Pair("Name", "x")));
  EXPECT_THAT(Significant("$$a;b$$"), ElementsAre(Pair("Literal", "$$a;b$$")));
  EXPECT_THAT(Significant("$fn$ x $fn$"), ElementsAre(Pair("Literal", "$fn$ x $fn$")));
  EXPECT_THAT(Significant("$a$ x $A$"),  // tags compare exactly
              ElementsAre(Pair("Name.Placeholder", "$a"), Pair("Error", "$"), Pair("Name", "x"),
                          Pair("Name.Placeholder", "$A"), Pair("Error", "$")));
  // Dollar signs directly after a word character belong to the name, so no quoted body starts
  // here.
  EXPECT_THAT(Significant("ab$$cd$$"), ElementsAre(Pair("Name", "ab$$cd$$")));
  // A closer inside a string still closes the comment opened before it.
  EXPECT_THAT(Significant("/* a '*/' b"), ElementsAre(Pair("Comment.Multiline", "/* a '*/"),
                                                      Pair("Error", "'"), Pair("Name", "b")));
}

// Joining the tokens must give back the input byte for byte, even for control characters, invalid
// UTF-8, unclosed delimiters and mixed line ends.
TEST(SqlTokenize, CoversEveryByte) {
  for (std::string_view text :
       {std::string_view("SELECT 'x"), std::string_view("\x01\x02"),
        std::string_view("é\xff\xfe ß"), std::string_view("/* $$ '"),
        std::string_view("\"unterminated"), std::string_view("a\r\n\r\nb")}) {
    std::string joined;
    for (const SqlTok& t : SqlTokenize(text)) {
      // An empty token would leave the joined text unchanged, so the comparison below could not
      // reveal it.
      EXPECT_FALSE(t.v.empty());
      joined.append(t.v);
    }
    EXPECT_EQ(joined, text);
  }
}

// Spaces after a semicolon stay with the statement they follow, as does a comment on the same
// line; a newline there starts the next piece. BEGIN followed by a semicolon or TRANSACTION ends
// like any statement, while BEGIN with a body holds its semicolons until END. A line with
// upper-case GO ends a statement without a semicolon, but lower-case go does not. Blank input
// gives no statement at all.
TEST(SqlparseParse, Splits) {
  struct Case {
    std::string_view text;
    std::vector<std::string> want;
  } cases[] = {
      {"SELECT 1; SELECT 2", {"SELECT 1; ", "SELECT 2"}},
      {"SELECT 1;  ", {"SELECT 1;  "}},
      {"SELECT 1;;", {"SELECT 1;", ";"}},
      {"SELECT 1; -- done", {"SELECT 1; -- done"}},
      {"SELECT 1;\n-- done", {"SELECT 1;", "\n-- done"}},
      {"SELECT ';' FROM t", {"SELECT ';' FROM t"}},
      {"SELECT $$;$$ /* ; */ x", {"SELECT $$;$$ /* ; */ x"}},
      {"BEGIN SELECT 1; END; SELECT 2", {"BEGIN SELECT 1; END; ", "SELECT 2"}},
      {"BEGIN; SELECT 2", {"BEGIN; ", "SELECT 2"}},
      {"BEGIN TRANSACTION; SELECT 2", {"BEGIN TRANSACTION; ", "SELECT 2"}},
      {"SELECT CASE WHEN a THEN 1 END; SELECT 2", {"SELECT CASE WHEN a THEN 1 END; ", "SELECT 2"}},
      {"SELECT 1\ngo\nSELECT 2", {"SELECT 1\ngo\nSELECT 2"}},
      {"SELECT 1\nGO\nSELECT 2", {"SELECT 1\nGO", "\nSELECT 2"}},
      {"   ", {}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Statements(c.text), c.want) << c.text;
}

// Semicolons after a declaration, inside IF or LOOP, and after END IF or END LOOP must not split
// the block. Just the count is compared: the whole block is one statement and the trailing SELECT
// 1 the second.
TEST(SqlparseParse, ProceduralBlocksKeepTheirSemicolons) {
  EXPECT_EQ(Statements("CREATE FUNCTION f() DECLARE x int; BEGIN IF a THEN b; END IF; END; "
                       "SELECT 1")
                .size(),
            2u);
  EXPECT_EQ(Statements("BEGIN FOR i IN 1..2 LOOP x; END LOOP; END; SELECT 1").size(), 2u);
}

TEST(NonEmptyStatements, DropsBlankStatements) {
  EXPECT_EQ(NonEmptyStatements("SELECT 1;;").size(), 2u);  // the lone ";" is not empty
  // The ideographic space U+3000 counts as blank, just like ASCII white space.
  EXPECT_EQ(NonEmptyStatements("SELECT 1;\u3000").size(), 1u);
  EXPECT_TRUE(NonEmptyStatements(" \t\n").empty());
}

// The words are looked up in upper case. An ordinary word such as CUSTOMER yields kName, so the
// caller gets a usable kind for it too.
TEST(KeywordKind, Table) {
  EXPECT_EQ(KeywordKind("SELECT"), TokKind::kKeywordDml);
  EXPECT_EQ(KeywordKind("DROP"), TokKind::kKeywordDdl);
  EXPECT_EQ(KeywordKind("GRANT"), TokKind::kKeywordDcl);
  EXPECT_EQ(KeywordKind("DIV"), TokKind::kOperator);
  EXPECT_EQ(KeywordKind("SYSDATE"), TokKind::kName);
  EXPECT_EQ(KeywordKind("VARCHAR2"), TokKind::kNameBuiltin);
  EXPECT_EQ(KeywordKind("ZONE"), TokKind::kKeyword);
  EXPECT_EQ(KeywordKind("ABORT"), TokKind::kKeyword);
  EXPECT_EQ(KeywordKind("CUSTOMER"), TokKind::kName);
}

}  // namespace
}  // namespace ks::files::ask
