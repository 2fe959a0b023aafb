// File: packs/region.h
//
// A region pack: how money, numbers and dates are written and read in one part of the world,
// and when its financial year starts. Records are loaded once at start and never change, so
// any number of threads may read one; the functions here touch no shared state.
//
// Example:
//   const Region& india = *Active();
//   Group(india, 1234567);                       // "12,34,567"
//   Symbol(india, "USD");                        // "$"
#pragma once

#include <absl/time/time.h>

#include <string>
#include <string_view>

namespace ks::packs {

// The head every pack file begins with.
struct PackHead {
  std::string id;
  std::string kind;
  std::string version;
  std::string title;
  std::string app;
};

struct Region : PackHead {
  std::string language;
  std::string currency;
  std::string currency_symbol;
  std::string number_style;  // "indian" or "western"
  int fy_start_month = 0;
  std::string date_order;  // "dmy" or "mdy"
  std::string date_order_name;
  std::string date_order_way;
  std::string date_display;  // "dmy" or "mdy"
  std::string week_start;    // "monday" or "sunday"
  std::string fy_label;      // "span" or "end"
  std::string spelling;      // "british" or "american"
  std::string model_currency_hint;
};

// Throws ks::Internal naming the first rule `region` breaks, the rules taken in a fixed order;
// `folder` is the name of the folder the pack was read from.
void CheckRegion(const Region& region, std::string_view folder);

// The symbol to write before an amount in `currency_code` while `region` is active: the
// region's own symbol for its currency, "US$" for dollars where the home symbol is also "$",
// a known symbol, else the code and a blank.
std::string Symbol(const Region& region, std::string_view currency_code);

// `n` written with the region's digit grouping: 12,34,567 (indian) or 1,234,567 (western).
std::string Group(const Region& region, uint64_t n);

// The date of `t` in `zone`, in the region's display order: "21 Oct 2026" or "Oct 21, 2026".
std::string ShortDate(const Region& region, absl::Time t, absl::TimeZone zone);
// As ShortDate with the full month name: "21 October 2026" or "October 21, 2026".
std::string LongDate(const Region& region, absl::Time t, absl::TimeZone zone);

}  // namespace ks::packs
