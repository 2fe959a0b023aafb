// Tersely written column names said in full words: a part of a name is the beginning of the
// word said, the word's letters in order from its first to its last, or its initial beside
// another part; a leading "n" before a plural counts those things. One column alone may be
// said by the words, and a word that names a column as written keeps it.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "answer/abbreviated_names.h"
#include "answer/reader.h"
#include "answer/reader_road.h"
#include "answer/reader_text.h"
#include "answer/table_terms.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

using testing::ExpectReadings;
using testing::ReadingCase;

std::vector<SaidWord> SaidWordsOfAbbreviations(const std::vector<std::string_view>& words) {
  std::vector<SaidWord> said;
  for (std::string_view word : words) said.push_back({word, internal::Singular(word)});
  return said;
}

TEST(AbbreviatedNames, PartsAreCutFromTheWordsSaid) {
  struct Case {
    std::vector<std::string> parts;
    std::vector<std::string_view> words;
    bool says;
  };
  const Case cases[] = {
      // The beginning of one word, three letters or more and three short of the word.
      {{"exer"}, {"exercise"}, true},
      {{"conc"}, {"concentration"}, true},
      {{"temp"}, {"temps"}, false},
      {{"len"}, {"lens"}, false},
      // The word's letters in order, first to last, in the singular or the plural.
      {{"wt"}, {"weight"}, true},
      {{"dept"}, {"departments"}, true},
      {{"pts"}, {"points"}, true},
      {{"wt"}, {"wait"}, true},
      {{"wt"}, {"weigh"}, false},
      {{"vs"}, {"vans"}, false},
      // Several words for one part, each giving a piece in order.
      {{"agegp"}, {"age", "group"}, true},
      {{"popden"}, {"population", "density"}, true},
      {{"agegp"}, {"group", "age"}, false},
      // Initials stand beside a part of two letters or more, never alone.
      {{"hs", "grad"}, {"high", "school", "graduation"}, true},
      {{"b", "wt"}, {"birth", "weight"}, true},
      {{"hs"}, {"high", "school"}, false},
      // Initials lead a part, and after them come letters in order, not a word's beginning.
      {{"hwt"}, {"heart", "weight"}, true},
      {{"name"}, {"north", "america"}, false},
      {{"eur"}, {"euro", "rate"}, false},
      // A whole word with an ending that makes another word is not the word cut short.
      {{"power"}, {"powerful"}, false},
      {{"pop"}, {"popular"}, false},
      {{"pop"}, {"population"}, true},
      // Every part is said, and no word is left over.
      {{"wr", "hnd"}, {"hand"}, false},
      {{"wr", "hnd"}, {"writing", "hand"}, true},
      {{"exer"}, {"exercise", "level"}, false},
      // A stop word is said only as a part of its own.
      {{"rev", "per", "mile"}, {"revolutions", "per", "mile"}, true},
      {{"perm"}, {"per", "month"}, false},
      // The name as written is matched elsewhere.
      {{"exer"}, {"exer"}, false},
      {{"cases"}, {"cases"}, false},
      // Superlatives and adverbs describe; verb forms said alone are what is done; a word for
      // what kind of cell a column holds names no column alone.
      {{"lwt"}, {"lowest"}, false},
      {{"oy"}, {"only"}, false},
      {{"clap"}, {"clapping"}, false},
      {{"grp"}, {"group"}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SaysAbbreviated(c.parts, SaidWordsOfAbbreviations(c.words)), c.says)
        << c.parts.front() << " / " << c.words.front();
  }
}

TEST(AbbreviatedNames, FormsOfANameAreWorkedOutOnce) {
  struct Case {
    std::string_view name;
    std::vector<std::string> parts;
    std::string counted;
  };
  const Case cases[] = {
      {"Exer", {"exer"}, ""},
      {"HS Grad", {"hs", "grad"}, ""},
      {"UrbanPop", {"urban", "pop"}, ""},
      {"ncases", {"ncases"}, "cases"},
      {"numkids", {"numkids"}, "kids"},
      // Too short to count anything, or no plural after the "n".
      {"nos", {"nos"}, ""},
      {"nlayer", {"nlayer"}, ""},
      // Digits are read by the rules for numbered names.
      {"pop2015", {}, ""},
      {"x", {}, ""},
  };
  for (const Case& c : cases) {
    const AbbreviatedName name = AbbreviatedNameOf(NameFormsOf(c.name));
    EXPECT_EQ(name.parts, c.parts) << c.name;
    EXPECT_EQ(name.counted, c.counted) << c.name;
  }
}

