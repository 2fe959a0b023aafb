// "No damage" over a column named "Effect Amount of damage": the last word of a column's name
// names it in the words of none.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"

namespace ks::answer {
namespace {

Vocab DamageTable(std::string_view table_json) { return testing::FileVocab(table_json, 91); }

// Storms whose damage is written as a dash where there was none.
constexpr std::string_view kStorms = R"({"ref": "storms", "rows": 8, "columns": [
    {"name": "storm", "kind": "text", "distinct": 8,
     "samples": ["Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta", "Eta", "Theta"]},
    {"name": "year", "kind": "number", "samples": ["2001", "2002"]},
    {"name": "effect_amount_of_damage", "kind": "text", "distinct": 4, "filled": 8,
     "samples": ["—", "Severe", "Minor", "Moderate"]}]})";

// Rows of storms whose damage cell is left empty where there was none.
constexpr std::string_view kStormsLeftEmpty = R"({"ref": "storms", "rows": 8, "columns": [
    {"name": "storm", "kind": "text", "distinct": 8, "samples": ["Alpha", "Beta", "Gamma"]},
    {"name": "effect_amount_of_damage", "kind": "text", "distinct": 3, "filled": 5,
     "samples": ["Severe", "Minor", "Moderate"]}]})";

// Two columns end in the word said: which is meant is open.
constexpr std::string_view kTwoDamages = R"({"ref": "storms", "rows": 8, "columns": [
    {"name": "storm", "kind": "text", "distinct": 8, "samples": ["Alpha", "Beta", "Gamma"]},
    {"name": "crop_damage", "kind": "text", "distinct": 3, "filled": 5,
     "samples": ["Severe", "Minor", "Moderate"]},
    {"name": "property_damage", "kind": "text", "distinct": 3, "filled": 5,
     "samples": ["Severe", "Minor", "Moderate"]}]})";

TEST(NoneOfAColumn, NamedByTheLastWordOfItsName) {
  testing::ExpectReadings(DamageTable(kStorms), {
                                                    {"how many storms had no damage?",
                                                     "storms",
                                                     {"count(*)"},
                                                     {},
                                                     {"effect_amount_of_damage = —"},
                                                     true},
                                                });
  testing::ExpectReadings(DamageTable(kStormsLeftEmpty), {
                                                             {"how many storms had no damage?",
                                                              "storms",
                                                              {"count(*)"},
                                                              {},
                                                              {"effect_amount_of_damage is_null "},
                                                              true},
                                                         });
  const Parsed parsed =
      Parse(DamageTable(kTwoDamages), "how many storms had no damage?", Calendar{});
  EXPECT_FALSE(parsed.complete) << parsed.Json().dump();
}

}  // namespace
}  // namespace ks::answer
