/*
 * Runs tables of schedule strings and instants through LastSlot, NextSlot and Due in one fixed
 * zone. Small helpers turn civil times of March 2026 into instants and slots back into text, so a
 * missing slot is compared like a real one. The first table settles where the slots lie; the
 * second builds on it, asking whether a slot has passed since the last run.
 */
#include "brief/schedule.h"

#include <gtest/gtest.h>

#include <string>

namespace ks::brief {
namespace {

// India's offset: slots are read in the zone given, not in UTC.
const absl::TimeZone kZone = absl::FixedTimeZone(5 * 3600 + 30 * 60);

// The half-hour offset shows up even in hourly slots: 14:59:59 here is 09:29:59 UTC, and that UTC
// hour began at 14:30 local time, not at the expected 14:00.
absl::Time At(int day, int hour, int minute, int second = 0) {
  return absl::FromCivil(absl::CivilSecond(2026, 3, day, hour, minute, second), kZone);
}

std::string Text(std::optional<absl::Time> t) {
  return t ? absl::FormatCivilTime(absl::ToCivilSecond(*t, kZone)) : "none";
}

TEST(BriefSchedule, LastAndNextSlots) {
  struct Case {
    std::string schedule;
    absl::Time at;
    std::string last;
    std::string next;
  };
  // A slot that falls exactly on the instant counts as the last one, and the next is strictly
  // later. After "daily", a time that does not parse, such as 24:00 or 7:5, falls back to 06:00,
  // while an unknown word gives no slots.
  const Case cases[] = {
      {"hourly", At(10, 14, 59, 59), "2026-03-10T14:00:00", "2026-03-10T15:00:00"},
      {"  Hourly ", At(10, 14, 0), "2026-03-10T14:00:00", "2026-03-10T15:00:00"},
      {"daily 06:00", At(10, 5, 30), "2026-03-09T06:00:00", "2026-03-10T06:00:00"},
      {"daily 06:00", At(10, 6, 0), "2026-03-10T06:00:00", "2026-03-11T06:00:00"},
      {"daily", At(10, 7, 0), "2026-03-10T06:00:00", "2026-03-11T06:00:00"},
      {"daily 6:30", At(10, 7, 0), "2026-03-10T06:30:00", "2026-03-11T06:30:00"},
      {"DAILY 18:05", At(10, 7, 0), "2026-03-09T18:05:00", "2026-03-10T18:05:00"},
      {"daily 24:00", At(10, 7, 0), "2026-03-10T06:00:00", "2026-03-11T06:00:00"},
      {"daily 7:5", At(10, 7, 0), "2026-03-10T06:00:00", "2026-03-11T06:00:00"},
      {"daily 06:00 utc", At(10, 7, 0), "2026-03-10T06:00:00", "2026-03-11T06:00:00"},
      {"daily 06:00", At(1, 5, 0), "2026-02-28T06:00:00", "2026-03-01T06:00:00"},
      {"off", At(10, 7, 0), "none", "none"},
      {"", At(10, 7, 0), "none", "none"},
      {"weekly", At(10, 7, 0), "none", "none"},
      {"dail", At(10, 7, 0), "none", "none"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Text(LastSlot(c.schedule, c.at, kZone)), c.last) << c.schedule;
    EXPECT_EQ(Text(NextSlot(c.schedule, c.at, kZone)), c.next) << c.schedule;
  }
}

TEST(BriefSchedule, DueOnlyWhenTheLastRunIsBeforeTheLatestSlot) {
  struct Case {
    std::string schedule;
    std::optional<absl::Time> last_run;
    absl::Time now;
    bool due;
  };
  // A run at 05:59 is due at 06:00 but not at 05:59:30, because the latest slot is then still
  // yesterday's. A source that never ran is not due.
  const Case cases[] = {
      {"daily 06:00", At(10, 5, 59), At(10, 6, 0), true},
      {"daily 06:00", At(10, 5, 59), At(10, 5, 59, 30), false},
      {"daily 06:00", At(10, 6, 0), At(10, 23, 0), false},
      {"daily 06:00", At(10, 6, 0), At(11, 6, 0), true},
      {"hourly", At(10, 13, 59), At(10, 14, 0), true},
      {"hourly", At(10, 14, 0), At(10, 14, 59), false},
      {"daily 06:00", std::nullopt, At(12, 6, 0), false},
      {"off", At(1, 0, 0), At(12, 6, 0), false},
      {"", At(1, 0, 0), At(12, 6, 0), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Due(c.schedule, c.last_run, c.now, kZone), c.due)
        << c.schedule << " last " << Text(c.last_run) << " now " << Text(c.now);
  }
}

}  // namespace
}  // namespace ks::brief
