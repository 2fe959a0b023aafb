// Orders and claims of one written as the which question they ask, byte for byte over the same
// places, and the claim that one row alone meets a condition carried to the answer engine only
// where the reading lists the rows the condition picks.
#include "answer/reader_phrasing.h"

#include <gtest/gtest.h>

#include <string>

#include "answer/reader.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

// The text with its runs of blanks made one, as a person reads it.
std::string Squeezed(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out.push_back(c);
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

TEST(AsWhichQuestion, WritesOrdersAndClaimsOverTheSameBytes) {
  const struct {
    std::string question;
    std::string asked;
    bool one_claimed = false;
  } cases[] = {
      {"name a player on the team", "which player on the team"},
      {"Name one of the coaches for the Flyers.", "which coaches for the Flyers."},
      {"please name an opponent that scored 7 points",
       "please which opponent that scored 7 points"},
      {"other than Vietnam, name a country that won", "other than Vietnam, which country that won"},
      {"tell me a product that can be bought online", "which product that can be bought online"},
      {"tell me the number of athletes from Japan", "what is the number of athletes from Japan"},
      {"tell me how many athletes are from Japan", "how many athletes are from Japan"},
      {"name the only racer from Conquest", "which racer from Conquest", true},
      {"who was the only player to come from Dublin?", "which player to come from Dublin?", true},
      {"what is the only sport to win 9 gold medals", "which sport to win 9 gold medals", true},
      {"who is the only one listed on 6 July", "who listed on 6 July", true},
      {"which nation was the only nation to earn gold", "which nation to earn gold", true},
      {"which soccer club was the only one to win", "which soccer club to win", true},
      {"which team was the only to score 5 goals", "which team to score 5 goals", true},
      {"what nation is only to earn gold", "what nation to earn gold", true},
      {"tell me the only model in an accident", "which model in an accident", true},
      // A figure, a count of more than one and a value kept only are no order or claim of one.
      {"name the number of players", "name the number of players"},
      {"name two players from Cork", "name two players from Cork"},
      {"what is the name of the player from Cork", "what is the name of the player from Cork"},
      {"which are the only two teams from Cork", "which are the only two teams from Cork"},
      {"who were the only ones from Cork", "who were the only ones from Cork"},
      {"which show is only on Thursday", "which show is only on Thursday"},
      {"how many players scored only 7 points", "how many players scored only 7 points"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    const internal::AskedAs asked = internal::AsWhichQuestion(c.question);
    EXPECT_EQ(asked.text.size(), c.question.size());
    EXPECT_EQ(Squeezed(asked.text), c.asked);
    EXPECT_EQ(asked.one_claimed, c.one_claimed);
  }
}

// The claim reaches the engine only with a list of the rows the condition picks: a count, a
// ranking, a list that echoes the value said or a question without the claim carries none.
TEST(ReadOnlyOne, ClaimsOneRowOnlyForAListOfThePickedRows) {
  const Vocab vocab = reader::VocabFromFile(KS_FIXTURES_DIR "/reader/file_phrasings.json");
  const Calendar calendar{.fy_start = 4, .today = absl::CivilDay(2025, 6, 15)};
  const struct {
    std::string question;
    bool asserts = false;
  } cases[] = {
      {"who was the only player to come from galway?", true},
      {"which team is the only team in the first division?", true},
      {"what is the county of the only goalkeeper?", true},
      {"which player is from galway?", false},
      {"which players have only 7 points?", false},
      {"which are the only two players from cork?", false},
      {"how many players were the only ones from cork?", false},
      {"who was the only player with the most points?", false},
      // A list of the column the rows are kept to would only say the value again.
      {"which county was the only county in galway?", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    const Parsed parsed = Parse(vocab, c.question, calendar);
    EXPECT_EQ(parsed.asserts_one_row, c.asserts) << parsed.Json().dump();
    if (c.asserts) {
      EXPECT_TRUE(parsed.complete) << parsed.Json().dump();
      EXPECT_EQ(parsed.choices.output, "list");
    }
  }
}

// A count said of the rows asked ("which two players ...") reaches the engine with the list of
// the rows the condition picks; a count of a ranking, a bound or a part ("which two of ...")
// and a question with no count carry none.
TEST(ReadClaimedRowCount, ClaimsTheCountOnlyForAListOfThePickedRows) {
  const Vocab vocab = reader::VocabFromFile(KS_FIXTURES_DIR "/reader/file_phrasings.json");
  const Calendar calendar{.fy_start = 4, .today = absl::CivilDay(2025, 6, 15)};
  const struct {
    std::string question;
    int claimed = 0;
  } cases[] = {
      {"which two players are from cork?", 2},
      {"ann vale and what other three players are from cork?", 3},
      {"which 2 players had 7 points?", 2},
      {"which player is from cork?", 0},
      {"which two players have the most points?", 0},
      {"how many players are from cork?", 0},
      {"which two of the players are from cork?", 0},
      {"who was the only player to come from galway?", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    const Parsed parsed = Parse(vocab, c.question, calendar);
    EXPECT_EQ(parsed.rows_claimed, c.claimed) << parsed.Json().dump();
    if (c.claimed > 0) {
      EXPECT_TRUE(parsed.complete) << parsed.Json().dump();
      EXPECT_EQ(parsed.choices.output, "list");
    }
  }
}

}  // namespace
}  // namespace ks::answer
