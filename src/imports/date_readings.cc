/*
 * Sorts the values of a date column by which day and month orders can read them, and words the
 * result of reading one value under a chosen option. `DateBuckets` tries each value both day first
 * and month first and records a class per row, with counts and examples. `ReadDate` then combines
 * that class with the option's order to give a date, or an empty text, and a short reason. The
 * class passed to it must belong to the same value.
 */
#include "imports/date_readings.h"

#include <absl/strings/str_format.h>

#include <optional>

#include "base/text.h"
#include "files/readers/date.h"

namespace ks::imports {
namespace {

using files::core::Date;

std::optional<Date> Read(std::string_view value, std::string_view order) {
  auto reading = files::readers::ParseDate(value, order);
  if (!reading) return std::nullopt;
  return reading->date;
}

// The order an option asks for: "dmy", "mdy" or none (every pattern tried).
std::string_view OrderOf(std::string_view action) {
  if (action == "day_first") return "dmy";
  if (action == "month_first") return "mdy";
  return "";
}

// The counter takes in every call, but only the first value is kept as the example and only the
// first three row positions, counted from 0.
void Count(std::string_view value, int64_t row, int64_t& counter, std::string& example,
           std::vector<int64_t>& idx) {
  ++counter;
  if (example.empty()) example = std::string(value);
  if (idx.size() < 3) idx.push_back(row);
}

}  // namespace

DateEvidence DateBuckets(const files::core::Parsed& parsed, std::string_view column) {
  const files::core::Rows& rows = parsed.rows;
  DateEvidence out;
  // Every row starts as empty, so `classes` can be indexed by row even when the column is missing
  // or a cell is blank.
  out.classes.assign(rows.Len(), kDateEmpty);
  if (!rows.Has(column)) return out;
  for (size_t row = 0; row < rows.Len(); ++row) {
    const std::string_view value = TrimSpace(rows.Get(row, column));
    if (value.empty()) continue;
    const std::optional<Date> day = Read(value, "dmy");
    const std::optional<Date> month = Read(value, "mdy");
    const auto index = static_cast<int64_t>(row);
    if (day && month) {
      // Both orders fit. 05/05/2024 gives the same day twice and is clear; 03/04/2024 gives 3
      // April or 4 March and is ambiguous.
      if (*day == *month) {
        out.classes[row] = kDateClear;
        Count(value, index, out.clear, out.ex_clear, out.idx_clear);
      } else {
        out.classes[row] = kDateAmbiguous;
        Count(value, index, out.ambiguous, out.ex_amb, out.idx_amb);
      }
    } else if (day) {
      out.classes[row] = kDateDayOnly;
      Count(value, index, out.day_only, out.ex_day, out.idx_day);
    } else if (month) {
      out.classes[row] = kDateMonthOnly;
      Count(value, index, out.month_only, out.ex_month, out.idx_month);
    } else {
      out.classes[row] = kDateNone;
      ++out.none;
    }
  }
  return out;
}

DateReading ReadDate(std::string_view value, std::string_view action, std::string_view recommended,
                     int date_class) {
  std::string_view order = OrderOf(action);
  // Only ambiguous values are set aside outright; the rest follow the recommended option's order.
  // If that is "month_first", a value that fits day first only is set aside too.
  if (action == "set_aside") {
    if (date_class == kDateAmbiguous) return {"", "Could be either: set aside"};
    order = OrderOf(recommended);
  }
  auto read = [&](std::string_view with) {
    std::optional<Date> date = Read(value, with);
    return date ? LongDate(*date) : std::string();
  };
  switch (date_class) {
    case kDateClear: {
      std::string date = read(order);
      if (date.empty()) return {"", "Not a date"};
      return {std::move(date), "Already clear"};
    }
    case kDateDayOnly:
      if (order == "mdy") return {"", "Only day first fits: set aside"};
      return {read("dmy"), "Day over 12, so day first"};
    case kDateMonthOnly:
      if (order == "dmy") return {"", "Only month first fits: set aside"};
      return {read("mdy"), "Month first is the only reading"};
    case kDateAmbiguous:
      if (order == "dmy") return {read(order), "Could be either, read day first"};
      if (order == "mdy") return {read(order), "Could be either, read month first"};
      // Reached when neither the action nor, for "set_aside", the recommendation names an order.
      return {read(""), "Could be either: read the first way that fits"};
    default:
      return {"", "Not a date"};
  }
}

std::string LongDate(const Date& date) {
  static constexpr std::string_view kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // The range test guards the table index; a month outside 1 to 12 is written as plain numbers
  // instead.
  if (date.m >= 1 && date.m <= 12) {
    return absl::StrFormat("%d %s %d", date.d, kMonths[date.m - 1], date.y);
  }
  return absl::StrFormat("%04d-%02d-%02d", date.y, date.m, date.d);
}

}  // namespace ks::imports
