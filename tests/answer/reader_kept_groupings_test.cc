// Groupings that say nothing: a column kept to one value is let go of as a grouping beside the
// groups asked, or beside a count of rows. Places ranked as read, bounds read as one value,
// negations and counts of the kept column's own things stay unsure.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

// Death rates by population and age group; pumps by their use; singles by the chart they
// placed on.
constexpr const char* kKeptGroupingTables = R"([
  {"ref": "deaths", "rows": 8, "columns": [
    {"name": "population", "kind": "text", "distinct": 4, "filled": 8,
     "samples": ["Rural Male", "Rural Female", "Urban Male", "Urban Female"]},
    {"name": "age_group", "kind": "text", "distinct": 2, "filled": 8,
     "samples": ["50-54", "70-74"]},
    {"name": "death_rate", "kind": "number", "db_type": "DOUBLE", "distinct": 8, "filled": 8}]},
  {"ref": "pumps", "rows": 6, "columns": [
    {"name": "name", "kind": "text", "distinct": 6, "filled": 6,
     "samples": ["Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta"]},
    {"name": "typical_use", "kind": "text", "distinct": 3, "filled": 6,
     "samples": ["Space heating", "Hot water", "Low output temperature"]},
    {"name": "output_temperature", "kind": "number", "db_type": "BIGINT", "distinct": 6,
     "filled": 6}]},
  {"ref": "charts", "rows": 6, "columns": [
    {"name": "year", "kind": "number", "db_type": "BIGINT", "distinct": 3, "filled": 6},
    {"name": "single", "kind": "text", "distinct": 3, "filled": 6,
     "samples": ["Glow", "Rise", "Fall Away"]},
    {"name": "chart", "kind": "text", "distinct": 3, "filled": 6,
     "samples": ["Black Singles", "Hot 100", "Dance Club Songs"]},
    {"name": "position", "kind": "number", "db_type": "BIGINT", "distinct": 4, "filled": 6}]}
])";

const Vocab& KeptGroupingFile() {
  static const Vocab kFile = reader::VocabFromJson(nlohmann::json::parse(
      std::string(R"({"source_id": 9, "kind": "file", "engine": "duckdb", "tables": )") +
      kKeptGroupingTables + "}"));
  return kFile;
}

struct KeptGroupingCase {
  std::string question;
  // Empty for a question the reader must leave incomplete.
  std::string output;
  std::vector<std::string> measures, groupings, filters;
  std::vector<std::string> columns = {};
};

void ExpectKeptGroupings(const std::vector<KeptGroupingCase>& cases) {
  const Calendar calendar{.today = absl::CivilDay(2025, 6, 15)};
  for (const KeptGroupingCase& c : cases) {
    SCOPED_TRACE(c.question);
    const Parsed parsed = Parse(KeptGroupingFile(), c.question, calendar);
    if (c.output.empty()) {
      EXPECT_FALSE(parsed.complete) << parsed.choices.Json();
      continue;
    }
    ASSERT_TRUE(parsed.complete) << parsed.choices.Json();
    EXPECT_EQ(parsed.choices.output, c.output);
    EXPECT_EQ(testing::MeasureTexts(parsed.choices), c.measures);
    EXPECT_EQ(testing::GroupingTexts(parsed.choices), c.groupings);
    EXPECT_EQ(testing::FilterTexts(parsed.choices), c.filters);
    EXPECT_EQ(parsed.choices.columns, c.columns);
  }
}

// "group" of "population group" also names age_group, which the question keeps to one value:
// the groups asked are the populations. A count of the rows of one use is one figure.
TEST(KeptGroupings, OneValueIsNoGroup) {
  ExpectKeptGroupings({
      {"which population group has the highest death rate at ages 70-74?",
       "ranking",
       {"max(death_rate)"},
       {"population"},
       {"age_group = 70-74"}},
      {"what is the number of pumps whose typical use is low output temperature?",
       "number",
       {"count(*)"},
       {},
       {"typical_use = Low output temperature"}},
  });
}

// Where letting the kept column go would answer another question, it stays.
TEST(KeptGroupings, OtherQuestionsStayUnsure) {
  ExpectKeptGroupings({
      // The best place is the smallest: the total of places read here ranks the worst first.
      {"which single had the best position on the black singles chart?", ""},
      // The uses counted are the kept column's own: one use is hot water, on two rows.
      {"how many of the typical uses are hot water?", ""},
  });
}

}  // namespace
}  // namespace ks::answer
