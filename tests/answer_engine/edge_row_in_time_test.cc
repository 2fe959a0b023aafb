// The file's first or last row asked with the list's own words ("the last winner on this chart")
// over a table with one year column, asked through the whole road of a question with no language
// model: answered where the file runs in time, so that its row is also the earliest or latest,
// and declined where the file lists the years the other way round, as the question may mean
// either row. A time further along than the first column is of the rows, not of the list.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "answer/engine/engine.h"
#include "engine_fixture.h"
#include "errcodes/error.h"

namespace ks::answer {
namespace {

constexpr char kOldestFirstCsv[] =
    "year,winner,second\n"
    "2011,Hansen,Union Rags\n"
    "2012,Shanghai Bobby,Havana\n"
    "2013,New Year's Day,Strong Mandate\n";

constexpr char kNewestFirstCsv[] =
    "year,winner,second\n"
    "2013,New Year's Day,Strong Mandate\n"
    "2012,Shanghai Bobby,Havana\n"
    "2011,Hansen,Union Rags\n";

// Three winners in the file's order with no time column: the file's order is the only one.
constexpr char kNoTimeCsv[] =
    "winner,second\n"
    "Tasso,Storm Cat\n"
    "Capote,Qualify\n"
    "Hansen,Union Rags\n";

// Ships listed by name: the launch dates are of the ships, not the list's order.
constexpr char kShipsByNameCsv[] =
    "ship,builder,launched\n"
    "Wave Baron,Furness,1946-02-19\n"
    "Wave Chief,Harland,1946-08-30\n"
    "Wave Duke,Laing,1944-11-16\n";

struct EdgeCase {
  const char* csv;
  std::string question;
  std::string answer;  // empty where the question is declined
};

class EdgeRowInTimeTest : public testing::LoadedFilesTest {
 protected:
  EdgeRowInTimeTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

TEST_F(EdgeRowInTimeTest, AnswersTheFilesRowOnlyWhereItIsAlsoAtTheEdgeOfTime) {
  const EdgeCase cases[] = {
      {kOldestFirstCsv, "who is the last winner on this chart?", "New Year's Day"},
      {kOldestFirstCsv, "who is the first winner listed?", "Hansen"},
      {kNewestFirstCsv, "who is the last winner on this chart?", ""},
      {kNewestFirstCsv, "who is the first winner listed?", ""},
      {kNoTimeCsv, "who is the last winner on this chart?", "Hansen"},
      {kShipsByNameCsv, "what is the last ship listed?", "Wave Duke"},
  };
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.question);
    const testing::AskedOverCsv asked = AnsweredOverCsv(user_, c.csv, c.question);
    if (c.answer.empty() && asked.declining) {
      EXPECT_EQ(asked.declining->status, "unanswerable") << asked.declining->headline;
      EXPECT_NE(asked.declining->supporting.find("row the file lists is not the"),
                std::string::npos)
          << asked.declining->supporting;
    }
    if (!AnsweredAsWanted(asked, c.answer)) continue;
    const Card& card = *asked.card;
    ASSERT_EQ(card.rows.size(), 1u) << card.headline;
    EXPECT_EQ(card.rows[0][0], c.answer) << card.headline;
  }
}

}  // namespace
}  // namespace ks::answer
