// The guard's lexer: each engine's quoting, comments, parameters and depth.
#include "live/guard/internal/lexer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ks::live::guard::internal {
namespace {

// Tokens as "kind:text" strings, or "error: message".
std::vector<std::string> Render(std::string_view sql, Engine engine) {
  const LexResult result = Lex(sql, engine);
  // An error becomes a one-element list, so both tables below can compare errors and tokens in the
  // same way.
  if (!result.ok()) return {"error: " + result.error};
  std::vector<std::string> out;
  // Indexed by the numeric value of the token's kind, so the order must follow that enum: word,
  // quoted name, string, number, punctuation, parameter.
  static constexpr const char* kKinds[] = {"w", "q", "s", "n", "p", "$"};
  for (const LexToken& tok : result.tokens) {
    out.push_back(std::string(kKinds[static_cast<int>(tok.kind)]) + ":" + std::string(tok.text));
  }
  return out;
}

using V = std::vector<std::string>;
constexpr Engine kPg = Engine::kPostgres;
constexpr Engine kMy = Engine::kMysql;
constexpr Engine kMs = Engine::kMssql;
constexpr Engine kOra = Engine::kOracle;

TEST(Lexer, TokensPerEngine) {
  struct Case {
    std::string_view sql;
    Engine engine;
    // An empty list means no tokens and no error, since an error would render as one element.
    V want;
  } cases[] = {
      {"", kPg, {}},
      {"  \t\n-- only a comment\n/* and a block */ ", kMy, {}},
      {"a--b", kPg, {"w:a"}},
      {"a--b", kMy, {"w:a", "p:-", "p:-", "w:b"}},
      {"a-- b", kMy, {"w:a"}},
      {"a--", kMy, {"w:a"}},
      {"a # note\nb", kMy, {"w:a", "w:b"}},
      {"a # b", kPg, {"w:a", "p:#", "w:b"}},
      {"/* a /* b */ c */ SELECT 1", kPg, {"w:SELECT", "n:1"}},
      {"/* a /* b */ c */ SELECT 1", kMs, {"w:SELECT", "n:1"}},
      {"/* a /* b */ c */ SELECT 1", kMy, {"w:c", "p:*", "p:/", "w:SELECT", "n:1"}},
      {"/* a /* b */ c */ SELECT 1", kOra, {"w:c", "p:*", "p:/", "w:SELECT", "n:1"}},
      {"'it''s'", kPg, {"s:'it''s'"}},
      {"'a\\'b'", kMy, {"s:'a\\'b'"}},
      {"'a\\'b'", kPg, {"error: unterminated quoted text"}},
      {"E'a\\'b'", kPg, {"s:E'a\\'b'"}},
      {"N'abc' n'x'", kMs, {"s:N'abc'", "s:n'x'"}},
      {"\"a\"\"b\"", kPg, {"q:\"a\"\"b\""}},
      {"\"a\\\"b\"", kMy, {"s:\"a\\\"b\""}},
      {"`a``b`", kMy, {"q:`a``b`"}},
      {"`a`", kPg, {"p:`", "w:a", "p:`"}},
      {"$$a$b$$", kPg, {"s:$$a$b$$"}},
      {"$fn$ x $ y $fn$", kPg, {"s:$fn$ x $ y $fn$"}},
      {"$1", kPg, {"$:$1"}},
      {"$1", kOra, {"$:$1"}},
      {"$x", kMy, {"p:$", "w:x"}},
      {"q'[it's]'", kOra, {"s:q'[it's]'"}},
      {"Q'!a'b!'", kOra, {"s:Q'!a'b!'"}},
      {"q'[x]'", kPg, {"w:q", "s:'[x]'"}},
      {"[a]]b]", kMs, {"q:[a]]b]"}},
      {"[a]", kPg, {"p:[", "w:a", "p:]"}},
      {"x::int", kPg, {"w:x", "p:::", "w:int"}},
      {":id ? ?2", kOra, {"$::id", "$:?", "$:?2"}},
      {"@p @@version", kMs, {"$:@p", "$:@@version"}},
      {"@@hostname", kMy, {"$:@@hostname"}},
      {"1e-5 .5 1.2.3 0x1F", kPg, {"n:1e-5", "n:.5", "n:1.2.3", "n:0", "w:x1F"}},
      {"a->>'k' b #>>'{x}' c<>d b#",
       kPg,
       {"w:a", "p:->>", "s:'k'", "w:b", "p:#>>", "s:'{x}'", "w:c", "p:<>", "w:d", "w:b#"}},
      {"naïve_col Ünïcode漢字1", kPg, {"w:naïve_col", "w:Ünïcode漢字1"}},
      {"a$b#c", kMs, {"w:a$b#c"}},
      {"'€ inside' /* € */", kPg, {"s:'€ inside'"}},
  };
  // Token text is compared as written, with its quotes, prefixes and doubled quotes still in
  // place. Numbers are scanned loosely: "1.2.3" stays one number, while "0x1F" splits into the
  // number 0 and the word x1F. Double quotes make a name on PostgreSQL but a string on MySQL.
  for (const Case& c : cases) {
    EXPECT_EQ(Render(c.sql, c.engine), c.want) << c.sql;
  }
}

TEST(Lexer, Errors) {
  struct Case {
    // The NUL case passes its length of 10 explicitly, because a view built from the bare literal
    // would stop at the NUL and report unterminated text instead.
    std::string_view sql;
    Engine engine;
    std::string_view want;
  } cases[] = {
      {"'open", kPg, "unterminated quoted text"},
      {"\"open", kMs, "unterminated quoted text"},
      {"`open", kMy, "unterminated quoted text"},
      {"N'open", kMs, "unterminated quoted text"},
      {"/* open", kPg, "unterminated /* comment"},
      {"/* a /* b */", kPg, "unterminated /* comment"},
      {"SELECT /*! 1 */", kMy, "executable comment (/*! /*M! or /*+) is not allowed"},
      {"SELECT /*+ hint */ 1", kMy, "executable comment (/*! /*M! or /*+) is not allowed"},
      {"SELECT /*M! 1 */", kMy, "executable comment (/*! /*M! or /*+) is not allowed"},
      {"SELECT /*m!100000 1 */", kMy, "executable comment (/*! /*M! or /*+) is not allowed"},
      {"U&'d\\0061t'", kPg, "Unicode-escaped names and strings (U&) are not allowed"},
      {"u&\"x\"", kPg, "Unicode-escaped names and strings (U&) are not allowed"},
      {"q'[open'", kOra, "unterminated q'' literal"},
      {"$$open", kPg, "unterminated $$ string"},
      {"$a$ x $b$", kPg, "unterminated $$ string"},
      {"[open", kMs, "unterminated [identifier]"},
      {"(()", kPg, "unbalanced parentheses"},
      {")(", kPg, "unbalanced parentheses"},
      {"a\xC2\xA0"
       "b",
       kPg, "unexpected character '\xC2\xA0'"},
      {"1 € 2", kOra, "unexpected character '€'"},
      // What the server could decode differently is never read at all.
      {"SELECT '\xBF\\' -- '", kMy, "the text is not valid UTF-8"},
      {"SELECT 1 /* \xFF */", kPg, "the text is not valid UTF-8"},
      {std::string_view("SELECT '\0'", 10), kPg, "a NUL byte is not allowed"},
  };
  // The no-break space case is written as two adjacent literals because a hex escape takes as many
  // hex digits as follow, and would swallow the "b".
  for (const Case& c : cases) {
    EXPECT_EQ(Render(c.sql, c.engine), V{"error: " + std::string(c.want)}) << c.sql;
  }
}

// An opening parenthesis carries the depth outside it and its closing partner carries the same
// number, so a pair can be matched by equal depth. Here the inner pair has depth 1 and the "a"
// between has depth 2. Positions count the skipped space, which puts "b" at 7.
TEST(Lexer, DepthAndPositions) {
  const LexResult result = Lex("f((a), b)", kPg);
  ASSERT_TRUE(result.ok());
  struct Want {
    std::string_view text;
    int64_t pos, depth;
  } want[] = {{"f", 0, 0}, {"(", 1, 0}, {"(", 2, 1}, {"a", 3, 2},
              {")", 4, 1}, {",", 5, 1}, {"b", 7, 1}, {")", 8, 0}};
  // Stops the test on a wrong count, since the loop indexes both sequences.
  ASSERT_EQ(result.tokens.size(), std::size(want));
  for (size_t idx = 0; idx < std::size(want); ++idx) {
    EXPECT_EQ(result.tokens[idx].text, want[idx].text);
    EXPECT_EQ(result.tokens[idx].pos, want[idx].pos) << idx;
    EXPECT_EQ(result.tokens[idx].depth, want[idx].depth) << idx;
  }
}

// The ö and ß pass through unchanged, so the upper form suits comparison with ASCII keywords but
// does not fold case in other letters.
TEST(Lexer, UpperRaisesAsciiOnly) {
  const LexResult result = Lex("select größe", kPg);
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.tokens[0].upper, "SELECT");
  EXPECT_EQ(result.tokens[1].upper, "GRößE");
}

// The check decodes a whole UTF-8 character: "\xC3" is a lead byte with nothing after it, and "€"
// is valid but is not a letter.
TEST(Lexer, WordStart) {
  EXPECT_TRUE(IsWordStart("_x"));
  EXPECT_TRUE(IsWordStart("é"));
  EXPECT_FALSE(IsWordStart(""));
  EXPECT_FALSE(IsWordStart("1"));
  EXPECT_FALSE(IsWordStart("\xC3"));
  EXPECT_FALSE(IsWordStart("€"));
}

TEST(Lexer, DeepNestingAndLongInputStayLinear) {
  constexpr int kDepth = 10000;
  const std::string nested = std::string(kDepth, '(') + "1" + std::string(kDepth, ')');
  const LexResult result = Lex(nested, kPg);
  ASSERT_TRUE(result.ok());
  // Tokens 0 to kDepth - 1 are the opening parentheses, so index kDepth is the "1", which sits
  // inside 10000 of them. The last closing parenthesis is back at depth 0.
  EXPECT_EQ(result.tokens[kDepth].depth, kDepth);
  EXPECT_EQ(result.tokens.back().depth, 0);
}

}  // namespace
}  // namespace ks::live::guard::internal
