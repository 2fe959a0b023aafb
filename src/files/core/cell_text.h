// File: files/core/cell_text.h
//
// The text forms of numbers, dates and durations that every workbook-like
// reader writes the same way (the XLSX reader and the Parquet value texts):
// a float as all its integer digits or its shortest round-trip text, a
// duration as "[D day(s), ]H:MM:SS[.ffffff]", and the proleptic Gregorian
// calendar counted in days since 0001-01-01.
//
// Pure functions; callable from any thread.
//
// Example:
//   FloatText(1e20)                  // "100000000000000000000"
//   DurationText(1, 3661, 5)         // "1 day, 1:01:01.000005"
//   CivilFromDays(DaysFromCivil(2024, 2, 29))   // {2024, 2, 29}
#pragma once

#include <cstdint>
#include <string>

namespace ks::files::core {

inline constexpr int64_t kMicrosPerSecond = 1000000;
inline constexpr int64_t kMicrosPerDay = 86400LL * kMicrosPerSecond;

// Days since 0001-01-01 of a proleptic Gregorian date (month 1-12).
constexpr int64_t DaysFromCivil(int64_t year, int month, int day) {
  // Days since 1970-01-01 (Howard Hinnant's days_from_civil), then shifted to 0001-01-01.
  auto since_1970 = [](int64_t y, int m, int d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
  };
  return since_1970(year, month, day) - since_1970(1, 1, 1);
}

struct CivilDay {
  int64_t year;
  int month;
  int day;
};

// The date `days_since_epoch` days after 0001-01-01.
CivilDay CivilFromDays(int64_t days_since_epoch);

// Whole finite floats as all their integer digits, others the shortest
// round-trip text ("0.1", "1e-05", "inf").
std::string FloatText(double x);

// "[D day(s), ]H:MM:SS[.ffffff]" of a duration split into days, seconds of
// the day and microseconds of the second.
std::string DurationText(int64_t days, int64_t seconds, int64_t micros);

}  // namespace ks::files::core
