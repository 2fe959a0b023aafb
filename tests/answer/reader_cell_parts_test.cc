// A value named by part of its cell: a surname for a name, some words of a club's name, a name
// written with other stops and spacing. Only one cell of one column may hold the words, every
// text column must be wholly seen, and the part must stand for the cell rather than for one
// item of a list in it or for a kin told apart by a number.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

// Players with their clubs; `distinct` players in all, of which five are sampled.
Vocab Players(int distinct) {
  nlohmann::json vocab = nlohmann::json::parse(R"json({
    "source_id": 7, "kind": "file", "engine": "duckdb",
    "tables": [
      {"ref": "players", "rows": 5, "columns": [
        {"name": "Player", "kind": "text",
         "samples": ["John Smith", "Ann Lee", "Bo Cruz, Cy Dunn", "H. C. McNeile", "Hall & Oates"]},
        {"name": "Club", "kind": "text", "distinct": 5,
         "samples": ["Alder Bay Hawks", "Pre-season Select", "Route 66", "Lee Rovers", "Oakwood"]},
        {"name": "Status", "kind": "text", "distinct": 3,
         "samples": ["Signed", "Signed (Loan)", "Amateur"]},
        {"name": "Goals", "kind": "number", "distinct": 5}]}]})json");
  vocab["tables"][0]["columns"][0]["distinct"] = distinct;
  return reader::VocabFromJson(vocab);
}

TEST(CellParts, NamesTheOneCellThatHoldsTheWords) {
  const Vocab vocab = Players(5);
  const struct {
    std::string question;
    std::string filter;
  } cases[] = {
      {"how many goals did smith score?", "Player = John Smith"},
      {"total goals of h.c. mcneile", "Player = H. C. McNeile"},
      {"total goals of the bay hawks", "Club = Alder Bay Hawks"},
      {"total goals of bo cruz", "Player = Bo Cruz, Cy Dunn"},
      // The shorter cell said first is part of the longer one, not a second value.
      {"total goals of the signed, loan ones", "Status = Signed (Loan)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    const Parsed parsed = Parse(vocab, c.question, Calendar{});
    ASSERT_TRUE(parsed.complete) << parsed.Json().dump();
    EXPECT_EQ(testing::FilterTexts(parsed.choices), std::vector<std::string>{c.filter});
  }
}

TEST(CellParts, LeavesWordsThatNameNoOneCellUnread) {
  const Vocab vocab = Players(5);
  for (const char* question : {
           "total goals of lee",            // a player's and a club's
           "total goals of route",          // Route 66 is told apart by its number
           "total goals of cruz",           // one of two players in one cell
           "total goals of season",         // a part of a word joined by a dash
           "total goals of new smith",      // a word said before that the cell does not hold
           "total goals of smith players",  // a column said after: a kind of players
       }) {
    SCOPED_TRACE(question);
    const Parsed parsed = Parse(vocab, question, Calendar{});
    EXPECT_FALSE(parsed.complete) << parsed.Json().dump();
  }
}

// With players unseen, another may be a Smith too.
TEST(CellParts, NamesNoCellWhereSomeCellsWereNotSeen) {
  const Parsed parsed = Parse(Players(9), "how many goals did smith score?", Calendar{});
  EXPECT_FALSE(parsed.complete) << parsed.Json().dump();
}

}  // namespace
}  // namespace ks::answer
