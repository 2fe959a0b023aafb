// "Which films did not gross over $100,000,000?" over a table whose columns never say "film":
// the noun names the rows' kind, so the rows the condition keeps are listed by their title,
// asked through the whole road of a question with no language model. A singular noun asks for
// one row and is answered only when the condition keeps exactly one.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

// Films told apart by their titles; no column says "film" or "movie".
constexpr char kFilmsCsv[] =
    "Rank,Title,Studio,Gross\n"
    "1,Star Road,Lucas,\"$460,998,007\"\n"
    "2,Bandit Run,Universal,\"$300,000,000\"\n"
    "3,Close Kind,Columbia,\"$166,000,000\"\n"
    "4,Julia Vane,Fox,\"$20,714,400\"\n"
    "5,Deep Field,Fox,\"$15,000,000\"\n";

// A title says "film": the word may pick the rows it names, so it is not the rows' kind.
constexpr char kFilmTitlesCsv[] =
    "Rank,Title,Studio,Gross\n"
    "1,Star Road,Lucas,\"$460,998,007\"\n"
    "2,The Film Club,Universal,\"$300,000,000\"\n"
    "3,Close Kind,Columbia,\"$166,000,000\"\n";

// Episodes told apart by title; "director" names whoever "Directed by" holds, not the rows.
constexpr char kDirectedEpisodesCsv[] =
    "No.,Title,Directed by,Air year\n"
    "1,Reunion,Bryan Spicer,2003\n"
    "2,Skulls,Tom Wright,2003\n";

struct ListCase {
  const char* csv;
  std::string question;
  std::vector<std::string> names;  // empty where the question is declined
};

class TypeNounListsTest : public testing::LoadedFilesTest {
 protected:
  TypeNounListsTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

TEST_F(TypeNounListsTest, ListsTheRowsTheConditionsKeepByTheirNames) {
  const ListCase cases[] = {
      {kFilmsCsv, "which movies did not gross over $100,000,000?", {"Deep Field", "Julia Vane"}},
      {kFilmsCsv, "which films grossed over $200,000,000?", {"Bandit Run", "Star Road"}},
      {kFilmsCsv, "name the films that grossed over $200,000,000", {"Bandit Run", "Star Road"}},
      // One row meets the condition, as the singular says.
      {kFilmsCsv, "which film did not gross over $18,000,000?", {"Deep Field"}},
      {kFilmsCsv, "name a movie that grossed less than $18,000,000", {"Deep Field"}},
      {kFilmsCsv, "what was the only film to gross less than $18,000,000?", {"Deep Field"}},
      {kFilmsCsv, "what was the only film to gross less than $100,000,000?", {}},
      // Two rows where the singular claims one.
      {kFilmsCsv, "which film did not gross over $100,000,000?", {}},
      // No noun says what the rows are.
      {kFilmsCsv, "what else grossed over $400,000,000?", {}},
      // No condition keeps any rows.
      {kFilmsCsv, "which films are there?", {}},
      // The noun is asked of another thing, or names what a row has rather than what it is.
      {kFilmsCsv, "what rating did the film by Lucas get?", {}},
      {kFilmsCsv, "what studio is the film that grossed less than $18,000,000?", {}},
      {kFilmsCsv, "which genre grossed over $400,000,000?", {}},
      // The noun is the doer of what a column records.
      {kDirectedEpisodesCsv, "name a director other than Tom Wright", {}},
      {kDirectedEpisodesCsv, "which director was not Tom Wright?", {}},
      // The noun is said by the table itself.
      {kFilmTitlesCsv, "which films grossed over $200,000,000?", {}},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.question);
    Card card;
    try {
      card = AskOverCsv(user_, c.csv, c.question);
    } catch (const Error& declined) {
      EXPECT_TRUE(c.names.empty()) << declined.detail();
      continue;
    }
    if (c.names.empty()) {
      EXPECT_NE(card.status, "ok") << card.headline;
      continue;
    }
    ASSERT_EQ(card.status, "ok") << card.headline << " / " << card.supporting;
    std::vector<std::string> names;
    for (const plugin::Row& row : card.rows) {
      names.push_back(row.at(0).is_string() ? row.at(0).get<std::string>() : row.at(0).dump());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, c.names) << card.headline;
  }
}

}  // namespace
}  // namespace ks::answer
