// File: brief/period.cc
#include "brief/period.h"

#include <absl/time/time.h>

#include <string>
#include <variant>

#include "answer/assembly/templates.h"

namespace ks::brief {
namespace {

using answer::Calendar;

// The first day of the period holding `day`: its month, or its financial quarter.
absl::CivilDay PeriodStart(const Calendar& calendar, absl::CivilDay day, bool monthly) {
  if (monthly) return absl::CivilDay(absl::CivilMonth(day));
  // Quarters follow the calendar's financial year: with a year starting in April, 10 November
  // falls in the quarter that starts on 1 October.
  const answer::Quarter quarter = calendar.QuarterOf(day);
  return calendar.QuarterRange(quarter.fy, quarter.quarter).start;
}

}  // namespace

BriefPeriods BriefPeriod(const Calendar& calendar, std::optional<absl::CivilDay> latest,
                         std::string_view setting) {
  const bool monthly = setting == "month";
  const int months = monthly ? 1 : 3;
  const absl::CivilDay current = PeriodStart(calendar, calendar.Today(), monthly);
  // Starts one whole period before the running one, which is still incomplete. Month arithmetic
  // carries across years, so January 2026 less 3 months is October 2025.
  absl::CivilDay start(absl::CivilMonth(current) - months);
  if (latest) {
    const absl::CivilDay holding_latest = PeriodStart(calendar, *latest, monthly);
    // This can only move the start back. With a current quarter from 1 October, data ending on 15
    // May gives 1 April, while data ending in October, or dated in the future, leaves 1 July.
    if (holding_latest < current) start = holding_latest;
  }
  // The end is the first day after the period, so a quarter from 1 July ends at 1 October.
  const absl::CivilDay end(absl::CivilMonth(start) + months);

  BriefPeriods pair;
  pair.period = calendar.Make("brief period", "range", false, start, end);
  pair.period.from = "default";
  // Whole months, so Previous always reads the dates it was given.
  pair.compare = *calendar.Previous(pair.period);
  pair.compare.from = "default";
  return pair;
}

ChosenPeriods ChooseBriefPeriods(const Calendar& calendar, std::optional<absl::CivilDay> latest,
                                 std::optional<absl::CivilDay> earliest, std::string_view setting) {
  ChosenPeriods chosen{.periods = BriefPeriod(calendar, latest, setting)};
  if (answer::Covered(chosen.periods.compare, earliest)) return chosen;
  // For the monthly setting a second try would build the same pair again, so it is skipped.
  if (setting != "month") {
    BriefPeriods monthly = BriefPeriod(calendar, latest, "month");
    if (answer::Covered(monthly.compare, earliest)) {
      chosen.periods = std::move(monthly);
      return chosen;
    }
  }
  // Neither pair is covered, so the pair for the requested setting is kept and flagged for the
  // caller.
  chosen.no_compare = true;
  return chosen;
}

std::optional<absl::CivilDay> AsDate(const answer::Cell& cell) {
  if (const auto* time = std::get_if<absl::Time>(&cell)) {
    return absl::ToCivilDay(*time, absl::UTCTimeZone());
  }
  // The length test lets a longer timestamp through: "2026-10-28 09:30" is read from its first ten
  // bytes as 28 October 2026.
  if (const auto* text = std::get_if<std::string>(&cell); text && text->size() >= 10) {
    return answer::ParseDay(std::string_view(*text).substr(0, 10));
  }
  return std::nullopt;
}

}  // namespace ks::brief
