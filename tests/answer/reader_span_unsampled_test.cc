// Spans of years in a column too varied to sample ("Years with franchise" over two hundred
// players): "how long was X with the hawks" reads the span of X's cell where the column's name
// says it holds spans, the team being the column whose cells end with "hawks" where a note also
// mentions them, and the checker lets the span of such a column through, while a column named
// for something else stays unread.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "answer/check.h"
#include "answer/reader.h"
#include "base/strings.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

// The players' names were looked up for the question, as the engine does for a column that is
// not sampled; the spans were not. A note mentions a team in passing.
Vocab FranchiseTable(std::string_view span_name,
                     std::string_view note = "Wore a framed Hawks jersey in 1970.") {
  return reader::VocabFromJson(nlohmann::json::parse(StrCat(
      R"({"source_id": 9, "kind": "file", "engine": "duckdb", "tables": [)",
      R"({"ref": "retired_numbers", "rows": 180, "columns": [)",
      R"({"name": "Name", "kind": "text", "distinct": 175, "filled": 180, "looked_up": true,)",
      R"( "one_row_each": true, "samples": ["Bo Petty", "Lou Hart", "Ned Kane"]},)",
      R"({"name": "Team", "kind": "text", "distinct": 2, "filled": 180,)",
      R"( "samples": ["Atlanta Hawks", "Boston Celtics"]},)",
      R"({"name": "Note", "kind": "text", "distinct": 1, "filled": 1, "samples": [")", note,
      R"("]},)", R"({"name": ")", span_name,
      R"(", "kind": "text", "distinct": 170, "filled": 180,)", R"( "samples": []}]}]})")));
}

TEST(SpanUnsampled, ReadsTheSpanOfTheRowNamedWhereTheNameSaysSpans) {
  const Calendar calendar{.today = absl::CivilDay(2025, 6, 15)};
  struct Case {
    std::string_view span_name;
    std::string_view question;
    bool read;
    std::string_view note = "Wore a framed Hawks jersey in 1970.";
  };
  const Case cases[] = {
      {"Years with franchise", "how long was Bo Petty with the hawks?", true},
      {"Service period", "how many years was Lou Hart with the celtics?", true},
      {"Years active", "how long did Ned Kane play for the hawks?", true},
      // A column named for something else may hold anything.
      {"Remarks", "how long was Bo Petty with the hawks?", false},
      {"Nickname", "how long was Bo Petty with the hawks?", false},
      // Two columns end their cells with the team's words: which one names it is unknown.
      {"Years with franchise", "how long was Bo Petty with the hawks?", false,
       "Traded to the Atlanta Hawks"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StrCat(c.span_name, ": ", c.question, " / ", c.note));
    const Vocab vocab = FranchiseTable(c.span_name, c.note);
    const Parsed parsed = Parse(vocab, c.question, calendar);
    if (!c.read) {
      EXPECT_FALSE(parsed.complete) << parsed.Json().dump();
      continue;
    }
    ASSERT_TRUE(parsed.complete) << parsed.Json().dump();
    ASSERT_EQ(parsed.choices.measures.size(), 1u);
    EXPECT_EQ(parsed.choices.measures.front().pair, "span");
    EXPECT_EQ(parsed.choices.measures.front().column, c.span_name);
    Choices choices = parsed.choices;
    const std::optional<Invalid> invalid = Check(vocab, choices, calendar);
    EXPECT_FALSE(invalid.has_value()) << (invalid ? invalid->what() : "");
  }
}

TEST(SpanUnsampled, CheckerKeepsTheSpanToColumnsNamedAsSpans) {
  const Calendar calendar{.today = absl::CivilDay(2025, 6, 15)};
  const Measure span{.column = "Remarks", .agg = "max", .pair = "span"};
  Choices choices{.table = "retired_numbers", .measures = {span}};
  const std::optional<Invalid> invalid = Check(FranchiseTable("Remarks"), choices, calendar);
  ASSERT_TRUE(invalid.has_value());
  EXPECT_NE(std::string(invalid->what()).find("not two numbers"), std::string::npos)
      << invalid->what();
}

}  // namespace
}  // namespace ks::answer
