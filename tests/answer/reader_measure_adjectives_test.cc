// Adjectives that name a figure by what it measures, said of the table's own things: "the
// cheapest", "the heaviest brain", "the strongest", "the driest city" over a table named for
// rain, "the best mpg", "how tall is the tallest student", and the plain noun of the rows a
// "which" names by the one column that names each row.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"

namespace ks::answer {
namespace {

using testing::FilterTexts;
using testing::GroupingTexts;
using testing::MeasureTexts;
using testing::TopText;

Vocab AdjectiveFile(std::string_view table) { return testing::FileVocab(table, 4); }

Parsed ReadAdjective(std::string_view table, std::string_view question) {
  return Parse(AdjectiveFile(table), question, Calendar{.today = absl::CivilDay(2025, 6, 15)});
}

// Figures named by the part they are of, and no figure headed as a weight.
constexpr std::string_view kBirds = R"({"ref": "birds", "rows": 6, "columns": [
    {"name": "bird", "kind": "text", "distinct": 6, "filled": 6,
     "samples": ["Wren", "Heron", "Swan", "Robin", "Crow", "Owl"]},
    {"name": "body", "kind": "number", "samples": ["0.01", "1.5", "11"]},
    {"name": "heart", "kind": "number", "samples": ["0.2", "12", "90"]}]})";

// The same, with a weight of its own: "the heaviest heart" may be that weight's.
constexpr std::string_view kWeighedBirds = R"({"ref": "birds", "rows": 6, "columns": [
    {"name": "bird", "kind": "text", "distinct": 6, "filled": 6,
     "samples": ["Wren", "Heron", "Swan", "Robin", "Crow", "Owl"]},
    {"name": "weight", "kind": "number", "samples": ["0.01", "1.5", "11"]},
    {"name": "heart", "kind": "number", "samples": ["0.2", "12", "90"]}]})";

constexpr std::string_view kTremors = R"({"ref": "tremors", "rows": 5, "columns": [
    {"name": "place", "kind": "text", "distinct": 2, "samples": ["Ridge", "Basin"]},
    {"name": "depth", "kind": "number", "samples": ["40", "600"]},
    {"name": "magnitude", "kind": "number", "samples": ["4.1", "6.3"]}]})";

constexpr std::string_view kRainfall = R"({"ref": "rainfall", "rows": 5, "columns": [
    {"name": "town", "kind": "text", "distinct": 5, "filled": 5,
     "samples": ["Arden", "Bexley", "Corby", "Dunmore", "Ely"]},
    {"name": "inches", "kind": "number", "samples": ["12", "40", "61"]}]})";

// The same figure in a table whose name says nothing of rain.
constexpr std::string_view kTownInches = R"({"ref": "towns", "rows": 5, "columns": [
    {"name": "town", "kind": "text", "distinct": 5, "filled": 5,
     "samples": ["Arden", "Bexley", "Corby", "Dunmore", "Ely"]},
    {"name": "inches", "kind": "number", "samples": ["12", "40", "61"]}]})";

constexpr std::string_view kSnacks = R"({"ref": "snacks", "rows": 6, "columns": [
    {"name": "snack", "kind": "text", "distinct": 6, "filled": 6,
     "samples": ["Oat Bar", "Nut Mix", "Rice Cake", "Fig Roll", "Choc Drop", "Corn Puff"]},
    {"name": "maker", "kind": "text", "distinct": 2, "samples": ["Kell", "Gem"]},
    {"name": "sugars", "kind": "number", "samples": ["1", "13", "9"]},
    {"name": "calories", "kind": "number", "samples": ["90", "140"]}]})";

// Row names first, as an export of a data frame keeps them; the table's name calls them cars.
constexpr std::string_view kAutos = R"({"ref": "cars", "rows": 6, "columns": [
    {"name": "model", "kind": "text", "distinct": 6, "filled": 6,
     "samples": ["Orla 2", "Brant GT", "Kite 4", "Vela", "Nomad S", "Pica"]},
    {"name": "mpg", "kind": "number", "samples": ["21", "33.9", "15"]},
    {"name": "price", "kind": "number", "samples": ["12000", "30500"]},
    {"name": "min_price", "kind": "number", "samples": ["11000", "28000"]}]})";

// Two text columns name each row, the listing's cells holding the model's.
constexpr std::string_view kAutosTwoNames = R"({"ref": "cars", "rows": 6, "columns": [
    {"name": "model", "kind": "text", "distinct": 6, "filled": 6,
     "samples": ["Orla 2", "Brant GT", "Kite 4", "Vela", "Nomad S", "Pica"]},
    {"name": "listing", "kind": "text", "distinct": 6, "filled": 6,
     "samples": ["Ayr Orla 2", "Bex Brant GT", "Cor Kite 4", "Dun Vela", "Ely Nomad S", "Fen Pica"]},
    {"name": "mpg", "kind": "number", "samples": ["21", "33.9", "15"]}]})";

constexpr std::string_view kPupils = R"({"ref": "pupils", "rows": 6, "columns": [
    {"name": "sex", "kind": "text", "distinct": 2, "samples": ["Female", "Male"]},
    {"name": "height", "kind": "number", "samples": ["150", "172"]},
    {"name": "age", "kind": "number", "samples": ["11", "16"]}]})";

struct AdjectiveCase {
  std::string_view table;
  const char* question;
  std::vector<std::string> measures;  // empty: the question is left unread
  std::vector<std::string> groupings = {};
  std::vector<std::string> filters = {};
};

