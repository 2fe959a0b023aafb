// File: answer/month_day.h
//
// A day of every year, as a "month_day" filter keeps it: the value is the text "MM-DD"
// ("10-03" for October 3), read the same way by the check of choices, the SQL writer and the
// words of the card. Stateless; safe on any thread.
//
// Example:
//   MonthDayOf("02-29");   // {2, 29}
//   MonthDayText(10, 3);   // "10-03"
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace ks::answer {

struct MonthDay {
  int month = 0;
  int day = 0;
};

// The month and day a "month_day" value names; nullopt unless it is "MM-DD" text of a day some
// year has (February 29 is one).
std::optional<MonthDay> MonthDayOf(const nlohmann::json& value);

// The "month_day" value of `month` and `day`: "10-03". Whether it names a day is MonthDayOf's
// to say.
std::string MonthDayText(int month, int day);

}  // namespace ks::answer
