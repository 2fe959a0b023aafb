// A comparison with a named row that no reading could set the rows against, asked through the
// whole road of a question with no language model: seats kept as text ("4b" marks a footnote)
// give no figure to compare, and the question is declined rather than answered with the named
// row's own cell. "Other than" compares nothing and still reads.
#include <gtest/gtest.h>

#include <string>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

constexpr char kSeatsCsv[] =
    "party,seats,votes\n"
    "Hill,98,500\n"
    "Lane,15,300\n"
    "Dale,12,200\n"
    "Moor,4b,100\n"
    "Fen,3,50\n";

class ThanUnreadTest : public testing::LoadedFilesTest {
 protected:
  ThanUnreadTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

TEST_F(ThanUnreadTest, DeclinesAComparisonLeftUnread) {
  ExpectHeadlinesHold(user_,
                      {
                          {kSeatsCsv, "which party has more seats than dale?", ""},
                          {kSeatsCsv, "which parties have fewer seats than the lane?", ""},
                          // Votes are figures: the rows are set against Dale's.
                          {kSeatsCsv, "which party has more votes than lane?", "Hill"},
                          {kSeatsCsv, "how many votes did dale get?", "200"},
                          {kSeatsCsv, "what party other than hill has the most votes?", "Lane"},
                      });
}

}  // namespace
}  // namespace ks::answer
