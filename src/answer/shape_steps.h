// File: answer/shape_steps.h
//
// The steps of answer shaping behind ShapeWithRest (answer/shape.h): the shapers of each kind
// of answer and the pieces they share (the answer table and its totals, the Others row of a
// top N, the supporting sentence, axis names). Internal to the shaping; exposed here so that
// each shaper lives in its own file and can be tested on its own.
//
// Every step is a pure function of its arguments. The shapers are called with at least one
// row, one measure and one unit per measure (the dispatcher sees to it).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "answer/calendar.h"
#include "answer/choices.h"
#include "answer/shaped.h"
#include "answer/sql_writer.h"
#include "answer/units.h"
#include "answer/vocab.h"
#include "plugin/records.h"

namespace ks::answer {

// What every shaper reads besides the rows.
struct ShapeInput {
  const Choices& choices;
  const Query& query;
  const Vocab& vocab;
  const VTable& table;
  const Calendar& calendar;
};

using Figures = std::vector<std::optional<double>>;

// A JSON result cell as a typed cell (RFC 3339 texts stay texts).
Cell CellOf(const nlohmann::json& value);

// A figure rounded for a table cell; null when absent.
nlohmann::json RoundedCell(const std::optional<double>& figure, int decimals);

// The labels of a row joined with " · ".
std::string RowLabel(const PivotRow& row);
// The first current figure, absent counting as 0.
double FirstFigure(const PivotRow& row);
// The first figure of a list, absent counting as 0.
double FirstOf(const Figures& figures);

// True for a number column whose figures are years, written without a thousands separator: a
// year column (YearNumber), or one named for the edge of a time held ("From", "Until", "Took
// office") whose samples are whole years.
bool ShownAsYear(const VColumn& column);

// True for a plain sum or count: no published measure, no per, no over.
bool Additive(const Measure& measure);

// The unit of the first measure (a plain number when the caller gave none).
const Unit& FirstUnit(const Shaped& shaped);

// Two labelled figures side by side as tiles titled `title`; `highlight` marks one of them (0 or
// 1) or neither (-1).
struct LabelledFigure {
  std::string label;
  double value = 0;
};
Chart TwoTiles(const std::string& title, const Unit& unit, const RegionFacts& region,
               const LabelledFigure& first, const LabelledFigure& second, int highlight);

// The Others figures of a top N (one per query measure), or nullopt when no Others row applies.
std::optional<Figures> OthersRow(const Choices& choices, const Query& query,
                                 const std::vector<PivotRow>& rows,
                                 const std::vector<plugin::Row>& rest_rows);

// The answer table: key columns, one column per measure, one row per pivoted row.
AnswerTable BaseTable(const Choices& choices, const Query& query, const std::vector<PivotRow>& rows,
                      const std::vector<Unit>& units, const VTable& table);

// Adds the totals row where a measure adds up and there are two rows or more. With
// `with_previous`, the comparison columns of the first measure are totalled too.
void AddTotals(AnswerTable& table, const Choices& choices, const std::vector<PivotRow>& rows,
               bool with_previous);

// "From Sales, where region is North, all dates."
std::string SupportingFilters(const Choices& choices, const VTable& table);

// The name of a grouping key on an axis: "Financial year", "Month", "Region".
std::string KeyName(const Key& key, const VTable& table);

// Names the value and category axes of charts that have them.
void NameAxes(Chart& chart, const Choices& choices, const Query& query, const VTable& table,
              const RegionFacts& region);

// The "no_data" answer: what is said when nothing matched.
void ShapeNothing(Shaped& shaped, const ShapeInput& in, const std::vector<PivotRow>& rows);

// The earliest or latest day of a date column asked alone ("Latest order date was 6 May
// 2021."); false, with `shaped` untouched, for any other choices or rows.
bool ShapeDayFigure(Shaped& shaped, const ShapeInput& in, const std::vector<plugin::Row>& rows);
// The row (or the rows tied) at the earliest or latest day of a date column ("Dear Van Gogh has
// the latest date: 17 Jul 2026."); false, with `shaped` untouched, for any other ranking.
bool ShapeDayRanking(Shaped& shaped, const ShapeInput& in, const std::vector<PivotRow>& pivoted,
                     const std::vector<plugin::Row>& rows);

// A figure or a few figures without grouping keys.
void ShapeNumber(Shaped& shaped, const ShapeInput& in, const std::vector<PivotRow>& rows);

// Rows keyed by one or more keys, with the Others figures of a top N where there are some.
void ShapeRanking(Shaped& shaped, const ShapeInput& in, const std::vector<PivotRow>& rows,
                  const std::optional<Figures>& others);

// Rows keyed by two keys as a chart: one category per first label, one series per second.
struct TwoWayChart {
  std::vector<std::string> categories;
  std::vector<Series> series;
};
TwoWayChart TwoWay(const std::vector<PivotRow>& rows);

// A figure followed over dates, optionally split by a second key.
void ShapeTrend(Shaped& shaped, const ShapeInput& in, const std::vector<PivotRow>& rows);

// Two periods compared, grouped (waterfall, change bars or dots) or as one figure (tiles).
void ShapeCompare(Shaped& shaped, const ShapeInput& in, const std::vector<PivotRow>& rows);

// The chips naming the biggest and smallest movers.
std::vector<SummaryChip> ChangeChips(const std::string& best, const std::string& worst,
                                     bool same_row, double best_pct, double worst_pct);

// The share of a part in its whole, per group or as one share. Sorts grouped rows by share.
void ShapeSharePart(Shaped& shaped, const ShapeInput& in, std::vector<PivotRow>& rows);

// Each group's share of the total of all groups. Sorts the rows by figure.
void ShapeShareGroups(Shaped& shaped, const ShapeInput& in, std::vector<PivotRow>& rows);

// The gap between the figures of the two rows the pair filter names, each picked by its one
// key; "no_data" when either is not found exactly once.
void ShapeDifference(Shaped& shaped, const ShapeInput& in, const std::vector<PivotRow>& rows);

// A plain table of the chosen columns.
void ShapeList(Shaped& shaped, const ShapeInput& in, const std::vector<plugin::Row>& rows);

}  // namespace ks::answer
