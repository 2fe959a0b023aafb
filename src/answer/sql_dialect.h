// File: answer/sql_dialect.h
//
// The dialect-dependent pieces of the SQL the system writes: names bare or quoted, string,
// date and value literals, aggregate figures, filter and period conditions, and date keys.
// One SqlDialect serves the five engines "duckdb", "postgres", "mysql", "mssql" and
// "oracle". Every text value ends up only as the dialect's string literal and every date only
// as a date literal, so nothing a question carries can change what a statement does.
//
// String literals assume the server reads them the standard way: a live connection must pin
// standard_conforming_strings = on (PostgreSQL) and leave NO_BACKSLASH_ESCAPES out of
// sql_mode (MySQL and MariaDB, where this writer doubles backslashes) for every session.
//
// Immutable after construction: safe to share between threads.
//
// Example:
//   SqlDialect dialect = SqlDialect::For("mssql", "[", "]");
//   dialect.Ident("Region");        // Region
//   dialect.Str("Café");            // N'Café'
//   dialect.DateLit("2024-04-01");  // CAST('2024-04-01' AS DATE)
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer/choices.h"

namespace ks::answer {

enum class SqlEngine { kDuckDB, kPostgres, kMySQL, kMsSql, kOracle };

// True when the engine of that name computes a median as a plain aggregate ("duckdb",
// "postgres", "oracle"); MySQL, MariaDB and SQL Server have it only as a window function.
bool HasMedian(std::string_view engine);

class SqlDialect {
 public:
  // The dialect of an engine name with the source's identifier quote characters; an empty
  // left quote means a double quotation mark on both sides. Throws InvalidArgument
  // "no SQL generator for \"name\"" for another engine.
  static SqlDialect For(std::string_view engine, std::string_view quote_left = "",
                        std::string_view quote_right = "");

  SqlEngine engine() const { return engine_; }

  // The name between the quote characters, the right one doubled inside.
  std::string Quote(std::string_view name) const;
  // The name bare when it is plainly safe on this dialect and not a reserved word, else quoted.
  std::string Ident(std::string_view name) const;
  // This dialect reading the given columns, kept as text, as dates of their form wherever a
  // figure, a condition or a key uses them. Pairs are (column name, form); a form that
  // KnownTextDateForm does not hold is left out, and only DuckDB reads text so: on the other
  // engines the columns stay as they are.
  SqlDialect WithTextDates(const std::vector<std::pair<std::string, std::string>>& columns) const;
  // As WithTextDates, for text columns of figures: pairs are (column name, unit word or "").
  // Each cell that is not one plain number with that unit reads as NULL. A column of times
  // (IsDurationUnit) reads as its seconds, and each cell that is not a time as NULL.
  SqlDialect WithTextNumbers(const std::vector<std::pair<std::string, std::string>>& columns) const;
  // A column as figures, conditions and keys use it: its Ident, a text date read as a date or a
  // text figure read as a number.
  std::string ColumnRef(std::string_view name) const;
  // A table reference: schema-qualified when a schema is given.
  std::string TableName(std::string_view schema, std::string_view name) const;

  std::string Str(std::string_view text) const;
  // A date literal. Throws InvalidArgument when `date` is not a real YYYY-MM-DD date: writing
  // some other date would answer a different question.
  std::string DateLit(std::string_view date) const;
  // The literal of a filter value; text goes through DateLit when `column_kind` is "date",
  // else through Str. Throws InvalidArgument for an unreadable date or a non-finite number.
  std::string Lit(const nlohmann::json& value, std::string_view column_kind) const;

  // A column's database type as the source reports it ("DOUBLE", "INTEGER"; "" when unknown).
  using TypeOf = std::function<std::string(std::string_view column)>;

  // The aggregate figure of a measure over a column (published measures excluded), with its
  // per and over divisors. On DuckDB a sum or average of a floating-point column (by
  // `type_of`) is added up as decimals, so that the same question always gives the same
  // figure. Throws InvalidArgument "unknown aggregation x".
  std::string Aggregate(const Measure& measure, const TypeOf& type_of = nullptr) const;
  // Appends the per divisor to an already written figure (published measures take it too).
  // With a grain, divides by the number of different periods of the date `per` (its months).
  std::string WithPer(std::string figure, std::string_view per, std::string_view grain = {}) const;

  // One condition per filter, in order. `kind_of` gives a column's kind ("" when unknown).
  // Throws InvalidArgument for an unknown operator or a filter without the values its
  // operator needs: dropping the condition would answer a wider question.
  std::vector<std::string> Conditions(
      const std::vector<Filter>& filters,
      const std::function<std::string(std::string_view column)>& kind_of) const;
  // ">=" start and "<" end conditions of a period on `date_column`; none without a column.
  std::vector<std::string> PeriodConditions(const Period& period,
                                            std::string_view date_column) const;

  // The key expression of a grouping; `fy_start` is the financial-year start month (1-12).
  std::string KeyExpr(const Grouping& grouping, int fy_start) const;

  // True when this dialect can fold the accents of text in every installation (DuckDB's
  // strip_accents). PostgreSQL's unaccent is an extension that may be missing, and MySQL's
  // collations fold accents in comparisons by themselves.
  bool FoldsAccents() const { return engine_ == SqlEngine::kDuckDB; }
  // The lower-cased text expression with the marks of its letters stripped ("île" to "ile"), as
  // FoldAccents folds a text that FoldsByMarksOnly. REQUIRES: FoldsAccents().
  std::string WithoutAccents(std::string_view lowered_text) const;
  // The condition that the lower-cased text expression holds `part`, lower-cased, anywhere.
  std::string HoldsText(std::string_view lowered_text, std::string_view part) const;

  // The direction of a descending sort: " DESC NULLS LAST" where the dialect sorts NULL first
  // otherwise, else " DESC".
  std::string_view Descending() const;

 private:
  SqlDialect(SqlEngine engine, std::string quote_left, std::string quote_right)
      : engine_(engine), quote_left_(std::move(quote_left)), quote_right_(std::move(quote_right)) {}

  std::string Condition(const Filter& filter, std::string_view kind) const;
  std::string Median(std::string_view column) const;
  // The average of the measure's column with each row counted as many times as its `weight`.
  std::string WeightedAverage(const Measure& measure, const TypeOf& type_of) const;
  // The figure a measure of `plus` or `less` takes from one row's columns; of two dates, the
  // days from `less` to `column`.
  std::string RowFigure(const Measure& measure, const TypeOf& type_of) const;
  // True for a date column: a text date read as one, or a column of a date or timestamp type.
  bool IsDate(std::string_view column, const TypeOf& type_of) const;
  // The seconds of a quoted text column of times ("1:56.42" is 116.42); NULL for other cells.
  std::string DurationSeconds(std::string_view column) const;
  // The month 1-12 of a date, as the engine extracts it.
  std::string MonthOfYear(std::string_view column_ref) const;
  // SUM of a column, exact and independent of the summing order where the column is floating.
  std::string Sum(std::string_view column, const TypeOf& type_of) const;
  // The column as the argument of an aggregate that adds it up.
  std::string Addend(std::string_view column, const TypeOf& type_of) const;

  SqlEngine engine_;
  std::string quote_left_;
  std::string quote_right_;
  std::vector<std::pair<std::string, std::string_view>> text_dates_;  // name, a listed form
  std::vector<std::pair<std::string, std::string>> text_numbers_;     // name, a checked unit
};

}  // namespace ks::answer
