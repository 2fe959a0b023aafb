// A counted noun no column names read as the sum of the row's columns that are its kinds:
// "medals" over Gold, Silver and Bronze, "goals" over Home goals and Away goals. Left as read
// where a column may be the total already, where a kind is said, or where the kinds are sides
// of a contest rather than parts of a whole.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"
#include "base/strings.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

using testing::FilterTexts;

Vocab PartsAddedVocab(std::string_view columns) {
  return reader::VocabFromJson(nlohmann::json::parse(
      StrCat(R"({"source_id": 4, "kind": "file", "engine": "duckdb", "tables": [)",
             R"({"ref": "t_games", "rows": 4, "columns": [)", columns, "]}]}")));
}

constexpr std::string_view kNation =
    R"({"name": "Nation", "kind": "text", "distinct": 4, "filled": 4,
        "samples": ["Borvia", "Cendra", "Ardia", "Tesk"]})";
constexpr std::string_view kMetals =
    R"({"name": "Gold", "kind": "number", "samples": ["3", "0", "1"]},
       {"name": "Silver", "kind": "number", "samples": ["1", "4", "0"]},
       {"name": "Bronze", "kind": "number", "samples": ["2", "1", "5"]})";
constexpr std::string_view kMatch =
    R"({"name": "Ground", "kind": "text", "distinct": 4, "filled": 4,
        "samples": ["Eastfield", "Marsh Lane", "Hollow Park", "Quay"]},
       {"name": "Home goals", "kind": "number", "samples": ["2", "0", "3"]},
       {"name": "Away goals", "kind": "number", "samples": ["1", "0", "2"]})";

Parsed ReadPartsAdded(const Vocab& vocab, std::string_view question) {
  return Parse(vocab, question, Calendar{.today = absl::CivilDay(2025, 6, 15)});
}

TEST(PartsAdded, ReadsTheCountedNounAsTheSumOfItsKinds) {
  struct Case {
    std::string columns;
    const char* question;
    std::string column;
    std::vector<std::string> plus;
    std::vector<std::string> filters;
    bool ranked;
  };
  const std::string medals = StrCat(kNation, ",", kMetals);
  const std::string match = std::string(kMatch);
  const Case cases[] = {
      {medals,
       "how many medals did borvia win?",
       "Gold",
       {"Silver", "Bronze"},
       {"Nation = Borvia"},
       false},
      {medals, "which nation won the most medals?", "Gold", {"Silver", "Bronze"}, {}, true},
      {match,
       "how many goals were scored at eastfield?",
       "Home goals",
       {"Away goals"},
       {"Ground = Eastfield"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    const Parsed parsed = ReadPartsAdded(PartsAddedVocab(c.columns), c.question);
    ASSERT_EQ(parsed.choices.measures.size(), 1u) << parsed.Json().dump();
    const Measure& measure = parsed.choices.measures.front();
    EXPECT_EQ(measure.column, c.column) << parsed.Json().dump();
    EXPECT_EQ(measure.plus, c.plus) << parsed.Json().dump();
    EXPECT_EQ(measure.agg, "sum");
    EXPECT_EQ(FilterTexts(parsed.choices), c.filters) << parsed.Json().dump();
    EXPECT_EQ(parsed.choices.top.has_value(), c.ranked) << parsed.Json().dump();
    EXPECT_TRUE(parsed.complete) << parsed.Json().dump();
  }
}

TEST(PartsAdded, LeavesTheQuestionWhereThePartsAreNotPlain) {
  struct Case {
    std::string columns;
    const char* question;
  };
  const std::string medals = StrCat(kNation, ",", kMetals);
  const Case cases[] = {
      // One metal said asks for that metal.
      {medals, "how many gold medals did borvia win?"},
      // A total column may be what the noun names.
      {StrCat(medals, R"(, {"name": "Total", "kind": "number", "samples": ["6", "5"]})"),
       "how many medals did borvia win?"},
      // Two metals are not the medals.
      {StrCat(kNation, R"(, {"name": "Gold", "kind": "number", "samples": ["3"]},
                         {"name": "Silver", "kind": "number", "samples": ["1"]})"),
       "how many medals did borvia win?"},
      // Goals for and against are two sides, not parts of one figure.
      {StrCat(kNation, R"(, {"name": "Goals for", "kind": "number", "samples": ["30", "12"]},
                         {"name": "Goals against", "kind": "number", "samples": ["10", "22"]})"),
       "how many goals did borvia score?"},
      // A noun said of the rows, not counted, is no figure asked for.
      {std::string(kMatch), "which grounds saw goals?"},
      {std::string(kMatch), "how many home goals were scored at eastfield?"},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadPartsAdded(PartsAddedVocab(c.columns), c.question);
    for (const Measure& measure : parsed.choices.measures) {
      EXPECT_TRUE(measure.plus.empty()) << c.question << " " << parsed.Json().dump();
    }
  }
}

TEST(PartsAdded, ReadsColumnsListedAsJoinedAsOneFigure) {
  const Vocab vocab = PartsAddedVocab(StrCat(kNation, ",", kMetals));
  const Parsed parsed =
      ReadPartsAdded(vocab, "how many gold, silver and bronze medals combined did cendra win?");
  ASSERT_EQ(parsed.choices.measures.size(), 1u) << parsed.Json().dump();
  EXPECT_EQ(parsed.choices.measures.front().column, "Gold");
  EXPECT_EQ(parsed.choices.measures.front().plus, (std::vector<std::string>{"Silver", "Bronze"}));
  EXPECT_TRUE(parsed.choices.groupings.empty()) << parsed.Json().dump();
  EXPECT_EQ(FilterTexts(parsed.choices), std::vector<std::string>{"Nation = Cendra"});

  const Parsed ranked =
      ReadPartsAdded(vocab, "which nation won the most gold and silver medals combined?");
  ASSERT_EQ(ranked.choices.measures.size(), 1u) << ranked.Json().dump();
  EXPECT_EQ(ranked.choices.measures.front().plus, std::vector<std::string>{"Silver"});
  ASSERT_EQ(ranked.choices.groupings.size(), 1u) << ranked.Json().dump();
  EXPECT_EQ(ranked.choices.groupings.front().column, "Nation");
  EXPECT_TRUE(ranked.choices.top.has_value()) << ranked.Json().dump();

  // Two columns said apart, not listed as one, are not joined.
  const Parsed apart =
      ReadPartsAdded(vocab, "did cendra win more gold than borvia won silver in total?");
  for (const Measure& measure : apart.choices.measures) {
    EXPECT_TRUE(measure.plus.empty()) << apart.Json().dump();
  }
}

constexpr std::string_view kRulers =
    R"({"name": "Name", "kind": "text", "distinct": 4, "filled": 4,
        "samples": ["Arno", "Berta", "Conrad", "Dagny"]},
       {"name": "Began", "kind": "number", "filled": 4, "samples": ["1101", "1120", "1151"]},
       {"name": "Ended", "kind": "number", "filled": 4, "samples": ["1120", "1151", "1160"]})";

