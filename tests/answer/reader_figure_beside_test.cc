// "How many goals were there after the 02/03 season": a figure added up over the rows on one
// side of the row a value names, in the file's order. Left as read where the value may stand on
// several rows, another condition is said, a year orders the rows, or no order is kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

using testing::MeasureTexts;
using testing::RowPlaceText;

// A player's seasons, each on one row, the clubs repeating; points kept by year; a tally of
// events, which follow no order.
constexpr const char* kFigureBesideTables = R"([
  {"ref": "career", "rows": 4, "columns": [
    {"name": "Season", "kind": "text", "distinct": 4, "filled": 4,
     "samples": ["01/02", "02/03", "03/04", "04/05"]},
    {"name": "Club", "kind": "text", "distinct": 2, "filled": 4,
     "samples": ["Rovers", "United"]},
    {"name": "Goals", "kind": "number", "db_type": "BIGINT", "distinct": 4, "filled": 4}]},
  {"ref": "yearly", "rows": 3, "columns": [
    {"name": "Year", "kind": "number", "db_type": "BIGINT", "distinct": 3, "filled": 3},
    {"name": "Venue", "kind": "text", "distinct": 3, "filled": 3,
     "samples": ["Lisbon", "Porto", "Braga"]},
    {"name": "Points", "kind": "number", "db_type": "BIGINT", "distinct": 3, "filled": 3}]},
  {"ref": "tally", "rows": 3, "columns": [
    {"name": "Event", "kind": "text", "distinct": 3, "filled": 3,
     "samples": ["Sprint", "Relay", "Hurdles"]},
    {"name": "Gold", "kind": "number", "db_type": "BIGINT", "distinct": 3, "filled": 3}]}
])";

Vocab FigureBesideVocab(const char* kind) {
  return reader::VocabFromJson(nlohmann::json::parse(std::string(R"({"source_id": 9, "kind": ")") +
                                                     kind + R"(", "engine": "duckdb", "tables": )" +
                                                     kFigureBesideTables + "}"));
}

Parsed ReadFigureBesideQuestion(const Vocab& vocab, std::string_view question) {
  return Parse(vocab, question, Calendar{.today = absl::CivilDay(2025, 6, 15)});
}

TEST(FigureBeside, AddsUpTheFigureOverTheRowsOnOneSide) {
  static const Vocab kFile = FigureBesideVocab("file");
  const struct {
    const char* question;
    const char* place;
  } cases[] = {
      {"how many goals were there after the 02/03 season?", "rows_after Season = 02/03"},
      {"how many goals were there before the 04/05 season?", "rows_before Season = 04/05"},
      {"how many goals were there after season 03/04?", "rows_after Season = 03/04"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    const Parsed parsed = ReadFigureBesideQuestion(kFile, c.question);
    EXPECT_TRUE(parsed.complete) << parsed.Json().dump();
    EXPECT_EQ(MeasureTexts(parsed.choices), std::vector<std::string>{"sum(Goals)"});
    EXPECT_EQ(RowPlaceText(parsed.choices), c.place);
    EXPECT_TRUE(parsed.choices.filters.empty());
  }
}

TEST(FigureBeside, NoSureRowOrOrderIsNotAddedUpBeside) {
  static const Vocab kFile = FigureBesideVocab("file");
  static const Vocab kDatabase = FigureBesideVocab("postgres");
  const struct {
    const Vocab* vocab;
    const char* question;
  } cases[] = {
      // Events follow no order, and a season said without its name may be any value.
      {&kFile, "how many gold were there after the relay event?"},
      {&kFile, "how many goals were there after 02/03?"},
      // A club stands on several rows.
      {&kFile, "how many goals were there after rovers?"},
      // The club might be meant of the season's row as well as of the rows after it.
      {&kFile, "how many goals for united were there after the 02/03 season?"},
      // A year orders the rows in time, which the file's order need not follow.
      {&kFile, "how many points were there after lisbon?"},
      {&kDatabase, "how many goals were there after the 02/03 season?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    const Parsed parsed = ReadFigureBesideQuestion(*c.vocab, c.question);
    EXPECT_EQ(RowPlaceText(parsed.choices), "") << parsed.Json().dump();
  }
}

}  // namespace
}  // namespace ks::answer
