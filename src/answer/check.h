// File: answer/check.h
//
// The check of choices: the gate every set of choices passes before SQL is written, whoever
// made them (the rule reader, the model, rules, verified answers, the browser). In one pass it
// completes the choices in place (stored names for tables and columns, the kind of answer,
// aggregations, grains, formats, figure names, period dates and labels, the date column, a
// comparison period, origins) and collects every problem into one Invalid error. Three problems
// stop it at once: no table chosen, an unknown table, a chart that does not fit.
//
// Reads only the vocabulary and the calendar; changes only the choices it is given (callers
// holding shared choices check a Clone()). Any number of checks may run over one vocabulary.
//
// Example:
//   if (std::optional<Invalid> invalid = Check(vocab, choices, calendar)) {
//     return BadChoices(invalid->what());   // "no measure was chosen; ..."
//   }
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/calendar.h"
#include "answer/choices.h"
#include "answer/vocab.h"
#include "base/errors.h"

namespace ks::answer {

// The problems of choices that do not pass, in the order found; what() joins them with "; ".
class Invalid : public InvalidArgument {
 public:
  explicit Invalid(std::vector<std::string> problems);
  const std::vector<std::string>& Problems() const { return problems_; }

 private:
  std::vector<std::string> problems_;
};

// Checks and completes `choices`; nullopt when they pass. The choices are changed even when the
// check fails, as far as it got.
std::optional<Invalid> Check(const Vocab& vocab, Choices& choices, const Calendar& calendar);

// The table's default date column: a "date_column" rule's column when it is a date, else the
// first visible date column by preference; null when there is none.
const VColumn* DefaultDate(const Vocab& vocab, const VTable& table);

// The first rule of `kind` that applies to `table` (a rule naming a table never applies when
// `table` is null); null when none does.
const Rule* RuleFor(const Vocab& vocab, std::string_view kind, const VTable* table);

// Completes a period from its dates or its phrase; returns the error text, or "".
std::string CompletePeriod(Period& period, const Calendar& calendar);

// True when `column` is a text column with at least two samples that all read as fixed
// (not relative) periods, such as months with their years, or a year number (YearNumber).
bool PeriodLike(const VColumn* column, const Calendar& calendar);

// True for a visible number column named as the year ("year", "yr", "fiscal_year"), which
// tables kept by year have in place of a date, or a whole-number column named for an event
// ("Founded", "Release", "Year built") whose samples, where it has any, are years 1800-2100.
// "Date" and "Season" count only where samples show years.
bool YearNumber(const VColumn& column);

// True when every sample is a whole number from 1800 to 2100; true for no samples, since number
// columns are seldom sampled.
bool SamplesAreYears(const std::vector<std::string>& samples);

// True when `words` (a column name's lower-case words) name a place in an order: a place,
// placing, position, pos, rank, ranking, finish, seed or standing ("Pos.", "Final standing").
bool NamesPlaceInOrder(std::string_view words);

// Whether the figures of a number column can be added up: false for ratings, scores, places
// in an order (ranks, positions, finishes, seeds), coordinates, ages, percentages, temperatures,
// speeds and rates of one thing per another
// ("miles per gallon"), whose totals mean nothing.
bool FiguresAddUp(const VColumn& column);
// True for a number column that names a yield of a crop or a plant ("yield", "Yield (bu/acre)"):
// one that FiguresAddUp leaves apart, but whose total is asked for in so many words ("total
// yield at Waseca") over the varieties or fields of a site. A yield of money (dividend, bond,
// percent, rate, or one beside prices or coupons) or one with figures below zero is not.
bool HarvestYield(const VTable& table, const VColumn& column);

// Whether a name of a figure says it builds up over rows, as sales, orders and deaths do, so that
// the total of one thing's many rows is its figure; a price, a level or a reading does not.
bool BuildsUpOverRows(const VColumn& figure);

// Whether a number column is a figure of what falls from the sky ("Precipitation (mm)",
// "rainfall_mm") that adds up and is no average, rate or extreme of it: a period's rain is its
// rows' rain added up.
bool FallAddsUp(const VColumn& figure);

}  // namespace ks::answer
