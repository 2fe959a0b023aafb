// File: answer/histogram.h
//
// Histograms: how one figure is spread, over the rows of a table (order value) or over the
// items of one grouping (sales per customer). A statistics query gives the smallest and
// largest value and the count; FitBins picks a round bin width from them and keeps it in the
// choices, signed with the other choices so a re-run skips the statistics query.
// DistributionSql writes either query; ShapeDistribution turns the binned counts into at most
// 200 bars with a headline, chips and a table.
//
// Plain functions; they change only the choices or answer they are given.
//
// Example:
//   FitBins(choices, table, run_stats);   // sets choices.bin
//   HistogramQuery q = DistributionSql(choices, names, keys, figures, conditions);
//   ShapeDistribution(shaped, choices, rows, table, calendar);
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "answer/calendar.h"
#include "answer/choices.h"
#include "answer/shaped.h"
#include "answer/vocab.h"
#include "plugin/records.h"

namespace ks::answer {

// Refuses a histogram that could only show personal values, or that has nothing to count per;
// reports at most one problem through `add_problem`.
void CheckDistribution(const Choices& choices, const VTable& table,
                       const std::function<void(std::string)>& add_problem);

// True for a plain sum, average, smallest or largest value of a number column the table
// (may be null: then false) knows and that is not personal.
bool PlainColumn(const VTable* table, const Measure& measure);

// The signature of the choices a bin width is fitted for: 12 lower-case hex digits. Names,
// labels, the output kind, the chart and the bin take no part.
std::string BinKey(const Choices& choices);

// A round bin width giving about 12 bars between lo and hi; whole-number data gets at least 1.
double NiceWidth(double lo, double hi);
// x rounded up to 1, 2, 2.5 or 5 times a power of ten; 1 for x <= 0.
double RoundUp(double x);
// A number as an SQL literal in plain decimal notation with a point: 500.0, 2.5, 0.05.
std::string NumLit(double value);

// How the SQL writer names things in the source's dialect.
struct SqlNames {
  std::function<std::string(std::string_view)> quote;  // always quoted
  std::function<std::string(std::string_view)> ident;  // bare when plainly safe
  std::string table;                                   // the FROM source
};

struct HistogramKey {
  std::string alias;
  std::string column;
  std::string grain;
};

struct HistogramQuery {
  std::string sql;
  std::string shape;  // "distribution" (binned) or "distribution_stats"
  std::vector<HistogramKey> keys;
  std::vector<std::string> measures;
};

// The statistics query (no bin yet) or the binned query of a histogram, from the expressions
// the SQL writer built. Throws Invalid ("a histogram needs a figure", "a histogram without a
// grouping needs a number column").
HistogramQuery DistributionSql(const Choices& choices, const SqlNames& names,
                               const std::vector<std::string>& key_exprs,
                               const std::vector<std::string>& figure_exprs,
                               const std::vector<std::string>& conditions);

// Writes the statistics query for the given choices and runs it for at most one row.
using StatsRunner = std::function<plugin::Result(const Choices&)>;

// Sets the choices' bin (unless the one they carry was fitted for them). With fewer than 12
// items of a plain column it falls back to the spread over rows, with a note. Throws what the
// runner throws, or FailedPrecondition when the statistics cannot be read.
void FitBins(Choices& choices, const VTable* table, const StatsRunner& run_stats);

// Fills `shaped` (its units set, one per figure) from the binned rows. Follow-up questions are
// left to the caller.
void ShapeDistribution(Shaped& shaped, const Choices& choices, const std::vector<plugin::Row>& rows,
                       const VTable& table, const Calendar& calendar);

// A bar's label: the short forms of its bounds joined by an en dash.
std::string RangeText(const Unit& unit, double from, double to, const RegionFacts& region);

// The first 12 lower-case hex digits of the SHA-256 of `text`.
std::string PromptSig(std::string_view text);

}  // namespace ks::answer
