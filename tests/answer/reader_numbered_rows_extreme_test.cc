// The longest or shortest of the rows, over a table whose rows are numbered in turn by a column
// the question's noun names ("track"): the rows are told by their title, never by their number.
// And a noun of the table's name that also says its figure in full ("distance" for dist).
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

using testing::GroupingTexts;

Vocab NumberedRowsVocab(std::string_view columns) {
  return reader::VocabFromJson(nlohmann::json::parse(
      StrCat(R"({"source_id": 7, "kind": "file", "engine": "duckdb", "tables": [)",
             R"({"ref": "t_album", "rows": 5, "columns": [)", columns, "]}]}")));
}

// The tracks numbered 1 to 5, known as identifiers or as plain numbers.
constexpr std::string_view kTrackId =
    R"({"name": "Track", "kind": "number", "db_type": "BIGINT", "role": "id", "distinct": 5,
        "filled": 5, "least": 1, "most": 5, "samples": ["1", "2", "3", "4", "5"]})";
constexpr std::string_view kTrackNumber =
    R"({"name": "Track", "kind": "number", "db_type": "BIGINT", "distinct": 5, "filled": 5,
        "least": 1, "most": 5, "samples": ["1", "2", "3", "4", "5"]})";
constexpr std::string_view kTitle =
    R"({"name": "Title", "kind": "text", "distinct": 5, "filled": 5,
        "samples": ["Morning Rain", "Open Road", "Paper Town", "Slow Tide", "Last Light"]})";
constexpr std::string_view kLength =
    R"({"name": "Length", "kind": "number", "db_type": "VARCHAR", "text_number": "m:ss",
        "distinct": 5, "filled": 5, "samples": ["3:45", "5:12", "2:58", "4:30", "3:05"]})";
constexpr std::string_view kWriter =
    R"({"name": "Writer", "kind": "text", "distinct": 2, "filled": 5,
        "samples": ["J. Smith", "K. Lee"]})";

TEST(NumberedRowsExtreme, NamesTheRowsByTheirTitle) {
  const std::string album = StrCat(kTrackId, ",", kTitle, ",", kWriter, ",", kLength);
  const struct {
    const char* question;
    bool asc;
  } cases[] = {
      {"what is the longest track?", false},
      {"what was the shortest track?", true},
      {"which is the longest track on the album?", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    const Parsed parsed = Parse(NumberedRowsVocab(album), c.question, Calendar{});
    ASSERT_TRUE(parsed.complete) << parsed.Json().dump();
    EXPECT_EQ(GroupingTexts(parsed.choices), std::vector<std::string>{"Title"})
        << parsed.Json().dump();
    ASSERT_TRUE(parsed.choices.top.has_value());
    EXPECT_EQ(parsed.choices.top->asc, c.asc);
  }
}

TEST(NumberedRowsExtreme, NeverAnswersTheRowsNumber) {
  const std::string plain = StrCat(kTrackNumber, ",", kTitle, ",", kWriter, ",", kLength);
  // No column names the rows: the number is all the table tells, and the track is asked.
  const std::string unnamed = StrCat(kTrackId, ",", kWriter, ",", kLength);
  const struct {
    std::string columns;
    const char* question;
  } cases[] = {
      // A number in turn is no length: its largest is no longest.
      {plain, "what is the longest track?"},
      {plain, "what was the shortest track?"},
      {unnamed, "what is the longest track?"},
      {unnamed, "what was the shortest track?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    const Parsed parsed = Parse(NumberedRowsVocab(c.columns), c.question, Calendar{});
    if (!parsed.complete) continue;
    EXPECT_NE(GroupingTexts(parsed.choices), std::vector<std::string>{"Track"})
        << parsed.Json().dump();
    for (const Measure& measure : parsed.choices.measures) {
      EXPECT_NE(measure.column, "Track") << parsed.Json().dump();
    }
  }
}

TEST(NumberedRowsExtreme, KeepsTheNumberWhereItIsAsked) {
  const std::string album = StrCat(kTrackId, ",", kTitle, ",", kWriter, ",", kLength);
  const Parsed parsed =
      Parse(NumberedRowsVocab(album), "which track number is the longest?", Calendar{});
  for (const Grouping& grouping : parsed.choices.groupings) {
    EXPECT_NE(grouping.column, "Title") << parsed.Json().dump();
  }
}

// A table named for its figure ("stopping distances") whose column names it tersely (dist):
// after a superlative or an aggregate the noun says the figure, alone it names the rows.
Vocab StoppingVocab() {
  return reader::VocabFromJson(nlohmann::json::parse(
      R"({"source_id": 8, "kind": "file", "engine": "duckdb", "tables": [
          {"ref": "t_stopping_distances", "rows": 50, "columns": [
            {"name": "speed", "kind": "number", "db_type": "BIGINT", "distinct": 19,
             "filled": 50, "least": 4, "most": 25, "samples": ["4", "7", "12", "25"]},
            {"name": "dist", "kind": "number", "db_type": "BIGINT", "distinct": 35,
             "filled": 50, "least": 2, "most": 120, "samples": ["2", "10", "26", "120"]}]}]})"));
}

TEST(FigureOverRowNoun, ReadsTheFigureAfterAnExtremeOrAnAggregate) {
  const struct {
    const char* question;
    const char* agg;
  } cases[] = {
      {"what was the largest distance?", "max"}, {"what was the longest stopping distance?", "max"},
      {"what is the shortest distance?", "min"}, {"what is the average stopping distance?", "avg"},
      {"what is the total distance?", "sum"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    const Parsed parsed = Parse(StoppingVocab(), c.question, Calendar{});
    ASSERT_TRUE(parsed.complete) << parsed.Json().dump();
    ASSERT_EQ(parsed.choices.measures.size(), 1u) << parsed.Json().dump();
    EXPECT_EQ(parsed.choices.measures.front().column, "dist");
    EXPECT_EQ(parsed.choices.measures.front().agg, c.agg);
    EXPECT_TRUE(parsed.choices.groupings.empty()) << parsed.Json().dump();
  }
}

TEST(FigureOverRowNoun, LeavesTheRowsWhereTheyAreCounted) {
  for (const char* question : {"how many distances are there?", "how many stopping distances?"}) {
    SCOPED_TRACE(question);
    const Parsed parsed = Parse(StoppingVocab(), question, Calendar{});
    ASSERT_EQ(parsed.choices.measures.size(), 1u) << parsed.Json().dump();
    EXPECT_EQ(parsed.choices.measures.front().column, "*");
    EXPECT_EQ(parsed.choices.measures.front().agg, "count");
  }
}

}  // namespace
}  // namespace ks::answer
