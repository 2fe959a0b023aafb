// File: brief/period.h
//
// The period a source brief reports on: the last complete month or financial quarter, pulled
// back to the period that holds the data's latest day when the data stops earlier, and the
// period of the same length just before it to compare with. Pure date arithmetic over a
// Calendar; safe on any thread.
//
// Example:
//   Calendar calendar{.fy_start = 4, .today = absl::CivilDay(2026, 11, 10)};
//   BriefPeriods pair = BriefPeriod(calendar, absl::CivilDay(2026, 10, 28), "quarter");
//   // pair.period: 1 Jul to 1 Oct 2026; pair.compare: 1 Apr to 1 Jul 2026
#pragma once

#include <absl/time/civil_time.h>

#include <optional>
#include <string_view>

#include "answer/calendar.h"
#include "answer/choices.h"
#include "answer/units.h"

namespace ks::brief {

struct BriefPeriods {
  answer::Period period;
  answer::Period compare;
};

// The brief period and its comparison for the setting "month" (a calendar month) or anything
// else (a financial quarter); `latest` is the data's latest day, nullopt when unknown. Both
// periods carry the origin "default".
BriefPeriods BriefPeriod(const answer::Calendar& calendar, std::optional<absl::CivilDay> latest,
                         std::string_view setting);

// The periods a brief settles on, and whether the data reaches back over the comparison.
struct ChosenPeriods {
  BriefPeriods periods;
  bool no_compare = false;  // the data does not cover the comparison period
};

// BriefPeriod for the setting, falling back to the monthly pair when the data (beginning on
// `earliest`, nullopt when unknown) does not cover the quarterly comparison but does cover the
// monthly one.
ChosenPeriods ChooseBriefPeriods(const answer::Calendar& calendar,
                                 std::optional<absl::CivilDay> latest,
                                 std::optional<absl::CivilDay> earliest, std::string_view setting);

// The day of a result cell: a time gives its UTC day; a text of at least ten bytes gives its
// first ten read as "YYYY-MM-DD". Anything else, or unreadable text, gives nullopt.
std::optional<absl::CivilDay> AsDate(const answer::Cell& cell);

}  // namespace ks::brief
