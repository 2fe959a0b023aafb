/*
 * Checks how the brief gets its period and the one before it from the calendar, the first and last
 * dates of the data and the quarter or month setting, and how a table cell is read as a date.
 * ChooseBriefPeriods may fall back from quarters to months or give up the comparison; BriefPeriod
 * makes one labelled pair. Today is set in each calendar, so the results do not depend on the
 * clock.
 */
#include "brief/period.h"

#include <absl/time/time.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace ks::brief {
namespace {

using absl::CivilDay;
using std::nullopt;

struct PeriodCase {
  std::string name;
  CivilDay today;
  std::optional<CivilDay> latest;
  std::optional<CivilDay> earliest;
  std::string setting;
  // The end is the first day after the period, so in each row compare_end equals start.
  std::string start, end, compare_start, compare_end;
  bool no_compare;
};

// Financial year from April throughout.
TEST(BriefPeriodTest, ChoosesThePeriodFromTheDataDates) {
  const CivilDay nov10(2026, 11, 10);
  // The period must be over by today and not lie after the data: with data up to 15 May 2026 it is
  // April to June. The earlier period counts as covered if the data starts within its first tenth,
  // so 10 April will do for a quarter from 1 April, but 10 May will not. Then October against
  // September is tried, and if the data starts on 20 September that fails too, so the quarter
  // returns without a comparison. The month setting has no such fallback.
  const PeriodCase cases[] = {
      {"last complete quarter", nov10, CivilDay(2026, 10, 28), nullopt, "quarter", "2026-07-01",
       "2026-10-01", "2026-04-01", "2026-07-01", false},
      {"latest date unknown", nov10, nullopt, nullopt, "quarter", "2026-07-01", "2026-10-01",
       "2026-04-01", "2026-07-01", false},
      {"data ends in an earlier quarter", nov10, CivilDay(2026, 5, 15), nullopt, "quarter",
       "2026-04-01", "2026-07-01", "2026-01-01", "2026-04-01", false},
      {"data reaches into the current quarter", nov10, CivilDay(2026, 11, 9), nullopt, "quarter",
       "2026-07-01", "2026-10-01", "2026-04-01", "2026-07-01", false},
      {"quarterly comparison not covered falls back to months", nov10, CivilDay(2026, 10, 28),
       CivilDay(2026, 5, 10), "quarter", "2026-10-01", "2026-11-01", "2026-09-01", "2026-10-01",
       false},
      {"neither comparison covered", nov10, CivilDay(2026, 10, 28), CivilDay(2026, 9, 20),
       "quarter", "2026-07-01", "2026-10-01", "2026-04-01", "2026-07-01", true},
      {"data from the first tenth still covers", nov10, CivilDay(2026, 10, 28),
       CivilDay(2026, 4, 10), "quarter", "2026-07-01", "2026-10-01", "2026-04-01", "2026-07-01",
       false},
      {"monthly", CivilDay(2027, 3, 3), CivilDay(2027, 3, 2), nullopt, "month", "2027-02-01",
       "2027-03-01", "2027-01-01", "2027-02-01", false},
      {"monthly across the year end", CivilDay(2027, 1, 15), nullopt, nullopt, "month",
       "2026-12-01", "2027-01-01", "2026-11-01", "2026-12-01", false},
      {"monthly not covered", CivilDay(2027, 3, 3), CivilDay(2027, 3, 2), CivilDay(2027, 2, 20),
       "month", "2027-02-01", "2027-03-01", "2027-01-01", "2027-02-01", true},
  };
  for (const PeriodCase& c : cases) {
    SCOPED_TRACE(c.name);
    const answer::Calendar calendar{.fy_start = 4, .today = c.today};
    const ChosenPeriods chosen = ChooseBriefPeriods(calendar, c.latest, c.earliest, c.setting);
    EXPECT_EQ(chosen.periods.period.start, c.start);
    EXPECT_EQ(chosen.periods.period.end, c.end);
    // The earlier period is filled in even when no_compare is true, so callers have to look at the
    // flag.
    EXPECT_EQ(chosen.periods.compare.start, c.compare_start);
    EXPECT_EQ(chosen.periods.compare.end, c.compare_end);
    EXPECT_EQ(chosen.no_compare, c.no_compare);
  }
}

TEST(BriefPeriodTest, PeriodsAreLabelledDefaultsThatStayPut) {
  const answer::Calendar calendar{.fy_start = 4, .today = CivilDay(2026, 11, 10)};
  const BriefPeriods pair = BriefPeriod(calendar, CivilDay(2026, 10, 28), "quarter");
  EXPECT_EQ(pair.period.phrase, "brief period");
  // The pair is fixed by its dates, so it must not move on as the days pass.
  EXPECT_FALSE(pair.period.relative);
  EXPECT_EQ(pair.period.from, "default");
  EXPECT_EQ(pair.compare.from, "default");
  EXPECT_EQ(pair.period.label, calendar.Label(pair.period));
  EXPECT_FALSE(pair.period.label.empty());
  EXPECT_NE(pair.period.label, pair.compare.label);
}

TEST(AsDateTest, ReadsTimesAndDateTexts) {
  struct Case {
    std::string name;
    answer::Cell cell;
    std::optional<CivilDay> want;
  };
  // The time of 23:30 would already be the next day in a zone further east, so it has to be read
  // in UTC. Of a text the first ten characters count; "yesterday!" has exactly ten, so its length
  // is not what rules it out. Month 13 must be refused, since a CivilDay built from it would roll
  // over into January 2027.
  const Case cases[] = {
      {"time at UTC",
       absl::FromCivil(absl::CivilSecond(2026, 10, 28, 23, 30, 0), absl::UTCTimeZone()),
       CivilDay(2026, 10, 28)},
      {"date text", std::string("2026-10-28"), CivilDay(2026, 10, 28)},
      {"timestamp text", std::string("2026-10-28 13:45:00"), CivilDay(2026, 10, 28)},
      {"short text", std::string("2026-10-2"), nullopt},
      {"impossible day", std::string("2026-13-01"), nullopt},
      {"not a date", std::string("yesterday!"), nullopt},
      {"number", answer::Cell(int64_t{20261028}), nullopt},
      {"null", answer::Cell(), nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AsDate(c.cell), c.want);
  }
}

}  // namespace
}  // namespace ks::brief
