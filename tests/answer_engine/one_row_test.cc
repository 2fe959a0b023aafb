// Questions that say one row alone meets their condition ("who was the only player to come from
// Dublin?"), asked through the whole road of a question with no language model: the list is
// answered when exactly one row meets the condition, with a note that says so, and declined with
// the rows that do when two or none do. A question that claims nothing lists every row it picks.
#include "answer/engine/one_row.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

// Two players from Cork, one from Dublin, two with 7 points.
constexpr char kSquadCsv[] =
    "player,county,points\n"
    "Ann Vale,Dublin,7\n"
    "Bea Moss,Cork,12\n"
    "Cy Dunn,Cork,3\n"
    "Di Hart,Kerry,7\n";

class OneRowTest : public testing::OneFileTest {
 protected:
  OneRowTest() : OneFileTest(kSquadCsv, "squad") {}
};

bool HasNote(const Card& card, const std::string& part) {
  for (const std::string& note : card.notes) {
    if (note.find(part) != std::string::npos) return true;
  }
  return false;
}

TEST_F(OneRowTest, AnswersTheClaimWhenOneRowMeetsIt) {
  for (const std::string question :
       {"who was the only player to come from dublin?", "name the only player from kerry",
        "which player was the only one with 12 points?"}) {
    SCOPED_TRACE(question);
    const Card card = Ask(question);
    ASSERT_EQ(card.status, "ok") << card.headline << " / " << card.supporting;
    ASSERT_EQ(card.rows.size(), 1u) << card.headline;
    EXPECT_TRUE(HasNote(card, "One row alone meets the condition")) << card.headline;
  }
  EXPECT_EQ(Ask("who was the only player to come from dublin?").rows[0][0], "Ann Vale");
}

