// A name taken as the one subject a season of games is about ("did the bombers win"), asked
// through the whole road of a question with no language model: answered where no cell of the
// file holds it, declined where a cell the reader never sampled does.
#include <absl/strings/str_cat.h>
#include <gtest/gtest.h>

#include <string>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

// More notes than a file's column is sampled by, so that the last one is read by the source
// only; the team won every game in a week that is a multiple of three.
std::string SeasonCsv(const std::string& last_note) {
  constexpr int kWeeks = 120;
  std::string csv = "Week,Opponent,Result,Notes\n";
  for (int week = 1; week <= kWeeks; ++week) {
    absl::StrAppend(&csv, week, ",", week % 2 == 0 ? "Hamilton Tigers" : "Toronto Argos", ",",
                    week % 3 == 0 ? "W" : "L", ",",
                    week == kWeeks ? last_note : absl::StrCat("note ", week), "\n");
  }
  return csv;
}

constexpr int kDeclined = -1;

struct SubjectCase {
  std::string last_note;
  std::string question;
  int answer;  // kDeclined where the question is declined
};

class TableSubjectHeldTest : public testing::LoadedFilesTest {
 protected:
  TableSubjectHeldTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

TEST_F(TableSubjectHeldTest, AnswersOnlyWhereNoCellHoldsTheName) {
  const SubjectCase cases[] = {
      {"note 120", "how many games did the bombers win?", 40},
      {"rematch with the Bombers", "how many games did the bombers win?", kDeclined},
      {"Lee Moss scored twice", "how many games did lee moss win?", kDeclined},
  };
  for (const SubjectCase& c : cases) {
    SCOPED_TRACE(c.question + " / " + c.last_note);
    Card card;
    try {
      card = AskOverCsv(user_, SeasonCsv(c.last_note), c.question);
    } catch (const Error& declined) {
      EXPECT_EQ(c.answer, kDeclined) << declined.detail();
      continue;
    }
    if (c.answer == kDeclined) {
      EXPECT_NE(card.status, "ok") << card.headline;
      continue;
    }
    ASSERT_EQ(card.status, "ok") << card.headline << " / " << card.supporting;
    ASSERT_EQ(card.rows.size(), 1u) << card.headline;
    EXPECT_EQ(card.rows[0][0], c.answer) << card.headline;
  }
}

}  // namespace
}  // namespace ks::answer
