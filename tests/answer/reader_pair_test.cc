// Two named things set against each other: "which ... A or B" ranks the two rows they pick;
// anything less certain, and a single total over things being compared, is declined.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_standings.h"
#include "answer/reader_text.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

using testing::FilterTexts;
using testing::GroupingTexts;
using testing::TopText;

// A medal table with one row per nation; a fixtures table where a team has many rows; Chile
// is both a nation and a host.
Vocab Medals() {
  return reader::VocabFromJson(nlohmann::json::parse(R"({
    "source_id": 3,
    "tables": [
      {"ref": "medals", "rows": 4, "columns": [
        {"name": "Nation", "kind": "text", "samples": ["Japan", "Iran", "Chile", "Kenya"]},
        {"name": "Host", "kind": "text", "samples": ["Chile", "Peru"]},
        {"name": "Gold", "kind": "number", "role": "measure"},
        {"name": "Silver", "kind": "number", "role": "measure"}]},
      {"ref": "games", "rows": 9, "columns": [
        {"name": "Team", "kind": "text", "samples": ["Lions", "Hawks"]},
        {"name": "Goals", "kind": "number", "role": "measure"}]}]})"));
}

Parsed ReadPair(std::string_view question) {
  static const Vocab kMedals = Medals();
  return Parse(kMedals, question, Calendar{.today = absl::CivilDay(2025, 6, 15)});
}

TEST(WhichOfTwo, RanksTheTwoRowsTheNamesPick) {
  struct Case {
    const char* question;
    const char* top;
  };
  const Case cases[] = {
      {"which nation had more gold, Japan or Iran?", "1"},
      {"Who had fewer silver: Iran or Japan", "1 asc"},
      {"which had the higher gold, japan or kenya", "1"},
      // "A or B" offers the choice without "which"; of two, the most is the more.
      {"does Japan or Iran have the more gold medals", "1"},
      {"Japan or Kenya had the most silver", "1"},
      {"who has the least gold, Kenya, or Iran?", "1 asc"},
      // What the figure counts, said beside it, once the two rows are read.
      {"which nation won more silver awards, Japan or Iran?", "1"},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadPair(c.question);
    EXPECT_TRUE(parsed.complete) << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(GroupingTexts(parsed.choices), std::vector<std::string>{"Nation"}) << c.question;
    EXPECT_EQ(TopText(parsed.choices), c.top) << c.question;
    EXPECT_EQ(parsed.choices.output, "ranking") << c.question;
    ASSERT_EQ(FilterTexts(parsed.choices).size(), 1u) << c.question;
    EXPECT_TRUE(FilterTexts(parsed.choices).front().starts_with("Nation in ")) << c.question;
  }
}

TEST(WhichOfTwo, DeclinesWhatItCannotBeSureOf) {
  const char* const cases[] = {
      "which nation won more gold, Japan or Chile",  // Chile is also a host
      "which nation won more gold awards, Japan or Chile",
      "which team scored more goals, Lions or Hawks",       // many rows per team
      "which nation won more or less gold, Japan or Iran",  // no one direction
      "which nation won gold, Japan or Iran",               // no direction at all
      "did Japan or Iran win gold",                         // no direction at all
      "does Japan have more gold or Iran more silver",      // the two not offered as a choice
      "is Japan or Iran higher in gold than Kenya",         // set against a third
  };
  for (const char* question : cases) EXPECT_FALSE(ReadPair(question).complete) << question;
}

// A film list with one row per film and a year; a list of people with a birth year and an age;
// a list of shows with two year columns.
Vocab Dated() {
  return reader::VocabFromJson(nlohmann::json::parse(R"({
    "source_id": 4,
    "tables": [
      {"ref": "films", "rows": 3, "columns": [
        {"name": "Film", "kind": "text", "samples": ["Sukran", "Kedi", "Dhool"]},
        {"name": "Year", "kind": "number"},
        {"name": "Role", "kind": "text", "samples": ["Ravi", "Vasu", "Arjun"]}]},
      {"ref": "players", "rows": 3, "columns": [
        {"name": "Club", "kind": "text", "samples": ["Rovers", "Athletic", "Millside"]},
        {"name": "Year founded", "kind": "number"},
        {"name": "Average age", "kind": "number"}]},
      {"ref": "shows", "rows": 3, "columns": [
        {"name": "Show", "kind": "text", "samples": ["Nightline", "Dayside", "Rooftop"]},
        {"name": "First year", "kind": "number"},
        {"name": "Last year", "kind": "number"}]}]})"));
}

