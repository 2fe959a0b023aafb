/*
 * Pins down how ScanSql cuts SQL text into tokens and how Snake turns a label into an alias. Most
 * checks are tables of input and expected output. Token tables compare kind, text and parenthesis
 * depth through Brief, while byte offsets and the token methods Value and Is are checked on the
 * scanner's own tokens.
 */
#include "answer/sql_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ks::answer {
namespace {

struct Tok {
  TokKind kind;
  std::string text;
  int depth;
  bool operator==(const Tok&) const = default;
};

// Lets GoogleTest print a mismatch readably, as kind number, text and depth.
std::ostream& operator<<(std::ostream& os, const Tok& tok) {
  return os << static_cast<int>(tok.kind) << ":" << tok.text << "@" << tok.depth;
}

std::vector<Tok> Brief(std::string_view sql) {
  std::vector<Tok> out;
  for (const SqlTok& tok : ScanSql(sql)) out.push_back({tok.kind, tok.text, tok.depth});
  return out;
}

constexpr TokKind W = TokKind::kWord, Q = TokKind::kQuoted, S = TokKind::kString,
                  N = TokKind::kNumber, Y = TokKind::kSymbol;

TEST(ScanSql, Tokens) {
  struct Case {
    std::string sql;
    std::vector<Tok> want;
  };
  // A parenthesis carries the depth outside it and its content one more: in "f((a), b) c" the a is
  // at 2. A stray ")" stays at 0 instead of going negative. An unclosed string or name runs to the
  // end of the text, and an unclosed comment swallows the rest. A doubled quote stays inside a
  // string token but splits a double-quoted name in two.
  const Case cases[] = {
      {"", {}},
      {"  \t\r\n-- only a comment\n/* and another */ ", {}},
      {"SUM(a) - 1.5e3",
       {{W, "SUM", 0}, {Y, "(", 0}, {W, "a", 1}, {Y, ")", 0}, {Y, "-", 0}, {N, "1.5e3", 0}}},
      {"a<>b", {{W, "a", 0}, {Y, "<>", 0}, {W, "b", 0}}},
      {"a=>b", {{W, "a", 0}, {Y, "=", 0}, {Y, ">", 0}, {W, "b", 0}}},
      {"x!=1 OR y<=2 || z>=.5",
       {{W, "x", 0},
        {Y, "!=", 0},
        {N, "1", 0},
        {W, "OR", 0},
        {W, "y", 0},
        {Y, "<=", 0},
        {N, "2", 0},
        {Y, "||", 0},
        {W, "z", 0},
        {Y, ">=", 0},
        {N, ".5", 0}}},
      {") a", {{Y, ")", 0}, {W, "a", 0}}},
      {"N'abc' n'x' 'it''s'", {{S, "N'abc'", 0}, {S, "n'x'", 0}, {S, "'it''s'", 0}}},
      {"Name", {{W, "Name", 0}}},
      {"'open", {{S, "'open", 0}}},
      {"\"open name", {{Q, "\"open name", 0}}},
      {"a /* open comment", {{W, "a", 0}}},
      {"[a b] `c` \"d\"\"e\"", {{Q, "[a b]", 0}, {Q, "`c`", 0}, {Q, "\"d\"", 0}, {Q, "\"e\"", 0}}},
      {"@p1 :name x::date café #t",
       {{W, "@p1", 0},
        {W, ":name", 0},
        {W, "x::date", 0},
        {W, "café", 0},
        {Y, "#", 0},
        {W, "t", 0}}},
      {"f((a), b) c",
       {{W, "f", 0},
        {Y, "(", 0},
        {Y, "(", 1},
        {W, "a", 2},
        {Y, ")", 1},
        {Y, ",", 1},
        {W, "b", 1},
        {Y, ")", 0},
        {W, "c", 0}}},
      {"a -- tail\nb", {{W, "a", 0}, {W, "b", 0}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Brief(c.sql), c.want) << c.sql;
}

TEST(ScanSql, OffsetsCoverTheTokenBytes) {
  const std::string sql = "SELECT  N'x''y' FROM [t]";
  for (const SqlTok& tok : ScanSql(sql)) {
    // The range is half open: end is one past the last byte, and the N prefix belongs to the
    // token.
    EXPECT_EQ(sql.substr(tok.pos, tok.end - tok.pos), tok.text);
  }
}

TEST(ScanSql, ValueAndIs) {
  struct Case {
    std::string sql;
    std::string value;
  };
  // Value drops the N prefix and outer quotes and halves doubled ones, so '''x''' gives 'x'. An
  // unclosed string and a plain word come back unchanged.
  const Case cases[] = {
      {"N'abc'", "abc"},  {"'it''s'", "it's"}, {"''", ""},
      {"'open", "'open"}, {"word", "word"},    {"'''x'''", "'x'"},
  };
  for (const Case& c : cases) {
    const auto tokens = ScanSql(c.sql);
    // Stops here on a wrong count, before tokens[0] is read.
    ASSERT_EQ(tokens.size(), 1u) << c.sql;
    EXPECT_EQ(tokens[0].Value(), c.value) << c.sql;
  }
  // Is ignores case but matches words only: the same text as a string or a quoted name is not the
  // keyword.
  const auto tokens = ScanSql("select 'select' \"select\"");
  EXPECT_TRUE(tokens[0].Is("SELECT"));
  EXPECT_FALSE(tokens[1].Is("select"));
  EXPECT_FALSE(tokens[2].Is("select"));
}

TEST(Snake, Names) {
  struct Case {
    std::string label;
    std::string want;
  };
  // The cut to 40 characters comes before the other repairs. 39 letters plus " bcd" are cut just
  // after the underscore, which is then trimmed, leaving 39. A leading digit gets "c_" after the
  // cut, so that result may reach 42.
  const Case cases[] = {
      {"Net Sales (INR)", "net_sales_inr"},
      {"Café revenue", "caf_revenue"},
      {"2024 target", "c_2024_target"},
      {"(%)!", ""},
      {"__a__b__", "a_b"},
      {"Sales", "sales"},
      {std::string(39, 'a') + " bcd", std::string(39, 'a')},
      {"1" + std::string(45, 'x'), "c_1" + std::string(39, 'x')},
  };
  for (const Case& c : cases) EXPECT_EQ(Snake(c.label), c.want) << c.label;
}

}  // namespace
}  // namespace ks::answer
