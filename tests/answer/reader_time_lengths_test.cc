// The length of each row's time, its last edge less its first, over a table of reigns kept as
// plain "Start" and "End" years and a table of projects kept as start and end dates: asked of
// the rows on average, of the longest, of two named rows, and of one named row.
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
using testing::GroupingTexts;

Vocab TimeLengthsVocab(std::string_view ref, std::string_view columns) {
  return reader::VocabFromJson(nlohmann::json::parse(
      StrCat(R"({"source_id": 6, "kind": "file", "engine": "duckdb", "tables": [)", R"({"ref": ")",
             ref, R"(", "rows": 4, "columns": [)", columns, "]}]}")));
}

constexpr std::string_view kMonarchs =
    R"({"name": "monarch", "kind": "text", "distinct": 4, "filled": 4,
        "samples": ["Arno", "Berta", "Conrad", "Dagny"]},
       {"name": "house", "kind": "text", "distinct": 2, "filled": 4, "samples": ["Tudor", "York"]},
       {"name": "start", "kind": "number", "db_type": "BIGINT", "filled": 4, "least": 1101,
        "most": 1160, "samples": ["1101", "1120", "1151"]},
       {"name": "end", "kind": "number", "db_type": "BIGINT", "filled": 4, "least": 1120,
        "most": 1190, "samples": ["1120", "1151", "1160"]})";

constexpr std::string_view kProjects =
    R"({"name": "project", "kind": "text", "distinct": 4, "filled": 4,
        "samples": ["Alpha", "Beta", "Gamma", "Delta"]},
       {"name": "start_date", "kind": "date", "distinct": 4, "filled": 4,
        "samples": ["2021-01-04", "2021-02-01"]},
       {"name": "end_date", "kind": "date", "distinct": 4, "filled": 4,
        "samples": ["2021-03-15", "2021-02-20"]},
       {"name": "budget", "kind": "number", "filled": 4, "samples": ["12000", "5000"]})";

struct LengthCase {
  std::string_view columns;
  const char* question;
  // Empty where the length of the rows must not be read.
  std::string agg;
  std::vector<std::string> groupings = {};
  std::vector<std::string> filters = {};
  // "" for no top, else "asc" or "desc".
  std::string top = "";
};

TEST(TimeLengths, ReadsTheLastEdgeLessTheFirst) {
  const LengthCase cases[] = {
      // The rows as a whole.
      {kMonarchs, "on average, how many years did a reign last?", "avg"},
      {kMonarchs, "what was the average reign?", "avg"},
      {kProjects, "what is the average duration of a project?", "avg"},
      {kProjects, "on average, how long did a project last?", "avg"},
      {kMonarchs, "who reigned the longest?", "max", {"monarch"}, {}, "desc"},
      {kProjects, "which project took the longest?", "max", {"project"}, {}, "desc"},
      {kProjects, "which project lasted the shortest time?", "max", {"project"}, {}, "asc"},
      // Two named rows.
      {kMonarchs,
       "did arno or berta rule for longer?",
       "max",
       {"monarch"},
       {"monarch in Arno|Berta"},
       "desc"},
      {kMonarchs,
       "who reigned for a shorter time, conrad or dagny?",
       "max",
       {"monarch"},
       {"monarch in Conrad|Dagny"},
       "asc"},
      // One named row of dates, in days.
      {kProjects, "how long did alpha take?", "max", {}, {"project = Alpha"}},
      {kProjects, "how many days did beta last?", "max", {}, {"project = Beta"}},
      {kProjects, "what was the duration of gamma?", "max", {}, {"project = Gamma"}},
      // The length at an extreme, itself.
      {kMonarchs, "how long was the longest reign?", "max"},
      {kProjects, "how long did the shortest project take?", "min"},
      // The rows a condition keeps, added up where the question says so.
      {kMonarchs,
       "how many years did the tudor house reign in total?",
       "sum",
       {},
       {"house = Tudor"}},
      {kMonarchs, "what is the total length of the tudor reigns?", "sum", {}, {"house = Tudor"}},
  };
  for (const LengthCase& c : cases) {
    SCOPED_TRACE(c.question);
    const Parsed parsed =
        Parse(TimeLengthsVocab(c.columns == kProjects ? "t_projects" : "t_monarchs", c.columns),
              c.question, Calendar{.today = absl::CivilDay(2025, 6, 15)});
    ASSERT_TRUE(parsed.complete) << parsed.Json().dump();
    ASSERT_EQ(parsed.choices.measures.size(), 1u) << parsed.Json().dump();
    const Measure& measure = parsed.choices.measures.front();
    const bool dates = c.columns == kProjects;
    EXPECT_EQ(measure.column, dates ? "end_date" : "end");
    EXPECT_EQ(measure.less, dates ? "start_date" : "start");
    EXPECT_EQ(measure.agg, c.agg);
    EXPECT_EQ(GroupingTexts(parsed.choices), c.groupings);
    EXPECT_EQ(FilterTexts(parsed.choices), c.filters);
    ASSERT_EQ(parsed.choices.top.has_value(), !c.top.empty()) << parsed.Json().dump();
    if (parsed.choices.top) EXPECT_EQ(parsed.choices.top->asc, c.top == "asc");
  }
}

TEST(TimeLengths, LeavesTheQuestionWhereTheLengthIsNotWhatIsAsked) {
  // Plain "Start" and "End" numbers that reach below any year may be distances.
  const std::string stages = R"({"name": "stage", "kind": "text", "distinct": 4, "filled": 4,
        "samples": ["Hill", "Ridge", "Vale", "Ford"]},
       {"name": "start", "kind": "number", "db_type": "BIGINT", "filled": 4, "least": 0,
        "most": 1160, "samples": ["0", "120", "1151"]},
       {"name": "end", "kind": "number", "db_type": "BIGINT", "filled": 4, "least": 120,
        "most": 1190, "samples": ["120", "1151", "1190"]})";
  const struct {
    std::string_view columns;
    const char* question;
  } cases[] = {
      // A unit the edges are not kept in.
      {kProjects, "how many years did beta last?"},
      // A figure of its own asked of the rows.
      {kProjects, "what is the average budget?"},
      {kProjects, "on average, how many projects are there?"},
      // Another word about the rows is left to other readings.
      {kProjects, "which project took the longest to get funded?"},
      {kMonarchs, "did arno or berta rule for longer in the north?"},
      // Rows kept by a condition are not one length unless they are added.
      {kMonarchs, "how many years did the tudor house reign?"},
      {stages, "which stage ran the longest?"},
      {stages, "what is the average length of a stage?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    const Parsed parsed =
        Parse(TimeLengthsVocab(c.columns == kProjects ? "t_projects" : "t_monarchs", c.columns),
              c.question, Calendar{.today = absl::CivilDay(2025, 6, 15)});
    for (const Measure& measure : parsed.choices.measures) {
      EXPECT_TRUE(measure.less.empty()) << parsed.Json().dump();
    }
  }
}

}  // namespace
}  // namespace ks::answer
