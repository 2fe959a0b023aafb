// Two named rows set against each other: by a standing said alone ("is A above B") over the
// table's one place column, by a "before or after" over the table's one year, over a published
// measure, by a better time, and offered as "of A and B".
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

// A ranked list of counties with one place column; the same counties without one; a list with
// two place columns; boats with one launch year; shows with two years.
Vocab Lists() {
  return reader::VocabFromJson(nlohmann::json::parse(R"({
    "source_id": 5,
    "tables": [
      {"ref": "ranked", "rows": 3, "columns": [
        {"name": "Rank", "kind": "number"},
        {"name": "County", "kind": "text", "samples": ["Lincoln", "Toole", "Custer"]},
        {"name": "Population", "kind": "number", "role": "measure"}]},
      {"ref": "unranked", "rows": 3, "columns": [
        {"name": "Town", "kind": "text", "samples": ["Ashby", "Brill", "Corfe"]},
        {"name": "Population", "kind": "number", "role": "measure"}]},
      {"ref": "two_places", "rows": 3, "columns": [
        {"name": "Rider", "kind": "text", "samples": ["Mora", "Vidal", "Ruiz"]},
        {"name": "Stage position", "kind": "number"},
        {"name": "Overall position", "kind": "number"}]},
      {"ref": "boats", "rows": 3, "columns": [
        {"name": "Yacht", "kind": "text", "samples": ["Zen", "Knee Deep", "Salt Spray"]},
        {"name": "Skipper", "kind": "text", "samples": ["Ed Lowe", "Ann Pike", "Joe Rudd"]},
        {"name": "Launch year", "kind": "number"}]},
      {"ref": "shows", "rows": 3, "columns": [
        {"name": "Show", "kind": "text", "samples": ["Nightline", "Dayside", "Rooftop"]},
        {"name": "First year", "kind": "number"},
        {"name": "Last year", "kind": "number"}]}]})"));
}

Parsed ReadList(std::string_view question) {
  static const Vocab kLists = Lists();
  return Parse(kLists, question, Calendar{.today = absl::CivilDay(2025, 6, 15)});
}

// The place decides: the smaller stands higher, and each name's figure is its one cell.
TEST(StandingOfTwo, ReadsThePlaceColumnWhenNoFigureIsNamed) {
  struct Case {
    const char* question;
    const char* output;
    const char* filter;
    const char* top;
  };
  const Case cases[] = {
      {"is Lincoln above Toole on the chart?", "yes_no", "County in Lincoln|Toole", "1 asc"},
      {"is toole below lincoln", "yes_no", "County in Toole|Lincoln", "1"},
      {"is Custer ahead of Lincoln in the rankings?", "yes_no", "County in Custer|Lincoln",
       "1 asc"},
      {"was Lincoln above or below Toole?", "above_or_below", "County in Lincoln|Toole", "1 asc"},
      {"who is higher on the list, Lincoln or Toole?", "ranking", "County in Lincoln|Toole",
       "1 asc"},
      {"which county is lower in the table, Custer or Toole", "ranking", "County in Custer|Toole",
       "1"},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadList(c.question);
    EXPECT_TRUE(parsed.complete) << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(parsed.choices.output, c.output) << c.question;
    EXPECT_EQ(MeasureTexts(parsed.choices), std::vector<std::string>{"max(Rank)"}) << c.question;
    EXPECT_EQ(GroupingTexts(parsed.choices), std::vector<std::string>{"County"}) << c.question;
    EXPECT_EQ(FilterTexts(parsed.choices), std::vector<std::string>{c.filter}) << c.question;
    EXPECT_EQ(TopText(parsed.choices), c.top) << c.question;
  }
}

TEST(StandingOfTwo, DeclinesWhatItCannotBeSureOf) {
  const char* const cases[] = {
      "is Ashby above Brill on the list?",  // no place column: the file's order is not kept
      "is Mora ahead of Vidal",             // two place columns
      "is Lincoln higher than Toole",       // "higher" alone may be the population
      "was Lincoln above or below Toole and Custer?",  // set against two
  };
  for (const char* question : cases) {
    const Parsed parsed = ReadList(question);
    EXPECT_FALSE(parsed.complete) << question << " " << parsed.Json().dump();
  }
}

// "Before" answers when the first named came first; the two keep the order they were named in.
TEST(BeforeOrAfterOfTwo, SetsTheTwoRowsAgainstEachOtherByTheirYear) {
  struct Case {
    const char* question;
    const char* filter;
  };
  const Case cases[] = {
      {"was the Zen launched before or after the Knee Deep?", "Yacht in Zen|Knee Deep"},
      {"was knee deep launched after or before zen", "Yacht in Knee Deep|Zen"},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadList(c.question);
    EXPECT_TRUE(parsed.complete) << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(parsed.choices.output, "before_or_after") << c.question;
    EXPECT_EQ(MeasureTexts(parsed.choices), std::vector<std::string>{"min(Launch year)"})
        << c.question;
    EXPECT_EQ(GroupingTexts(parsed.choices), std::vector<std::string>{"Yacht"}) << c.question;
    EXPECT_EQ(FilterTexts(parsed.choices), std::vector<std::string>{c.filter}) << c.question;
    EXPECT_EQ(TopText(parsed.choices), "1 asc") << c.question;
  }
}

