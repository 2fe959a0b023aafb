// "How many athletes were from Germany?" over names closed by a country's code in brackets
// ("Ann Moss (GER)"), asked through the whole road of a question with no language model: the
// country said keeps the cells that end in its code, in the list of codes the column is written
// in. A negated country, a column whose cells mix the two lists of codes, and one whose cells
// mostly carry no code stay declined.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

// Sports codes: Germany is GER here, never DEU.
constexpr char kHeatCsv[] =
    "Rank,Athlete,Time\n"
    "1,Ann Moss (GER),10.1\n"
    "2,Bo Lind (SWE),10.2\n"
    "3,Cy Hart (GER),10.3\n"
    "4,Dee Vale (USA),10.4\n"
    "5,Eve Pratt (GER),10.5\n"
    "6,Fay Oak (SWE),10.6\n";

// SUI is a sports code and DEU an ISO one: which list Germany is written in is not known.
constexpr char kMixedCodesCsv[] =
    "Rank,Athlete,Time\n"
    "1,Ann Moss (DEU),10.1\n"
    "2,Bo Lind (SUI),10.2\n"
    "3,Cy Hart (DEU),10.3\n"
    "4,Dee Vale (USA),10.4\n";

// Most cells carry no code.
constexpr char kFewCodesCsv[] =
    "Rank,Athlete,Time\n"
    "1,Ann Moss (GER),10.1\n"
    "2,Bo Lind,10.2\n"
    "3,Cy Hart,10.3\n"
    "4,Dee Vale,10.4\n"
    "5,Eve Pratt (GER),10.5\n";

struct MarkCase {
  const char* csv;
  std::string question;
  std::vector<std::string> answers;  // sorted; empty where the question is declined
};

class CountryMarksTest : public testing::LoadedFilesTest {
 protected:
  CountryMarksTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

TEST_F(CountryMarksTest, KeepsTheCellsClosedByTheCountrysCode) {
  const MarkCase cases[] = {
      {kHeatCsv, "how many athletes were from germany?", {"3"}},
      {kHeatCsv, "which athletes were from sweden?", {"Bo Lind (SWE)", "Fay Oak (SWE)"}},
      {kHeatCsv, "who was the athlete from the united states?", {"Dee Vale (USA)"}},
      {kHeatCsv, "which athletes were not from sweden?", {}},
      {kMixedCodesCsv, "how many athletes were from germany?", {}},
      {kFewCodesCsv, "how many athletes were from germany?", {}},
  };
  for (const MarkCase& c : cases) {
    SCOPED_TRACE(c.question);
    Card card;
    try {
      card = AskOverCsv(user_, c.csv, c.question);
    } catch (const Error& declined) {
      EXPECT_TRUE(c.answers.empty()) << declined.detail();
      continue;
    }
    if (c.answers.empty()) {
      EXPECT_NE(card.status, "ok") << card.headline;
      continue;
    }
    ASSERT_EQ(card.status, "ok") << card.headline << " / " << card.supporting;
    std::vector<std::string> answers;
    for (const plugin::Row& row : card.rows) {
      answers.push_back(row.at(0).is_string() ? row.at(0).get<std::string>() : row.at(0).dump());
    }
    std::sort(answers.begin(), answers.end());
    EXPECT_EQ(answers, c.answers) << card.headline;
  }
}

}  // namespace
}  // namespace ks::answer
