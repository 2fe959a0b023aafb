// Things known by their number, said by the column's name and the number: "tree 3", "plot no.
// 12", and, of a column named index, the table's noun ("plot 7"). A numbering that starts again
// in each group names no one thing by the noun alone.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_road.h"
#include "answer/reader_text.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

using testing::ExpectReadings;

Vocab NumberedThingsVocab(std::string_view table) {
  return reader::VocabFromJson(nlohmann::json::parse(
      std::string(R"({"source_id": 7, "tables": [)") + std::string(table) + "]}"));
}

// Five trees measured seven times each: the trees numbered 1 to 5.
const Vocab& Orchard() {
  static const Vocab kOrchard = NumberedThingsVocab(R"({"ref": "orchard", "rows": 35,
      "columns": [
      {"name": "tree", "kind": "number", "db_type": "BIGINT", "least": 1, "most": 5,
       "distinct": 5},
      {"name": "girth", "kind": "number", "db_type": "DOUBLE"}]})");
  return kOrchard;
}

// Field plots kept as text, and a sample index numbering the whole table.
const Vocab& FieldPlots() {
  static const Vocab kPlots = NumberedThingsVocab(R"({"ref": "plots", "rows": 40, "columns": [
      {"name": "field", "kind": "text", "samples": ["1", "2", "12"]},
      {"name": "index", "kind": "number", "db_type": "BIGINT", "least": 1, "most": 40,
       "distinct": 40},
      {"name": "crop_yield", "kind": "number", "db_type": "DOUBLE"}]})");
  return kPlots;
}

TEST(NumberedThings, NameAndNumberSayTheThing) {
  ExpectReadings(Orchard(), {
                                {"what is the average girth of tree 5?",
                                 "orchard",
                                 {"avg(girth)"},
                                 {},
                                 {"tree = 5"},
                                 true},
                                {"what is the largest girth of tree number 2?",
                                 "orchard",
                                 {"max(girth)"},
                                 {},
                                 {"tree = 2"},
                                 true},
                            });
  ExpectReadings(FieldPlots(), {
                                   {"what is the total crop yield of field no. 12?",
                                    "plots",
                                    {"sum(crop_yield)"},
                                    {},
                                    {"field = 12"},
                                    true},
                                   {"what is the crop yield of plot 7?",
                                    "plots",
                                    {"avg(crop_yield)"},
                                    {},
                                    {"index = 7"},
                                    true},
                               });
}

TEST(NumberedThings, NumbersNoThingHoldsAreNoCells) {
  const Calendar calendar{.today = absl::CivilDay(2025, 6, 15)};
  struct Case {
    const Vocab* vocab;
    std::string_view question;
  };
  // Crabs numbered 1 to 50 again in each of four groups: "crab 10" is four crabs.
  static const Vocab kCrabs = NumberedThingsVocab(R"({"ref": "crabs", "rows": 200, "columns": [
      {"name": "colour", "kind": "text", "samples": ["blue", "orange"]},
      {"name": "index", "kind": "number", "db_type": "BIGINT", "least": 1, "most": 50,
       "distinct": 50},
      {"name": "width", "kind": "number", "db_type": "DOUBLE"}]})");
  const Case cases[] = {
      {&Orchard(), "what is the average girth of tree 2.5?"},       // no whole number
      {&FieldPlots(), "what is the total crop yield of field 7?"},  // no such field
      {&kCrabs, "what is the width of crab number 10?"},
  };
  for (const Case& c : cases) {
    const Parsed parsed = Parse(*c.vocab, c.question, calendar);
    EXPECT_FALSE(parsed.complete) << c.question;
  }
}

}  // namespace
}  // namespace ks::answer
