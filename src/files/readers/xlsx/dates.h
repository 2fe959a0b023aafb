// File: files/readers/xlsx/dates.h
//
// Spreadsheet dates, times and durations as text. Spreadsheets store them as
// serial numbers (days since a day zero, the fraction being the time of day)
// and show them through number format codes. These pure functions decide from
// a format code whether it shows a date or an elapsed duration and turn
// serials and the ISO 8601 texts of "d" cells into fixed ISO 8601 texts.
//
// All times are plain calendar times (proleptic Gregorian, 86,400-second
// days) from 0001-01-01 to 9999-12-31, with microsecond precision. Serials
// out of range give "#VALUE!", never an error. Thread-safe.
//
// Example:
//   ExcelDate(false, false, 45000.5)       // "2023-03-15T12:00:00"
//   ExcelTimedelta(false, 0, 1.25)         // "1 day, 6:00:00"
//   IsoCellText("PT36H")                   // "1 day, 12:00:00"
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "files/core/cell_text.h"

namespace ks::files::readers::xlsx {

// The calendar and duration forms shared with the other readers.
using core::CivilDay;
using core::CivilFromDays;
using core::DaysFromCivil;
using core::DurationText;
using core::kMicrosPerDay;
using core::kMicrosPerSecond;

// True when the first section of `code` shows a date or time.
bool IsDateFormat(std::string_view code);

// True when the first section of `code` holds an elapsed-time form such as
// "[h]" (case-insensitive).
bool IsTimedeltaFormat(std::string_view code);

struct DivMod {
  double whole;
  double frac;  // in [0, 1)
};
// The floor of x and the distance to it, as a floored division by 1.0
// gives them (the fraction lies in [0, 1)).
DivMod FloatDivmod(double x);

// The text of serial `value`: a date, a date and time, or (below 1) a time of
// day. `whole` says the value came from a whole-number text.
std::string ExcelDate(bool whole, bool mac1904, double value);

// The duration text of a serial. When `whole` is true only `whole_value` is
// used, else only `value`.
std::string ExcelTimedelta(bool whole, int64_t whole_value, double value);

// Microseconds since 0001-01-01T00:00:00 of a plain calendar time.
std::string DatetimeText(int64_t micros_since_epoch);

// "HH:MM:SS[.ffffff]" of microseconds since midnight.
std::string TimeIso(int64_t micros);

// The text of a "d" cell. Throws ks::InvalidArgument with "day is out of range
// for month", "hour must be in 0..23" or "Invalid datetime value %s".
std::string IsoCellText(std::string_view text);

}  // namespace ks::files::readers::xlsx
