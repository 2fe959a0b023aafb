#include "answer/quoted_titles.h"

#include <gtest/gtest.h>
#include <re2/re2.h>

#include <string>

namespace ks::answer {
namespace {

const struct {
  std::string cell;
  std::string title;
} kCases[] = {
    {"\"Belle\"", "Belle"},
    {"\"Rhythm Is a Dancer\"", "Rhythm Is a Dancer"},
    {"  \" Con te partirò \" ", "Con te partirò"},
    {"\u201cCurly Quotes\u201d", "Curly Quotes"},
    {"\"Don't Cry for Me Argentina\"", "Don't Cry for Me Argentina"},
    // Not one quoted title: two of them, one beside more words, a quote on one side only, a
    // quote alone, single quotes (an apostrophe may open or close a name).
    {"\"Sweet\" / \"Sour\"", "\"Sweet\" / \"Sour\""},
    {"\"Lonely Nights\" (remix)", "\"Lonely Nights\" (remix)"},
    {"\"Belle", "\"Belle"},
    {"Belle\"", "Belle\""},
    {"\"\"", "\"\""},
    {"\"", "\""},
    {"'Til Tuesday'", "'Til Tuesday'"},
    {"Belle", "Belle"},
    {"", ""},
};

TEST(WithoutTitleQuotes, TakesOffTheQuotesAroundOneTitleOnly) {
  for (const auto& [cell, title] : kCases) {
    EXPECT_EQ(WithoutTitleQuotes(cell), title) << cell;
  }
}

// The source takes the quotes off a trimmed cell with the pattern: it must leave what the reader
// leaves, or a cell the source finds would not be taken for the phrase.
TEST(TitleQuotesPattern, LeavesWhatWithoutTitleQuotesLeaves) {
  const RE2 pattern{std::string(TitleQuotesPattern())};
  ASSERT_TRUE(pattern.ok()) << pattern.error();
  for (const auto& [cell, title] : kCases) {
    if (!cell.empty() && cell.front() == ' ') continue;  // the source trims the cell first
    std::string replaced = cell;
    RE2::Replace(&replaced, pattern, std::string(TitleQuotesRewrite()));
    EXPECT_EQ(replaced, std::string(WithoutTitleQuotes(cell))) << cell;
  }
}

}  // namespace
}  // namespace ks::answer
