// "Not" and "no" said of a column's cells: a dash or "None" written where a row has none of the
// column's thing, and one negation said before a list of values.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "answer/reader.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

// The vocabulary of the one table `ref` of the fixture, so that the question's words cannot
// pick another of its tables.
Vocab TableOfFixture(const std::string& ref) {
  std::ifstream in(KS_FIXTURES_DIR "/reader/file_not_forms.json");
  nlohmann::json json = nlohmann::json::parse(in);
  nlohmann::json kept = nlohmann::json::array();
  for (const nlohmann::json& table : json["tables"]) {
    if (table["ref"] == ref) kept.push_back(table);
  }
  EXPECT_EQ(kept.size(), 1u) << ref;
  json["tables"] = kept;
  return reader::VocabFromJson(json);
}

const Calendar kCalendar{.fy_start = 1, .today = absl::CivilDay(2025, 6, 15)};

// Where a column writes "—" for a row that has none, "does not have an X", "does not belong to
// an X" and "have no X" keep the rows whose cell is the dash. A blank cell beside the dash, an
// "N/A" (not known, not none), a column not wholly sampled and "no" said twice leave it unread.
TEST(NotForms, DashWrittenForNoneKeepsItsRows) {
  const struct {
    std::string table;
    std::string question;
    std::string op;  // empty: the reading is not complete
    std::vector<std::string> values;
    std::string listed;  // the column listed, empty for a count
  } cases[] = {
      {"releases", "which single does not belong to an album?", "=", {"—"}, "Single"},
      {"releases", "which single did not have an album?", "=", {"—"}, "Single"},
      {"releases", "how many singles do not have an album?", "=", {"—"}, ""},
      {"releases", "how many singles have no album?", "=", {"—"}, ""},
      {"releases_two_dashes", "how many singles have no album?", "in", {"—", "-"}, ""},
      {"releases", "how many singles don't have no album?", "", {}, ""},
      {"releases_with_blanks", "which single does not belong to an album?", "", {}, ""},
      {"releases_with_blanks", "how many singles have no album?", "", {}, ""},
      {"releases_unknown", "how many singles do not have an album?", "", {}, ""},
      {"releases_partly_sampled", "how many singles have no album?", "", {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table + ": " + c.question);
    const Parsed parsed = Parse(TableOfFixture(c.table), c.question, kCalendar);
    if (c.op.empty()) {
      EXPECT_FALSE(parsed.complete) << parsed.Json().dump();
      continue;
    }
    ASSERT_TRUE(parsed.complete) << parsed.Json().dump();
    ASSERT_EQ(parsed.choices.filters.size(), 1u) << parsed.Json().dump();
    const Filter& filter = parsed.choices.filters.front();
    EXPECT_EQ(filter.column, "Album");
    EXPECT_EQ(filter.op, c.op);
    std::vector<std::string> values;
    for (const auto& value : filter.values) values.push_back(value.get<std::string>());
    EXPECT_EQ(values, c.values);
    if (c.listed.empty()) {
      EXPECT_EQ(parsed.choices.output, "number");
    } else {
      EXPECT_EQ(parsed.choices.columns, std::vector<std::string>{c.listed});
    }
  }
}

// One "not" before a list of values of one column is said of each: commas, "or", "and" and
// "nor" carry it on; another word between two values ends the list, and the value after it
// stays kept as said.
TEST(NotForms, NegationBeforeAListIsSaidOfEachValue) {
  const Vocab vocab = TableOfFixture("tour_stops");
  const struct {
    std::string question;
    std::string op;
    std::vector<std::string> values;
  } cases[] = {
      {"how many stops were not in belgium, germany, or the netherlands?",
       "not_in",
       {"Belgium", "Germany", "Netherlands"}},
      {"how many stops were not in belgium, germany or france?",
       "not_in",
       {"Belgium", "Germany", "France"}},
      {"how many stops were not in belgium nor germany?", "not_in", {"Belgium", "Germany"}},
      {"how many stops were in belgium, germany or france?",
       "in",
       {"Belgium", "Germany", "France"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    const Parsed parsed = Parse(vocab, c.question, kCalendar);
    ASSERT_EQ(parsed.choices.filters.size(), 1u) << parsed.Json().dump();
    const Filter& filter = parsed.choices.filters.front();
    EXPECT_EQ(filter.column, "Country");
    EXPECT_EQ(filter.op, c.op);
    std::vector<std::string> values;
    for (const auto& value : filter.values) values.push_back(value.get<std::string>());
    EXPECT_EQ(values, c.values);
  }
  // "but" ends the list: Germany is kept, not left out.
  const Parsed parsed =
      Parse(vocab, "how many stops were not in belgium, but in germany?", kCalendar);
  for (const Filter& filter : parsed.choices.filters) {
    if (filter.op == "!=" || filter.op == "not_in") {
      ASSERT_EQ(filter.values.size(), 1u) << parsed.Json().dump();
      EXPECT_EQ(filter.values.front(), "Belgium");
    }
  }
}

// "Did not complete the race" keeps the rows a status column marks as not finished, as "did not
// finish" does; "did not qualify" keeps those marked "DNQ". A column that also marks another
// way of not taking part ("DNF" beside "DNQ"), and a mark the verb does not name, leave it unread.
TEST(NotForms, NotCompletedOrQualifiedKeepsTheMarkedRows) {
  const struct {
    std::string table;
    std::string question;
    std::string column;  // empty: the reading is not complete
    std::vector<std::string> values;
  } cases[] = {
      {"stage_results", "how many riders did not complete the race?", "Status", {"DNF", "Ret"}},
      {"stage_results", "how many riders never completed?", "Status", {"DNF", "Ret"}},
      {"qualifying", "how many drivers did not qualify?", "Result", {"DNQ"}},
      {"qualifying", "how many drivers failed to qualify?", "Result", {"DNQ"}},
      {"qualifying", "how many drivers did not finish?", "", {}},
      {"qualifying_mixed", "how many drivers did not qualify?", "", {}},
      {"stage_results", "how many riders did not qualify?", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table + ": " + c.question);
    const Parsed parsed = Parse(TableOfFixture(c.table), c.question, kCalendar);
    if (c.column.empty()) {
      EXPECT_FALSE(parsed.complete) << parsed.Json().dump();
      continue;
    }
    ASSERT_TRUE(parsed.complete) << parsed.Json().dump();
    ASSERT_EQ(parsed.choices.filters.size(), 1u) << parsed.Json().dump();
    const Filter& filter = parsed.choices.filters.front();
    EXPECT_EQ(filter.column, c.column);
    std::vector<std::string> values;
    for (const auto& value : filter.values) values.push_back(value.get<std::string>());
    EXPECT_EQ(values, c.values);
    EXPECT_EQ(parsed.choices.output, "number");
  }
}

// None of a counted thing over a count the file keeps as text because a footnote mark follows
// some figures ("8²"): "have not won a single title" counts the rows whose cell is 0, with or
// without its mark. A cell of another shape ("8 (shared)"), a column not wholly sampled and a
// column with no 0 leave it unread.
TEST(NotForms, NoneOfACountKeptAsTextKeepsItsZeroCells) {
  const struct {
    std::string table;
    std::vector<std::string> zero;  // empty: the reading is not complete
  } cases[] = {
      {"league", {"0"}},      {"league_marked_zero", {"0", "0*"}},
      {"league_noted", {}},   {"league_partly_sampled", {}},
      {"league_no_zero", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    const Parsed parsed =
        Parse(TableOfFixture(c.table), "how many clubs have not won a single title?", kCalendar);
    if (c.zero.empty()) {
      EXPECT_FALSE(parsed.complete) << parsed.Json().dump();
      continue;
    }
    ASSERT_TRUE(parsed.complete) << parsed.Json().dump();
    EXPECT_TRUE(parsed.choices.groupings.empty());
    ASSERT_EQ(parsed.choices.filters.size(), 1u) << parsed.Json().dump();
    const Filter& filter = parsed.choices.filters.front();
    EXPECT_EQ(filter.column, "Titles");
    std::vector<std::string> values;
    for (const auto& value : filter.values) values.push_back(value.get<std::string>());
    EXPECT_EQ(values, c.zero);
    EXPECT_EQ(parsed.choices.output, "number");
  }
}

// "Has not ended" said of a column of spans of years keeps the rows whose span has no last year
// ("2009–", "2011–present"), listed by the column named before it. A column not wholly sampled,
// a cell that is no span and a column of only open spans leave it unread.
TEST(NotForms, SpanNotEndedKeepsTheOpenSpans) {
  const struct {
    std::string table;
    std::string question;
    std::vector<std::string> open;  // empty: the reading is not complete
  } cases[] = {
      {"captains", "which players' span has not ended?", {"2009–", "2011–present"}},
      {"captains", "which player's span is not over yet?", {"2009–", "2011–present"}},
      {"captains_partly_sampled", "which players' span has not ended?", {}},
      {"captains_other_cell", "which players' span has not ended?", {}},
      {"captains_all_open", "which players' span has not ended?", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table + ": " + c.question);
    const Parsed parsed = Parse(TableOfFixture(c.table), c.question, kCalendar);
    if (c.open.empty()) {
      EXPECT_FALSE(parsed.complete) << parsed.Json().dump();
      continue;
    }
    ASSERT_TRUE(parsed.complete) << parsed.Json().dump();
    EXPECT_EQ(parsed.choices.columns, std::vector<std::string>{"Player"});
    ASSERT_EQ(parsed.choices.filters.size(), 1u) << parsed.Json().dump();
    const Filter& filter = parsed.choices.filters.front();
    EXPECT_EQ(filter.column, "Span");
    EXPECT_EQ(filter.op, "in");
    std::vector<std::string> values;
    for (const auto& value : filter.values) values.push_back(value.get<std::string>());
    EXPECT_EQ(values, c.open);
  }
}

}  // namespace
}  // namespace ks::answer
