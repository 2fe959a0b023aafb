// File: files/load/periods.h
//
// Period layouts: spreadsheets that lay time periods side by side as columns
// (Jan, Feb, Mar; Q1 to Q4; Apr-25 to Mar-26; 2024-01), often with a
// row-total column, and sometimes with several measures per period (Jan
// Sales, Jan Qty, Feb Sales, Feb Qty). Detect finds such a layout; reshape.h
// explains it and turns it into one row per period.
//
// A layout is a string-keyed JSON object in one of two shapes:
//   wide:     "period_columns", "id_columns", "total_column" (text or null),
//             "kind", "financial_year_start" (text or null)
//   measures: "period_columns", "period_labels", "measures" (measure key to
//             its column names, keys in order of first appearance),
//             "id_columns", "total_column" (null), "kind", "financial_year_start"
// Readers also accept a layout decoded from stored JSON (LayoutFromJson).
//
// Plain functions; the month table is built once on first use. The first
// name lookup may build the name index of `rows`.
//
// Example:
//   std::optional<Layout> layout = Detect(names, rows, numeric_names);
//   if (layout) std::string kind = (*layout)["kind"];   // "month"
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/core/rows.h"

namespace ks::files::load {

using Layout = nlohmann::ordered_json;

// A measure key with its column names, in the layout's order.
using MeasureList = std::vector<std::pair<std::string, std::vector<std::string>>>;

// "month", "quarter", "month_year", "year_month", or "" for a name that is
// no period.
std::string ClassifyPeriodColumn(std::string_view name);

struct PeriodSplit {
  std::string period;   // "Jan 2024"
  std::string measure;  // "Sales"
};
// A name made of a period and a measure word ("Q1_Sales_Amt" gives Q1 and
// Sales_Amt); nullopt when it is not, or when the whole name is a period.
std::optional<PeriodSplit> SplitPeriodAndMeasure(std::string_view name);

// The period layout of a file, or nullopt. `columns`: every header name in
// file order; `numeric`: the names of the columns guessed BIGINT or DOUBLE.
std::optional<Layout> Detect(const std::vector<std::string>& columns, const core::Rows& rows,
                             const std::vector<std::string>& numeric);

// The measures of a layout's "measures" value: an object keeps its key order;
// nullopt for anything else or an empty object.
std::optional<MeasureList> Measures(const nlohmann::ordered_json& value);

// A layout decoded from stored JSON: "measures" of a plain (key-sorted)
// object keeps the sorted order, lists of any values read as lists of texts.
Layout LayoutFromJson(const nlohmann::json& stored);

// The trimmed name without surrounding double quotes, upper-cased ("APR-25").
std::string CleanPeriodName(std::string_view name);

// The texts of a list value: strings as they are, other items by their
// loader text, nulls left out; anything but a list gives an empty list.
std::vector<std::string> LayoutStrings(const nlohmann::ordered_json& value);
// A text value, or "" when the value is not a text.
std::string LayoutText(const nlohmann::ordered_json& value);

}  // namespace ks::files::load
