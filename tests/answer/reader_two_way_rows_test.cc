// Two options set against each other on their rows counted, where the rows' own noun is said
// after the count word over a table that has no word for its rows: "which club has more
// players, A or B", "are there more players from A or from B", "did A have more players than B".
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"

namespace ks::answer {
namespace {

using testing::FilterTexts;
using testing::GroupingTexts;
using testing::MeasureTexts;
using testing::TopText;

// A squad list: one row per player, several players to a club; nothing names the rows.
constexpr std::string_view kSquad = R"({"ref": "sheet1", "rows": 12, "columns": [
    {"name": "name", "kind": "text", "distinct": 12, "filled": 12,
     "samples": ["Ann Berg", "Bo Lind", "Cai Holm", "Dag Ek", "Eva Sand", "Fia Dahl",
                 "Gus Nyman", "Hal Roos", "Ida Lund", "Jon Falk", "Kim Wall", "Liv Strom"]},
    {"name": "position", "kind": "text", "distinct": 4, "filled": 12,
     "samples": ["GK", "DF", "MF", "FW"]},
    {"name": "games", "kind": "number"},
    {"name": "club", "kind": "text", "distinct": 3, "filled": 12,
     "samples": ["Servette", "Grasshoppers", "Basel"]}]})";

// A league table: each club on one row of its own.
constexpr std::string_view kLeague = R"({"ref": "sheet1", "rows": 3, "columns": [
    {"name": "club", "kind": "text", "distinct": 3, "filled": 3,
     "samples": ["Servette", "Grasshoppers", "Basel"]},
    {"name": "games", "kind": "number"},
    {"name": "points", "kind": "number"}]})";

Parsed ReadRowsOfTwo(std::string_view tables, std::string_view question) {
  return Parse(testing::FileVocab(tables, 12), question,
               Calendar{.today = absl::CivilDay(2025, 6, 15)});
}

TEST(RowsOfTwoCounted, CountsTheRowsOfEachOptionByTheirNoun) {
  struct Case {
    std::string_view question;
    std::string output;
    std::string top;
  };
  const Case cases[] = {
      // Which of the two.
      {"which club has more players, Servette or Grasshoppers?", "ranking", "1"},
      {"are there more players from Servette or from Grasshoppers?", "ranking", "1"},
      {"are there more players who played for Servette or for Grasshoppers?", "ranking", "1"},
      {"did more players play for Servette or Grasshoppers?", "ranking", "1"},
      {"are there fewer players from Servette or from Grasshoppers?", "ranking", "1 asc"},
      {"which position has more players, GK or FW?", "ranking", "1"},
      // Whether the first stands above the second, and which way it stands.
      {"did Servette have more players than Grasshoppers?", "yes_no", "1"},
      {"does Servette have fewer players than Grasshoppers?", "yes_no", "1 asc"},
      {"did Servette have more or fewer players than Grasshoppers?", "more_or_less", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    const Parsed parsed = ReadRowsOfTwo(kSquad, c.question);
    EXPECT_TRUE(parsed.complete);
    EXPECT_EQ(parsed.choices.output, c.output);
    EXPECT_EQ(MeasureTexts(parsed.choices), std::vector<std::string>{"count(*)"});
    ASSERT_EQ(GroupingTexts(parsed.choices).size(), 1u);
    EXPECT_EQ(TopText(parsed.choices), c.top);
    EXPECT_EQ(FilterTexts(parsed.choices).size(), 1u);
  }
}

TEST(RowsOfTwoCounted, LeavesOtherNounsAndOptionsOfOneRowUnread) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      // What a figure counts within the rows is no noun of the rows.
      {kSquad, "which club has more goals, Servette or Grasshoppers?"},
      {kSquad, "are there more points for Servette or for Grasshoppers?"},
      {kSquad, "did Servette have more goals than Grasshoppers?"},
      {kSquad, "did Servette have more or fewer goals than Grasshoppers?"},
      // Each club one row: their rows counted always tie.
      {kLeague, "which club has more players, Servette or Grasshoppers?"},
      {kLeague, "did Servette have more players than Grasshoppers?"},
      {kLeague, "did Servette have more or fewer players than Grasshoppers?"},
      // Two count words set two things against each other.
      {kSquad, "are there more players or more games for Servette or Grasshoppers?"},
  };
  for (const auto& [tables, question] : cases) {
    SCOPED_TRACE(question);
    EXPECT_FALSE(ReadRowsOfTwo(tables, question).complete);
  }
}

}  // namespace
}  // namespace ks::answer
