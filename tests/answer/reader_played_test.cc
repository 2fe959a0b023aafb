// "When was the last match played": the latest date of the rows, the verb after their noun saying
// only that each match took place. "How many teams competed in 2005" over a count of teams a
// season: the verb is said of what the count counts. Left unread where it is negated, or where a
// column is named for the verb.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"

namespace ks::answer {
namespace {

using testing::FileVocab;
using testing::FilterTexts;
using testing::MeasureTexts;

const Vocab& PlayedMatches() {
  static const Vocab kMatches = FileVocab(R"({"ref": "ds_71_football", "rows": 6, "columns": [
      {"name": "date", "kind": "date", "db_type": "DATE", "role": "date"},
      {"name": "division", "kind": "text", "samples": ["Bundesliga", "Serie A"]},
      {"name": "home_team", "kind": "text", "samples": ["FK Austria Wien", "SC Wiener Neustadt"]},
      {"name": "away_team", "kind": "text", "samples": ["FC Admira Wacker", "FC RB Salzburg"]},
      {"name": "home_score", "kind": "number", "db_type": "BIGINT"},
      {"name": "away_score", "kind": "number", "db_type": "BIGINT"}]})",
                                          71);
  return kMatches;
}

TEST(PlayedAtEdge, ReadsTheVerbAsTheRowsTakingPlace) {
  struct Case {
    const char* question;
    const char* measure;
  };
  const Case cases[] = {
      {"when was the last match played?", "max(date)"},
      {"when was the first match played?", "min(date)"},
  };
  for (const Case& c : cases) {
    const Parsed parsed = testing::ParseOnJune15(PlayedMatches(), c.question);
    EXPECT_TRUE(parsed.complete) << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(MeasureTexts(parsed.choices), std::vector<std::string>{c.measure}) << c.question;
  }
}

// A club's seasons: the division, how many teams were in it, and where the club finished.
const Vocab& Seasons() {
  static const Vocab kSeasons = FileVocab(R"({"ref": "ds_73_seasons", "rows": 5, "columns": [
      {"name": "Season", "kind": "number", "distinct": 5, "filled": 5,
       "samples": ["2003", "2004", "2005", "2006", "2007"]},
      {"name": "Division", "kind": "number", "db_type": "BIGINT"},
      {"name": "Tms.", "kind": "number", "db_type": "BIGINT"},
      {"name": "Pos.", "kind": "number", "db_type": "BIGINT"},
      {"name": "FA Cup", "kind": "text", "samples": ["Quarter final", "Round of 32"]}]})",
                                          73);
  return kSeasons;
}

TEST(TakingPart, ReadsTheVerbAsSaidOfWhatIsCounted) {
  struct Case {
    const Vocab* vocab;
    const char* question;
    bool complete;
  };
  const Case cases[] = {
      {&Seasons(), "what's the number of teams that competed in 2007?", true},
      {&Seasons(), "how many teams participated in 2005?", true},
      {&Seasons(), "how many teams did not compete in 2005?", false},
  };
  for (const Case& c : cases) {
    const Parsed parsed = testing::ParseOnJune15(*c.vocab, c.question);
    EXPECT_EQ(parsed.complete, c.complete) << c.question << " " << parsed.Json().dump();
    if (!c.complete) continue;
    EXPECT_EQ(MeasureTexts(parsed.choices), std::vector<std::string>{"sum(Tms.)"}) << c.question;
    EXPECT_EQ(FilterTexts(parsed.choices).size(), 1u) << c.question;
  }
  // A count of games played beside the teams: "played" may ask for it.
  const Vocab played = FileVocab(R"({"ref": "ds_74_table", "rows": 4, "columns": [
      {"name": "Season", "kind": "number", "distinct": 4, "filled": 4,
       "samples": ["2003", "2004", "2005", "2006"]},
      {"name": "Teams", "kind": "number", "db_type": "BIGINT"},
      {"name": "Games played", "kind": "number", "db_type": "BIGINT"}]})",
                                 74);
  const Parsed parsed = testing::ParseOnJune15(played, "how many teams played in 2005?");
  EXPECT_FALSE(parsed.complete) << parsed.Json().dump();
}

}  // namespace
}  // namespace ks::answer
