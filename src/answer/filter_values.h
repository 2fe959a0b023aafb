// File: answer/filter_values.h
//
// Filter operators and values as the check of choices puts them: NormaliseOp maps the many ways
// readers write a comparison ("eq", "not in", "is null") onto the operator table, and Coerce
// turns one filter value into the single form the column's kind takes (doubles for numbers,
// "YYYY-MM-DD" texts for dates, "MM-DD" texts for a day of every year, true/false for yes-or-no
// columns, texts for the rest, matched to the stored sample when one differs only in case).
//
// Plain functions without state; safe from any thread.
//
// Example:
//   NormaliseOp(" IS NULL ");                       // "is_null"
//   Coerce("₹1,50,000", amount_column, "=", cal);   // 150000.0
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <variant>

#include "answer/calendar.h"
#include "answer/vocab.h"

namespace ks::answer {

// The operator for a written comparison: trimmed, lower-cased, aliases mapped; any other
// form comes back trimmed and lower-cased.
std::string NormaliseOp(std::string_view written);

// A coerced value, or the text of the refusal ("\"abc\" is not a number").
struct Coerced {
  nlohmann::json value;
  std::string error;  // empty when the value was accepted
};

// Coerces one filter value for `column` under the (normalised) operator `op`. A comma in a
// number is taken only as a thousands separator: it must sit between digits and be followed by
// exactly three digits (Western 1,250) or, in Indian grouping, two digits before the last group
// of three (1,25,000); any other comma refuses the value.
Coerced Coerce(const nlohmann::json& value, const VColumn& column, std::string_view op,
               const Calendar& calendar);

// A value in its plain default form: a text as it is, numbers in the shortest general form
// (5, 2.5, 1e+06 from one million on), true or false, "<nil>" for an absent value.
std::string ValueText(const nlohmann::json& value);

// The words a cell written as a slug is said with: lower-case letters and digits joined by
// single underscores or hyphens ("large_airport", "master-ball") give "large airport" and
// "master ball". Empty for any other cell: capitals ("US-TX"), blanks, no letter, or no joint.
std::string SlugWords(std::string_view cell);

// A double in the shortest general form that reads back the same ("2.5", "1e+06", "1e-05").
std::string GeneralNumber(double value);

}  // namespace ks::answer
