// File: answer/start_end_dates.h
//
// The dates a verb of beginning or ending names. A table of things that run for a while
// ("seasons", "campaigns") keeps when each began and ended: "start_date" and "end_date", or a
// plain "date" beside an "endDate", where the plain one is the start. "When did it start"
// asks for the first, "when did it end" for the second.
//
// Example:
//   DateOfStartOrEnd(seasons, "ended");    // endDate
//   DateOfStartOrEnd(seasons, "started");  // date, beside endDate
#pragma once

#include <string_view>

#include "answer/vocab.h"

namespace ks::answer {

// The table's plain date ("date", "day") when a date named for an end stands beside it, and no
// date is named for a start; null otherwise.
const VColumn* PlainStartDate(const VTable& table);

// The one visible date `verb` (a form of start, begin, open, end, finish or close, lower case)
// names; null for another verb, or when none or several dates are so named.
const VColumn* DateOfStartOrEnd(const VTable& table, std::string_view verb);

}  // namespace ks::answer
