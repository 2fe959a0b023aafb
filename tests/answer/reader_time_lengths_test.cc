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

constexpr std::string_view kCoaches =
    R"({"name": "Coach", "kind": "text", "distinct": 4, "filled": 4,
        "samples": ["Ray Lund", "Sam Ortiz", "Tim Bray", "Lee Corr"]},
       {"name": "Team", "kind": "text", "distinct": 2, "filled": 4, "samples": ["Hawks", "Owls"]},
       {"name": "Years", "kind": "text", "distinct": 4, "filled": 4,
        "samples": ["1954–1965", "1966–1970", "1970–1984", "1984–1990"]})";

// The table's name, so that its noun reads as the rows ("a project").
std::string_view RefOf(std::string_view columns) {
  if (columns == kProjects) return "t_projects";
  if (columns == kCoaches) return "t_coaches";
  return "t_monarchs";
}

// "end-start" for a measure of one column less another, "span(Years)" for the span of a cell.
std::string FigureText(const Measure& measure) {
  if (!measure.less.empty()) return StrCat(measure.column, "-", measure.less);
  if (!measure.pair.empty()) return StrCat(measure.pair, "(", measure.column, ")");
  return measure.column;
}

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
      // A cell of two years a row ("1954–1965") is the row's length.
      {kCoaches, "who coached the longest?", "max", {"Coach"}, {}, "desc"},
      {kCoaches, "on average, how many years did a coach serve?", "avg"},
      {kCoaches, "how many years did tim bray coach?", "max", {}, {"Coach = Tim Bray"}},
      {kCoaches, "how many years did the owls coaches serve in total?", "sum", {}, {"Team = Owls"}},
  };
  for (const LengthCase& c : cases) {
    SCOPED_TRACE(c.question);
    const Parsed parsed = Parse(TimeLengthsVocab(RefOf(c.columns), c.columns), c.question,
                                Calendar{.today = absl::CivilDay(2025, 6, 15)});
    ASSERT_TRUE(parsed.complete) << parsed.Json().dump();
    ASSERT_EQ(parsed.choices.measures.size(), 1u) << parsed.Json().dump();
    const Measure& measure = parsed.choices.measures.front();
    const char* figure = c.columns == kProjects  ? "end_date-start_date"
                         : c.columns == kCoaches ? "span(Years)"
                                                 : "end-start";
    EXPECT_EQ(FigureText(measure), figure);
    EXPECT_EQ(measure.agg, c.agg);
    EXPECT_EQ(GroupingTexts(parsed.choices), c.groupings);
    EXPECT_EQ(FilterTexts(parsed.choices), c.filters);
    ASSERT_EQ(parsed.choices.top.has_value(), !c.top.empty()) << parsed.Json().dump();
    if (parsed.choices.top) {
      EXPECT_EQ(parsed.choices.top->asc, c.top == "asc");
    }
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
  // A span column not every cell of which was sampled may hold an open span ("2009–").
  const std::string unseen = R"({"name": "Coach", "kind": "text", "distinct": 4, "filled": 4,
        "samples": ["Ray Lund", "Sam Ortiz", "Tim Bray", "Lee Corr"]},
       {"name": "Years", "kind": "text", "distinct": 4, "filled": 4,
        "samples": ["1954–1965", "1966–1970", "1970–1984"]})";
  const std::string with_duration =
      StrCat(kCoaches, R"(, {"name": "Duration", "kind": "text", "distinct": 4, "filled": 4})");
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
      // A noun that names another column asks for its groups, not the rows.
      {kMonarchs, "on average, how long did a house reign?"},
      {kMonarchs, "which house reigned the longest?"},
      {kMonarchs, "which house had the longest reign?"},
      // Rows kept by a condition are not one length unless they are added.
      {kMonarchs, "how many years did the tudor house reign?"},
      {stages, "which stage ran the longest?"},
      {stages, "what is the average length of a stage?"},
      {unseen, "who coached the longest?"},
      // Another column that holds a length may be the one asked.
      {with_duration, "who coached the longest?"},
      {unseen, "on average, how many years did a coach serve?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    const Parsed parsed = Parse(TimeLengthsVocab(RefOf(c.columns), c.columns), c.question,
                                Calendar{.today = absl::CivilDay(2025, 6, 15)});
    for (const Measure& measure : parsed.choices.measures) {
      EXPECT_TRUE(measure.less.empty()) << parsed.Json().dump();
      EXPECT_NE(measure.pair, "span") << parsed.Json().dump();
    }
  }
}

