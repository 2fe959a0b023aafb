// A bound word before a month and year over a table of dated rows keeps the rows on one side of
// the month, never the month itself; a bound of a thing of that date is left unread.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "answer/reader.h"
#include "answer/reader_text.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

using testing::PeriodText;

// The races of one season, one dated row each.
const Vocab& MonthBoundRaces() {
  static const Vocab kVocab = reader::VocabFromJson(nlohmann::json::parse(
      R"({"source_id": 9, "tables": [{"ref": "races", "rows": 8, "columns": [
          {"name": "Date", "kind": "date", "role": "date"},
          {"name": "Racecourse", "kind": "text", "samples": ["Fenwold", "Carrow Park"]},
          {"name": "Race", "kind": "text", "samples": ["Alder Stakes", "Brook Mile"]},
          {"name": "Position", "kind": "text", "samples": ["1st", "2nd", "6th"]}]}]})"));
  return kVocab;
}

Parsed ReadMonthBound(std::string_view question) {
  return Parse(MonthBoundRaces(), question,
               Calendar{.fy_start = 4, .today = absl::CivilDay(2025, 6, 15)});
}

TEST(ReaderMonthBounds, BoundWordKeepsOneSideOfTheMonth) {
  struct Case {
    const char* question;
    const char* period;
  };
  const Case cases[] = {
      {"how many races were held before september 2004?", "..2004-09-01"},
      {"how many races were held prior to september 2004?", "..2004-09-01"},
      {"how many races were held after september 2004?", "2004-10-01.."},
      {"how many races were held since september 2004?", "2004-09-01.."},
      {"how many races were held in september 2004?", "2004-09-01..2004-10-01"},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadMonthBound(c.question);
    EXPECT_TRUE(parsed.complete) << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(PeriodText(parsed.choices.period), c.period) << c.question;
  }
}

TEST(ReaderMonthBounds, BoundOfAThingOfThatDateIsNotRead) {
  for (const char* question : {"which race came after the september 2004 race?",
                               "how many races were held by september 2004?"}) {
    const Parsed parsed = ReadMonthBound(question);
    EXPECT_FALSE(parsed.complete) << question << " " << parsed.Json().dump();
    EXPECT_FALSE(parsed.choices.period.has_value()) << question;
  }
}

}  // namespace
}  // namespace ks::answer
