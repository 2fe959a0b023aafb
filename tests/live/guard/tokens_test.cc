// Tokens and StringValue: how other parts of the system read SQL with the guard's lexer.
#include "live/guard/tokens.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace ks::live::guard {
namespace {

TEST(Tokens, MapsKindsAndUnquotesIdentifiers) {
  const TokensResult result =
      Tokens("SELECT \"a\"\"b\", [x]]y], 'it''s', 42, $1 FROM t", "postgres");
  ASSERT_TRUE(std::holds_alternative<std::vector<Token>>(result));
  const auto& tokens = std::get<std::vector<Token>>(result);
  // Guards the fixed indexes below, which would read past the end of a shorter list.
  ASSERT_GE(tokens.size(), 10u);
  EXPECT_TRUE(tokens[0].word);
  EXPECT_EQ(tokens[0].upper, "SELECT");
  EXPECT_TRUE(tokens[1].quoted);
  EXPECT_EQ(tokens[1].text, "a\"b");
  // A quoted name has no upper form, so a keyword test on that field cannot mistake a quoted
  // "select" for the keyword.
  EXPECT_TRUE(tokens[1].upper.empty());
  // "[" is punctuation on PostgreSQL.
  EXPECT_FALSE(tokens[3].word || tokens[3].quoted || tokens[3].string || tokens[3].number);
  // Counted from the end, where only FROM and t follow the parameter, so the number of tokens the
  // bracketed text makes on PostgreSQL does not matter.
  const Token& param = tokens[tokens.size() - 3];
  EXPECT_EQ(param.text, "$1");
  // A parameter sets none of the four flags, just like punctuation, so only its text tells the two
  // apart.
  EXPECT_FALSE(param.word || param.quoted || param.string || param.number);

  const TokensResult ms = Tokens("SELECT [x]]y] FROM (t)", "mssql");
  const auto& ms_tokens = std::get<std::vector<Token>>(ms);
  EXPECT_TRUE(ms_tokens[1].quoted);
  EXPECT_EQ(ms_tokens[1].text, "x]y");
  // The tokens are SELECT, the name, FROM, "(" and t, so index 4 is the t inside the parentheses.
  EXPECT_EQ(ms_tokens[4].depth, 1);

  const TokensResult my = Tokens("SELECT `a``b`", "mysql");
  EXPECT_EQ(std::get<std::vector<Token>>(my)[1].text, "a`b");
}

TEST(Tokens, PassesLexerErrorsOnUnchanged) {
  const TokensResult result = Tokens("SELECT 'x", "oracle");
  ASSERT_TRUE(std::holds_alternative<LexError>(result));
  EXPECT_EQ(std::get<LexError>(result).message, "unterminated quoted text");
}

// The N, E and q prefixes go, along with the outer single quotes, and doubled quotes become one.
// Nothing more is decoded: the brackets of q'[a]', the dollar signs, MySQL's double quotes and the
// backslash in E'a\nb' all remain in the value.
TEST(StringValue, ReadsLiterals) {
  struct Case {
    std::string_view sql, engine, want;
  } cases[] = {
      {"'it''s'", "postgres", "it's"}, {"N'abc'", "mssql", "abc"},
      {"q'[a]'", "oracle", "[a]"},     {"$$x$$", "postgres", "$$x$$"},
      {"\"dq\"", "mysql", "\"dq\""},   {"E'a\\nb'", "postgres", "a\\nb"},
      {"''", "postgres", ""},
  };
  for (const Case& c : cases) {
    const TokensResult result = Tokens(c.sql, c.engine);
    ASSERT_TRUE(std::holds_alternative<std::vector<Token>>(result)) << c.sql;
    const auto& tokens = std::get<std::vector<Token>>(result);
    // With exactly one token, tokens[0] must be the whole literal.
    ASSERT_EQ(tokens.size(), 1u) << c.sql;
    EXPECT_TRUE(tokens[0].string) << c.sql;
    EXPECT_EQ(StringValue(tokens[0]), c.want) << c.sql;
  }
}

}  // namespace
}  // namespace ks::live::guard
