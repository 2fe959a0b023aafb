// A column headed by nothing but a share word ("Percentage", "%"), asked through the whole road of
// a question with no language model: the share word said alone names it, and "the percentage of
// votes" names it where it stands right after Votes. Said of a figure it does not share out, or
// where two columns are so headed, the question is declined.
#include <gtest/gtest.h>

#include <string>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

// Parties with their votes and each one's share of all the votes.
constexpr char kPartiesCsv[] =
    "Party,Candidate(s),Votes,Percentage\n"
    "Hill Party,Ann Moss,\"9,270\",25.6\n"
    "Lane Party,Bo Lind,\"7,579\",20.9\n"
    "Dale Party,Cy Hart,\"4,120\",11.4\n"
    "Moor Party,Di Roe,\"2,210\",6.1\n";

// The share heading is a sign; the counts before it are of males and females.
constexpr char kLanguagesCsv[] =
    "Language,Speakers,%,Males,Females\n"
    "Polish,\"1,420\",73.5,700,720\n"
    "Yiddish,310,16.0,150,160\n"
    "Russian,120,6.2,70,50\n"
    "German,82,4.3,40,42\n";

// Two columns of shares: which one a share word means is not known.
constexpr char kTwoSharesCsv[] =
    "Party,Votes,Percentage,Seats,Percent\n"
    "Hill Party,9270,25.6,12,40.0\n"
    "Lane Party,7579,20.9,9,30.0\n"
    "Dale Party,4120,11.4,9,30.0\n";

class PercentColumnTest : public testing::LoadedFilesTest {
 protected:
  PercentColumnTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

TEST_F(PercentColumnTest, ReadsTheShareWordAsTheColumnHeadedByIt) {
  ExpectHeadlinesHold(
      user_, {
                 {kPartiesCsv, "which party had the highest percentage?", "Hill Party"},
                 {kPartiesCsv, "which party had the lowest percentage?", "Moor Party"},
                 {kPartiesCsv, "what was the percentage of the dale party?", "11.4"},
                 {kPartiesCsv,
                  "between lane party and the dale party, which had a higher percentage of votes?",
                  "Lane Party"},
                 {kLanguagesCsv, "which language had the lowest %?", "German"},
                 {kLanguagesCsv, "what is the percentage of yiddish?", "16"},
                 // The share of males is no share the % column holds: it ranks as the males do.
                 {kLanguagesCsv, "which language has the highest percentage of males?", "with 700"},
                 {kTwoSharesCsv, "which party had the highest percentage?", ""},
                 // A share of the rows, which no cell of the column holds: 2 of the 4 parties.
                 {kPartiesCsv, "what percentage of parties had more than 5,000 votes?", "50.0%"},
                 {kPartiesCsv, "what percent of the parties got over 20 percent?", ""},
             });
}

}  // namespace
}  // namespace ks::answer
