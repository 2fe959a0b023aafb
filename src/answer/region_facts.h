// File: answer/region_facts.h
//
// The few facts of the active region that calendars, period labels and number formats need:
// the home currency and its symbol, the digit grouping, the financial-year start, the order
// in which all-number dates are read and shown, and how financial years are labelled.
//
// A plain value, copied into each use. Callers fill it from the active region pack at the
// moment of use, so a change of region shows at once; a default-constructed value is the
// India pack, the region that is active from process start.
//
// Example:
//   RegionFacts region;                      // India: INR, ₹, indian grouping, April start
//   region.Symbol("USD");                    // "$"
#pragma once

#include <string>
#include <string_view>

namespace ks::answer {

struct RegionFacts {
  std::string currency = "INR";         // ISO 4217 code of the home currency
  std::string currency_symbol = "₹";    // written before amounts in the home currency
  std::string number_style = "indian";  // "indian" or "western"
  int fy_start_month = 4;               // 1 to 12
  std::string date_order = "dmy";       // how 03/04/2025 is read: "dmy" or "mdy"
  std::string date_display = "dmy";     // how dates are shown: "dmy" or "mdy"
  std::string fy_label = "span";        // "span" (FY 2025-26) or "end" (FY 2026)

  // The symbol written before an amount in `code` while this region is active: the home
  // symbol for the home currency, "US$" for dollars where the home symbol is also "$", the
  // known symbol of a common currency, else the code and a blank.
  std::string Symbol(std::string_view code) const;
};

}  // namespace ks::answer
