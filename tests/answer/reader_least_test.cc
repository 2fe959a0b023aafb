// The low end of a ranking: "the fewest", "the least" and "the lowest" rank smallest first
// wherever "the most" ranks largest first, whatever other word of ranking the question holds
// before them ("which rank won the fewest silver" names a column called Rank).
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

Parsed ReadLeastOver(const Vocab& vocab, std::string_view question) {
  return Parse(vocab, question, Calendar{.today = absl::CivilDay(2025, 6, 15)});
}

Vocab OneLeastTable(std::string_view table) {
  return reader::VocabFromJson(nlohmann::json::parse(
      std::string(R"({"source_id": 9, "tables": [)") + std::string(table) + "]}"));
}

// A medal table whose places are a column named Rank.
const Vocab& RankedMedals() {
  static const Vocab kMedals = OneLeastTable(R"({"ref": "t_5", "rows": 9, "columns": [
      {"name": "Rank", "kind": "number", "db_type": "BIGINT", "filled": 9, "distinct": 8},
      {"name": "Nation", "kind": "text", "samples": ["Chile", "Norway", "Kenya"], "distinct": 9},
      {"name": "Gold", "kind": "number", "db_type": "BIGINT"},
      {"name": "Silver", "kind": "number", "db_type": "BIGINT"},
      {"name": "Bronze", "kind": "number", "db_type": "BIGINT"},
      {"name": "Total", "kind": "number", "db_type": "BIGINT"}]})");
  return kMedals;
}

TEST(LeastRanked, TheLowWordRanksSmallestFirstAfterAWordOfRank) {
  struct Case {
    const char* question;
    const char* grouping;
    const char* top;
  };
  const Case cases[] = {
      {"which rank won the fewest silver?", "Rank", "1 asc"},
      {"which rank won the least silver?", "Rank", "1 asc"},
      {"which rank had the lowest total?", "Rank", "1 asc"},
      {"which rank won the most silver?", "Rank", "1"},
      {"which nation won the fewest silver?", "Nation", "1 asc"},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadLeastOver(RankedMedals(), c.question);
    EXPECT_EQ(GroupingTexts(parsed.choices), std::vector<std::string>{c.grouping}) << c.question;
    EXPECT_EQ(TopText(parsed.choices), c.top) << c.question << " " << parsed.Json().dump();
  }
}

TEST(LeastRanked, AtLeastAndAtMostBoundAFigureAndRankNothing) {
  struct Case {
    const char* question;
    const char* filter;
  };
  const Case cases[] = {
      {"which nations won at least one gold medal?", "Gold >= 1"},
      {"name all the nations that won at least 2 silver medals.", "Silver >= 2"},
      {"which nations won at most 2 bronze medals?", "Bronze <= 2"},
  };
  // Neither the fewest nor the winner of the contest ("won at" read as first place).
  for (const Case& c : cases) {
    const Parsed parsed = ReadLeastOver(RankedMedals(), c.question);
    EXPECT_EQ(FilterTexts(parsed.choices), std::vector<std::string>{c.filter}) << c.question;
    EXPECT_EQ(TopText(parsed.choices), "") << c.question << " " << parsed.Json().dump();
  }
}

// Seats kept as text: one cell carries a note ("4b").
const Vocab& NotedSeats() {
  static const Vocab kSeats = OneLeastTable(R"({"ref": "t_9", "rows": 12, "columns": [
      {"name": "Party", "kind": "text", "samples": ["Radicals", "Socialists", "Liberals"],
       "distinct": 12},
      {"name": "Seats", "kind": "text", "samples": ["98", "15", "12", "4b", "3"], "distinct": 10},
      {"name": "Votes", "kind": "number", "db_type": "BIGINT"}]})");
  return kSeats;
}

TEST(LeastRanked, ABoundOnATextColumnIsNoCellEqualToIt) {
  for (const char* question :
       {"which parties had at least 15 seats?", "which parties had more than 15 seats?",
        "which parties had 15 seats or more?", "which parties had fewer than 12 seats?"}) {
    const Parsed parsed = ReadLeastOver(NotedSeats(), question);
    EXPECT_FALSE(parsed.complete) << question << " " << parsed.Json().dump();
  }
  // The number said alone is the cell.
  const Parsed exact = ReadLeastOver(NotedSeats(), "which party had 15 seats?");
  EXPECT_TRUE(exact.complete) << exact.Json().dump();
  EXPECT_EQ(FilterTexts(exact.choices), std::vector<std::string>{"Seats = 15"});
}

}  // namespace
}  // namespace ks::answer