Vocab AbbreviatedNamesVocab(std::string_view tables) {
  return reader::VocabFromJson(nlohmann::json::parse(
      std::string(R"({"source_id": 4, "tables": [)") + std::string(tables) + "]}"));
}

// A case-control tally: one row for each age and drinking group, the cases and controls counted.
const Vocab& CaseTally() {
  static const Vocab kTally = AbbreviatedNamesVocab(R"({"ref": "tally", "rows": 60, "columns": [
      {"name": "agegp", "kind": "text", "samples": ["25-34", "35-44", "45-54"]},
      {"name": "alcgp", "kind": "text", "samples": ["0-39g/day", "40-79"]},
      {"name": "ncases", "kind": "number", "db_type": "BIGINT"},
      {"name": "ncontrols", "kind": "number", "db_type": "BIGINT"}]})");
  return kTally;
}

// Kittens weighed: body and heart weights, and a writing-hand pair from a class survey.
const Vocab& Kittens() {
  static const Vocab kKittens = AbbreviatedNamesVocab(R"({"ref": "kittens", "rows": 40,
      "columns": [
      {"name": "Sex", "kind": "text", "samples": ["F", "M"]},
      {"name": "Bwt", "kind": "number", "db_type": "DOUBLE"},
      {"name": "Hwt", "kind": "number", "db_type": "DOUBLE"}]})");
  return kKittens;
}

const Vocab& HandSurvey() {
  static const Vocab kSurvey = AbbreviatedNamesVocab(R"({"ref": "hand_survey", "rows": 200,
      "columns": [
      {"name": "Wr.Hnd", "kind": "number", "db_type": "DOUBLE"},
      {"name": "W.Hnd", "kind": "text", "samples": ["Left", "Right"]},
      {"name": "Exer", "kind": "text", "samples": ["Freq", "Some", "None"]},
      {"name": "Pulse", "kind": "number", "db_type": "BIGINT"}]})");
  return kSurvey;
}

// Regions with a weight both written out and short: the name as written keeps its word.
const Vocab& Parcels() {
  static const Vocab kParcels = AbbreviatedNamesVocab(R"({"ref": "parcels", "rows": 80,
      "columns": [
      {"name": "depot", "kind": "text", "samples": ["North", "South"]},
      {"name": "weight", "kind": "number", "db_type": "DOUBLE"},
      {"name": "vol_wt", "kind": "number", "db_type": "DOUBLE"}]})");
  return kParcels;
}

// Towns of a region, their figures named as a census table names them.
const Vocab& CensusTowns() {
  static const Vocab kTowns = AbbreviatedNamesVocab(R"({"ref": "census_towns", "rows": 50,
      "columns": [
      {"name": "town", "kind": "text", "samples": ["Ardley", "Brook", "Cray"]},
      {"name": "HS Grad", "kind": "number", "db_type": "DOUBLE"},
      {"name": "UrbanPop", "kind": "number", "db_type": "BIGINT"},
      {"name": "Illiteracy", "kind": "number", "db_type": "DOUBLE"}]})");
  return kTowns;
}

TEST(AbbreviatedNames, QuestionsSayTerseNamesInFull) {
  ExpectReadings(CensusTowns(), {
                                    {"what is the average high school graduation?",
                                     "census_towns",
                                     {"avg(HS Grad)"},
                                     {},
                                     {},
                                     true},
                                    {"how many towns have an urban population over 70?",
                                     "census_towns",
                                     {"count(*)"},
                                     {},
                                     {"UrbanPop > 70"},
                                     true},
                                });
  ExpectReadings(
      CaseTally(),
      {
          // "how many cases" adds the counts up; it does not count the rows.
          {"how many cases were there in all?", "tally", {"sum(ncases)"}, {}, {}, true},
          {"what is the total of controls?", "tally", {"sum(ncontrols)"}, {}, {}, true},
          {"which age group has the most cases?", "tally", {"sum(ncases)"}, {"agegp"}, {}, true},
      });
  ExpectReadings(Kittens(), {
                                {"what is the mean heart weight of the male kittens?",
                                 "kittens",
                                 {"avg(Hwt)"},
                                 {},
                                 {"Sex = M"},
                                 true},
                            });
  ExpectReadings(
      HandSurvey(),
      {
          {"which exercise is the most common?", "hand_survey", {"count(*)"}, {"Exer"}, {}, true},
      });
  ExpectReadings(Parcels(),
                 {
                     {"what is the average weight?", "parcels", {"avg(weight)"}, {}, {}, true},
                 });
}

