// The extreme of one figure said around it: after a subject and before a verb of reaching ("the
// highest the north gauge got", "how low did the glacier go"), after an owner that names what
// the table is about ("the otter's highest temperature"), and as "at its lowest" over one row a
// year. A subject that names no figure stands for the table's one figure only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"

namespace ks::answer {
namespace {

using testing::ExpectReadings;
using testing::FileVocab;
using testing::ReadingCase;

// One figure a year; two figures a day; an animal's readings; a club's places.
constexpr const char* kGlacierDepths = R"(
  {"ref": "glacier_depths", "rows": 5, "columns": [
    {"name": "year", "kind": "number", "db_type": "BIGINT", "distinct": 5, "filled": 5,
     "least": 1990, "most": 1994, "samples": ["1990", "1991", "1992", "1993", "1994"]},
    {"name": "depth_m", "kind": "number", "distinct": 5, "filled": 5,
     "samples": ["41.2", "40.8", "39.9"]}]})";
constexpr const char* kRiverGauges = R"(
  {"ref": "river_gauges", "rows": 4, "columns": [
    {"name": "day", "kind": "number", "db_type": "BIGINT", "distinct": 4, "filled": 4,
     "least": 1, "most": 4, "samples": ["1", "2", "3", "4"]},
    {"name": "north", "kind": "number", "filled": 4, "samples": ["3.1", "3.4", "2.9"]},
    {"name": "south", "kind": "number", "filled": 4, "samples": ["5.2", "5.0", "4.7"]}]})";
constexpr const char* kOtterTemps = R"(
  {"ref": "otter_temps", "rows": 4, "columns": [
    {"name": "day", "kind": "number", "db_type": "BIGINT", "distinct": 1, "filled": 4,
     "samples": ["210"]},
    {"name": "time", "kind": "number", "db_type": "BIGINT", "distinct": 4, "filled": 4,
     "samples": ["900", "910", "920", "930"]},
    {"name": "temp", "kind": "number", "filled": 4, "samples": ["37.1", "37.4", "36.9"]},
    {"name": "active", "kind": "number", "db_type": "BIGINT", "distinct": 2, "filled": 4,
     "samples": ["0", "1"]}]})";
constexpr const char* kHarrierStandings = R"(
  {"ref": "harrier_standings", "rows": 4, "columns": [
    {"name": "year", "kind": "number", "db_type": "BIGINT", "distinct": 4, "filled": 4,
     "least": 2001, "most": 2004, "samples": ["2001", "2002", "2003", "2004"]},
    {"name": "rank", "kind": "number", "db_type": "BIGINT", "distinct": 4, "filled": 4,
     "samples": ["3", "1", "7", "2"]}]})";

// A plural name: each row is one of many buoys. A single's chart peak, where higher is smaller.
constexpr const char* kHarbourBuoys = R"(
  {"ref": "harbour_buoys", "rows": 3, "columns": [
    {"name": "year", "kind": "number", "db_type": "BIGINT", "distinct": 3, "filled": 3,
     "least": 2010, "most": 2012, "samples": ["2010", "2011", "2012"]},
    {"name": "height", "kind": "number", "distinct": 3, "filled": 3,
     "samples": ["1.2", "0.8", "1.9"]}]})";
constexpr const char* kSingleCharting = R"(
  {"ref": "single_charting", "rows": 3, "columns": [
    {"name": "year", "kind": "number", "db_type": "BIGINT", "distinct": 3, "filled": 3,
     "least": 2010, "most": 2012, "samples": ["2010", "2011", "2012"]},
    {"name": "peak", "kind": "number", "db_type": "BIGINT", "distinct": 3, "filled": 3,
     "samples": ["12", "4", "30"]}]})";

TEST(ExtremeSaidAround, ReadsTheExtremeOfTheFigureSaid) {
  ExpectReadings(
      FileVocab(kRiverGauges, 8),
      {
          {"what was the highest the north got?", "river_gauges", {"max(north)"}, {}, {}, true},
          {"what was the lowest the south reached?", "river_gauges", {"min(south)"}, {}, {}, true},
          {"how high did the north go?", "river_gauges", {"max(north)"}, {}, {}, true},
          {"how low did the south get?", "river_gauges", {"min(south)"}, {}, {}, true},
      });
  ExpectReadings(
      FileVocab(kGlacierDepths, 8),
      {
          // The subject is what the table is about: its one figure.
          {"what was the lowest the glacier reached?",
           "glacier_depths",
           {"min(depth_m)"},
           {},
           {},
           true},
          {"how high did the glacier get?", "glacier_depths", {"max(depth_m)"}, {}, {}, true},
          {"in which year was the glacier at its lowest?",
           "glacier_depths",
           {"sum(depth_m)"},
           {"year"},
           {},
           true,
           "1 asc"},
          {"in what year was the glacier at its highest?",
           "glacier_depths",
           {"sum(depth_m)"},
           {"year"},
           {},
           true,
           "1"},
          {"when was the glacier at its lowest?",
           "glacier_depths",
           {"min(depth_m)"},
           {"year"},
           {},
           true,
           "1 asc"},
          {"when did the glacier reach its highest?",
           "glacier_depths",
           {"max(depth_m)"},
           {"year"},
           {},
           true,
           "1"},
      });
  ExpectReadings(
      FileVocab(kOtterTemps, 8),
      {
          {"what was the otter's highest temperature?", "otter_temps", {"max(temp)"}, {}, {}, true},
          {"what was the otter's lowest temperature?", "otter_temps", {"min(temp)"}, {}, {}, true},
      });
}

TEST(ExtremeSaidAround, LeavesTheExtremeWhereTheFigureIsNotSure) {
  const struct {
    const char* table;
    const char* question;
  } cases[] = {
      // The subject names no figure and the table holds two.
      {kRiverGauges, "what was the highest the river got?"},
      {kRiverGauges, "how high did the river go?"},
      // Several figures beside the rows of each group.
      {kOtterTemps, "at what time was the otter at its lowest?"},
      // On a column of places the highest stands at the smallest number.
      {kHarrierStandings, "what was the highest the harrier got?"},
      {kHarrierStandings, "in which year was the harrier at its highest?"},
      {kHarbourBuoys, "what was the highest the buoy got?"},
      {kHarbourBuoys, "in which year was the buoy at its highest?"},
      {kRiverGauges, "when was the river at its lowest?"},
      {kSingleCharting, "how high did the single go?"},
      {kSingleCharting, "in which year was the single at its highest?"},
      // An owner that is not what the table is about.
      {kOtterTemps, "what was the heron's highest temperature?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    const Parsed parsed =
        Parse(FileVocab(c.table, 8), c.question, Calendar{.today = absl::CivilDay(2025, 6, 15)});
    EXPECT_FALSE(parsed.complete) << parsed.Json().dump();
  }
}

}  // namespace
}  // namespace ks::answer
