// File: answer/period_phrases.h
//
// The vocabulary of periods: an ordered table of phrase patterns ("last month", "Q1 FY25",
// "FY 2024-25", "YTD", "from 1 Jan 2025 to 31 Mar 2025", "same period last year", ...), each
// turning a match into a period, a comparison marker, a point in time or a note, and the two
// operations over it. An earlier pattern wins the text it covers over every later one.
//
// The table is built once and only read; both operations keep their state on the call and
// are safe on any number of threads. Dates come from the calendar, so the same phrase gives
// other dates on another day or with another financial-year start.
//
// Example:
//   Calendar calendar{.fy_start = 4, .today = absl::CivilDay(2025, 6, 15)};
//   for (const Found& found : FindPeriods(calendar, "sales this month vs last month")) ...
//   std::optional<Period> period = Resolve(calendar, "last 12 months");
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/calendar.h"
#include "answer/choices.h"

namespace ks::answer {

// One period phrase found in a text. Positions are byte offsets, end exclusive. A phrase with
// neither period nor marker names a date the text leaves unread; its note says why.
struct Found {
  size_t at = 0;                 // the first character of the match that is not a space
  size_t end = 0;                // just after the match
  std::optional<Period> period;  // none for a comparison marker
  std::string marker;            // "previous_period", "same_period_last_year" or empty
  bool as_of = false;            // a point in time ("as of 31 March 2025"): period is that day
  std::string note;              // a sentence for the user about how the phrase was read
};

// Every period phrase in `text`, ordered by position.
std::vector<Found> FindPeriods(const Calendar& calendar, std::string_view text);

// The period one phrase names, with the whole trimmed phrase as its phrase and its label made
// again; markers and points in time name none.
std::optional<Period> Resolve(const Calendar& calendar, std::string_view phrase);

}  // namespace ks::answer
