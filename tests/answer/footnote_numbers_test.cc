// A lone footnote number a page left glued to the end of a name ("Oriol Servià1") is looked past
// as the footnote signs are; a number that belongs to the name is kept.
#include <gtest/gtest.h>
#include <re2/re2.h>

#include <string>

#include "answer/footnote_marks.h"

namespace ks::answer {
namespace {

TEST(WithoutFootnoteNumber, TakesOffALoneNumberGluedToAName) {
  const struct {
    std::string cell;
    std::string bare;
  } cases[] = {
      {"Oriol Servi\u00e01", "Oriol Servi\u00e0"},
      {"Scott Dixon (W)1", "Scott Dixon (W)"},
      {"Ana Lopez2", "Ana Lopez"},
      // The name's own number, or one that reads as part of a code or a single word.
      {"Route 66", "Route 66"},
      {"Apollo 11", "Apollo 11"},
      {"Windows 10", "Windows 10"},
      {"Galaxy S5", "Galaxy S5"},
      {"Formula1", "Formula1"},
      {"Team Zero0", "Team Zero0"},
      {"Paris (2)", "Paris (2)"},
      {"a1", "a1"},
      {"", ""},
  };
  for (const auto& [cell, bare] : cases) {
    EXPECT_EQ(WithoutFootnoteNumber(cell), bare) << cell;
  }
}

// The source takes the number off a lower-cased cell with the pattern; over the cells the reader
// takes it off, and over those it keeps whole but for a capital, it must leave the same.
TEST(FootnoteNumberPattern, LeavesWhatWithoutFootnoteNumberLeaves) {
  const RE2 pattern{std::string(FootnoteNumberPattern())};
  ASSERT_TRUE(pattern.ok()) << pattern.error();
  for (const char* cell : {"oriol servi\u00e01", "scott dixon (w)1", "ana lopez2", "route 66",
                           "apollo 11", "windows 10", "formula1", "team zero0", "paris (2)"}) {
    std::string replaced = cell;
    RE2::Replace(&replaced, pattern, std::string(FootnoteNumberRewrite()));
    EXPECT_EQ(replaced, std::string(WithoutFootnoteNumber(cell))) << cell;
  }
}

}  // namespace
}  // namespace ks::answer