TEST(BeforeOrAfterOfTwo, DeclinesWhatItCannotBeSureOf) {
  const char* const cases[] = {
      "did Nightline start before or after Dayside",       // two years to go by
      "did Zen finish before or after Knee Deep",          // a finish is a place, and there is none
      "was Zen launched before or after Ann Pike",         // the two stand in different columns
      "was Zen launched earlier or later than Knee Deep",  // answered only as before or after
  };
  for (const char* question : cases) {
    const Parsed parsed = ReadList(question);
    EXPECT_FALSE(parsed.complete) << question << " " << parsed.Json().dump();
  }
}

// Match results with many rows per team and a published measure of points.
Vocab Published() {
  return reader::VocabFromJson(nlohmann::json::parse(R"({
    "source_id": 6,
    "tables": [
      {"ref": "matches", "rows": 12, "columns": [
        {"name": "Team", "kind": "text", "samples": ["Lions", "Hawks", "Bears"]},
        {"name": "Venue", "kind": "text", "samples": ["Home", "Away"]},
        {"name": "Goals for", "kind": "number", "role": "measure"}]}],
    "measures": [{"id": 7, "name": "League points", "table": "matches",
                  "synonyms": ["points"]}]})"));
}

Parsed ReadPublished(std::string_view question) {
  static const Vocab kPublished = Published();
  return Parse(kPublished, question, Calendar{.today = absl::CivilDay(2025, 6, 15)});
}

// A published measure is worked out over the rows each name picks, however many.
TEST(WhichOfTwo, SetsTwoNamesAgainstEachOtherOnAPublishedMeasure) {
  struct Case {
    const char* question;
    const char* output;
    const char* top;
  };
  const Case cases[] = {
      {"which team has more points, Lions or Hawks?", "ranking", "1"},
      {"who had fewer points: Bears or Lions", "ranking", "1 asc"},
      {"did the Lions get more points than the Hawks?", "yes_no", "1"},
      {"how many more points did Hawks get than Bears", "difference", "1"},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadPublished(c.question);
    EXPECT_TRUE(parsed.complete) << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(parsed.choices.output, c.output) << c.question;
    EXPECT_EQ(MeasureTexts(parsed.choices), std::vector<std::string>{"#7"}) << c.question;
    EXPECT_EQ(GroupingTexts(parsed.choices), std::vector<std::string>{"Team"}) << c.question;
    EXPECT_EQ(TopText(parsed.choices), c.top) << c.question;
  }
  // The fewer of two kept to some of their rows: one with none left would have no figure, and
  // the other would be named.
  const Parsed kept = ReadPublished("which team had fewer points at home, Lions or Hawks?");
  EXPECT_FALSE(kept.complete) << kept.Json().dump();
  EXPECT_TRUE(ReadPublished("which team had more points at home, Lions or Hawks?").complete);
}

// A heat with one row per athlete, a time in seconds and a score.
Vocab Heat() {
  return reader::VocabFromJson(nlohmann::json::parse(R"({
    "source_id": 7,
    "tables": [
      {"ref": "heat", "rows": 3, "columns": [
        {"name": "Athlete", "kind": "text", "samples": ["Ada Berg", "Lia Moss", "Una Holt"],
         "distinct": 3, "filled": 3},
        {"name": "Time", "kind": "number", "role": "measure"},
        {"name": "Style score", "kind": "number", "role": "measure"}]}]})"));
}

Parsed ReadHeat(std::string_view question) {
  static const Vocab kHeat = Heat();
  return Parse(kHeat, question, Calendar{.today = absl::CivilDay(2025, 6, 15)});
}

// A better time is a shorter one.
TEST(WhichOfTwo, ReadsABetterTimeAsTheShorter) {
  struct Case {
    const char* question;
    const char* output;
  };
  const Case cases[] = {
      {"who had a better time, Ada Berg or Lia Moss?", "ranking"},
      {"did Lia Moss have a better time than Una Holt", "yes_no"},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadHeat(c.question);
    EXPECT_TRUE(parsed.complete) << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(parsed.choices.output, c.output) << c.question;
    EXPECT_EQ(MeasureTexts(parsed.choices), std::vector<std::string>{"sum(Time)"}) << c.question;
    EXPECT_EQ(TopText(parsed.choices), "1 asc") << c.question;
  }
  const char* const declined[] = {
      "who had the worse time, Ada Berg or Lia Moss",        // one without a time would win
      "who had a better style score, Ada Berg or Lia Moss",  // better is no time here
  };
  for (const char* question : declined) {
    const Parsed parsed = ReadHeat(question);
    EXPECT_FALSE(parsed.complete) << question << " " << parsed.Json().dump();
  }
}

// "Of A and B, which ..." and "which of A and B ..." offer the two as a choice, as "between"
// does; a figure of both ("the total time of A and B") is no choice.
TEST(WhichOfTwo, ReadsTheTwoOfferedWithOf) {
  for (const char* question : {"of Ada Berg and Lia Moss, which had a better time?",
                               "which of Una Holt and Ada Berg had a better time"}) {
    const Parsed parsed = ReadHeat(question);
    EXPECT_TRUE(parsed.complete) << question << " " << parsed.Json().dump();
    EXPECT_EQ(parsed.choices.output, "ranking") << question;
    EXPECT_EQ(GroupingTexts(parsed.choices), std::vector<std::string>{"Athlete"}) << question;
    EXPECT_EQ(TopText(parsed.choices), "1 asc") << question;
  }
  const Parsed both = ReadHeat("what is the total time of Ada Berg and Lia Moss");
  EXPECT_NE(both.choices.output, "ranking") << both.Json().dump();
}

}  // namespace
}  // namespace ks::answer