TEST(AbbreviatedNames, WordsTwoColumnsShareNameNeither) {
  // "writing hand" says Wr.Hnd (the span of it) and W.Hnd (which hand writes) alike.
  const Parsed parsed = Parse(HandSurvey(), "what is the average writing hand?",
                              Calendar{.today = absl::CivilDay(2025, 6, 15)});
  EXPECT_TRUE(testing::MeasureTexts(parsed.choices).empty() ||
              testing::MeasureTexts(parsed.choices).front() != "avg(Wr.Hnd)");
  EXPECT_FALSE(parsed.complete);
}

TEST(AbbreviatedNames, NamesOfPeopleAndPlacesAreNoColumns) {
  // "Walt" holds the letters of "wt" in order; written with a capital, it is someone's name.
  static const Vocab kShipments = AbbreviatedNamesVocab(R"({"ref": "shipments", "rows": 30,
      "columns": [
      {"name": "sender", "kind": "text", "samples": ["Ann", "Bo"]},
      {"name": "wt", "kind": "number", "db_type": "DOUBLE"}]})");
  const Calendar calendar{.today = absl::CivilDay(2025, 6, 15)};
  const Parsed named = Parse(kShipments, "what did Walt send in all?", calendar);
  EXPECT_TRUE(testing::MeasureTexts(named.choices).empty());
  const Parsed said = Parse(kShipments, "what is the total weight?", calendar);
  EXPECT_EQ(testing::MeasureTexts(said.choices), std::vector<std::string>{"sum(wt)"});
}

}  // namespace
}  // namespace ks::answer

namespace ks::answer {
namespace {

TEST(AbbreviatedNamesBesideRowsNoun, InitialsSayANameBesideTheTablesNoun) {
  struct Case {
    std::vector<std::string> parts;
    std::vector<SaidWord> words;
    bool says;
  };
  const std::vector<Case> cases = {
      // "loan rate" in a table of loans: the rows' noun gives one initial.
      {{"lr"}, {{"loan", "loan", true}, {"rate", "rate"}}, true},
      {{"lr"}, {{"loans", "loan", true}, {"rate", "rate"}}, true},
      // Two initials of words neither of which names the rows still say nothing.
      {{"lr"}, {{"loan", "loan"}, {"rate", "rate"}}, false},
      // The noun's initial must be where the name puts it.
      {{"rl"}, {{"loan", "loan", true}, {"rate", "rate"}}, false},
      // Said alone, the noun is the rows, never a name.
      {{"lr"}, {{"loan", "loan", true}}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SaysAbbreviated(c.parts, c.words), c.says)
        << c.parts.front() << " of " << c.words.size() << " words";
  }
}

TEST(AbbreviatedNamesBesideRowsNoun, QuestionsSayTheRateOfTheRowsNoun) {
  static const Vocab kLoans = AbbreviatedNamesVocab(R"({"ref": "loans", "rows": 40,
      "columns": [
      {"name": "branch", "kind": "text", "samples": ["Oakley", "Marsh"]},
      {"name": "lr", "kind": "number", "db_type": "DOUBLE"},
      {"name": "term", "kind": "number", "db_type": "BIGINT"}]})");
  ExpectReadings(
      kLoans,
      {
          {"what is the loan rate at Oakley?", "loans", {"sum(lr)"}, {}, {"branch = Oakley"}, true},
          {"how many loans are there?", "loans", {"count(*)"}, {}, {}, true},
      });
}

}  // namespace
}  // namespace ks::answer
