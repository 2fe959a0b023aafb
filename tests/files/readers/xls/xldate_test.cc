/*
 * Runs XLDateAsTuple over a table of serials and date modes and compares one string per row. Show
 * folds both outcomes into that string, so a failure message sits in the same column as a date.
 * Failed rows are then checked for their error kind and for empty fields.
 */
#include <absl/strings/str_format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "files/readers/xls/xls.h"

namespace ks::files::readers::xls {
namespace {

std::string Show(const DateTuple& t) {
  if (!t.ok()) return "error: " + std::string(t.error->what());
  return absl::StrFormat("%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                         t.second);
}

TEST(XLDateAsTuple, Table) {
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  const double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    double serial;
    int mode;
    std::string want;
    // The default only fills the success rows; the kind is compared after a failure alone.
    ErrorKind kind = ErrorKind::kWorkbook;
  };
  // Times round to whole seconds, and the carry can change the day: 61.999999999 becomes the next
  // midnight. The same carry on the last valid day, 2958465.999999999, runs past year 9999 and
  // fails. In mode 1, serial 366 is 1905-01-01 because 1904 has 366 days.
  const Case cases[] = {
      {61, 0, "1900-03-01 00:00:00"},
      {61.25, 0, "1900-03-01 06:00:00"},
      {43831, 0, "2020-01-01 00:00:00"},
      {44197.75, 0, "2021-01-01 18:00:00"},
      {2958465, 0, "9999-12-31 00:00:00"},
      {2958466, 0, "error: 2958466.0", ErrorKind::kDateTooLarge},
      {60, 0, "error: 60.0", ErrorKind::kDateAmbiguous},
      {1, 0, "error: 1.0", ErrorKind::kDateAmbiguous},
      {1, 1, "1904-01-02 00:00:00"},
      {59, 1, "1904-02-29 00:00:00"},
      {366, 1, "1905-01-01 00:00:00"},
      {1.5, 1, "1904-01-02 12:00:00"},
      {2957003, 1, "9999-12-31 00:00:00"},
      {2957004, 1, "error: 2957004.0", ErrorKind::kDateTooLarge},
      {0, 0, "0000-00-00 00:00:00"},
      {0, 1, "0000-00-00 00:00:00"},
      {0.5, 0, "0000-00-00 12:00:00"},
      {61.999999999, 0, "1900-03-02 00:00:00"},
      {2958465.999999999, 0, "error: 2958465.999999999", ErrorKind::kDateTooLarge},
      {1e300, 0, "error: 1e+300", ErrorKind::kDateTooLarge},
      {-1.5, 0, "error: -1.5", ErrorKind::kDateNegative},
      {kNaN, 0, "error: cannot convert float NaN to integer", ErrorKind::kInvalidValue},
      {kInf, 0, "error: cannot convert float infinity to integer", ErrorKind::kNumericOverflow},
      {-kInf, 0, "error: -inf", ErrorKind::kDateNegative},
      {45358.58691, 0, "2024-03-07 14:05:09"},
      {10, 2, "error: 2", ErrorKind::kDateBadMode},
  };
  for (const auto& c : cases) {
    const DateTuple t = XLDateAsTuple(c.serial, c.mode);
    EXPECT_EQ(Show(t), c.want) << c.serial << " mode " << c.mode;
    if (!t.ok()) {
      EXPECT_EQ(t.error->kind(), c.kind) << c.want;
      // An error must not leave a partly filled date behind.
      EXPECT_EQ(t.year + t.month + t.day + t.hour + t.minute + t.second, 0);
    }
  }
}

}  // namespace
}  // namespace ks::files::readers::xls
