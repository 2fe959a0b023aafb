// "The same X as Y" over a file of teams, asked through the whole road of a question with no
// language model: Y typed by some of its cell's words ("the blackhawks" of Chicago Blackhawks)
// names that row, and a singular noun asking for the rows ("what team") answers only when one
// row shares the figure.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine_fixture.h"

namespace ks::answer {
namespace {

// Three teams share 87 seasons; two share 6 titles.
constexpr char kTeamsCsv[] =
    "team,seasons,titles\n"
    "Chicago Blackhawks,87,6\n"
    "New York Rangers,87,4\n"
    "Boston Bruins,89,6\n"
    "Detroit Red Wings,87,11\n"
    "Toronto Maple Leafs,96,13\n"
    "Seattle Kraken,2,0\n";

class SameAsNamedRowsTest : public testing::OneFileTest {
 protected:
  SameAsNamedRowsTest() : OneFileTest(kTeamsCsv, "teams") {}
};

TEST_F(SameAsNamedRowsTest, AskedRowsShareTheFigureOfTheRowNamedByItsWords) {
  const struct {
    std::string question;
    std::vector<std::string> teams;
  } cases[] = {
      {"which teams have the same number of seasons as the blackhawks?",
       {"Detroit Red Wings", "New York Rangers"}},
      {"which teams have the same number of seasons as the red wings?",
       {"Chicago Blackhawks", "New York Rangers"}},
      // A number of rows said is no claim of one.
      {"which two teams have the same number of seasons as the rangers?",
       {"Chicago Blackhawks", "Detroit Red Wings"}},
      // One row shares it, so the singular noun is answered.
      {"what team has the same number of titles as the bruins?", {"Chicago Blackhawks"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    const Card card = Ask(c.question);
    ASSERT_EQ(card.status, "ok") << card.headline << " / " << card.supporting;
    std::vector<std::string> teams;
    for (const auto& row : card.rows) teams.push_back(row[0].get<std::string>());
    std::sort(teams.begin(), teams.end());
    EXPECT_EQ(teams, c.teams) << card.headline;
  }
}

TEST_F(SameAsNamedRowsTest, OneRowAskedOfSeveralIsDeclined) {
  for (const std::string question : {"what team has the same number of seasons as the blackhawks?",
                                     "which other team has the same number of seasons as the "
                                     "new york rangers?"}) {
    SCOPED_TRACE(question);
    const Card card = Ask(question);
    EXPECT_NE(card.status, "ok") << card.headline;
  }
}

}  // namespace
}  // namespace ks::answer
