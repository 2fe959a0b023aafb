// Over a column of race times kept as text: "who was the fastest" names the row by the column
// of whoever took part where no column names the rows, and "how long was the shortest event"
// asks for the extreme itself, one figure. Gaps behind a leader and tables without a time stay
// unread.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

using testing::GroupingTexts;
using testing::MeasureTexts;
using testing::TopText;

Parsed ReadRaceOver(const Vocab& vocab, std::string_view question) {
  return Parse(vocab, question, Calendar{.today = absl::CivilDay(2025, 6, 15)});
}

Vocab OneRaceTable(std::string_view table) {
  return reader::VocabFromJson(nlohmann::json::parse(
      std::string(R"({"source_id": 9, "tables": [)") + std::string(table) + "]}"));
}

// Athletes by their role, not a Name column, with one column of times.
const Vocab& Heat() {
  static const Vocab kHeat = OneRaceTable(R"({"ref": "heat", "rows": 8, "columns": [
      {"name": "Rank", "kind": "number", "db_type": "BIGINT"},
      {"name": "Athlete", "kind": "text", "samples": ["Ona Vale", "Pia Stroud", "Rue Kemp"]},
      {"name": "Country", "kind": "text", "samples": ["Chile", "Norway", "Kenya"]},
      {"name": "Time", "kind": "number", "db_type": "VARCHAR", "text_number": "m:ss"}]})");
  return kHeat;
}

// Sessions of a day with lengths written h:mm:ss.
const Vocab& Sessions() {
  static const Vocab kSessions = OneRaceTable(R"({"ref": "sessions", "rows": 6, "columns": [
      {"name": "Session", "kind": "text", "samples": ["Opening", "Keynote", "Panel"]},
      {"name": "Room", "kind": "text", "samples": ["Hall A", "Hall B"]},
      {"name": "Length", "kind": "number", "db_type": "VARCHAR", "text_number": "h:mm:ss"}]})");
  return kSessions;
}

// An album's tracks by title, their lengths written m:ss; no column names the rows songs.
const Vocab& TrackList() {
  static const Vocab kTracks = OneRaceTable(R"({"ref": "tracks", "rows": 9, "columns": [
      {"name": "No.", "kind": "number", "db_type": "BIGINT"},
      {"name": "Title", "kind": "text", "samples": ["Paper Moon Road", "Harbour Lights"]},
      {"name": "Writer", "kind": "text", "samples": ["A. Lee", "B. Moss"]},
      {"name": "Length", "kind": "number", "db_type": "VARCHAR", "text_number": "m:ss"}]})");
  return kTracks;
}

TEST(RaceTimes, WhoAtTheExtremeIsNamedByTheColumnOfWhoeverTookPart) {
  struct Case {
    const char* question;
    const char* measure;
    const char* top;
  };
  const Case cases[] = {
      {"who was the fastest?", "min(Time)", "1 asc"},
      {"who had the fastest time?", "min(Time)", "1 asc"},
      {"who had the best time?", "min(Time)", "1 asc"},
      {"who was the slowest?", "max(Time)", "1"},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadRaceOver(Heat(), c.question);
    EXPECT_TRUE(parsed.complete) << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(MeasureTexts(parsed.choices), std::vector<std::string>{c.measure}) << c.question;
    EXPECT_EQ(GroupingTexts(parsed.choices), std::vector<std::string>{"Athlete"}) << c.question;
    EXPECT_EQ(TopText(parsed.choices), c.top) << c.question;
  }
}

TEST(RaceTimes, HowLongOfTheExtremeIsTheFigureItself) {
  struct Case {
    const Vocab& vocab;
    const char* question;
    const char* measure;
  };
  const Case cases[] = {
      {Sessions(), "how long was the shortest session?", "min(Length)"},
      {Sessions(), "how long was the longest session?", "max(Length)"},
      {Heat(), "how long was the fastest time?", "min(Time)"},
      {Heat(), "how long did the fastest athlete take?", "min(Time)"},
      // The kind of recording names the rows where no column does.
      {TrackList(), "how long is the longest song?", "max(Length)"},
      {TrackList(), "how long was the shortest track?", "min(Length)"},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadRaceOver(c.vocab, c.question);
    EXPECT_TRUE(parsed.complete) << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(MeasureTexts(parsed.choices), std::vector<std::string>{c.measure}) << c.question;
    EXPECT_TRUE(parsed.choices.groupings.empty()) << c.question;
    EXPECT_FALSE(parsed.choices.top.has_value()) << c.question;
    EXPECT_EQ(parsed.choices.output, "number") << c.question;
  }
  // The row at the extreme is still asked where "how long" is not.
  const Parsed which = ReadRaceOver(Sessions(), "what was the shortest session?");
  EXPECT_EQ(GroupingTexts(which.choices), std::vector<std::string>{"Session"});
  // Songs of one writer are rows the superlative alone does not pick.
  const Parsed of_writer = ReadRaceOver(TrackList(), "how long is the longest song by a. lee?");
  EXPECT_FALSE(of_writer.complete && of_writer.choices.filters.empty()) << of_writer.Json().dump();
}

