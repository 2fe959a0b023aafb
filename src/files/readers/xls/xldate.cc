// Serial dates to calendar date and clock time.
#include <cmath>
#include <memory>

#include "files/readers/xls/value_text.h"
#include "files/readers/xls/xls.h"

namespace ks::files::readers::xls {
namespace {

// Indexed by date_mode. In both modes the two values add up to 5373485, the day number of 1
// January 10000, so the last accepted date is 31 December 9999.
constexpr int64_t kJulianAddend[2] = {2415019, 2416481};
constexpr int64_t kFirstTooLarge[2] = {2958466, 2957004};
constexpr int64_t kSecondsPerDay = 86400;

DateTuple Failed(ErrorKind kind, std::string msg) {
  DateTuple t;
  t.error = std::make_shared<ReaderError>(kind, std::move(msg));
  return t;
}

int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

}  // namespace

DateTuple XLDateAsTuple(double serial, int date_mode) {
  if (date_mode != 0 && date_mode != 1) {
    return Failed(ErrorKind::kDateBadMode, std::to_string(date_mode));
  }
  DateTuple t;
  if (serial == 0) return t;
  if (serial < 0) return Failed(ErrorKind::kDateNegative, ShortestFloatText(serial));
  if (std::isnan(serial)) {
    return Failed(ErrorKind::kInvalidValue, "cannot convert float NaN to integer");
  }
  if (std::isinf(serial)) {
    return Failed(ErrorKind::kNumericOverflow, "cannot convert float infinity to integer");
  }
  // Larger serials than any day count below the limit fail below; keep the
  // integer conversion in range first.
  if (serial >= static_cast<double>(kFirstTooLarge[date_mode]) + 1) {
    return Failed(ErrorKind::kDateTooLarge, ShortestFloatText(serial));
  }
  int64_t days = static_cast<int64_t>(serial);
  const double fraction = serial - static_cast<double>(days);
  // A fraction just short of midnight, such as 0.999999, rounds to all 86400 seconds. The day then
  // goes up by one and the clock stays at 0:00:00.
  const auto seconds = static_cast<int64_t>(std::nearbyint(fraction * 86400.0));
  if (seconds == kSecondsPerDay) {
    ++days;
  } else {
    t.hour = static_cast<int>(seconds / 3600);
    t.minute = static_cast<int>((seconds / 60) % 60);
    t.second = static_cast<int>(seconds % 60);
  }
  if (days >= kFirstTooLarge[date_mode]) {
    return Failed(ErrorKind::kDateTooLarge, ShortestFloatText(serial));
  }
  // A time without a date: 0.5 gives 12:00:00 with year, month and day left at 0.
  if (days == 0) return t;
  // Mode 0 counts a 29 February 1900 as day 60, which the calendar lacks, so days 1 to 60 are
  // refused.
  if (date_mode == 0 && days < 61) {
    return Failed(ErrorKind::kDateAmbiguous, ShortestFloatText(serial));
  }
  const int64_t jdn = days + kJulianAddend[date_mode];
  // Years start in March here, which puts the leap day last. Serial 61 in mode 0 has jdn 2415080,
  // y 9665979 and m 333, giving 1 March 1900.
  const int64_t y = ((FloorDiv(FloorDiv(jdn * 4 + 274277, 146097) * 3, 4) + jdn + 1363) * 4) + 3;
  int64_t m = FloorDiv(y % 1461, 4) * 535 + 333;
  t.day = static_cast<int>((m % 16384) / 535 + 1);
  m /= 16384;
  // Months 10 and 11 are January and February of the next calendar year.
  if (m >= 10) {
    t.year = static_cast<int>(y / 1461 - 4715);
    t.month = static_cast<int>(m - 9);
  } else {
    t.year = static_cast<int>(y / 1461 - 4716);
    t.month = static_cast<int>(m + 3);
  }
  return t;
}

}  // namespace ks::files::readers::xls
