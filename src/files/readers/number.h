// File: files/readers/number.h
//
// The one reader of written numbers. Business files write amounts with
// currency signs or codes, the "Rs." prefix and "/-" suffix, Western
// (1,234,567) or Indian (12,34,567) grouping, accounting parentheses for
// negatives and decimal commas. ParseNumber reads such texts exactly into a
// Decimal, never through floating point; ClassifySeparators tells which
// decimal-separator convention a text follows, DecideDecimals decides it for a
// whole column and ToDecimalPoint rewrites comma-decimal texts.
//
// Every function is pure and thread-safe and never throws for bad input. The
// per-cell readers (ParseNumber, ClassifySeparators) allocate nothing once a
// thread has warmed up, except for coefficients of more than 38 digits.
//
// Example:
//   auto n = ParseNumber("₹ 1,24,500");      // 124500
//   if (n && n->IsWhole() && FitsBigint(*n)) ...
//   ToDecimalPoint("1.234,56", false);        // "1234.56"
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "files/core/parsed.h"

namespace ks::files::readers {

// An exact decimal: coefficient × 10^Exponent(), the coefficient being the
// digits as written without leading zeros (1.50 is 150 × 10^-2).
class Decimal {
 public:
  __extension__ using Wide = unsigned __int128;

  bool Negative() const { return negative_; }
  int32_t Exponent() const { return exponent_; }
  bool IsZero() const;
  // The coefficient's digits ("0" for zero).
  std::string CoefficientText() const;
  // True when the value has no fraction (1.0 and 2.00 are whole).
  bool IsWhole() const;
  // The exact value written out: "-1234.50".
  std::string Text() const;

 private:
  friend std::optional<Decimal> ParseDecimalText(std::string_view text);
  friend std::optional<Decimal> ParseNumber(std::string_view text);
  friend bool FitsBigint(const Decimal& d);
  friend double Float(const Decimal& d);

  // The integer part of |value|, which has at most 31 digits.
  Wide IntegerPart() const;

  bool negative_ = false;
  int32_t exponent_ = 0;
  int32_t digit_count_ = 0;  // significant digits of the coefficient
  Wide small_ = 0;           // the coefficient when it has at most 38 digits
  std::string big_;          // its ASCII digits otherwise
};

// Separator classes of ClassifySeparators.
enum SeparatorClass : int {
  kNotNumber = 0,
  kNoSeparator = 1,
  kCommaDecimal = 2,
  kPointDecimal = 3,
  kAmbiguousComma = 4,
  kAmbiguousPoint = 5,
};

// Reads a written number: white space trimmed, currency stripped, ASCII
// spaces removed, commas that are valid thousands separators removed,
// parentheses negating, and the scale that closes an amount written with its
// currency read ("$1.2M" is 1200000, "€850K" 850000, "USD 2.5bn", and within
// accounting parentheses "($1.2M)" is -1200000; a bare "12M" is no number). Comma-decimal texts
// (12,5) and percentages are not numbers. At most 4,300 significant digits and a leading digit
// between 10^-30 and 10^30.
std::optional<Decimal> ParseNumber(std::string_view text);

// The loader's strict reading of an exact decimal: trimmed, then refused when
// it holds white space, parentheses, a currency sign or code, "Rs.", "/-" or
// a comma; otherwise read as ParseNumber does ("1.50", "1e3", "1_000").
std::optional<Decimal> ReadDecimal(std::string_view text);

// The plain syntax: [sign] digits [. digits] [e [sign] digits], underscores
// ignored, digits of any script.
std::optional<Decimal> ParseDecimalText(std::string_view text);

// Value 0-9 of a Unicode decimal digit, or -1.
int DigitValue(char32_t c);

// The text without currency signs, a leading or trailing currency code, the
// "Rs." prefix and the "/-" suffix.
std::string StripCurrency(std::string_view text);

// The ISO code of the one currency a written amount names by its sign or code: "GBP" for
// "£1,200", "EUR" for "€3.400,50" or "12 EUR", "INR" for "₹ 500", "Rs. 500" or "500/-", "USD"
// for "USD 5". Empty when it names none or two, and for "$" and "¥", whose signs stand for the
// currencies of several countries.
std::string_view WrittenCurrency(std::string_view text);

// Whether the commas of the text are valid thousands separators (true when
// there is none).
bool CommasValid(std::string_view text);

SeparatorClass ClassifySeparators(std::string_view text);

// The counts a column's decimal convention is decided on, over a run of its
// values. Tallies of consecutive runs, added in order, make the tally of the
// whole run, so that long columns can be tallied in pieces side by side.
struct DecimalTally {
  int64_t non_blank = 0;
  int64_t numeric = 0;
  int64_t comma = 0;
  int64_t point = 0;
  int64_t ambiguous = 0;
  int64_t ambiguous_commas = 0;
  // The first value of each kind, trimmed; views into the values counted.
  std::string_view comma_example;
  std::string_view point_example;
  std::string_view ambiguous_example;

  // Counts one value; from_workbook as for DecideDecimals.
  void Count(std::string_view value, bool from_workbook);
  // Adds the tally of the values that follow this one's.
  void Add(const DecimalTally& later);
  // The decision over the values counted.
  core::DecimalDecision Decide(bool semicolon_file) const;
};

// A column's decimal convention. semicolon_file: the values come from a
// semicolon-delimited text; from_workbook: from a workbook or Parquet file.
core::DecimalDecision DecideDecimals(std::span<const std::string_view> values, bool semicolon_file,
                                     bool from_workbook);
// The same over count values read through value(i), without a list of them.
core::DecimalDecision DecideDecimals(size_t count,
                                     const std::function<std::string_view(size_t)>& value,
                                     bool semicolon_file, bool from_workbook);

// Comma-decimal (and ambiguous-comma) texts with points dropped and commas
// turned into points; an ambiguous-point text too when it comes from
// delimited text; every other text unchanged.
std::string ToDecimalPoint(std::string_view text, bool from_workbook);

// True when |value| < 2^63; a fraction does not matter.
bool FitsBigint(const Decimal& d);

// The double nearest to the exact value.
double Float(const Decimal& d);

// "1", "y", "yes", "true" and "0", "n", "no", "false", any case, trimmed.
std::optional<bool> ParseBool(std::string_view text);

}  // namespace ks::files::readers
