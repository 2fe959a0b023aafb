// Comparatives of a measure before "than" and a number as bounds: "trees taller than 80 feet",
// "crabs with a shell width bigger than 20 mm", "items cheaper than $10".
#include <gtest/gtest.h>

#include "answer/reader.h"
#include "answer/reader_text.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

// Trees with a height that says no unit, a girth kept in centimetres and a volume.
Vocab ComparedTrees() {
  return reader::VocabFromJson(nlohmann::json::parse(R"({"source_id": 44, "tables": [
      {"ref": "trees", "rows": 31, "columns": [
        {"name": "tree", "kind": "text", "role": "label", "samples": ["Oak", "Ash", "Elm"]},
        {"name": "height", "kind": "number", "samples": ["70", "65", "86"]},
        {"name": "girth_cm", "kind": "number", "samples": ["8.3", "10.5", "20.6"]},
        {"name": "volume", "kind": "number", "samples": ["10.3", "18.2", "77"]}]}]})"));
}

// Crabs with a width and a depth in millimetres, a claw length of no unit and a weight in grams.
Vocab ComparedCrabs() {
  return reader::VocabFromJson(nlohmann::json::parse(R"({"source_id": 45, "tables": [
      {"ref": "crabs", "rows": 200, "columns": [
        {"name": "sex", "kind": "text", "distinct": 2, "samples": ["M", "F"]},
        {"name": "shell_width_mm", "kind": "number", "samples": ["22.1", "18.4", "30"]},
        {"name": "shell_depth_mm", "kind": "number", "samples": ["8.1", "7.4", "12"]},
        {"name": "claw_length", "kind": "number", "samples": ["15", "25", "9"]},
        {"name": "body_weight_g", "kind": "number", "samples": ["300", "250", "400"]}]}]})"));
}

// Goods with a price and two speeds in different units.
Vocab ComparedGoods() {
  return reader::VocabFromJson(nlohmann::json::parse(R"({"source_id": 46, "tables": [
      {"ref": "goods", "rows": 40, "columns": [
        {"name": "name", "kind": "text", "role": "label", "samples": ["A", "B", "C"]},
        {"name": "price", "kind": "number", "samples": ["5", "12", "8"]},
        {"name": "speed_mph", "kind": "number", "samples": ["100", "80", "120"]},
        {"name": "top_speed_kmh", "kind": "number", "samples": ["160", "130", "190"]}]}]})"));
}

TEST(ReaderFigureComparatives, BoundsTheFigureTheComparativeNames) {
  testing::ExpectReadings(
      ComparedTrees(),
      {
          // A column that says no unit takes a unit of the figure's kind, for a bound inside its
          // figures.
          {"how many trees are taller than 80 feet?",
           "trees",
           {"count(*)"},
           {},
           {"height > 80"},
           true},
          {"how many trees are shorter than 68 ft?",
           "trees",
           {"count(*)"},
           {},
           {"height < 68"},
           true},
          // Heights kept in feet: a bound outside every height is said in another unit.
          {"how many trees are taller than 8 m?", "trees", {"count(*)"}, {}, {}, false},
          {"how many trees are taller than 80?", "trees", {"count(*)"}, {}, {"height > 80"}, true},
          // A unit of another kind is no height.
          {"how many trees are taller than 80 kg?", "trees", {"count(*)"}, {}, {}, false},
      });
  testing::ExpectReadings(
      ComparedCrabs(),
      {
          {"how many crabs are heavier than 260 grams?",
           "crabs",
           {"count(*)"},
           {},
           {"body_weight_g > 260"},
           true},
          {"how many crabs are heavier than 260 g?",
           "crabs",
           {"count(*)"},
           {},
           {"body_weight_g > 260"},
           true},
          {"what is the average claw length of crabs heavier than 260 grams?",
           "crabs",
           {"avg(claw_length)"},
           {},
           {"body_weight_g > 260"},
           true},
          // The weights are in grams: a bound in kilograms is not read as if it were.
          {"how many crabs are heavier than 2 kg?", "crabs", {"count(*)"}, {}, {}, false},
      });
  testing::ExpectReadings(
      ComparedGoods(),
      {
          {"how many goods are cheaper than $10?", "goods", {"count(*)"}, {}, {"price < 10"}, true},
          // Two speeds: "faster" names neither.
          {"how many goods are faster than 90?", "goods", {"count(*)"}, {}, {}, false},
      });
}

