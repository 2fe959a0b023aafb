// Two values of one column set against each other in a yes-or-no opening ("were there more
// homicides or shootings?", "does california or florida have more airports?"): each value's rows
// form a group, ranked by the figure asked, the winner on top. The values may be said as the
// things counted, in the plural, after a joining word said again ("during approach or during
// climb"), or in words the reading took for a code ("california" for CA).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

using testing::FilterTexts;
using testing::GroupingTexts;
using testing::MeasureTexts;
using testing::TopText;

// Incidents, many to a type and a phase; a case number on each row.
Vocab IncidentGroups() {
  return reader::VocabFromJson(nlohmann::json::parse(R"({
    "source_id": 21,
    "tables": [
      {"ref": "incidents", "rows": 40, "columns": [
        {"name": "Case", "kind": "text", "distinct": 40, "filled": 40,
         "samples": ["C-101", "C-102", "C-103"]},
        {"name": "Type", "kind": "text", "distinct": 3, "filled": 40,
         "samples": ["Homicide", "Shooting", "Accident"]},
        {"name": "Phase", "kind": "text", "distinct": 3, "filled": 40,
         "samples": ["Approach", "Climb", "Landing"]}]}]})"));
}

// A tally: each row stands for Count people of one sex in one year.
Vocab WorkerTallies() {
  return reader::VocabFromJson(nlohmann::json::parse(R"({
    "source_id": 22,
    "tables": [
      {"ref": "workers", "rows": 20, "columns": [
        {"name": "Sex", "kind": "text", "distinct": 2, "filled": 20, "samples": ["men", "women"]},
        {"name": "Year", "kind": "number", "distinct": 10, "filled": 20},
        {"name": "Count", "kind": "number"}]}]})"));
}

// Fields kept by state code.
Vocab FieldsByState() {
  return reader::VocabFromJson(nlohmann::json::parse(R"({
    "source_id": 23,
    "tables": [
      {"ref": "airfields", "rows": 30, "columns": [
        {"name": "Code", "kind": "text", "distinct": 30, "filled": 30,
         "samples": ["00A", "00B", "00C"]},
        {"name": "State", "kind": "text", "distinct": 3, "filled": 30,
         "samples": ["CA", "FL", "TX"]}]}]})"));
}

// One row per title: two titles' rows would always tie.
Vocab OneRowPerTitle() {
  return reader::VocabFromJson(nlohmann::json::parse(R"({
    "source_id": 24,
    "tables": [
      {"ref": "titles", "rows": 3, "columns": [
        {"name": "Title", "kind": "text", "distinct": 3, "filled": 3,
         "samples": ["Blue Hour", "Cold Sun", "Dry Land"]},
        {"name": "Genre", "kind": "text", "distinct": 2, "filled": 3,
         "samples": ["Drama", "Comedy"]}]}]})"));
}

Parsed ReadValueGroups(const Vocab& vocab, std::string_view question) {
  const Calendar calendar{.today = absl::CivilDay(2025, 6, 15)};
  return Parse(vocab, question, calendar);
}

TEST(ValueGroupsOfTwo, RanksTheGroupsOfTwoValues) {
  static const Vocab kIncidents = IncidentGroups();
  static const Vocab kTallies = WorkerTallies();
  static const Vocab kFields = FieldsByState();
  struct Case {
    const Vocab* vocab;
    const char* question;
    const char* measure;
    const char* filter;
    const char* grouping;
    const char* top;
  };
  const Case cases[] = {
      // The values themselves counted, in the plural.
      {&kIncidents, "were there more homicides or shootings?", "count(*)",
       "Type in Homicide|Shooting", "Type", "1"},
      {&kIncidents, "were there fewer homicides or accidents?", "count(*)",
       "Type in Homicide|Accident", "Type", "1 asc"},
      // The joining word said again before the second value.
      {&kIncidents, "were there more incidents during approach or during climb?", "count(*)",
       "Phase in Approach|Climb", "Phase", "1"},
      // A tally's rows stand for their count.
      {&kTallies, "were there more men or women?", "sum(Count)", "Sex in men|women", "Sex", "1"},
      // Place names read as the codes the column holds.
      {&kFields, "does california or florida have more airfields?", "count(*)", "State in CA|FL",
       "State", "1"},
      {&kFields, "does texas or florida have fewer airfields?", "count(*)", "State in TX|FL",
       "State", "1 asc"},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadValueGroups(*c.vocab, c.question);
    EXPECT_TRUE(parsed.complete) << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(parsed.choices.output, "ranking") << c.question;
    EXPECT_EQ(MeasureTexts(parsed.choices), std::vector<std::string>{c.measure}) << c.question;
    EXPECT_EQ(FilterTexts(parsed.choices), std::vector<std::string>{c.filter}) << c.question;
    EXPECT_EQ(GroupingTexts(parsed.choices), std::vector<std::string>{c.grouping}) << c.question;
    EXPECT_EQ(TopText(parsed.choices), c.top) << c.question;
  }
}

