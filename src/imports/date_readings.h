// File: imports/date_readings.h
//
// How the dates of one column read: `DateBuckets` puts every value of a column into its
// reading class (both orders agree, day first only, month first only, both but different,
// neither), `ReadDate` says how one value reads under one option of the date decision and
// why, and `LongDate` writes a date the way the wizard shows dates to people ("5 Mar 2024").
//
// Pure functions over the read file; callable from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/core/parsed.h"

namespace ks::imports {

// Reading classes of one value.
enum DateClass : int {
  kDateEmpty = 0,      // empty after trimming, or no cell
  kDateClear = 1,      // both orders read it, to the same date
  kDateDayOnly = 2,    // only day first reads it
  kDateMonthOnly = 3,  // only month first reads it
  kDateAmbiguous = 4,  // both read it, to different dates
  kDateNone = 5,       // neither reads it
};

// The classes of a column's values, with counts, first examples and the first three rows of
// each class.
struct DateEvidence {
  std::vector<int> classes;  // one per data row
  int64_t clear = 0, day_only = 0, month_only = 0, ambiguous = 0, none = 0;
  std::string ex_clear, ex_day, ex_month, ex_amb;
  std::vector<int64_t> idx_clear, idx_day, idx_month, idx_amb;
};

DateEvidence DateBuckets(const files::core::Parsed& parsed, std::string_view column);

struct DateReading {
  std::string date;    // LongDate of the value as it will load, or empty
  std::string reason;  // one of the fixed sentences
};

// How `value` (of class `date_class`) reads under the option `action`, given the issue's
// recommended action.
DateReading ReadDate(std::string_view value, std::string_view action, std::string_view recommended,
                     int date_class);

// "5 Mar 2024"; a date with a month outside 1-12 as "%04d-%02d-%02d".
std::string LongDate(const files::core::Date& date);

}  // namespace ks::imports
