// File: answer/choices.h
//
// Choices: the structured reading of one question (which source and table, which figures,
// grouped how, over which period and compared with which, filtered how, in what kind of
// answer and chart). Every reader of questions produces it, the SQL writer consumes it, and
// it is stored with answers, tiles and verified answers as compact JSON text.
//
// Plain values with no shared state; a part of the system that changes choices others still
// read works on a Clone(). Each choice carries its origin ("user", "dictionary", "rule",
// "default", "model", "verified"; empty when not stated).
//
// Example:
//   Choices choices = ParseChoices(body);   // throws InvalidArgument on unreadable text
//   choices.output = "ranking";
//   std::string stored = choices.Json();
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ks::answer {

// Who made a choice; one of the six values below, or empty when not stated.
using Origin = std::string;

struct Measure {
  std::string name;
  std::string column;  // "*" with agg "count" counts rows
  std::string agg;     // "sum", "count", "count_distinct", "avg", "median", "min", "max"
  std::string per;     // divides by the number of different values of this column
  std::string over;    // divides by the total of this number column
  // With agg "avg": each row counts as many times as this number column holds (a table of
  // counts, whose rows stand for many things each); empty when every row counts once.
  std::string weight;
  // "count_distinct" of a date: its different "day", "week", "month" or "year"; with `per` a
  // date column, the periods of that date the figure is divided by.
  std::string grain;
  // Of a text column of two numbers a cell ("3–1", "1954–1965"): the figure each cell gives,
  // "margin", "total" or "span" (answer/two_numbers.h); empty for a plain column.
  std::string pair;
  // A figure of each row worked out from more than one of its number columns: `column` plus
  // every column of `plus` ("gold" + "silver" + "bronze"), or `column` less the column `less`
  // ("end" - "start"; of two dates, the days between them). A row missing any part has no
  // figure. Both empty for a plain column.
  std::vector<std::string> plus;
  std::string less;
  int64_t measure_id = 0;
  std::string definition;
  std::string format;  // "number", "money", "percent", "days" or "duration"
  std::string currency;
  Origin from;

  bool operator==(const Measure&) const = default;
};

struct Grouping {
  std::string column;
  // For dates: "day", "week", "month", "quarter", "fy", "year", "weekday", or "month_of_year"
  // (January to December, each holding that month of every year).
  std::string grain;
  Origin from;

  bool operator==(const Grouping&) const = default;
};

// A span of days: `start` is the first day inside, `end` the first day after ("YYYY-MM-DD");
// either may be empty (open to the past or the future). The calendar fills and labels it.
struct Period {
  std::string phrase;
  std::string start;
  std::string end;
  std::string label;
  std::string kind;
  bool relative = false;  // worked out again from the phrase on a later day
  Origin from;

  bool operator==(const Period&) const = default;
};

struct Filter {
  std::string column;
  std::string op;  // a key of OperatorLabel()
  std::vector<nlohmann::json> values;
  Origin from;
  int64_t rule_id = 0;
  // Whose figure the value is when the condition was set against a named row ("the length of
  // Monkland Canal"); empty otherwise.
  std::string figure_of;
  // Of a text column of two numbers a cell ("3–1"): the figure of each cell the condition
  // holds of (answer/score_cells.h), "margin" or "high" perhaps; empty for the cell itself.
  std::string pair;

  bool operator==(const Filter&) const = default;
};

struct Sort {
  std::string column;
  bool desc = false;
  Origin from;

  bool operator==(const Sort&) const = default;
};

struct Top {
  int n = 0;
  bool asc = false;  // the bottom N instead of the top N
  // Name the top groups only when every value a condition keeps the grouped column to has rows:
  // a value with none has no figure (an average), and naming the other would answer what the
  // data cannot ("are male or female penguins of one island heavier on average").
  bool each_held = false;
  // With n 1, the groups at this place of the ranking alone, counted from its end ("the second
  // highest" is place 2): groups with equal figures share a place and pass over the places after
  // it, so a place the tied ones pass over keeps no group. 0 for the top n.
  int place = 0;
  Origin from;

  bool operator==(const Top&) const = default;
};

// A row picked by its place in the file the table was loaded from: the "first" or "last" row,
// or the row right "after" or "before" the one row whose `column` holds `value`, or both of
// them, "beside" it ("who is above and below X"); or, as
// "rows_after" and "rows_before", every row on that side of it, for a figure worked out over
// them ("how many runners finished after X"). Only the DuckDB tables of loaded files keep their
// rows in the file's order.
struct RowPlace {
  std::string place;
  std::string column;
  std::string value;
  Origin from;

  bool operator==(const RowPlace&) const = default;
};

// Keeps only the rows of the groups of `column` whose figure passes: "routes with fewer than 60
// trips" keeps the routes whose count of rows is below 60. A ranking shows the groups kept; a
// count of the different values of `column` counts them.
struct Having {
  std::string column;
  // The periods of a date column the groups are, when they are not its cells ("month").
  std::string grain;
  Measure figure;
  std::string op;  // "=", "!=", "<", "<=", ">" or ">="
  double value = 0;
  Origin from;

  bool operator==(const Having&) const = default;
};

// True for an `op` a group condition may hold.
bool HavingComparison(std::string_view op);

struct Bin {
  double width = 0;
  std::string key;  // signature of the other choices the width was worked out for
  Origin from;

  bool operator==(const Bin&) const = default;
};

struct Choices {
  int v = 0;
  int64_t source_id = 0;
  Origin source_from;
  std::string table;
  Origin table_from;
  std::vector<Measure> measures;
  std::vector<Grouping> groupings;
  std::string date_column;
  Origin date_column_from;
  std::optional<Period> period;
  std::optional<Period> compare;
  std::vector<Filter> filters;
  std::vector<Filter> share_of;
  std::vector<std::string> columns;
  std::optional<Sort> sort;
  std::optional<Top> top;
  std::optional<RowPlace> row_place;
  std::optional<Having> having;
  // The number the one figure is set against when an either-or answer asks which side of it the
  // figure stands ("is the enrollment above or below 5000"); never with groupings.
  std::optional<double> against;
  std::string output;
  Origin output_from;
  std::string chart;
  Origin chart_from;
  std::optional<Bin> bin;
  std::vector<std::string> notes;

  bool operator==(const Choices&) const = default;

  // Compact JSON with keys in a fixed order; empty values are left out except for the keys
  // that are always written. Returns "" when a value cannot be written (a non-finite number).
  std::string Json() const;

  // A deep copy through the JSON form: numbers among filter values come back as doubles.
  Choices Clone() const;
};

// Reads choices strictly: a key that names no field at any depth, or a value of the wrong
// JSON type, is refused with InvalidArgument "the choices are not readable: <fault>". Keys
// match exactly or ignoring letter case. A missing or zero version becomes 1. Text after the
// first complete JSON value is not examined.
Choices ParseChoices(std::string_view text);

// A filter value standing for the figure of the one row whose `column` holds `value`
// ({"row": {"column": ..., "value": ...}}). Only the question reader writes it; the answer
// engine replaces it with the row's own value before the choices are checked, and the check
// refuses one left in place.
nlohmann::json RowReference(std::string_view column, const nlohmann::json& value);

// The named row of a RowReference value; nullopt for any other value.
struct NamedRow {
  std::string column;
  nlohmann::json value;
};
std::optional<NamedRow> AsRowReference(const nlohmann::json& value);

// A filter value standing for the cell of another column of the same row ({"column": ...}):
// "Actual > Budget" keeps the rows whose Actual is more than their own Budget. The check keeps
// it only beside a comparison, between two columns of the same kind (numbers with numbers,
// dates with dates).
nlohmann::json ColumnReference(std::string_view column);

// The column of a ColumnReference value; nullopt for any other value.
std::optional<std::string> AsColumnReference(const nlohmann::json& value);

// The known answer kinds, in display order.
const std::vector<std::string>& OutputKinds();
// True when `output` is one of OutputKinds(), or "difference" (the gap between the figures of
// two named rows, which the reader alone writes) or "yes_no" (whether the first named row's
// figure is above the second's, or below it for a bottom), or an either-or of EitherWords,
// compared exactly, or "longest_run" (the most rows in a row, one apart in the sort column,
// that the conditions keep).
bool ValidOutput(std::string_view output);
// The two words an either-or answer on two named rows opens with, for the outputs
// "more_or_less", "higher_or_lower", "before_or_after" and "above_or_below": the first word when
// the first named row's figure is above the second's (below it for a bottom, as a smaller place
// stands higher), the second word when the other way; nullopt for any other output.
std::optional<std::pair<std::string_view, std::string_view>> EitherWords(std::string_view output);
// True for the kinds that need a comparison period ("comparison", "change").
bool NeedsCompare(std::string_view output);

// The words that tell a reader where a choice came from ("from your words"); "" for an
// unknown origin.
std::string_view OriginLabel(std::string_view origin);

// The words that describe a filter operator ("is at least"); nullopt for an unknown operator.
std::optional<std::string_view> OperatorLabel(std::string_view op);

}  // namespace ks::answer