// Animals weighed, many to a species and a sex.
Vocab AnimalsWeighed() {
  return reader::VocabFromJson(nlohmann::json::parse(R"({
    "source_id": 25,
    "tables": [
      {"ref": "animals", "rows": 30, "columns": [
        {"name": "Species", "kind": "text", "distinct": 3, "filled": 30,
         "samples": ["Fox", "Owl", "Hare"]},
        {"name": "Sex", "kind": "text", "distinct": 2, "filled": 30, "samples": ["male", "female"]},
        {"name": "Mass", "kind": "number"},
        {"name": "Litters", "kind": "number"}]}]})"));
}

// An average the question names is each value's own, also among the rows other conditions
// keep; the top is then named only when both values have one. Counts and totals need no such
// demand: a value with no rows has none of them.
TEST(ValueGroupsOfTwo, AveragesNeedBothValuesHeld) {
  static const Vocab kAnimals = AnimalsWeighed();
  struct Case {
    const char* question;
    const char* measure;
    std::vector<std::string> filters;
    bool each_held;
  };
  const Case cases[] = {
      {"do male or female foxes have a higher average mass?",
       "avg(Mass)",
       {"Sex in male|female", "Species = Fox"},
       true},
      {"do male or female animals have a lower average mass?",
       "avg(Mass)",
       {"Sex in male|female"},
       true},
      {"were there more male or female foxes?",
       "count(*)",
       {"Sex in male|female", "Species = Fox"},
       false},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadValueGroups(kAnimals, c.question);
    EXPECT_TRUE(parsed.complete) << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(parsed.choices.output, "ranking") << c.question;
    EXPECT_EQ(MeasureTexts(parsed.choices), std::vector<std::string>{c.measure}) << c.question;
    EXPECT_EQ(FilterTexts(parsed.choices), c.filters) << c.question;
    ASSERT_TRUE(parsed.choices.top.has_value()) << c.question;
    EXPECT_EQ(parsed.choices.top->each_held, c.each_held) << c.question;
  }
}

// Candidates of two parties, each with the cash held at the end of the period.
Vocab CandidatesCash() {
  return reader::VocabFromJson(nlohmann::json::parse(R"({
    "source_id": 26,
    "tables": [
      {"ref": "candidates", "rows": 30, "columns": [
        {"name": "Candidate", "kind": "text", "distinct": 30, "filled": 30,
         "samples": ["Ann Lee", "Bea Moss", "Cara Diaz"]},
        {"name": "Party", "kind": "text", "distinct": 2, "filled": 30, "samples": ["DEM", "REP"]},
        {"name": "Ending Cash", "kind": "number"}]}]})"));
}

// A level (cash held) is summed over each value's rows only when the question asks for the
// total: its bare sum over many rows is no figure of the value.
TEST(ValueGroupsOfTwo, SumsALevelOnlyWhenATotalIsAsked) {
  static const Vocab kCandidates = CandidatesCash();
  const Parsed total =
      ReadValueGroups(kCandidates, "did dem or rep have more ending cash in total?");
  EXPECT_TRUE(total.complete) << total.Json().dump();
  EXPECT_EQ(total.choices.output, "ranking");
  EXPECT_EQ(MeasureTexts(total.choices), std::vector<std::string>{"sum(Ending Cash)"});
  EXPECT_EQ(GroupingTexts(total.choices), std::vector<std::string>{"Party"});
  const Parsed bare = ReadValueGroups(kCandidates, "did dem or rep have more ending cash?");
  EXPECT_FALSE(bare.complete && bare.choices.output == "ranking") << bare.Json().dump();
}

// No ranking where each value stands on one row (a tie whatever the data), where both ways are
// said, or where the values are set against a third with "than".
TEST(ValueGroupsOfTwo, LeavesOtherQuestionsUnranked) {
  static const Vocab kIncidents = IncidentGroups();
  static const Vocab kTitles = OneRowPerTitle();
  struct Case {
    const Vocab* vocab;
    const char* question;
  };
  const Case cases[] = {
      {&kTitles, "were there more blue hours or cold suns?"},
      {&kIncidents, "were there more or fewer homicides or shootings?"},
      {&kIncidents, "were there more homicides or shootings than accidents?"},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadValueGroups(*c.vocab, c.question);
    EXPECT_FALSE(parsed.complete && parsed.choices.output == "ranking")
        << c.question << " " << parsed.Json().dump();
  }
}

}  // namespace
}  // namespace ks::answer
