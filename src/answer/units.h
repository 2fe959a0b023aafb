// File: answer/units.h
//
// Units and number formats: every figure an answer, tile, chart or exported table shows is
// written through these functions, so the same figure reads the same everywhere. A Unit says
// what a figure is (number, money, percent, days), its currency, its digit grouping (Indian:
// 12,34,567; Western: 1,234,567) and how many decimals its full form has.
//
// All functions are pure and never fail; they read the region facts passed in, which callers
// take from the active region at the moment of formatting (a kept unit may be formatted later
// under another region).
//
// Example:
//   RegionFacts india;
//   Unit unit = UnitOf(Measure{.name = "Revenue", .format = "money"}, india);
//   unit.Short(12345678, india);   // "₹1.23 Cr"
//   unit.Full(1234567.891, india); // "₹12,34,567.89"
#pragma once

#include <absl/time/time.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "answer/calendar.h"
#include "answer/choices.h"
#include "answer/region_facts.h"

namespace ks::answer {

struct Unit {
  std::string kind;      // "number", "money", "percent", "days", "year" (written without
                         // grouping: 1990), "duration" (seconds written as "1:56.42");
                         // anything else is a number
  std::string currency;  // ISO 4217 code of a money figure
  std::string style;     // "indian" or "western"
  int decimals = 0;      // digits after the point in the full form

  bool operator==(const Unit&) const = default;

  // Compact form for headlines, chips and chart labels: "₹1.23 Cr", "$12.5K", "12.3%".
  std::string Short(double value, const RegionFacts& region) const;
  // Full form for table cells: "₹12,34,567.89", "45.7%".
  std::string Full(double value, const RegionFacts& region) const;
};

// JSON form: "kind", "currency" (left out when empty), "style", "decimals".
void to_json(nlohmann::json& out, const Unit& unit);

// A JSON number carried as its text.
struct JsonNumber {
  std::string text;
};

// One cell of a result row.
using Cell =
    std::variant<std::monostate, int64_t, std::string, double, bool, JsonNumber, absl::Time>;

// The unit of a figure of the choices.
Unit UnitOf(const Measure& measure, const RegionFacts& region);

// The cell as a double, or nullopt when it does not count as a number.
std::optional<double> ToFloat(const Cell& cell);

// Digits grouped with "," ("-" in front of a negative number).
std::string GroupIndian(int64_t n);
std::string GroupWestern(int64_t n);

// About three significant figures: 1235, 12.5, 1.05.
std::string Sig3(double value);

// A signed percentage change: "+13%", "−3.2%" (U+2212 for the minus).
std::string Pct(double change);

// The label grain of a key that numbers the months of the year: 8 is shown as "August".
inline constexpr std::string_view kMonthOfYear = "month of year";
// The grain of a key over a date column whose file keeps only months ("2019-03"): each value is
// the first day of its month, shown as the month ("Mar 2019").
inline constexpr std::string_view kMonthsKept = "months kept";

// The label of a grouping key of a result row under a time grain ("day", "week", "month",
// "quarter", "fy", "year", kMonthOfYear or empty): "Mar 2024", "Q1 FY 2024-25", "Week of 4 Mar
// 2024".
std::string KeyLabel(const Cell& key, std::string_view grain, const Calendar& calendar);

}  // namespace ks::answer
