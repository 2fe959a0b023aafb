// A comparative set against nothing ("which location had more rain") asks for the one group
// ahead; a lone letter over a column of letters names that row and is never passed over.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

using testing::ExpectReadings;
using testing::ReadingCase;

Vocab ComparativeTopTable(std::string_view table) {
  return reader::VocabFromJson(nlohmann::json::parse(
      std::string(R"({"source_id": 4, "tables": [)") + std::string(table) + "]}"));
}

// Daily weather of two places.
const Vocab& TwoPlacesWeather() {
  static const Vocab kWeather = ComparativeTopTable(R"({"ref": "daily_weather", "rows": 40,
      "columns": [
      {"name": "place", "kind": "text", "samples": ["Bergen", "Oslo"]},
      {"name": "day", "kind": "date", "db_type": "DATE"},
      {"name": "rainfall_mm", "kind": "number", "db_type": "DOUBLE"},
      {"name": "wind", "kind": "number", "db_type": "DOUBLE"}]})");
  return kWeather;
}

TEST(ComparativeTop, WhichGroupHadMoreIsTheOneAhead) {
  ExpectReadings(TwoPlacesWeather(),
                 {
                     {.question = "which place had more rainfall in total?",
                      .table = "daily_weather",
                      .measures = {"sum(rainfall_mm)"},
                      .groupings = {"place"},
                      .complete = true,
                      .top = "1"},
                     {.question = "which place had less wind in total?",
                      .table = "daily_weather",
                      .measures = {"sum(wind)"},
                      .groupings = {"place"},
                      .complete = true,
                      .top = "1 asc"},
                     // A plural subject asks for every place that qualifies, not the one ahead.
                     {.question = "which places had more rainfall in total?",
                      .table = "daily_weather",
                      .measures = {"sum(rainfall_mm)"},
                      .groupings = {"place"},
                      .complete = true,
                      .top = ""},
                 });
}

TEST(ComparativeTop, SetAgainstSomethingIsLeftToItsOwnReading) {
  for (const char* question : {"which place had more rainfall than oslo?",
                               "which place had more rainfall, bergen or oslo?"}) {
    const Parsed parsed =
        Parse(TwoPlacesWeather(), question, Calendar{.today = absl::CivilDay(2025, 6, 15)});
    EXPECT_FALSE(parsed.choices.output == "ranking" && parsed.choices.top &&
                 parsed.choices.top->n == 1 && parsed.choices.filters.empty())
        << question;
  }
}

// How often each letter is used, every cell a single letter.
const Vocab& LetterUse() {
  static const Vocab kLetters = ComparativeTopTable(R"({"ref": "letters", "rows": 26,
      "columns": [
      {"name": "letter", "kind": "text", "samples": ["E", "T", "A", "Z", "Q", "S"]},
      {"name": "frequency", "kind": "number", "db_type": "DOUBLE"}]})");
  return kLetters;
}

TEST(ComparativeTop, LoneLetterOverLettersIsNeverPassedOver) {
  const Calendar calendar{.today = absl::CivilDay(2025, 6, 15)};
  // Read as the total of every letter, the card would give a figure for no letter at all.
  const Parsed parsed = Parse(LetterUse(), "what is the frequency of z?", calendar);
  EXPECT_TRUE(!parsed.complete || !parsed.choices.filters.empty());
  // Named after its column's name, the letter is that row.
  const Parsed named = Parse(LetterUse(), "what is the frequency of the letter z?", calendar);
  EXPECT_TRUE(named.complete);
  EXPECT_EQ(testing::FilterTexts(named.choices), std::vector<std::string>{"letter = Z"});
}

}  // namespace
}  // namespace ks::answer
