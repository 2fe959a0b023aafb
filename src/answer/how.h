// File: answer/how.h
//
// How an answer was worked out: a plain first-person account written from the choices alone
// ("I added up amount from Sales, for order date from 1 Apr 2024 to 31 Mar 2025, keeping rows
// where region is North, by month of order date."), so it reads the same in every dialect.
// Also the word functions every answer text shares, so a filter or a list reads the same on
// cards, chips and descriptions of choices.
//
// Pure functions of their arguments (day labels read the region in the calendar); safe from
// any thread.
//
// Example:
//   std::string account = How(choices, vocab, table, region);
//   JoinOr({"North", "East", "West"}, "or");   // "North, East or West"
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/calendar.h"
#include "answer/choices.h"
#include "answer/region_facts.h"
#include "answer/vocab.h"

namespace ks::answer {

// "" for none, the text for one, else "A, B <word> C" (no comma before the word).
std::string JoinOr(const std::vector<std::string>& texts, std::string_view word);

// One filter in words: "region is North", "amount is more than 500", "status is Open or Held".
// `table` may be null (columns are then named by their words).
std::string FilterText(const VTable* table, const Filter& filter);

// The month of every year a "month" filter keeps, named in full ("July"); nullopt for another
// filter or a value that is no month.
std::optional<std::string> MonthKept(const Filter& filter);

// The day of every year a "month_day" filter keeps, as people write it ("October 3"); nullopt
// for another filter or a value that is no such day.
std::optional<std::string> DayOfYearKept(const Filter& filter);

// The days of every week a "weekday" filter keeps, in the plural and joined ("Saturdays and
// Sundays"); nullopt for another filter or a value that is no day of the week.
std::optional<std::string> WeekdaysKept(const Filter& filter);

// The part of a share in words: values of "=" and "in" filters joined with "or", other filters
// as FilterText; the pieces joined with ", ".
std::string PartText(const std::vector<Filter>& share_of, const VTable* table);

// What was done to a measure, in the past tense: "added up amount", "counted the rows",
// "worked out Gross margin" for a published measure.
std::string MeasureVerb(const VTable* table, const Measure& measure);

// The published measure an industry pack defined for `measure`, or null (also for a null
// vocabulary or a measure without an id).
const StoreMeasure* PackMeasure(const Vocab* vocab, const Measure& measure);

// What relative periods were counted from when that was the data's latest date and not today:
// "Relative periods such as “last month” were counted from 30 Mar 2019, the latest date in the
// data." Empty when the calendar has no data anchor or the choices name no relative period.
std::string AnchorText(const Choices& choices, const Calendar& calendar);

// The account of how the answer was worked out. `vocab` and `table` may be null.
std::string How(const Choices& choices, const Vocab* vocab, const VTable* table,
                const RegionFacts& region);

}  // namespace ks::answer
