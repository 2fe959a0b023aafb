// The most, the least and the top: "who wrote the most episodes" counts the rows of each writer,
// "which season had the most contestants" adds up the column counting them, "which is the least
// height" asks for the extreme itself, and "the top medal winner" or "the time of the top
// athlete" stand at first place.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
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

Parsed ReadMostOver(const Vocab& vocab, std::string_view question) {
  return Parse(vocab, question, Calendar{.today = absl::CivilDay(2025, 6, 15)});
}

Vocab OneMostTable(std::string_view table) {
  return reader::VocabFromJson(nlohmann::json::parse(
      std::string(R"({"source_id": 9, "tables": [)") + std::string(table) + "]}"));
}

// Tall buildings of a city, ranked, named by a Name column.
const Vocab& Skyline() {
  static const Vocab kSkyline = OneMostTable(R"({"ref": "skyline", "rows": 12, "columns": [
      {"name": "Rank", "kind": "number", "db_type": "BIGINT"},
      {"name": "Name", "kind": "text", "samples": ["Alder Tower", "Birch Plaza", "Cedar House"]},
      {"name": "City", "kind": "text", "samples": ["Ridgeton", "Lakeside"]},
      {"name": "Height", "kind": "number", "db_type": "BIGINT"},
      {"name": "Floors", "kind": "number", "db_type": "BIGINT"},
      {"name": "Year", "kind": "number", "db_type": "BIGINT"}]})");
  return kSkyline;
}

// Episodes of a series with who directed and who wrote each.
const Vocab& Episodes() {
  static const Vocab kEpisodes = OneMostTable(R"({"ref": "episodes", "rows": 20, "columns": [
      {"name": "No.", "kind": "number", "db_type": "BIGINT"},
      {"name": "Title", "kind": "text", "samples": ["Pilot", "The Bridge", "Night Shift"]},
      {"name": "Directed by", "kind": "text", "samples": ["Ann Roe", "Bo Lin"]},
      {"name": "Written by", "kind": "text", "samples": ["Will Moss", "Kay Fenn"]},
      {"name": "Original air date", "kind": "date", "db_type": "DATE"}]})");
  return kEpisodes;
}

// The same episodes in a table whose name says nothing of them.
const Vocab& UntitledEpisodes() {
  static const Vocab kUntitled = OneMostTable(R"({"ref": "t_17", "rows": 20, "columns": [
      {"name": "No. in series", "kind": "number", "db_type": "BIGINT", "filled": 20, "distinct": 20},
      {"name": "Title", "kind": "text", "samples": ["Pilot", "The Bridge"], "distinct": 20},
      {"name": "Directed by", "kind": "text", "samples": ["Ann Roe", "Bo Lin"], "distinct": 5},
      {"name": "Written by", "kind": "text", "samples": ["Will Moss", "Kay Fenn"], "distinct": 6},
      {"name": "Original air date", "kind": "date", "db_type": "DATE"}]})");
  return kUntitled;
}

TEST(MostRows, TheDoerOfTheMostRowsIsTheColumnTheVerbNames) {
  struct Case {
    const Vocab& vocab;
    const char* question;
    const char* grouping;
    const char* top;
  };
  const Case cases[] = {
      {Episodes(), "who wrote the most episodes?", "Written by", "1"},
      {Episodes(), "who has written the most episodes?", "Written by", "1"},
      {Episodes(), "who directed the fewest episodes?", "Directed by", "1 asc"},
      {Episodes(), "who directed the least number of episodes?", "Directed by", "1 asc"},
      {Episodes(), "who directed the lowest number of episodes?", "Directed by", "1 asc"},
      {Episodes(), "who wrote the highest number of episodes?", "Written by", "1"},
      {Episodes(), "which director directed the most episodes?", "Directed by", "1"},
      // No word of the table's name says the rows: the noun closing the question counts them.
      {UntitledEpisodes(), "who wrote the most episodes?", "Written by", "1"},
      {UntitledEpisodes(), "who directed the fewest episodes?", "Directed by", "1 asc"},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadMostOver(c.vocab, c.question);
    EXPECT_TRUE(parsed.complete) << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(GroupingTexts(parsed.choices), std::vector<std::string>{c.grouping}) << c.question;
    EXPECT_EQ(MeasureTexts(parsed.choices), std::vector<std::string>{"count(*)"}) << c.question;
    EXPECT_EQ(TopText(parsed.choices), c.top) << c.question;
  }
}