TEST(LongestHeld, RanksTheRowsByTheirLastYearLessTheirFirst) {
  struct Case {
    const char* question;
    bool asc;
  };
  const Case cases[] = {
      {"who reigned the longest?", false},
      {"who ruled for the shortest time?", true},
      {"which ruler had the longest reign?", false},
  };
  const Vocab vocab = PartsAddedVocab(kRulers);
  for (const Case& c : cases) {
    const Parsed parsed = ReadPartsAdded(vocab, c.question);
    ASSERT_EQ(parsed.choices.measures.size(), 1u) << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(parsed.choices.measures.front().column, "Ended") << c.question;
    EXPECT_EQ(parsed.choices.measures.front().less, "Began") << c.question;
    ASSERT_TRUE(parsed.choices.top.has_value()) << c.question;
    EXPECT_EQ(parsed.choices.top->asc, c.asc) << c.question;
    ASSERT_EQ(parsed.choices.groupings.size(), 1u) << c.question;
    EXPECT_EQ(parsed.choices.groupings.front().column, "Name");
  }
  // An open end leaves a row without its length: no ranking of the rest is the answer.
  const std::string open = StrCat(
      R"({"name": "Name", "kind": "text", "distinct": 4, "filled": 4, "samples": ["Arno", "Berta"]},)",
      R"({"name": "Began", "kind": "number", "filled": 4, "samples": ["1101", "1120"]},)",
      R"({"name": "Ended", "kind": "number", "filled": 3, "samples": ["1120", "1151"]})");
  const Parsed parsed = ReadPartsAdded(PartsAddedVocab(open), "who reigned the longest?");
  for (const Measure& measure : parsed.choices.measures) {
    EXPECT_TRUE(measure.less.empty()) << parsed.Json().dump();
  }
  // A number named only "From" and "To" may be a distance as well as a year.
  const std::string stages = StrCat(
      R"({"name": "Name", "kind": "text", "distinct": 4, "filled": 4, "samples": ["Arno", "Berta"]},)",
      R"({"name": "From", "kind": "number", "filled": 4},)",
      R"({"name": "To", "kind": "number", "filled": 4})");
  const Parsed distances = ReadPartsAdded(PartsAddedVocab(stages), "who served the longest?");
  for (const Measure& measure : distances.choices.measures) {
    EXPECT_TRUE(measure.less.empty()) << distances.Json().dump();
  }
  // A name on two rows held its place twice: its longest stint or both together is not said.
  const std::string twice = StrCat(
      R"({"name": "Name", "kind": "text", "distinct": 3, "filled": 4, "samples": ["Arno", "Berta"]},)",
      R"({"name": "Began", "kind": "number", "filled": 4, "samples": ["1101", "1120"]},)",
      R"({"name": "Ended", "kind": "number", "filled": 4, "samples": ["1120", "1151"]})");
  const Parsed stints = ReadPartsAdded(PartsAddedVocab(twice), "who reigned the longest?");
  for (const Measure& measure : stints.choices.measures) {
    EXPECT_TRUE(measure.less.empty()) << stints.Json().dump();
  }
  // A life is from birth to death, not from a reign's first year to its last.
  const Parsed lived = ReadPartsAdded(vocab, "who lived the longest?");
  for (const Measure& measure : lived.choices.measures) {
    EXPECT_TRUE(measure.less.empty()) << lived.Json().dump();
  }
}

}  // namespace
}  // namespace ks::answer
