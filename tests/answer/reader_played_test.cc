// "When was the last match played": the latest date of the rows, the verb after their noun saying
// only that each match took place.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"

namespace ks::answer {
namespace {

using testing::FileVocab;
using testing::MeasureTexts;

Parsed ReadAboutPlaying(const Vocab& vocab, std::string_view question) {
  return Parse(vocab, question, Calendar{.today = absl::CivilDay(2025, 6, 15)});
}

const Vocab& Matches() {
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
    const Parsed parsed = ReadAboutPlaying(Matches(), c.question);
    EXPECT_TRUE(parsed.complete) << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(MeasureTexts(parsed.choices), std::vector<std::string>{c.measure}) << c.question;
  }
}

}  // namespace
}  // namespace ks::answer