TEST(MostRows, AVerbOfNoOneColumnOrAnotherDoerIsLeftUnread) {
  // Two columns say the writing: which writer was meant is not known.
  const Vocab two_writers = OneMostTable(R"({"ref": "episodes", "rows": 20, "columns": [
      {"name": "Title", "kind": "text", "samples": ["Pilot", "The Bridge"]},
      {"name": "Story written by", "kind": "text", "samples": ["Will Moss", "Kay Fenn"]},
      {"name": "Teleplay written by", "kind": "text", "samples": ["Ann Roe", "Bo Lin"]}]})");
  struct Case {
    const Vocab& vocab;
    const char* question;
  };
  const Case cases[] = {
      {two_writers, "who wrote the most episodes?"},
      // The noun after "which" names no doer of the verb.
      {Episodes(), "which team directed the most episodes?"},
      // No column names the verb.
      {Episodes(), "who edited the most episodes?"},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadMostOver(c.vocab, c.question);
    EXPECT_FALSE(parsed.complete) << c.question << " " << parsed.Json().dump();
  }
}

TEST(MostRows, WhichIsTheExtremeFigureAsksForTheFigureItself) {
  struct Case {
    const char* question;
    const char* measure;
  };
  const Case cases[] = {
      {"which is the least height?", "min(Height)"},
      {"which was the most floors?", "max(Floors)"},
      {"what is the least height?", "min(Height)"},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadMostOver(Skyline(), c.question);
    EXPECT_TRUE(parsed.complete) << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(MeasureTexts(parsed.choices), std::vector<std::string>{c.measure}) << c.question;
    EXPECT_TRUE(parsed.choices.groupings.empty()) << c.question;
    EXPECT_EQ(parsed.choices.output, "number") << c.question;
  }
  // Said of the rows, "which" still asks for a row.
  const Parsed row = ReadMostOver(Skyline(), "which building has the least height?");
  EXPECT_EQ(GroupingTexts(row.choices), std::vector<std::string>{"Name"});
}

// A medal table: Rank 1 is the top nation, though another may hold more medals in all.
const Vocab& Medals() {
  static const Vocab kMedals = OneMostTable(R"({"ref": "t_5", "rows": 12, "columns": [
      {"name": "Rank", "kind": "number", "db_type": "BIGINT", "filled": 12, "distinct": 12},
      {"name": "Nation", "kind": "text", "samples": ["Chile", "Norway", "Kenya"]},
      {"name": "Gold", "kind": "number", "db_type": "BIGINT"},
      {"name": "Silver", "kind": "number", "db_type": "BIGINT"},
      {"name": "Bronze", "kind": "number", "db_type": "BIGINT"},
      {"name": "Total", "kind": "number", "db_type": "BIGINT"}]})");
  return kMedals;
}

// One race's riders by their finishing place.
const Vocab& Race() {
  static const Vocab kRace = OneMostTable(R"({"ref": "t_6", "rows": 20, "columns": [
      {"name": "Pos", "kind": "number", "db_type": "BIGINT", "filled": 20, "distinct": 20},
      {"name": "Rider", "kind": "text", "samples": ["Ona Vale", "Pia Stroud"]},
      {"name": "Manufacturer", "kind": "text", "samples": ["Gilera", "Honda"]},
      {"name": "Laps", "kind": "number", "db_type": "BIGINT"}]})");
  return kRace;
}

TEST(MostRows, TheTopWinnerIsWhoeverStandsAtFirstPlace) {
  struct Case {
    const Vocab& vocab;
    const char* question;
    const char* filter;
    const char* shown;
  };
  const Case cases[] = {
      {Medals(), "who was the top medal winner?", "Rank = 1", "Nation"},
      {Medals(), "which nation was the top winner?", "Rank = 1", "Nation"},
      {Race(), "which rider claimed the top position in the race?", "Pos = 1", "Rider"},
      {Race(), "which rider secured the best position?", "Pos = 1", "Rider"},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadMostOver(c.vocab, c.question);
    EXPECT_TRUE(parsed.complete) << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(FilterTexts(parsed.choices), std::vector<std::string>{c.filter}) << c.question;
    EXPECT_EQ(parsed.choices.columns, std::vector<std::string>{c.shown}) << c.question;
    EXPECT_TRUE(parsed.choices.measures.empty()) << c.question;
  }
  // A column of winners may answer "the top winner" otherwise than by place.
  const Vocab winners = OneMostTable(R"({"ref": "t_7", "rows": 12, "columns": [
      {"name": "Rank", "kind": "number", "db_type": "BIGINT", "filled": 12, "distinct": 12},
      {"name": "Team", "kind": "text", "samples": ["Reds", "Blues"]},
      {"name": "Winner", "kind": "text", "samples": ["Ona Vale", "Pia Stroud"]}]})");
  EXPECT_FALSE(ReadMostOver(winners, "who was the top winner?").complete);
  // Counting the medals still adds them up.
  const Parsed counted = ReadMostOver(Medals(), "how many medals did the top winner get?");
  EXPECT_FALSE(counted.complete && counted.choices.measures.empty()) << counted.Json().dump();
}

