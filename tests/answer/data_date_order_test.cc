// All-number dates of a question ("on 10/12/1946") read in the order the data's own date
// columns were loaded in: a part above 12 is the day whatever the order, a recorded order
// beats the region's, and columns read in different orders leave such a date unread.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "answer/calendar.h"
#include "answer/reader.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

// Games of a season, their days in `orders.size()` date columns loaded in those orders.
Vocab GamesWithDateOrders(const std::vector<std::string>& orders) {
  std::string columns =
      R"({"name": "opponent", "kind": "text", "db_type": "VARCHAR", "distinct": 3,
          "samples": ["Rovers", "United", "Athletic"]})";
  for (size_t i = 0; i < orders.size(); ++i) {
    columns += R"(, {"name": "played_)" + std::to_string(i) +
               R"(", "kind": "date", "db_type": "DATE", "role": "date"})";
  }
  Vocab vocab = reader::VocabFromJson(nlohmann::json::parse(
      R"({"source_id": 3, "tables": [{"ref": "games", "rows": 10, "columns": [)" + columns +
      "]}]}"));
  for (VColumn& column : vocab.MutableTables().front().MutableColumns()) {
    if (column.kind != "date") continue;
    column.date_order = orders[std::stoul(column.name.substr(column.name.find('_') + 1))];
  }
  return vocab;
}

Calendar RegionCalendar(const std::string& order) {
  Calendar calendar{.fy_start = 1, .today = absl::CivilDay(2025, 6, 15)};
  calendar.region.date_order = order;
  return calendar;
}

TEST(ParseDate, PartAboveTwelveIsTheDay) {
  RegionFacts day_first;
  RegionFacts month_first;
  month_first.date_order = "mdy";
  RegionFacts unordered;
  unordered.date_order = "";
  struct Case {
    std::string text;
    const RegionFacts& region;
    std::optional<absl::CivilDay> want;
  } const cases[] = {
      {"1/16/1986", day_first, absl::CivilDay(1986, 1, 16)},
      {"17/04/1920", month_first, absl::CivilDay(1920, 4, 17)},
      {"10/12/1946", day_first, absl::CivilDay(1946, 12, 10)},
      {"10/12/1946", month_first, absl::CivilDay(1946, 10, 12)},
      // With no order in force only a date one part of which exceeds 12 reads.
      {"10/12/1946", unordered, std::nullopt},
      {"11/23/2013", unordered, absl::CivilDay(2013, 11, 23)},
      {"23/11/2013", unordered, absl::CivilDay(2013, 11, 23)},
      {"13/14/2013", day_first, std::nullopt},
      {"02/30/2013", month_first, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " " + c.region.date_order);
    EXPECT_EQ(ParseDate(c.text, c.region), c.want);
  }
}

TEST(DataDateOrder, QuestionDateReadAsTheColumnsWere) {
  const std::string question = "who was the opponent on 10/12/1946?";
  struct Case {
    std::string label;
    std::vector<std::string> orders;
    std::string region;
    std::optional<std::string> start;  // the day read; nullopt for none
  } const cases[] = {
      {"month-first column over a day-first region", {"mdy"}, "dmy", "1946-10-12"},
      {"day-first column over a month-first region", {"dmy"}, "mdy", "1946-12-10"},
      {"no recorded order keeps the region's", {""}, "dmy", "1946-12-10"},
      {"no recorded order keeps the region's, month first", {""}, "mdy", "1946-10-12"},
      {"columns agreeing", {"mdy", "mdy"}, "dmy", "1946-10-12"},
      {"columns read both ways", {"mdy", "dmy"}, "dmy", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Vocab vocab = GamesWithDateOrders(c.orders);
    const Parsed parsed = Parse(vocab, question, RegionCalendar(c.region));
    const std::optional<Period>& period = parsed.choices.period;
    if (!c.start) {
      EXPECT_TRUE(!period || (period->start != "1946-10-12" && period->start != "1946-12-10"));
      EXPECT_FALSE(parsed.complete);
      continue;
    }
    ASSERT_TRUE(period.has_value());
    EXPECT_EQ(period->start, *c.start);
  }
}

TEST(DataDateOrder, DateAboveTwelveReadsWhateverTheOrders) {
  // A day past the 12th can only be read one way, even over columns read both ways.
  const Vocab vocab = GamesWithDateOrders({"mdy", "dmy"});
  const Parsed parsed = Parse(vocab, "who was the opponent on 10/26/1946?", RegionCalendar("dmy"));
  ASSERT_TRUE(parsed.choices.period.has_value());
  EXPECT_EQ(parsed.choices.period->start, "1946-10-26");
}

}  // namespace
}  // namespace ks::answer
