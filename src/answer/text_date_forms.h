// File: answer/text_date_forms.h
//
// Dates a loaded file keeps as text in a form the loader does not type ("Jan 1 2000",
// "September 5 1998"), read at question time. TextDateForm tells whether the sampled values of a
// text column are surely dates in one form of a short fixed list, each form holding a four-digit
// year and naming its month in words or starting with the year ("2001/01/31 06:55"), so that
// codes such as "3-1" or "12/10" and day-month texts that could be read two ways never qualify.
// KnownTextDateForm maps a stored form back to the constant of that list, so that SQL is only ever
// written with a form of the list.
//
// Stateless; safe on any thread.
//
// Example:
//   std::string_view form = TextDateForm({"Jan 1 2000", "Feb 1 2000"});  // "%b %d %Y"
//   if (auto known = KnownTextDateForm(column.text_date)) ...
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ks::answer {

// The strptime form every value reads in ("%b %d %Y"); empty when fewer than two values are
// given, one of them is blank or reads in no form, or they read in different forms.
std::string_view TextDateForm(const std::vector<std::string>& values);

// The form of days and months without a year every value reads in ("%B %d" for "October 3");
// empty as TextDateForm. Such values name a month and a day but never a year.
std::string_view YearlessDateForm(const std::vector<std::string>& values);

// The month 1-12 a word names in full or by its three-letter abbreviation, in any case
// ("august", "Aug"); nullopt for another word.
std::optional<int> MonthNamed(std::string_view word);
// A word of a text that names a month: its bytes [start, end) and the month 1-12.
struct MonthWord {
  size_t start = 0;
  size_t end = 0;
  int month = 0;
};
// Every word of `text` (a run of ASCII letters) that MonthNamed reads, in order.
std::vector<MonthWord> MonthWords(std::string_view text);
// How values of `form` write month 1-12, in lower case: the full name where the form has
// "%B", else the three-letter abbreviation.
std::string MonthAsWritten(int month, std::string_view form);

// The list's own constant equal to `form`; nullopt for a form the list does not hold.
std::optional<std::string_view> KnownTextDateForm(std::string_view form);

}  // namespace ks::answer