TEST_F(OneRowTest, DeclinesTheClaimWhenTwoRowsOrNoneMeetIt) {
  const struct {
    std::string question;
    std::string why;
  } cases[] = {
      {"who was the only player to come from cork?",
       "More than one row meets it: 2 do (Bea Moss, Cy Dunn)"},
      {"which player was the only player with 7 points?",
       "More than one row meets it: 2 do (Ann Vale, Di Hart)"},
      {"who was the only player with more than 20 points?", "No row meets the condition"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    const Card card = Ask(c.question);
    EXPECT_EQ(card.status, "unanswerable") << card.headline;
    EXPECT_NE(card.supporting.find(c.why), std::string::npos) << card.supporting;
    EXPECT_TRUE(card.rows.empty());
  }
}

// Without "only" the same question lists every row it picks.
TEST_F(OneRowTest, AQuestionThatClaimsNothingListsEveryRow) {
  const Card card = Ask("which players have only 7 points?");
  ASSERT_EQ(card.status, "ok") << card.headline << " / " << card.supporting;
  EXPECT_EQ(card.rows.size(), 2u) << card.headline;
  EXPECT_FALSE(HasNote(card, "One row alone"));
}

// A count said of the rows ("which two players ...") holds the list to that many rows; the
// named row left out ("besides Ann Vale") leaves the others.
TEST_F(OneRowTest, HoldsAClaimedCountAndLeavesANamedRowOut) {
  const struct {
    std::string question;
    std::vector<std::string> players;
    std::string why;
  } cases[] = {
      {"which two players had 7 points?", {"Ann Vale", "Di Hart"}, ""},
      {"which three players had 7 points?",
       {},
       "2 rows meet it (Ann Vale, Di Hart), though the question says 3 do."},
      {"which two players had 12 points?",
       {},
       "1 row meets it (Bea Moss), though the question says 2 do."},
      {"besides ann vale, which player had 7 points?", {"Di Hart"}, ""},
      {"ann vale and which other player had 7 points?", {"Di Hart"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    const Card card = Ask(c.question);
    if (!c.why.empty()) {
      EXPECT_EQ(card.status, "unanswerable") << card.headline;
      EXPECT_NE(card.supporting.find(c.why), std::string::npos) << card.supporting;
      continue;
    }
    ASSERT_EQ(card.status, "ok") << card.headline << " / " << card.supporting;
    std::vector<std::string> players;
    for (const plugin::Row& row : card.rows) players.push_back(row.at(0).get<std::string>());
    EXPECT_EQ(players, c.players) << card.headline;
  }
}

// The column of the claimed row is said in more ways than "the only X": beside a column named
// inside the condition ("a stadium that has ..."), before "of the only ...", or as whoever the
// rows name where the words before the noun were read as a condition ("gold medalist").
constexpr char kClubsCsv[] =
    "team,stadium,capacity\n"
    "Ayr,Somerset Park,12000\n"
    "Elgin,Borough Briggs,4500\n"
    "Forfar,Station Park,6700\n"
    "Brechin,Glebe Park,3900\n";

constexpr char kGamesCsv[] =
    "date,opponent,venue,result\n"
    "2001-03-24,Cyprus,Nicosia,W 2-0\n"
    "2001-06-02,Malta,Valletta,D 1-1\n"
    "2001-09-05,Malta,Ta Qali,W 3-0\n"
    "2001-10-06,Wales,Cardiff,L 0-1\n";

constexpr char kEnvoysCsv[] =
    "athlete,title,medal\n"
    "Ann Vale,Consul,Gold\n"
    "Bea Moss,Envoy,Silver\n"
    "Ben Dunn,Envoy,Gold\n"
    "Di Pratt,Consul,Bronze\n"
    "Pia Lund,Minister,Gold\n";

struct ClaimCase {
  std::string question;
  std::string answer;  // empty where more than one row meets the condition
};

// Asks each case: the one row's first cell where one row meets the condition, else a decline
// naming the rows that do.
class ClaimCasesTest : public testing::OneFileTest {
 protected:
  using OneFileTest::OneFileTest;

  void ExpectClaims(const std::vector<ClaimCase>& cases) {
    for (const ClaimCase& c : cases) {
      SCOPED_TRACE(c.question);
      const Card card = Ask(c.question);
      if (c.answer.empty()) {
        EXPECT_EQ(card.status, "unanswerable") << card.headline;
        EXPECT_NE(card.supporting.find("More than one row meets it"), std::string::npos)
            << card.supporting;
        continue;
      }
      ASSERT_EQ(card.status, "ok") << card.headline << " / " << card.supporting;
      ASSERT_EQ(card.rows.size(), 1u) << card.headline;
      EXPECT_EQ(card.rows[0][0], c.answer) << card.headline;
    }
  }
};

class ClubsClaimTest : public ClaimCasesTest {
 protected:
  ClubsClaimTest() : ClaimCasesTest(kClubsCsv, "clubs") {}
};

TEST_F(ClubsClaimTest, ShowsTheRowsNounBeforeAColumnOfTheCondition) {
  ExpectClaims(
      {{"which is the only team to have a stadium that has a capacity of 10,000 or over?", "Ayr"},
       {"which is the only team to have a stadium with a capacity under 5,000?", ""}});
}

class GamesClaimTest : public ClaimCasesTest {
 protected:
  GamesClaimTest() : ClaimCasesTest(kGamesCsv, "games") {}
};

TEST_F(GamesClaimTest, ShowsTheDateNamedBeforeTheClaim) {
  ExpectClaims({{"what was the date of the only game against cyprus?", "2001-03-24"},
                {"what was the date of the only game against malta?", ""}});
}

class EnvoysClaimTest : public ClaimCasesTest {
 protected:
  EnvoysClaimTest() : ClaimCasesTest(kEnvoysCsv, "envoys") {}
};

TEST_F(EnvoysClaimTest, ShowsWhoeverTheRowsName) {
  ExpectClaims({{"who is the only person listed with the title of minister?", "Pia Lund"},
                {"who is the only person listed with the title of consul?", ""},
                {"who is the only silver medalist?", "Bea Moss"},
                {"who is the only gold medalist listed?", ""}});
}

TEST(OneRowClaimFails, NamesTheRowsThatMeetIt) {
  using Rows = std::vector<plugin::Row>;
  EXPECT_EQ(OneRowClaimFails(Rows{{"Ann"}}), "");
  EXPECT_EQ(OneRowClaimFails(Rows{}),
            "No row meets the condition, though the question says one does.");
  EXPECT_EQ(OneRowClaimFails(Rows{{"A"}, {"B"}, {"C"}, {"D"}}),
            "More than one row meets it: 4 do (A, B, C, …), though the question says only one "
            "does.");
  EXPECT_EQ(OneRowClaimFails(Rows{{2004}, {nullptr}}),
            "More than one row meets it: 2 do (2004, (empty)), though the question says only one "
            "does.");
}

}  // namespace
}  // namespace ks::answer