TEST(MostRows, TheFigureOfTheTopOneIsTheCellAtFirstPlace) {
  // Athletes ranked with a time each; every row holds its rank.
  const Vocab heat = OneMostTable(R"({"ref": "t_8", "rows": 8, "columns": [
      {"name": "Rank", "kind": "number", "db_type": "BIGINT", "filled": 8, "distinct": 8},
      {"name": "Athlete", "kind": "text", "samples": ["Ona Vale", "Pia Stroud", "Rue Kemp"]},
      {"name": "Country", "kind": "text", "samples": ["Chile", "Norway", "Kenya"]},
      {"name": "Time", "kind": "number", "db_type": "VARCHAR", "text_number": "m:ss"}]})");
  for (const char* question :
       {"what was the time of the top athlete?", "what was the time of the best athlete?",
        "what is the time of the top ranked athlete?", "what was the time of the top team?"}) {
    const Parsed parsed = ReadMostOver(heat, question);
    EXPECT_TRUE(parsed.complete) << question << " " << parsed.Json().dump();
    EXPECT_EQ(FilterTexts(parsed.choices), std::vector<std::string>{"Rank = 1"}) << question;
    EXPECT_EQ(parsed.choices.columns, std::vector<std::string>{"Time"}) << question;
    EXPECT_TRUE(parsed.choices.measures.empty()) << question;
    EXPECT_TRUE(parsed.choices.groupings.empty()) << question;
  }
  // Blank ranks (medal places shown by a picture) would hide the top row.
  const Vocab blank_ranks = OneMostTable(R"({"ref": "t_9", "rows": 8, "columns": [
      {"name": "Rank", "kind": "number", "db_type": "BIGINT", "filled": 5, "distinct": 5},
      {"name": "Athlete", "kind": "text", "samples": ["Ona Vale", "Pia Stroud", "Rue Kemp"]},
      {"name": "Time", "kind": "number", "db_type": "VARCHAR", "text_number": "m:ss"}]})");
  const Parsed blank = ReadMostOver(blank_ranks, "what was the time of the top athlete?");
  EXPECT_TRUE(blank.choices.columns.empty()) << blank.Json().dump();
  // Among the rows picked the top one need not stand at first place.
  const Parsed picked = ReadMostOver(heat, "what was the time of the top athlete from Chile?");
  EXPECT_TRUE(picked.choices.columns.empty()) << picked.Json().dump();
}

TEST(MostRows, TheMostOfANounIsTheColumnThatCountsIt) {
  // Seasons of a contest; the names of those taken part stand in a column of their own.
  const Vocab seasons = OneMostTable(R"({"ref": "t_10", "rows": 10, "columns": [
      {"name": "Season", "kind": "text", "samples": ["AF1", "AF2"], "distinct": 10},
      {"name": "Winner", "kind": "text", "samples": ["Vit", "Aof"]},
      {"name": "Contestants in order of elimination", "kind": "text",
       "samples": ["Joomjim, Por", "Joe, Pat"]},
      {"name": "Number of Contestants", "kind": "number", "db_type": "BIGINT"},
      {"name": "Concert count", "kind": "number", "db_type": "BIGINT"}]})");
  struct Case {
    const char* question;
    const char* measure;
    const char* top;
  };
  const Case cases[] = {
      {"which season had the most contestants?", "sum(Number of Contestants)", "1"},
      {"which season had the fewest contestants?", "sum(Number of Contestants)", "1 asc"},
      {"which season had the most concerts?", "sum(Concert count)", "1"},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadMostOver(seasons, c.question);
    EXPECT_TRUE(parsed.complete) << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(MeasureTexts(parsed.choices), std::vector<std::string>{c.measure}) << c.question;
    EXPECT_EQ(GroupingTexts(parsed.choices), std::vector<std::string>{"Season"}) << c.question;
    EXPECT_EQ(TopText(parsed.choices), c.top) << c.question;
  }
  // Counts kept as text ("12 (20)") are no figure to add up.
  const Vocab unsure = OneMostTable(R"json({"ref": "t_11", "rows": 10, "columns": [
      {"name": "Season", "kind": "text", "samples": ["AF1", "AF2"], "distinct": 10},
      {"name": "Contestants in order of elimination", "kind": "text",
       "samples": ["Joomjim, Por", "Joe, Pat"]},
      {"name": "Number of contestants", "kind": "text", "samples": ["12", "12 (20)"]}]})json");
  const Parsed text = ReadMostOver(unsure, "which season had the most contestants?");
  EXPECT_FALSE(text.complete) << text.Json().dump();
}

}  // namespace
}  // namespace ks::answer
