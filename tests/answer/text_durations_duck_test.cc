// Times kept as text: which columns read as seconds, the SQL written over them run on DuckDB,
// and the times written back in the files' own form.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "answer/duck_vocab_fixture.h"
#include "answer/sql_writer.h"
#include "answer/text_duration_forms.h"
#include "answer/text_number_forms.h"
#include "answer/units.h"

namespace ks::answer {
namespace {

// Both the cells and the column's name decide. The cells must look like times and be numerous
// enough, and the name can tip a doubtful column either way: 01:32, 04:49 and 03:57 are minutes
// under "Duration" but stay text under "Time" or "Duration (UTC)".
TEST(TextDurations, ReadsColumnsOfTimesAndKeepsLookAlikesText) {
  struct Case {
    std::vector<std::string> values;
    std::string column;
    std::string_view unit;  // "": not surely times
  };
  // Three times are enough, two are not. Stray cells are weighed by their share: 3 times out of 4
  // cells and 5 out of 7 pass, 3 out of 5 do not. Hours and minutes side by side ("59:40",
  // "1:01:02") give the mixed unit. Name words count whole, so "Lengthy notes" does not speak for
  // lengths.
  const Case cases[] = {
      {{"1:56.42", "1:57.03", "1:58.90"}, "Time", kMinutesUnit},
      {{"2:03:12", "2:05:40", "2:11:03"}, "Race time", kHoursUnit},
      {{"2:03:12", "2:05:40", "2:11:03", "DNF"}, "Time", kHoursUnit},
      {{"00:03:12", "00:12:45", "01:02:09"}, "Call length", kHoursUnit},
      {{"58:12", "59:40", "1:01:02"}, "Time", kMixedTimesUnit},
      {{"3:45", "4:12", "0:45", "5:03"}, "Length", kMinutesUnit},
      // A sub-minute swim written as seconds beside times to a fraction.
      {{"58.91", "1:00.12", "1:01.40"}, "Time", kMinutesUnit},
      // Cells that are no time are left out, while they stay few.
      {{"2:11:03", "2:12:40", "2:15:00", "2:16:10", "2:20:05", "+1 lap", "DNS"},
       "Time",
       kHoursUnit},
      {{"2:11:03", "2:12:40", "2:15:00", "DNF", "DNS"}, "Time", ""},
      // A column mixing times and text.
      {{"2:05.31", "WR", "Retired", "Injured", "PB"}, "Notes", ""},
      {{"9:03.16 (PB)", "9:05.20", "9:10.00"}, "Notes", ""},
      // Gaps behind a leader are not times of their own.
      {{"1:32:05.3", "+5.3", "+12.9", "+1:02.3"}, "Time", ""},
      // Times of day: by their form or by the column's name.
      {{"19:30", "20:45", "15:00", "17:30"}, "Time", ""},
      {{"09:30", "11:00", "3:15"}, "Time", ""},
      {{"7:30 pm", "8:00 pm", "9:15 pm"}, "Time", ""},
      {{"3:00", "4:30", "5:15"}, "Kick-off", ""},
      {{"9:30", "11:45", "3:15"}, "Time of day", ""},
      // A name that says lengths outweighs cells that would read as a clock.
      {{"01:32", "04:49", "03:57", "05:16"}, "Length (m:ss)", kMinutesUnit},
      {{"03:12", "02:29", "02:59"}, "Duration", kMinutesUnit},
      {{"12:40", "14:05", "11:58"}, "Track length", kMinutesUnit},
      {{"12:40", "14:05", "11:58"}, "Time (min:sec)", kMinutesUnit},
      {{"01:32", "04:49", "", "03:57"}, "Running time", kMinutesUnit},
      {{"104:30", "98:12", "121:05"}, "Runtime", kMinutesUnit},
      {{"01:32", "04:49", "03:57"}, "Time", ""},
      {{"01:32", "04:49", "03:57"}, "Lengthy notes", ""},
      {{"01:32", "04:49", "03:57"}, "Duration (UTC)", ""},
      {{"01:32", "04:49", "3 min"}, "Length", ""},
      {{"04:12:07", "05:40:22", "06:01:59"}, "Time (UTC)", ""},
      // Scores, ratios and dates.
      {{"2:1", "3:0", "1:1"}, "Score", ""},
      {{"28:25", "31:30", "5:40"}, "Result", ""},
      {{"3-1", "2-0", "1-1"}, "Score", ""},
      {{"16:9", "4:3", "21:9"}, "Aspect", ""},
      {{"12.03.2001", "14.05.2003", "01.01.1999"}, "Date", ""},
      // Plain seconds without a time beside them, whole numbers and too few times.
      {{"58.91", "59.02", "57.3"}, "Time", ""},
      {{"1:56.42", "12", "1:57.00"}, "Time", ""},
      {{"1:56.42", "1:57.03"}, "Time", ""},
      {{"1:56.42", "1:61.03", "1:57.00"}, "Time", ""},
  };
  for (const Case& c : cases) {
    // Several rows hold the same cells under different names, so the message needs the column as
    // well as the first value.
    EXPECT_EQ(TextDurationUnit(c.values, c.column), c.unit) << c.column << " " << c.values.front();
  }
  // Duration units travel in the same text_number field as unit words such as "tons", so the check
  // on that field has to accept them.
  for (const std::string_view unit : {kMinutesUnit, kHoursUnit, kMixedTimesUnit}) {
    EXPECT_TRUE(KnownTextNumberUnit(unit)) << unit;
  }
}

// The first argument is the number of parts between colons: 2 for "1:54", 3 for "2:03:12". The
// mixed unit takes both, and a unit that is not a duration takes neither.
TEST(TimeFitsUnit, AskesHoursOnlyOfTimesWithHours) {
  EXPECT_TRUE(TimeFitsUnit(2, kMinutesUnit));
  EXPECT_FALSE(TimeFitsUnit(3, kMinutesUnit));
  EXPECT_TRUE(TimeFitsUnit(3, kHoursUnit));
  EXPECT_FALSE(TimeFitsUnit(2, kHoursUnit));
  EXPECT_TRUE(TimeFitsUnit(2, kMixedTimesUnit));
  EXPECT_TRUE(TimeFitsUnit(3, kMixedTimesUnit));
  EXPECT_FALSE(TimeFitsUnit(2, "tons"));
}

// Reads one cell without its column, so it is looser and stricter than TextDurationUnit at once:
// "19:30" is 19 * 60 + 30 = 1170 although it could be a clock, while "58.2" is refused because no
// time beside it vouches for it. "2:03:12" is 2 * 3600 + 3 * 60 + 12 = 7392.
TEST(TimeSeconds, ReadsMinutesAndHoursAndNothingElse) {
  const std::pair<const char*, std::optional<double>> cases[] = {
      {"1:54", 114},           {"2:03:12", 7392},
      {"1:58.5", 118.5},       {" 0:45 ", 45},
      {"19:30", 1170},         {"58.2", std::nullopt},
      {"2:1", std::nullopt},   {"1:60", std::nullopt},
      {"1:2:3", std::nullopt}, {"2:00 pm", std::nullopt},
      {"", std::nullopt},
  };
  // Comparing optionals keeps "no time" apart from zero seconds, so an empty cell must give
  // nullopt, not 0.
  for (const auto& [text, seconds] : cases) EXPECT_EQ(TimeSeconds(text), seconds) << text;
}

TEST(DurationText, WritesSecondsInTheFormFilesUse) {
  // Rounding to four decimals comes before the split into parts: 59.99996 becomes 60 and so
  // "1:00", not "60". Under a minute there is no colon, trailing zeros are dropped, and a minus
  // sign stands before the whole time.
  const std::pair<double, const char*> cases[] = {
      {116.42, "1:56.42"}, {7392, "2:03:12"},    {45, "45"},
      {57.95, "57.95"},    {3.8909999, "3.891"}, {-62.3, "-1:02.3"},
      {3600, "1:00:00"},   {59.99996, "1:00"},   {10571.7267, "2:56:11.7267"},
  };
  for (const auto& [seconds, text] : cases) EXPECT_EQ(DurationText(seconds), text) << seconds;
  const Unit unit{.kind = "duration", .style = "western"};
  EXPECT_EQ(unit.Full(116.42, RegionFacts{}), "1:56.42");
  // The short style keeps the whole time too; 7392 is not cut down as a large plain number might
  // be.
  EXPECT_EQ(unit.Short(7392, RegionFacts{}), "2:03:12");
}

// An unset format or plain "number" gives way to "duration", while a more specific one such as
// "money" is kept.
TEST(TextDurations, AreShownAsTimesUnlessAFormatOfTheirOwnIsSet) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "duration"}, {"number", "duration"}, {"money", "money"}};
  for (const auto& [format, shown] : cases) {
    const VColumn column{.name = "Time",
                         .kind = "number",
                         .format = format,
                         .text_number = std::string(kMixedTimesUnit)};
    EXPECT_EQ(column.ColumnFormat().format, shown) << format;
  }
  // Figures of a unit word are not times.
  const VColumn tons{.name = "Load", .kind = "number", .text_number = "tons"};
  EXPECT_EQ(tons.ColumnFormat().format, "number");
}

