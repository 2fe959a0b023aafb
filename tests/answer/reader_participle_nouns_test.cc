// Figures named by a noun and a participle said with the two apart ("how many drivers were
// killed" over drivers_killed), and the state a counted figure's people are in said after its
// plural ("the most users connected").
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

Vocab ParticipleNounTable(std::string_view table) {
  return reader::VocabFromJson(nlohmann::json::parse(
      std::string(R"({"source_id": 9, "tables": [)") + std::string(table) + "]}"));
}

Parsed ReadParticipleNoun(const Vocab& vocab, std::string_view question) {
  return Parse(vocab, question, Calendar{.today = absl::CivilDay(2025, 6, 15)});
}

constexpr std::string_view kYearMonthColumns = R"(
      {"name": "year", "kind": "number", "db_type": "BIGINT", "distinct": 10,
       "samples": ["1970", "1971", "1972", "1975"]},
      {"name": "month", "kind": "text", "db_type": "VARCHAR", "distinct": 12,
       "samples": ["January", "February", "March", "April", "May", "June", "July", "August",
                   "September", "October", "November", "December"]},)";

// Monthly road deaths in a table named for its one figure.
const Vocab& RoadDeathsNamedForFigure() {
  static const Vocab kTable = ParticipleNounTable(
      std::string(R"({"ref": "drivers_killed", "rows": 120, "columns": [)") +
      std::string(kYearMonthColumns) +
      R"({"name": "drivers_killed", "kind": "number", "db_type": "BIGINT", "distinct": 110,
         "role": "measure"}]})");
  return kTable;
}

// The same months under another name, with a second figure of people.
const Vocab& CrashLog() {
  static const Vocab kTable = ParticipleNounTable(
      std::string(R"({"ref": "crash_log", "rows": 120, "columns": [)") +
      std::string(kYearMonthColumns) +
      R"({"name": "drivers_killed", "kind": "number", "db_type": "BIGINT", "distinct": 110,
         "role": "measure"},
         {"name": "people_injured", "kind": "number", "db_type": "BIGINT", "distinct": 115,
         "role": "measure"}]})");
  return kTable;
}

// Users of a service, counted each minute.
const Vocab& UsersByMinute() {
  static const Vocab kTable = ParticipleNounTable(R"({"ref": "service_load", "rows": 100,
      "columns": [
      {"name": "minute", "kind": "number", "db_type": "BIGINT", "distinct": 100},
      {"name": "users", "kind": "number", "db_type": "BIGINT", "distinct": 90}]})");
  return kTable;
}

// The same with a figure of connections beside the users: "connected" may name it.
const Vocab& UsersAndConnections() {
  static const Vocab kTable = ParticipleNounTable(R"({"ref": "service_load", "rows": 100,
      "columns": [
      {"name": "minute", "kind": "number", "db_type": "BIGINT", "distinct": 100},
      {"name": "users", "kind": "number", "db_type": "BIGINT", "distinct": 90},
      {"name": "connections", "kind": "number", "db_type": "BIGINT", "distinct": 95}]})");
  return kTable;
}

// Orders placed each day: returned orders are some of them, which no column holds.
const Vocab& OrdersByDay() {
  static const Vocab kTable = ParticipleNounTable(R"({"ref": "shop_days", "rows": 30,
      "columns": [
      {"name": "day", "kind": "number", "db_type": "BIGINT", "distinct": 30},
      {"name": "orders", "kind": "number", "db_type": "BIGINT", "distinct": 25}]})");
  return kTable;
}

struct ParticipleNounCase {
  const Vocab& vocab;
  const char* question;
  std::vector<std::string> measures;  // empty: left unread
  std::vector<std::string> groupings;
};

void ExpectParticipleNounReadings(const std::vector<ParticipleNounCase>& cases) {
  for (const ParticipleNounCase& c : cases) {
    const Parsed parsed = ReadParticipleNoun(c.vocab, c.question);
    if (c.measures.empty()) {
      EXPECT_FALSE(parsed.complete) << c.question;
      continue;
    }
    EXPECT_TRUE(parsed.complete) << c.question;
    EXPECT_EQ(testing::MeasureTexts(parsed.choices), c.measures) << c.question;
    EXPECT_EQ(testing::GroupingTexts(parsed.choices), c.groupings) << c.question;
  }
}

TEST(ParticipleNouns, NounSaidApartFromItsParticipleNamesTheFigure) {
  ExpectParticipleNounReadings({
      {CrashLog(), "how many drivers were killed in 1975?", {"sum(drivers_killed)"}, {}},
      {CrashLog(), "how many drivers in March 1975 were killed?", {"sum(drivers_killed)"}, {}},
      {CrashLog(), "how many people were injured in 1972?", {"sum(people_injured)"}, {}},
      {RoadDeathsNamedForFigure(),
       "how many drivers were killed in march 1975?",
       {"sum(drivers_killed)"},
       {}},
      {RoadDeathsNamedForFigure(),
       "how many drivers in 1971 were killed?",
       {"sum(drivers_killed)"},
       {}},
      // Said whole, as before.
      {RoadDeathsNamedForFigure(),
       "which year had the most drivers killed?",
       {"sum(drivers_killed)"},
       {"year"}},
      // Another noun is not the figure's: the question asks what the table does not hold.
      {CrashLog(), "how many pedestrians were killed in 1975?", {}, {}},
      {CrashLog(), "how many drivers were injured in 1975?", {}, {}},
      {RoadDeathsNamedForFigure(), "how many pedestrians were killed in 1975?", {}, {}},
  });
}

// The participle closing a table's name that is its figure's name counts no rows: the months
// are no "killed".
TEST(ParticipleNouns, ParticipleOfTableNamedForFigureNamesNoRows) {
  ExpectParticipleNounReadings({
      {RoadDeathsNamedForFigure(), "how many were killed in 1975?", {}, {}},
      {RoadDeathsNamedForFigure(), "how many were killed?", {}, {}},
  });
}

TEST(ParticipleNouns, StateAfterCountedPluralAddsNothing) {
  ExpectParticipleNounReadings({
      {UsersByMinute(),
       "in which minute were the most users connected?",
       {"sum(users)"},
       {"minute"}},
      {UsersByMinute(), "what was the average number of users connected?", {"avg(users)"}, {}},
      {UsersByMinute(), "how many users were connected in minute 5?", {"sum(users)"}, {}},
      // Another column may be what "connected" names.
      {UsersAndConnections(), "how many users were connected in minute 5?", {}, {}},
      // An event some of the counted met is no state of them all.
      {OrdersByDay(), "how many orders were returned on day 3?", {}, {}},
  });
}

}  // namespace
}  // namespace ks::answer
