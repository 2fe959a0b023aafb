// "The Harbour circuit was on 3 May. What was the next circuit?": a statement names one row by a
// value standing on one row, and the closing question asks for a column of the row after (or
// before) it in the file's order. Left unread where no one value names the row, where the
// statement's values might name two rows, or where the source keeps no order of its rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

using testing::RowPlaceText;

// A season's races in the file's order: each circuit and round once, winners and pole sitters
// repeating, each fastest lap set by someone else.
constexpr const char* kStatedRowTables = R"([
  {"ref": "races", "rows": 4, "columns": [
    {"name": "Round", "kind": "number", "db_type": "BIGINT", "distinct": 4, "filled": 4},
    {"name": "Circuit", "kind": "text", "distinct": 4, "filled": 4,
     "samples": ["Harbour Circuit", "Lakeside Park", "Ridge Raceway", "Old Airfield"]},
    {"name": "Race code", "kind": "text", "distinct": 4, "filled": 4,
     "samples": ["HBR", "LKP", "RDG", "OAF"]},
    {"name": "Winner", "kind": "text", "distinct": 2, "filled": 4,
     "samples": ["Ada Lind", "Bo Sten"]},
    {"name": "Pole", "kind": "text", "distinct": 2, "filled": 4,
     "samples": ["Ada Lind", "Bo Sten"]},
    {"name": "Fastest lap", "kind": "text", "distinct": 4, "filled": 4,
     "samples": ["Bo Sten", "Cy Moor", "Di Rae", "Ed Vance"]}]}
])";

Vocab StatedRowVocab(const char* kind) {
  return reader::VocabFromJson(nlohmann::json::parse(std::string(R"({"source_id": 9, "kind": ")") +
                                                     kind + R"(", "engine": "duckdb", "tables": )" +
                                                     kStatedRowTables + "}"));
}

TEST(NextOfStatedRow, AsksForTheRowBesideTheOneTheStatementNames) {
  static const Vocab kFile = StatedRowVocab("file");
  const struct {
    const char* question;
    std::vector<std::string> columns;
    const char* place;
  } cases[] = {
      {"the lakeside park was in round 2. what was the next circuit?",
       {"Circuit"},
       "after Circuit = Lakeside Park"},
      {"lakeside park was round 2, what was the previous circuit?",
       {"Circuit"},
       "before Circuit = Lakeside Park"},
      {"ridge raceway was in round 3. who was the previous winner?",
       {"Winner"},
       "before Circuit = Ridge Raceway"},
      {"ridge raceway was in round 3. what is the next race code listed?",
       {"Race code"},
       "after Circuit = Ridge Raceway"},
      {"ridge raceway was listed as round 3, who was the previous winner listed?",
       {"Winner"},
       "before Circuit = Ridge Raceway"},
      // Ada Lind stands on several rows both as winner and on pole: she only describes the row.
      {"ada lind was listed at ridge raceway, who was the next winner?",
       {"Winner"},
       "after Circuit = Ridge Raceway"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    const Parsed parsed = testing::ParseOnJune15(kFile, c.question);
    EXPECT_TRUE(parsed.complete) << parsed.Json().dump();
    EXPECT_EQ(parsed.choices.columns, c.columns);
    EXPECT_EQ(RowPlaceText(parsed.choices), c.place);
  }
}

TEST(NextOfStatedRow, NoOneRowNamedOrNoOrderKeptIsNotRead) {
  static const Vocab kFile = StatedRowVocab("file");
  static const Vocab kDatabase = StatedRowVocab("postgres");
  const struct {
    const Vocab* vocab;
    const char* question;
  } cases[] = {
      // Two values that each stand on one row, neither of the column asked: they may name two.
      {&kFile, "ridge raceway was coded hbr. who was the next winner?"},
      // A winner stands on several rows.
      {&kFile, "the winner was ada lind. who was the next winner?"},
      // Bo Sten set one fastest lap, so he may name another row than Ridge Raceway's.
      {&kFile, "bo sten was listed at ridge raceway, who was the next winner?"},
      // No statement names a row.
      {&kFile, "what was the next circuit?"},
      // A database table keeps no order of its rows.
      {&kDatabase, "the lakeside park was in round 2. what was the next circuit?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    const Parsed parsed = testing::ParseOnJune15(*c.vocab, c.question);
    EXPECT_EQ(RowPlaceText(parsed.choices), "") << parsed.Json().dump();
  }
}

// "X placed 2nd. Who finished next?": the question asks who stands beside the stated row, the
// stated value's own column, in the file's order where no column of places orders the rows one
// to a place; the statement's place only describes the row.
TEST(NextOfStatedRow, AsksWhoStandsBesideTheStatedRow) {
  static const Vocab kHeat = testing::FileVocab(R"({"ref": "heat", "rows": 4, "columns": [
      {"name": "Rank", "kind": "number", "distinct": 2, "filled": 2},
      {"name": "Athlete", "kind": "text", "distinct": 4, "filled": 4,
       "samples": ["Ada Moss", "Ben Ruiz", "Cal Ng", "Dee Hart"]},
      {"name": "Nation", "kind": "text", "distinct": 2, "filled": 4,
       "samples": ["Norway", "Canada"]}]})",
                                                11);
  const struct {
    const char* question;
    const char* place;
  } read[] = {
      {"ben ruiz placed 2nd. who finished next?", "after Athlete = Ben Ruiz"},
      {"cal ng finished third, who came in previous?", "before Athlete = Cal Ng"},
  };
  for (const auto& c : read) {
    SCOPED_TRACE(c.question);
    const Parsed parsed = testing::ParseOnJune15(kHeat, c.question);
    EXPECT_TRUE(parsed.complete) << parsed.Json().dump();
    EXPECT_EQ(parsed.choices.columns, std::vector<std::string>{"Athlete"});
    EXPECT_EQ(RowPlaceText(parsed.choices), c.place);
  }
  const char* unread[] = {
      // A nation stands on several rows: it names none.
      "norway placed 2nd. who finished next?",
      // No statement names a row.
      "who finished next?",
      // No order of finishing is said.
      "dee hart came fourth. who was next?",
  };
  for (const char* question : unread) {
    SCOPED_TRACE(question);
    EXPECT_EQ(RowPlaceText(testing::ParseOnJune15(kHeat, question).choices), "");
  }
}

}  // namespace
}  // namespace ks::answer