void ExpectAdjectiveCases(const std::vector<AdjectiveCase>& cases) {
  for (const AdjectiveCase& c : cases) {
    const Parsed parsed = ReadAdjective(c.table, c.question);
    if (c.measures.empty()) {
      EXPECT_FALSE(parsed.complete) << c.question << " " << parsed.Json().dump();
      continue;
    }
    EXPECT_TRUE(parsed.complete) << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(MeasureTexts(parsed.choices), c.measures) << c.question;
    EXPECT_EQ(GroupingTexts(parsed.choices), c.groupings) << c.question;
    EXPECT_EQ(FilterTexts(parsed.choices), c.filters) << c.question;
  }
}

TEST(MeasureAdjectives, ASuperlativeOfAPartRanksByTheFigureNamedForIt) {
  ExpectAdjectiveCases({
      {kBirds, "which bird has the heaviest heart?", {"max(heart)"}, {"bird"}},
      {kBirds, "which bird has the lightest body?", {"min(body)"}, {"bird"}},
      // Said with "weight", the part names the figure too.
      {kBirds, "which bird has the lowest body weight?", {"sum(body)"}, {"bird"}},
      {kBirds, "what is the heart weight of a swan?", {"sum(heart)"}, {}, {"bird = Swan"}},
      // Beside its parts' weights, the body's is what a bird weighs.
      {kBirds, "how many birds weigh more than 2 kg?", {"count(*)"}, {}, {"body > 2"}},
      {kBirds, "what is the average weight of the birds?", {"avg(body)"}},
      // A weight of its own may be what the heaviest heart is weighed by.
      {kWeighedBirds, "which bird has the heaviest heart?", {}},
      {kWeighedBirds, "what is the heart weight of a swan?", {}},
  });
}

TEST(MeasureAdjectives, StrongestIsTheMagnitude) {
  ExpectAdjectiveCases({
      {kTremors, "what was the strongest magnitude recorded?", {"max(magnitude)"}},
      // The figure asked of the strongest one: its depth.
      {kTremors, "how deep was the strongest tremor?", {"max(magnitude)"}, {"depth"}},
      {kTremors, "how deep was the weakest tremor?", {"min(magnitude)"}, {"depth"}},
  });
}

TEST(MeasureAdjectives, DeeperAndShallowerBoundTheDepth) {
  ExpectAdjectiveCases({
      {kTremors, "how many tremors were deeper than 500?", {"count(*)"}, {}, {"depth > 500"}},
      {kTremors, "how many tremors were shallower than 70?", {"count(*)"}, {}, {"depth < 70"}},
  });
}

TEST(MeasureAdjectives, ATableNamedForRainMeasuresItByItsOneFigure) {
  ExpectAdjectiveCases({
      {kRainfall, "which town is the driest?", {"min(inches)"}, {"town"}},
      {kRainfall, "which town is the wettest?", {"max(inches)"}, {"town"}},
      // "The most rain" adds up each town's rows, which a town named twice would merge: the
      // figure is read by its name only.
      {kRainfall, "which town gets the most rain?", {}},
      // Named for nothing, the table's inches may be of anything.
      {kTownInches, "which town is the driest?", {}},
      {kTownInches, "which town gets the most rain?", {}},
  });
}

TEST(MeasureAdjectives, AStuffCountedInThePluralIsSaidInTheSingular) {
  ExpectAdjectiveCases({
      {kSnacks, "which snack has the most sugar?", {"sum(sugars)"}, {"snack"}},
      // One who does something names people, never an amount.
      {R"({"ref": "crews", "rows": 6, "columns": [
          {"name": "crew", "kind": "text", "distinct": 6, "filled": 6,
           "samples": ["Red", "Blue", "Gold", "Grey", "Teal", "Jade"]},
          {"name": "drivers", "kind": "number", "samples": ["2", "5"]}]})",
       "which driver has the most?",
       {}},
      {kSnacks,
       "how much sugar does the fig roll have?",
       {"sum(sugars)"},
       {},
       {"snack = Fig Roll"}},
  });
}

TEST(MeasureAdjectives, TheRowsNounAfterWhichIsNamedByTheFirstColumnOfNames) {
  ExpectAdjectiveCases({
      // Each model on its own row: its average is its own figure.
      {kAutos, "which car gets the best mpg?", {"avg(mpg)"}, {"model"}},
      {kAutos, "which car has the best fuel economy?", {"avg(mpg)"}, {"model"}},
      // "Best" names no figure by itself.
      {kAutos, "which car is the best?", {}},
      // A noun neither the table nor its columns give may be something else than the rows.
      {kAutos, "which engine gets the best mpg?", {}},
      // The rows' noun closing a name run together.
      {R"({"ref": "fleetcars", "rows": 6, "columns": [
          {"name": "model", "kind": "text", "distinct": 6, "filled": 6,
           "samples": ["Orla 2", "Brant GT", "Kite 4", "Vela", "Nomad S", "Pica"]},
          {"name": "mpg", "kind": "number", "samples": ["21", "33.9", "15"]},
          {"name": "gears", "kind": "number", "samples": ["4", "5"]}]})",
       "which car gets the best mpg?",
       {"max(mpg)"},
       {"model"}},
      // Two names of each row, the listing holding the model: the fuller one names the rows.
      {kAutosTwoNames, "which car gets the best mpg?", {"max(mpg)"}, {"listing"}},
  });
}

TEST(MeasureAdjectives, HowAnAdjectiveIsOfTheExtremeNamesTheFigureAsked) {
  ExpectAdjectiveCases({
      {kPupils, "how tall is the tallest pupil?", {"max(height)"}},
      {kPupils, "how old was the youngest student?", {"min(age)"}},
      {kPupils, "how old is the oldest girl?", {}},
  });
}

}  // namespace
}  // namespace ks::answer