Parsed ReadDated(std::string_view question) {
  static const Vocab kDated = Dated();
  return Parse(kDated, question, Calendar{.today = absl::CivilDay(2025, 6, 15)});
}

// "Which is older, A or B" ranks the two rows by the table's one year, the earlier on top.
TEST(WhichOfTwoInTime, RanksTheTwoRowsByTheirYear) {
  struct Case {
    const char* question;
    const char* agg;
    const char* top;
  };
  const Case cases[] = {
      {"which film is older, sukran or kedi?", "min", "1 asc"},
      {"Kedi or Dhool, which came first?", "min", "1 asc"},
      {"which film is newer, Dhool or Sukran", "max", "1"},
      {"which one is more recent, sukran or the kedi", "max", "1"},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadDated(c.question);
    EXPECT_TRUE(parsed.complete) << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(GroupingTexts(parsed.choices), std::vector<std::string>{"Film"}) << c.question;
    ASSERT_EQ(parsed.choices.measures.size(), 1u) << c.question;
    EXPECT_EQ(parsed.choices.measures.front().column, "Year") << c.question;
    EXPECT_EQ(parsed.choices.measures.front().agg, c.agg) << c.question;
    EXPECT_EQ(TopText(parsed.choices), c.top) << c.question;
    ASSERT_EQ(FilterTexts(parsed.choices).size(), 1u) << c.question;
    EXPECT_TRUE(FilterTexts(parsed.choices).front().starts_with("Film in ")) << c.question;
  }
}

TEST(WhichOfTwoInTime, DeclinesWhatItCannotBeSureOf) {
  const char* const cases[] = {
      "which club is older, Rovers or Athletic",       // the age figure may be meant
      "which show is older, Nightline or Dayside",     // two years to rank by
      "which film is older or newer, Sukran or Kedi",  // both ways
      "is Sukran older than Kedi and Dhool",           // no choice of two offered
      "which film is older, Sukran or the Ravi role",  // the two stand in different columns
  };
  for (const char* question : cases) EXPECT_FALSE(ReadDated(question).complete) << question;
}

// The gap between two named rows: the pair filter keeps the order the question names them in,
// and the top says which way round the gap is taken (none: either way).
TEST(GapOfTwo, ReadsTheGapBetweenTheTwoRows) {
  struct Case {
    const char* question;
    const char* filter;
    const char* top;
  };
  const Case cases[] = {
      {"difference in gold between Japan and Iran", "Nation in Japan|Iran", ""},
      {"what is the difference in silver between Iran and Japan?", "Nation in Iran|Japan", ""},
      {"how many more gold did Iran win than Japan", "Nation in Iran|Japan", "1"},
      {"How many fewer silver did Kenya get than Japan", "Nation in Kenya|Japan", "1 asc"},
      {"how many more gold awards did Iran win than Japan", "Nation in Iran|Japan", "1"},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadPair(c.question);
    EXPECT_TRUE(parsed.complete) << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(parsed.choices.output, "difference") << c.question;
    EXPECT_EQ(GroupingTexts(parsed.choices), std::vector<std::string>{"Nation"}) << c.question;
    EXPECT_EQ(FilterTexts(parsed.choices), std::vector<std::string>{c.filter}) << c.question;
    EXPECT_EQ(TopText(parsed.choices), c.top) << c.question;
  }
}

TEST(GapOfTwo, DeclinesWhatItCannotBeSureOf) {
  const char* const cases[] = {
      "difference in gold between Japan and Chile",      // Chile is also a host
      "difference in goals between Lions and Hawks",     // many rows per team
      "how many more goals did Lions score than Hawks",  // many rows per team
      "difference in gold between Japan and Narnia",     // Narnia is no value
  };
  for (const char* question : cases) EXPECT_FALSE(ReadPair(question).complete) << question;
}