class TextDurationsOnDuck : public testing::DuckVocabTest {
 protected:
  TextDurationsOnDuck() {
    // Four cells are times: 116.42, 58.91, 7392 and, with spaces around it, 60 seconds. "DNF" and
    // "+1 lap" are there to be left out.
    Exec(
        "CREATE TABLE heats AS SELECT * FROM (VALUES ('Holt', '1:56.42'), ('Marlow', '58.91'), "
        "('Oduya', '2:03:12'), ('Brenn', 'DNF'), ('Quist', '+1 lap'), ('Vale', ' 1:00.00 ')) "
        "t(swimmer, \"Time\")");
    VTable table;
    table.ref = table.name = "heats";
    table.AddColumn({.name = "swimmer", .db_type = "VARCHAR", .kind = "text"});
    // The mixed unit is needed because the column holds m:ss, h:mm:ss and bare seconds together.
    table.AddColumn({.name = "Time",
                     .db_type = "VARCHAR",
                     .kind = "number",
                     .text_number = std::string(kMixedTimesUnit)});
    vocab_.AddTable(std::move(table));
  }
};

TEST_F(TextDurationsOnDuck, ExtremesAveragesAndConditionsReadSecondsAndLeaveOtherCellsOut) {
  // As text, "58.91" would sort after "2:03:12" and "DNF" after all of them.
  const Choices range{.table = "heats",
                      .measures = {{.name = "low", .column = "Time", .agg = "min"},
                                   {.name = "high", .column = "Time", .agg = "max"},
                                   {.name = "n", .column = "Time", .agg = "count"}},
                      .output = "number"};
  // The count is 4, not 6, because count over a column skips the NULLs that unreadable cells
  // become.
  EXPECT_EQ(Run(range), (std::vector<std::vector<std::string>>{{"58.91", "7392.0", "4"}}));

  // "DNF" and "+1 lap" are no time: they are not averaged in as nothing.
  const Choices average{.table = "heats",
                        .measures = {{.name = "avg", .column = "Time", .agg = "avg"}},
                        .output = "number"};
  const std::vector<std::vector<std::string>> mean = Run(average);
  // Stops before mean[0][0] is read if the query returned no row.
  ASSERT_EQ(mean.size(), 1u);
  // The sum 7627.33 over 4 gives 1906.8325; counting the two unreadable cells as zero would divide
  // by 6 and give about 1271.22.
  EXPECT_NEAR(std::stod(mean[0][0]), (116.42 + 58.91 + 7392 + 60) / 4, 1e-6);

  Choices under{.table = "heats",
                .measures = {{.name = "n", .column = "*", .agg = "count"}},
                .output = "number"};
  // The limit is in seconds. 116.42, 58.91 and 60 lie below 117, and a cell without a time meets
  // no condition, so 3 rows remain.
  under.filters = {{.column = "Time", .op = "<", .values = {117}}};
  EXPECT_EQ(Run(under), (std::vector<std::vector<std::string>>{{"3"}}));
}

TEST(TextDurationsSql, OnlyDuckDBReadsTheTextAndTheNameIsQuoted) {
  for (const std::string engine : {"duckdb", "postgres"}) {
    Vocab vocab;
    vocab.dialect = {.engine = engine};
    VTable table;
    table.ref = table.name = "heats";
    // The quote in the name would end a string literal if the name were written into one.
    table.AddColumn({.name = "Time') --",
                     .db_type = "VARCHAR",
                     .kind = "number",
                     .text_number = std::string(kMixedTimesUnit)});
    vocab.AddTable(std::move(table));
    const Choices fastest{.table = "heats",
                          .measures = {{.name = "low", .column = "Time') --", .agg = "min"}},
                          .output = "number"};
    const std::string sql = Generate(fastest, vocab, Calendar{}).sql;
    // regexp_extract marks SQL that reads the text; it must appear for DuckDB and be absent for
    // any other engine.
    EXPECT_EQ(sql.find("regexp_extract") != std::string::npos, engine == "duckdb") << sql;
    // Right after an opening bracket the name must start with its double quote, so the bare form
    // must not turn up for either engine.
    EXPECT_EQ(sql.find("(Time') --"), std::string::npos) << sql;
  }
}

}  // namespace
}  // namespace ks::answer
