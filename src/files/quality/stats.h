// File: files/quality/stats.h
//
// The statistics column profiling adds for number and date columns, with
// their per-row evidence: smallest, largest, sum and mean, negatives, zeros,
// leading zeros, telephone-style "+" numbers and spreadsheet serial dates;
// earliest and latest date, dates after today or before 1950, and dates that
// carried a time of day. ExcelSerialToDate turns a serial day into a date.
//
// Pure functions over one column; callable from any thread.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "files/quality/internals.h"
#include "files/quality/lenient.h"

namespace ks::files::quality {

// "YYYY-MM-DD" of a spreadsheet serial day (1 is 1899-12-31; the fraction is
// dropped); nullopt for NaN, beyond ±3,000,000 days or outside years 1-9999.
std::optional<std::string> ExcelSerialToDate(double x);

// Whether a trimmed cell starts like a zero-padded number ("007", "-05",
// "(0123)") or is a telephone number in international form.
bool HasLeadingZero(std::string_view trimmed);
bool HasLeadingPlus(std::string_view trimmed);

// Adds the number keys (all but "leading_plus") to `profile` and stores the
// column's Floats. `reads` marks the rows that read as numbers.
void AddNumberStats(nlohmann::json& profile, const std::string& name,
                    std::span<const std::string_view> trimmed, const Floats& readings,
                    std::string_view settled_type, const Mask& reads, const Mask& leading_zero,
                    Internals& internals);

// Adds the date keys and stores Dates, DateOrder, Future and Ancient.
void AddDateStats(nlohmann::json& profile, const std::string& name,
                  std::span<const std::string_view> trimmed, const DateColumn& readings,
                  const Mask& reads, const core::Date& today, Internals& internals);

// The first five marked rows as {"row": 1-based number, "value": trimmed cell}.
nlohmann::json MaskExamples(const Mask& mask, std::span<const std::string_view> values);

}  // namespace ks::files::quality
