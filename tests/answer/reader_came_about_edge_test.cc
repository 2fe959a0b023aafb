// "Which album came out first", "which was completed last": the rows' label at the edge of the
// time the verb names, else of a bare year or date where the verb is one of coming out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

// Ships with the dates they were launched and completed; albums by a bare year; people with the
// dates they were born and died; champions by season; a hall of fame by the year each was
// inducted.
constexpr const char* kShips = R"([
  {"ref": "ships", "rows": 3, "columns": [
    {"name": "Name", "kind": "text", "distinct": 3, "filled": 3,
     "samples": ["Jervis", "Jackal", "Jaguar"]},
    {"name": "Builder", "kind": "text", "distinct": 2, "filled": 3, "samples": ["Denny", "Brown"]},
    {"name": "Launched", "kind": "date", "distinct": 3, "filled": 3},
    {"name": "Completed", "kind": "date", "distinct": 3, "filled": 3}]}
])";
constexpr const char* kAlbums = R"([
  {"ref": "albums", "rows": 3, "columns": [
    {"name": "Year", "kind": "number", "db_type": "BIGINT", "distinct": 3, "filled": 3},
    {"name": "Album", "kind": "text", "distinct": 3, "filled": 3,
     "samples": ["Low Tide", "High Water", "Salt Flats"]},
    {"name": "Label", "kind": "text", "distinct": 2, "filled": 3, "samples": ["Reef", "Shore"]}]}
])";
constexpr const char* kPainters = R"([
  {"ref": "painters", "rows": 3, "columns": [
    {"name": "Painter", "kind": "text", "distinct": 3, "filled": 3,
     "samples": ["Ochre", "Umber", "Sienna"]},
    {"name": "Born", "kind": "date", "distinct": 3, "filled": 3},
    {"name": "Died", "kind": "date", "distinct": 3, "filled": 3}]}
])";
constexpr const char* kClubSeasons = R"([
  {"ref": "seasons", "rows": 3, "columns": [
    {"name": "Year", "kind": "number", "db_type": "BIGINT", "distinct": 3, "filled": 3},
    {"name": "Team", "kind": "text", "distinct": 3, "filled": 3,
     "samples": ["Rovers", "Albion", "Wanderers"]},
    {"name": "Ground", "kind": "text", "distinct": 3, "filled": 3,
     "samples": ["Mill Lane", "Park Road", "The Dell"]}]}
])";
constexpr const char* kHall = R"([
  {"ref": "hall", "rows": 3, "columns": [
    {"name": "Name", "kind": "text", "distinct": 3, "filled": 3,
     "samples": ["Ada Moss", "Ben Vale", "Cy Rook"]},
    {"name": "Year inducted", "kind": "number", "db_type": "BIGINT", "distinct": 3, "filled": 3},
    {"name": "Position", "kind": "text", "distinct": 2, "filled": 3,
     "samples": ["Forward", "Keeper"]},
    {"name": "Apps", "kind": "number", "db_type": "BIGINT", "distinct": 3, "filled": 3},
    {"name": "Goals", "kind": "number", "db_type": "BIGINT", "distinct": 3, "filled": 3}]}
])";

Vocab CameAboutVocab(const char* tables) {
  return reader::VocabFromJson(nlohmann::json::parse(
      std::string(R"({"source_id": 9, "kind": "file", "engine": "duckdb", "tables": )") + tables +
      "}"));
}

Parsed ReadCameAbout(const Vocab& vocab, std::string_view question) {
  return Parse(vocab, question, Calendar{.today = absl::CivilDay(2025, 6, 15)});
}

TEST(CameAboutAtEdge, RanksTheRowsByTheTimeTheVerbSays) {
  struct Case {
    const char* tables;
    const char* question;
    const char* measure;
    const char* grouping;
    const char* top;
  };
  const Case cases[] = {
      // The verb names one of two dates.
      {kShips, "which was completed last?", "max(Completed)", "Name", "1"},
      {kShips, "which ship was first launched?", "min(Launched)", "Name", "1 asc"},
      {kShips, "what was launched first", "min(Launched)", "Name", "1 asc"},
      {kPainters, "who was born first?", "min(Born)", "Painter", "1 asc"},
      // A verb of coming out over a bare year.
      {kAlbums, "which album came out first?", "min(Year)", "Album", "1 asc"},
      {kAlbums, "which album was released last", "max(Year)", "Album", "1"},
      // A year named for its event, after the noun of the rows and "to be".
      {kHall, "who was the last player to be inducted?", "max(Year inducted)", "Name", "1"},
      {kHall, "who was the first player to be inducted", "min(Year inducted)", "Name", "1 asc"},
      // The edge word before the noun, or "the first to be" after it.
      {kShips, "what was the last ship completed", "max(Completed)", "Name", "1"},
      {kShips, "which ship was the first to be launched?", "min(Launched)", "Name", "1 asc"},
      {kShips, "which was the last to be completed?", "max(Completed)", "Name", "1"},
      {kAlbums, "which album was the last to come out?", "max(Year)", "Album", "1"},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadCameAbout(CameAboutVocab(c.tables), c.question);
    EXPECT_TRUE(parsed.complete) << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(testing::MeasureTexts(parsed.choices), std::vector<std::string>{c.measure})
        << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(testing::GroupingTexts(parsed.choices), std::vector<std::string>{c.grouping})
        << c.question;
    EXPECT_EQ(testing::TopText(parsed.choices), c.top) << c.question;
  }
}

TEST(CameAboutAtEdge, DeclinesATimeTheVerbDoesNotSay) {
  const struct {
    const char* tables;
    const char* question;
  } cases[] = {
      // No column is named for painting, and two dates leave the order unsure.
      {kShips, "which ship was painted first?"},
      // Coming out is no event of a birth or a death.
      {kPainters, "which painter came out first?"},
      // Nor of an induction: only a bare year stands for any coming out.
      {kHall, "which player came out first?"},
      // Two edge words ask for two rankings.
      {kShips, "which ship was first launched last?"},
      // The Year of a season is no year a team was founded or a ground built.
      {kClubSeasons, "which team was founded first?"},
      {kClubSeasons, "which ground was built last?"},
  };
  for (const auto& c : cases) {
    const Parsed parsed = ReadCameAbout(CameAboutVocab(c.tables), c.question);
    EXPECT_FALSE(parsed.complete && parsed.choices.top.has_value())
        << c.question << " " << parsed.Json().dump();
  }
}

}  // namespace
}  // namespace ks::answer