TEST(ReaderFigureComparatives, TheFigureNamedBesideTheComparativeWins) {
  testing::ExpectReadings(
      ComparedTrees(), {
                           {"how many trees have a volume bigger than 30?",
                            "trees",
                            {"count(*)"},
                            {},
                            {"volume > 30"},
                            true},
                           {"how many trees have a girth that is smaller than 12 cm?",
                            "trees",
                            {"count(*)"},
                            {},
                            {"girth_cm < 12"},
                            true},
                           // The girth is kept in centimetres: left as a figure, the bound unread.
                           {"how many trees have a girth smaller than 12 inches?",
                            "trees",
                            {"sum(girth_cm)"},
                            {},
                            {},
                            false},
                       });
  testing::ExpectReadings(ComparedCrabs(),
                          {
                              {"how many crabs have a shell width bigger than 20 mm?",
                               "crabs",
                               {"count(*)"},
                               {},
                               {"shell_width_mm > 20"},
                               true},
                              // The length named is the bound, not a figure to add up.
                              {"how many crabs have a claw length longer than 10 mm?",
                               "crabs",
                               {"count(*)"},
                               {},
                               {"claw_length > 10"},
                               true},
                              {"how many male crabs have a claw length smaller than 12?",
                               "crabs",
                               {"count(*)"},
                               {},
                               {"claw_length < 12", "sex = M"},
                               true},
                          });
}

TEST(ReaderFigureComparatives, BoundsTheFigureOfTheUnitSaid) {
  testing::ExpectReadings(
      ComparedCrabs(),
      {
          {"how many crabs are over 250 grams?",
           "crabs",
           {"count(*)"},
           {},
           {"body_weight_g > 250"},
           true},
          {"how many crabs are 260 g or more?",
           "crabs",
           {"count(*)"},
           {},
           {"body_weight_g >= 260"},
           true},
          // The verb of the figure before the bound names it; it asks for no total.
          {"how many crabs weigh over 260 g?",
           "crabs",
           {"count(*)"},
           {},
           {"body_weight_g > 260"},
           true},
          {"how many crabs are more than 20 mm wide?",
           "crabs",
           {"count(*)"},
           {},
           {"shell_width_mm > 20"},
           true},
          // The unit between the number and "or more" is the figure's own.
          {"how many crabs have a shell width of 20 mm or more?",
           "crabs",
           {"count(*)"},
           {},
           {"shell_width_mm >= 20"},
           true},
          {"how many crabs have a claw length of 10 mm or less?",
           "crabs",
           {"count(*)"},
           {},
           {"claw_length <= 10"},
           true},
          // In centimetres: left as a figure, the bound unread.
          {"how many crabs have a shell width of 2 cm or more?",
           "crabs",
           {"sum(shell_width_mm)"},
           {},
           {},
           false},
          // Two figures are kept in millimetres; none in kilograms.
          {"how many crabs are over 20 mm?", "crabs", {"count(*)"}, {}, {}, false},
          {"how many crabs are over 2 kg?", "crabs", {"count(*)"}, {}, {}, false},
      });
  testing::ExpectReadings(
      ComparedTrees(),
      {
          {"how many trees are over 80 feet tall?",
           "trees",
           {"count(*)"},
           {},
           {"height > 80"},
           true},
          {"how many trees are less than 8 m tall?", "trees", {"count(*)"}, {}, {}, false},
          {"what is the average volume of trees over 12 cm?",
           "trees",
           {"avg(volume)"},
           {},
           {"girth_cm > 12"},
           true},
      });
}

}  // namespace
}  // namespace ks::answer
