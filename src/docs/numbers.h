// File: docs/numbers.h
//
// How exported documents write numbers: the text of a table cell (`CellText`), the spreadsheet
// number format code of a chart series or workbook column (`NumFormat`, with Indian lakh and
// crore grouping as conditional sections), numbers in chart caches (`NumText`) and references
// into a chart's one-sheet workbook (`Ref`).
//
// Pure functions; `CellText` reads the active region's facts at the moment of the call.
//
// Example:
//   NumFormat({.kind = "money", .currency = "USD"}, "", {12.5});   // "\"$\"#,##0.00"
//   Ref(26, 2, 2);                                                  // "Sheet1!$AA$2"
//   NumText(1e21);                                                  // "1000000000000000000000"
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "answer/shaped.h"
#include "answer/units.h"

namespace ks::docs {

// The number a cell value stands for: integers, floats that are not NaN and JSON numbers that
// read; nothing for texts, truth values, times and none.
std::optional<double> CellNumber(const answer::Cell& value);

// A cell of an answer table (texts, numbers or null) as a cell value.
answer::Cell CellValueOf(const nlohmann::json& value);

// The text of a table cell standing in `column`: shares and percentage changes with one
// decimal and "%", other numbers in the column's unit (full or short form), "+" before a rise
// in a change column, dates in the region's short form, none as "".
std::string CellText(const answer::Cell& value, bool full, const answer::TableColumn& column);

// The number format code for `values` in `unit`, each section's literal starting with
// `prefix`. Decimals follow the values, not the unit: whole values get none.
std::string NumFormat(const answer::Unit& unit, std::string_view prefix,
                      std::span<const std::optional<double>> values);

// A reference into the chart workbook's "Sheet1": "Sheet1!$B$1" for one row, else
// "Sheet1!$B$2:$B$13". `column` counts from 0, rows from 1. Nothing past the sheet's last
// column (16,384 columns).
std::optional<std::string> Ref(size_t column, int first_row, int last_row);

// The spreadsheet letters of `column` (from 0): "A", "Z", "AA"; nothing past column 16,384.
std::optional<std::string> ColumnLetters(size_t column);

// The shortest decimal text that reads back to `value`, never with an exponent: 0.5, 1200,
// -3.25. REQUIRES: `value` is finite.
std::string NumText(double value);

}  // namespace ks::docs
