// Column names of initials alone said one word for each initial: "carapace width" for CW,
// "heart rate" for HR. Two initials are any two words, so the words name the column only where
// the last is a noun of measurement or the table is written in initials throughout.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "answer/initial_names.h"
#include "answer/reader.h"
#include "answer/reader_road.h"
#include "answer/reader_text.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

using testing::ExpectReadings;

std::vector<SaidWord> SaidWordsOfInitials(const std::vector<std::string_view>& words) {
  std::vector<SaidWord> said;
  for (std::string_view word : words) said.push_back({word, internal::Singular(word)});
  return said;
}

TEST(InitialNames, NamesOfInitialsAlone) {
  struct Case {
    std::string_view name;
    bool initials;
  };
  const Case cases[] = {
      {"CW", true},     {"BMI", true},  {"hr", true},    {"bp", true},
      {"SBPM", true},   {"Age", false}, {"area", false}, {"C", false},
      {"HEART", false}, {"B2", false},  {"C_W", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsInitialsName(c.name), c.initials) << c.name;
}

TEST(InitialNames, OneWordForEachInitialEndingInAMeasure) {
  struct Case {
    std::string_view initials;
    std::vector<std::string_view> words;
    bool throughout;
    bool says;
  };
  const Case cases[] = {
      {"cw", {"carapace", "width"}, false, true},
      {"hr", {"heart", "rates"}, false, true},
      {"bmi", {"body", "mass", "index"}, false, true},
      // Without a noun of measurement last, two initials are any two words...
      {"fl", {"frontal", "lobe"}, false, false},
      {"cg", {"crab", "group"}, false, false},
      // ...save in a table written in initials throughout.
      {"fl", {"frontal", "lobe"}, true, true},
      // The initials in order, one word each, no word left over or missing.
      {"cw", {"width", "carapace"}, false, false},
      {"bmi", {"body", "index"}, false, false},
      {"cw", {"crab", "carapace", "width"}, false, false},
      // Stop words, negations and describing words name nothing.
      {"aw", {"and", "width"}, true, false},
      {"nw", {"no", "width"}, true, false},
      {"lw", {"largest", "width"}, true, false},
      // A letter alone is an initial already, not a word said in full.
      {"cw", {"c", "width"}, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SaysInitials(c.initials, SaidWordsOfInitials(c.words), c.throughout), c.says)
        << c.initials << " of " << c.words.front() << (c.throughout ? " (throughout)" : "");
  }
}

Vocab InitialNamesVocab(std::string_view table) {
  return reader::VocabFromJson(nlohmann::json::parse(
      std::string(R"({"source_id": 6, "tables": [)") + std::string(table) + "]}"));
}

// Shore crabs measured: every figure named by initials.
const Vocab& ShoreCrabs() {
  static const Vocab kCrabs = InitialNamesVocab(R"({"ref": "shore_crabs", "rows": 50,
      "columns": [
      {"name": "sex", "kind": "text", "samples": ["M", "F"]},
      {"name": "FL", "kind": "number", "db_type": "DOUBLE"},
      {"name": "RW", "kind": "number", "db_type": "DOUBLE"},
      {"name": "CW", "kind": "number", "db_type": "DOUBLE"}]})");
  return kCrabs;
}

// Patients on a ward: one figure of initials among words.
const Vocab& WardPatients() {
  static const Vocab kWard = InitialNamesVocab(R"({"ref": "ward", "rows": 30, "columns": [
      {"name": "patient", "kind": "text", "samples": ["Ann", "Bo"]},
      {"name": "HR", "kind": "number", "db_type": "BIGINT"},
      {"name": "CD", "kind": "number", "db_type": "BIGINT"},
      {"name": "age", "kind": "number", "db_type": "BIGINT"}]})");
  return kWard;
}

TEST(InitialNames, QuestionsSayFiguresNamedByInitials) {
  ExpectReadings(
      ShoreCrabs(),
      {
          {"what is the average carapace width?", "shore_crabs", {"avg(CW)"}, {}, {}, true},
          {"what is the largest frontal lobe of the male crabs?",
           "shore_crabs",
           {"max(FL)"},
           {},
           {"sex = M"},
           true},
      });
  ExpectReadings(WardPatients(),
                 {{"what is the average heart rate?", "ward", {"avg(HR)"}, {}, {}, true}});
}

TEST(InitialNames, WordsThatNameNoMeasureAreNoInitials) {
  // One table column of initials: "care days" ends in no noun of measurement.
  const Calendar calendar{.today = absl::CivilDay(2025, 6, 15)};
  const Parsed parsed = Parse(WardPatients(), "what is the total of care days?", calendar);
  EXPECT_FALSE(parsed.complete);
  const std::vector<std::string> measures = testing::MeasureTexts(parsed.choices);
  EXPECT_TRUE(measures.empty() || measures.front() != "sum(CD)");
}

TEST(InitialNames, WordsTwoColumnsShareNameNeither) {
  // "heart rate" says HR by its initials and hrate tersely alike.
  static const Vocab kMonitor = InitialNamesVocab(R"({"ref": "monitor", "rows": 30, "columns": [
      {"name": "patient", "kind": "text", "samples": ["Ann", "Bo"]},
      {"name": "HR", "kind": "number", "db_type": "BIGINT"},
      {"name": "hrate", "kind": "number", "db_type": "BIGINT"}]})");
  const Parsed parsed = Parse(kMonitor, "what is the average heart rate?",
                              Calendar{.today = absl::CivilDay(2025, 6, 15)});
  EXPECT_FALSE(parsed.complete);
}

}  // namespace
}  // namespace ks::answer