// A yes or no on two named rows: the pair filter keeps the order they were named in, and the
// top says which way the first is asked to stand (a bottom: below the second).
TEST(YesOrNoOfTwo, AsksWhetherTheFirstStandsAboveTheSecond) {
  struct Case {
    const char* question;
    const char* filter;
    const char* top;
  };
  const Case cases[] = {
      {"did Japan win more gold than Iran", "Nation in Japan|Iran", "1"},
      {"Did Iran have more gold than Japan?", "Nation in Iran|Japan", "1"},
      {"is Kenya's silver higher than Japan's?", "Nation in Kenya|Japan", "1"},
      {"was the gold of Iran lower than Kenya", "Nation in Iran|Kenya", "1 asc"},
      {"does Japan have fewer silver than Kenya", "Nation in Japan|Kenya", "1 asc"},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadPair(c.question);
    EXPECT_TRUE(parsed.complete) << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(parsed.choices.output, "yes_no") << c.question;
    EXPECT_EQ(GroupingTexts(parsed.choices), std::vector<std::string>{"Nation"}) << c.question;
    EXPECT_EQ(FilterTexts(parsed.choices), std::vector<std::string>{c.filter}) << c.question;
    EXPECT_EQ(TopText(parsed.choices), c.top) << c.question;
  }
}

TEST(YesOrNoOfTwo, DeclinesWhatItCannotBeSureOf) {
  const char* const cases[] = {
      "did Japan win more gold than Chile",         // Chile is also a host
      "did the Lions score more goals than Hawks",  // many rows per team
      "did Japan win more gold than Narnia",        // Narnia is no value
  };
  for (const char* question : cases) {
    const Parsed parsed = ReadPair(question);
    EXPECT_FALSE(parsed.complete) << question << " " << parsed.Json().dump();
  }
}

// Two options said of two named rows answer with the option that holds; "more or less" of a
// place, which may mean the number or the standing, and two options of different pairs are
// declined.
TEST(EitherOfTwo, AnswersWithTheOptionThatHolds) {
  const Parsed parsed = ReadPair("did Japan win more or less gold than Iran");
  EXPECT_TRUE(parsed.complete) << parsed.Json().dump();
  EXPECT_EQ(parsed.choices.output, "more_or_less");
  EXPECT_EQ(TopText(parsed.choices), "1");
  for (const char* question : {"did Japan win more or later gold than Iran",
                               "did Japan win more or less gold than Narnia"}) {
    EXPECT_FALSE(ReadPair(question).complete) << question;
  }
}

TEST(WhichOfTwo, KeepsTotalsOfSeveralValues) {
  const Parsed parsed = ReadPair("gold of Japan or Iran");
  EXPECT_TRUE(parsed.complete);
  EXPECT_TRUE(parsed.choices.groupings.empty());
  EXPECT_EQ(parsed.choices.output, "number");
}

// Which number columns count places from the top, where the smaller number stands higher.
TEST(PlaceColumns, AreNamedForAPlaceOfTheirOwn) {
  struct Case {
    const char* name;
    const char* kind;
    bool place;
  };
  const Case cases[] = {
      {"Rank", "number", true},           {"Pos.", "number", true},
      {"Final position", "number", true}, {"UK Singles Chart position", "number", true},
      {"Place", "text", false},  // "4th (tie)": no number to compare
      {"Previous rank", "number", false}, {"Rank change", "number", false},
      {"Grid", "number", false},          {"Starting position", "number", false},
      {"Points", "number", false},        {"Population rank 2010", "number", false},
      {"US chart", "number", true},       {"Billboard 200 chart", "number", true},
      {"Peak", "number", true},           {"Weeks on chart", "number", false},
      {"Chart", "text", false},  // the chart's name
  };
  for (const Case& c : cases) {
    VColumn column;
    column.name = c.name;
    column.kind = c.kind;
    EXPECT_EQ(internal::CountsPlaces(column), c.place) << c.name;
  }
}

}  // namespace
}  // namespace ks::answer
