#include "answer/footnote_marks.h"

#include <absl/strings/ascii.h>
#include <gtest/gtest.h>
#include <re2/re2.h>

#include <string>

namespace ks::answer {
namespace {

TEST(WithoutFootnoteMarks, TakesOffTheMarksAtTheEndOnly) {
  const struct {
    std::string cell;
    std::string bare;
  } cases[] = {
      {"Rosenborg*", "Rosenborg"},
      {"Paul Tracy\u2020", "Paul Tracy"},
      {"Jervis \u2021", "Jervis"},
      {"Clause \u00a7", "Clause"},
      {"Viking[a]", "Viking"},
      {"Gold [12]", "Gold"},
      {"Brazil*[2]  ", "Brazil"},
      {"Zoe Brand[b]\u2020*", "Zoe Brand"},
      // Not marks: inside the name, a longer or empty bracket, names that end in signs or
      // numbers of their own.
      {"Star*Bright", "Star*Bright"},
      {"Team [in progress]", "Team [in progress]"},
      {"Team []", "Team []"},
      {"C#", "C#"},
      {"Route 66", "Route 66"},
      {"Apollo 11", "Apollo 11"},
      {"F1", "F1"},
      {"Paris (2)", "Paris (2)"},
      // Nothing but marks: the cell itself.
      {"*", "*"},
      {"[a]", "[a]"},
      {"", ""},
  };
  for (const auto& [cell, bare] : cases) {
    EXPECT_EQ(WithoutFootnoteMarks(cell), bare) << cell;
  }
}

// The source takes the marks off a lower-cased cell with the pattern: it must leave what the
// reader leaves, or a cell the source finds would not be taken for the phrase.
TEST(FootnoteMarksPattern, LeavesWhatWithoutFootnoteMarksLeaves) {
  const RE2 pattern{std::string(FootnoteMarksPattern())};
  ASSERT_TRUE(pattern.ok()) << pattern.error();
  for (const char* cell : {"rosenborg*", "paul tracy\u2020", "jervis \u2021", "viking[a]",
                           "gold [12]", "brazil*[2]", "zoe brand[b]\u2020*", "star*bright",
                           "team [in progress]", "c#", "route 66", "paris (2)"}) {
    std::string replaced = cell;
    RE2::Replace(&replaced, pattern, "");
    EXPECT_EQ(replaced, std::string(WithoutFootnoteMarks(cell))) << cell;
  }
}

}  // namespace
}  // namespace ks::answer
