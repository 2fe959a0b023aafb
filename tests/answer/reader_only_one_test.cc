// A claim of one asked by a noun for whoever takes part reaches the answer engine as a claim,
// so that a list of more rows than one is never shown as the one asked for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "answer/reader.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

TEST(ReadOnlyOneDoer, ClaimsOneRowForTheColumnWhoAsksFor) {
  const Vocab vocab = reader::VocabFromFile(KS_FIXTURES_DIR "/reader/file_only_doers.json");
  const Calendar calendar{.fy_start = 4, .today = absl::CivilDay(2025, 6, 15)};
  const struct {
    std::string question;
    bool asserts = false;
    std::string column;
  } cases[] = {
      {"who was the only swimmer not from brazil?", true, "Name"},
      {"name the only racer from summit motors.", true, "Driver"},
      {"who was the only entrant with fewer than 40 laps?", true, "Driver"},
      // Without "only" the rows are listed as they come, with no claim to check.
      {"which racers were from summit motors?", false, ""},
      {"which are the only two racers from keel works?", false, ""},
      {"who was the only swimmer?", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    const Parsed parsed = Parse(vocab, c.question, calendar);
    EXPECT_EQ(parsed.asserts_one_row, c.asserts) << parsed.Json().dump();
    if (c.asserts) {
      EXPECT_TRUE(parsed.complete) << parsed.Json().dump();
      EXPECT_EQ(parsed.choices.output, "list");
      ASSERT_EQ(parsed.choices.columns.size(), 1u);
      EXPECT_EQ(parsed.choices.columns.front(), c.column);
    }
  }
}

// The noun between the claim and its condition names the one row claimed ("the only graduate
// student on the team"); a participle or a second free word says more, and stays unread.
TEST(TakeNounOfClaimedRow, TakesTheRowsNounOnlyUnderAClaim) {
  const Vocab vocab = reader::VocabFromFile(KS_FIXTURES_DIR "/reader/file_only_doers.json");
  const Calendar calendar{.fy_start = 4, .today = absl::CivilDay(2025, 6, 15)};
  const struct {
    std::string question;
    bool complete = false;
  } cases[] = {
      {"high school of the only graduate student on the team", true},
      {"what is the high school of the only senior student?", true},
      {"high school of the graduate student on the team", false},
      {"what is the high school of the only senior student selected?", false},
      {"what is the high school of the only senior student enrolled?", false},
      {"high school of the only tall graduate student on the team", false},
      {"what was the only high school of the graduate student?", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    const Parsed parsed = Parse(vocab, c.question, calendar);
    EXPECT_EQ(parsed.complete, c.complete) << parsed.Json().dump();
    if (c.complete) {
      EXPECT_TRUE(parsed.asserts_one_row);
      EXPECT_EQ(parsed.choices.columns, std::vector<std::string>{"High school"});
    }
  }
}

}  // namespace
}  // namespace ks::answer
