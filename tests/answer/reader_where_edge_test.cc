// "Where was the last competition held": the place of the row at the edge of the table's one time
// column, ranked by that time so that a tie at the edge leaves the answer unsure. Declined: a
// town asked with no verb saying the occasion happened there, a finishing place column beside
// the time, words beyond the edge row, and a table with no one time column.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"

namespace ks::answer {
namespace {

using testing::FileVocab;
using testing::GroupingTexts;
using testing::MeasureTexts;
using testing::ParseOnJune15;
using testing::TopText;

// An athlete's record: years, competitions (which come back), venues and finishing places kept
// as ordinals in words.
constexpr const char* kAthleteRecord = R"(
  {"ref": "record", "rows": 6, "columns": [
    {"name": "Year", "kind": "number", "db_type": "BIGINT", "distinct": 5, "filled": 6},
    {"name": "Competition", "kind": "text", "distinct": 4, "filled": 6,
     "samples": ["African Championships", "Commonwealth Games", "World Championships",
                 "Tokyo Marathon"]},
    {"name": "Venue", "kind": "text", "distinct": 6, "filled": 6,
     "samples": ["Cairo, Egypt", "Brisbane, Australia", "Helsinki, Finland", "Tokyo, Japan",
                 "Rome, Italy", "Seoul, South Korea"]},
    {"name": "Position", "kind": "text", "distinct": 4, "filled": 6,
     "samples": ["1st", "2nd", "6th", "15th"]}]})";

// Races by date and the city each was run in.
constexpr const char* kRaceCities = R"(
  {"ref": "races", "rows": 4, "columns": [
    {"name": "Date", "kind": "date", "distinct": 4, "filled": 4},
    {"name": "Race", "kind": "text", "distinct": 4, "filled": 4,
     "samples": ["Spring Classic", "Harbour Run", "Hill Climb", "Autumn Derby"]},
    {"name": "City", "kind": "text", "distinct": 3, "filled": 4,
     "samples": ["Leeds", "York", "Hull"]}]})";

// The same races with the finishing place of the rider the file follows.
constexpr const char* kRacesWithPlace = R"(
  {"ref": "races", "rows": 4, "columns": [
    {"name": "Date", "kind": "date", "distinct": 4, "filled": 4},
    {"name": "Race", "kind": "text", "distinct": 4, "filled": 4,
     "samples": ["Spring Classic", "Harbour Run", "Hill Climb", "Autumn Derby"]},
    {"name": "Venue", "kind": "text", "distinct": 3, "filled": 4,
     "samples": ["Elland Road", "Knavesmire", "Craven Park"]},
    {"name": "Pos", "kind": "number", "distinct": 4, "filled": 4}]})";

// Venues with no time at all.
constexpr const char* kVenuesOnly = R"(
  {"ref": "stops", "rows": 3, "columns": [
    {"name": "Stop", "kind": "text", "distinct": 3, "filled": 3,
     "samples": ["Opening", "Middle", "Final"]},
    {"name": "Venue", "kind": "text", "distinct": 3, "filled": 3,
     "samples": ["Elland Road", "Knavesmire", "Craven Park"]}]})";

TEST(WhereOfEdgeRow, RanksThePlaceByTheTime) {
  static const Vocab kRecord = FileVocab(kAthleteRecord, 31);
  static const Vocab kCities = FileVocab(kRaceCities, 32);
  struct Case {
    const Vocab* vocab;
    const char* question;
    const char* place;
    const char* time;
    bool earliest;
  };
  const Case cases[] = {
      {&kRecord, "where was the last competition held?", "Venue", "Year", false},
      {&kRecord, "Where was the first competition?", "Venue", "Year", true},
      {&kRecord, "where did the latest competition take place?", "Venue", "Year", false},
      {&kRecord, "where was the last venue?", "Venue", "Year", false},
      {&kRecord, "where was the first race held?", "Venue", "Year", true},
      {&kRecord, "where was the very first competition?", "Venue", "Year", true},
      // A city answers "where" once the verb says the race was run there.
      {&kCities, "where was the last race held?", "City", "Date", false},
      {&kCities, "where did the first race take place?", "City", "Date", true},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ParseOnJune15(*c.vocab, c.question);
    EXPECT_TRUE(parsed.complete) << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(GroupingTexts(parsed.choices), std::vector<std::string>{c.place}) << c.question;
    const std::string measure = std::string(c.earliest ? "min(" : "max(") + c.time + ")";
    EXPECT_EQ(MeasureTexts(parsed.choices), std::vector<std::string>{measure}) << c.question;
    EXPECT_EQ(TopText(parsed.choices), c.earliest ? "1 asc" : "1") << c.question;
    // Two rows at the edge time held at two places leave the answer unsure.
    EXPECT_TRUE(parsed.one_value_asked) << c.question;
  }
}

TEST(WhereOfEdgeRow, DeclinesWhatTheEdgeDoesNotSettle) {
  static const Vocab kRecord = FileVocab(kAthleteRecord, 33);
  static const Vocab kCities = FileVocab(kRaceCities, 34);
  static const Vocab kWithPlace = FileVocab(kRacesWithPlace, 35);
  static const Vocab kNoTime = FileVocab(kVenuesOnly, 36);
  struct Case {
    const Vocab* vocab;
    const char* question;
  };
  const Case cases[] = {
      // A city with no verb of the race happening there may be where someone comes from.
      {&kCities, "where was the last race?"},
      // "First" may be the finishing place.
      {&kWithPlace, "where was the first race held?"},
      {&kNoTime, "where was the last stop held?"},
      // Words beyond the edge row pick other rows.
      {&kRecord, "where was the last competition he won held?"},
      {&kRecord, "where was the last competition held in 1984?"},
      // "Last" said of something that is no occasion of the rows.
      {&kRecord, "where was the last position held?"},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ParseOnJune15(*c.vocab, c.question);
    EXPECT_FALSE(parsed.complete) << c.question << " " << parsed.Json().dump();
  }
}

}  // namespace
}  // namespace ks::answer