TEST(RaceTimes, ShortestAndLongestRankByTheOneColumnOfTimes) {
  // Bouts with the time each lasted; no column is named for a length.
  const Vocab bouts = OneRaceTable(R"({"ref": "bouts", "rows": 10, "columns": [
      {"name": "Opponent", "kind": "text", "samples": ["Ona Vale", "Pia Stroud"]},
      {"name": "Event", "kind": "text", "samples": ["Cup Final", "Open Night"]},
      {"name": "Round", "kind": "number", "db_type": "BIGINT"},
      {"name": "Time", "kind": "number", "db_type": "VARCHAR", "text_number": "m:ss"}]})");
  struct Case {
    const char* question;
    const char* measure;
    std::vector<std::string> groupings;
  };
  const Case cases[] = {
      {"what was the shortest event?", "min(Time)", {"Event"}},
      {"which event was the longest?", "max(Time)", {"Event"}},
      {"how long was the shortest event?", "min(Time)", {}},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadRaceOver(bouts, c.question);
    EXPECT_TRUE(parsed.complete) << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(MeasureTexts(parsed.choices), std::vector<std::string>{c.measure}) << c.question;
    EXPECT_EQ(GroupingTexts(parsed.choices), c.groupings) << c.question;
  }
  // A distance kept as text names the extent "longest" asks for: the times are not ranked.
  const Vocab stages = OneRaceTable(R"({"ref": "stages", "rows": 10, "columns": [
      {"name": "Stage", "kind": "text", "samples": ["Alps", "Coast"]},
      {"name": "Distance", "kind": "text", "samples": ["182 km", "Team time trial"]},
      {"name": "Time", "kind": "number", "db_type": "VARCHAR", "text_number": "h:mm:ss"}]})");
  const Parsed longest = ReadRaceOver(stages, "what was the longest stage?");
  EXPECT_NE(MeasureTexts(longest.choices), std::vector<std::string>{"max(Time)"})
      << longest.Json().dump();
}

TEST(RaceTimes, RunningTimeIsTheColumnOfTimesCalledTime) {
  struct Case {
    const char* question;
    std::vector<std::string> filters;
  };
  const Case cases[] = {
      {"how many athletes had a run time under 2:00?", {"Time < 120"}},
      {"how many athletes had a running time of at least 2:00?", {"Time >= 120"}},
      {"what was the playing time of ona vale?", {"Athlete = Ona Vale"}},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadRaceOver(Heat(), c.question);
    EXPECT_TRUE(parsed.complete) << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(testing::FilterTexts(parsed.choices), c.filters) << c.question;
  }
  // Where "time" names no column of times, "running" stays unread.
  const Parsed sessions =
      ReadRaceOver(Sessions(), "how many sessions had a running time under 2:00:00?");
  EXPECT_FALSE(sessions.complete) << sessions.Json().dump();
}

TEST(RaceTimes, LeavesSpeedWordsUnreadWithoutAColumnOfTimes) {
  // Gaps behind the leader are no time of their own; medals hold no time at all; a time of day
  // is no length.
  const Vocab gaps = OneRaceTable(R"({"ref": "stage", "rows": 8, "columns": [
      {"name": "Rider", "kind": "text", "samples": ["Ona Vale", "Pia Stroud"]},
      {"name": "Team", "kind": "text", "samples": ["Red", "Blue"]},
      {"name": "Gap", "kind": "text", "samples": ["+1.2", "+3.5", "—"]}]})");
  const Vocab medals = OneRaceTable(R"({"ref": "medals", "rows": 8, "columns": [
      {"name": "Athlete", "kind": "text", "samples": ["Ona Vale", "Pia Stroud"]},
      {"name": "Medals", "kind": "number", "db_type": "BIGINT"}]})");
  const Vocab splits = OneRaceTable(R"({"ref": "splits", "rows": 8, "columns": [
      {"name": "Lap", "kind": "number", "db_type": "BIGINT"},
      {"name": "Split", "kind": "number", "db_type": "VARCHAR", "text_number": "m:ss"}]})");
  struct Case {
    const Vocab& vocab;
    const char* question;
  };
  const Case cases[] = {
      {gaps, "who was the fastest?"},
      {gaps, "how long was the fastest rider?"},
      {medals, "who was the fastest?"},
      {medals, "who was the slowest athlete?"},
      // Nothing names whoever ran the laps.
      {splits, "who was the fastest?"},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadRaceOver(c.vocab, c.question);
    EXPECT_FALSE(parsed.complete) << c.question << " " << parsed.Json().dump();
  }
}

}  // namespace
}  // namespace ks::answer