// "Runs the longest", "lasts the shortest time" over a column of durations restate the
// superlative; over a figure that is no duration the verb is left.
TEST(TimeLengths, LastingVerbsRestateTheSuperlativeOfADuration) {
  const std::string films = R"({"name": "title", "kind": "text", "distinct": 4, "filled": 4,
        "samples": ["Lone Pine", "Glass River", "The Ember", "Quiet Harbor"]},
       {"name": "runtime", "kind": "number", "filled": 4, "samples": ["112", "95", "134"]},
       {"name": "budget", "kind": "number", "filled": 4, "samples": ["12", "40", "7"]})";
  const struct {
    const char* question;
    bool complete;
  } cases[] = {
      {"which film runs the longest?", true},
      {"which film lasts the shortest time?", true},
      {"which film ran the longest budget?", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    const Parsed parsed = Parse(TimeLengthsVocab("t_films", films), c.question,
                                Calendar{.today = absl::CivilDay(2025, 6, 15)});
    EXPECT_EQ(parsed.complete, c.complete) << parsed.Json().dump();
    if (!c.complete) continue;
    ASSERT_EQ(parsed.choices.measures.size(), 1u) << parsed.Json().dump();
    EXPECT_EQ(parsed.choices.measures.front().column, "runtime");
  }
}

// "Between the first and last season" over a table kept by year: the latest year less the
// earliest, over the rows kept; "the last year" there is the table's, not the year before today.
TEST(TimeLengths, ReadsTheYearsFromTheFirstRowToTheLast) {
  const std::string seasons = R"({"name": "year", "kind": "number", "db_type": "BIGINT",
        "distinct": 4, "filled": 4, "samples": ["2008", "2009", "2011", "2013"]},
       {"name": "team", "kind": "text", "distinct": 2, "filled": 4, "samples": ["Owls", "Hawks"]},
       {"name": "wins", "kind": "number", "filled": 4, "samples": ["10", "12", "8", "9"]})";
  const struct {
    const char* question;
    std::vector<std::string> filters;
    bool read;
  } cases[] = {
      {"how many years are there between the first and last season?", {}, true},
      {"how many years between the first and the last year?", {}, true},
      {"how long is it from the first year to the last?", {}, true},
      {"how many years are there between the first and last owls season?", {"team = Owls"}, true},
      // A figure between them, two different nouns, or a noun that names neither.
      {"how many years were there between the first and last owls win?", {"team = Owls"}, false},
      {"how many years are there between the first season and the last record?", {}, false},
      {"how many years are there between the first and last coach?", {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    const Parsed parsed = Parse(TimeLengthsVocab("t_seasons", seasons), c.question,
                                Calendar{.today = absl::CivilDay(2025, 6, 15)});
    if (!c.read) {
      EXPECT_NE(parsed.choices.output, "difference") << parsed.Json().dump();
      continue;
    }
    ASSERT_TRUE(parsed.complete) << parsed.Json().dump();
    EXPECT_EQ(testing::MeasureTexts(parsed.choices),
              (std::vector<std::string>{"max(year)", "min(year)"}));
    EXPECT_EQ(parsed.choices.output, "difference");
    EXPECT_EQ(FilterTexts(parsed.choices), c.filters);
    EXPECT_FALSE(parsed.choices.period.has_value()) << parsed.Json().dump();
  }
}

}  // namespace
}  // namespace ks::answer
