/*
 * Turns the loosely written operator and value of a condition into forms a column can be compared
 * with. NormaliseOp maps an operator's spelling to one form; Coerce compares operators exactly, so
 * it needs that form, and picks a reader by operator first and by the column's kind after. The
 * readers answer with a Coerced that holds either the converted value or, through Refuse, a null
 * value and the reason in words. ValueText gives the plain text of a JSON value to those readers
 * and to their refusals. SlugWords stands apart and works on cells, not conditions. No state is
 * kept between calls.
 */
#include "answer/filter_values.h"

#include <absl/strings/numbers.h>
#include <absl/strings/str_split.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "answer/ascii.h"
#include "answer/month_day.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::answer {
namespace {

using Json = nlohmann::json;

struct Alias {
  std::string_view written;
  std::string_view op;
};
// NormaliseOp lowers and trims before it compares, so a written form here must be lower case with
// no outer spaces or it can't match. The lookup runs once: an op on the right is not looked up
// again and must already be the final form.
constexpr std::array kAliases = {
    Alias{"eq", "="},
    Alias{"==", "="},
    Alias{"is", "="},
    Alias{"equals", "="},
    Alias{"ne", "!="},
    Alias{"<>", "!="},
    Alias{"neq", "!="},
    Alias{"not", "!="},
    Alias{"is_not", "!="},
    Alias{"not_equals", "!="},
    Alias{"gt", ">"},
    Alias{"ge", ">="},
    Alias{"gte", ">="},
    Alias{"lt", "<"},
    Alias{"le", "<="},
    Alias{"lte", "<="},
    Alias{"like", "contains"},
    Alias{"ilike", "contains"},
    Alias{"null", "is_null"},
    Alias{"empty", "is_null"},
    Alias{"is null", "is_null"},
    Alias{"is_empty", "is_null"},
    Alias{"notnull", "not_null"},
    Alias{"not null", "not_null"},
    Alias{"not_empty", "not_null"},
    Alias{"is not null", "not_null"},
    Alias{"is_not_null", "not_null"},
    Alias{"notin", "not_in"},
    Alias{"not in", "not_in"},
};

// Empty text fails, which is how CommasGroupDigits turns away a missing group, as in "1,,234" or
// ",234".
bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// True when every comma of the whole-number part groups digits: Western (1,234,567) or Indian
// (12,34,567). A text without commas passes.
bool CommasGroupDigits(std::string_view text) {
  if (text.find(',') == std::string_view::npos) return true;
  size_t start = 0;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) start = 1;
  // Only the part before the point or exponent is grouped: "-1,234.5" is checked as "1,234".
  size_t end = text.find_first_of(".eE", start);
  if (end == std::string_view::npos) end = text.size();
  if (text.find(',', end) != std::string_view::npos) return false;  // comma after the point
  std::vector<std::string_view> groups;
  for (absl::string_view group : absl::StrSplit(ToAbsl(text.substr(start, end - start)), ',')) {
    groups.push_back(ToStd(group));
  }
  for (std::string_view group : groups) {
    if (!AllDigits(group)) return false;
  }
  // Both styles end in a group of three, so "1,23" fails here, and neither opens with more than
  // three digits, so "1234,567" fails too.
  if (groups.back().size() != 3 || groups.front().size() > 3) return false;
  bool western = true;
  bool indian = groups.front().size() <= 2;
  // Only the groups between the first and the last tell the styles apart. "12,34,567" has the
  // middle group "34" and is Indian; "1,234,567" has "234" and is Western; "1,234,56,789" mixes
  // them and is neither. With two groups the loop does not run and Western stands, so "123,456"
  // passes.
  for (size_t i = 1; i + 1 < groups.size(); ++i) {
    western = western && groups[i].size() == 3;
    indian = indian && groups[i].size() == 2;
  }
  return western || indian;
}

// Drops every occurrence of `part`, wherever it stands. `part` must not be empty: an empty one
// would match without moving `at`, and the loop would not end.
std::string Without(std::string_view text, std::string_view part) {
  std::string out;
  for (size_t at = 0; at < text.size();) {
    if (text.substr(at, part.size()) == part) {
      at += part.size();
    } else {
      out.push_back(text[at++]);
    }
  }
  return out;
}

// A decimal floating-point number taking the whole text; nullopt otherwise or when not finite.
std::optional<double> ReadDecimal(std::string_view text) {
  // std::from_chars accepts no leading plus, so one is taken off here; a second is refused.
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  if (text.empty() || text[0] == '+') return std::nullopt;
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Parsing stops at the first character that does not fit, so the end is checked to refuse
  // "12kg". std::from_chars also reads "inf" and "nan", which the finite test turns away.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// Equal under simple Unicode case folding.
bool FoldEqual(std::string_view a, std::string_view b) {
  // Both sides advance by their own rune's size, since two runes that fold alike may differ in
  // bytes. Both must run out together, or one is only a prefix of the other.
  while (!a.empty() && !b.empty()) {
    size_t a_size = 0, b_size = 0;
    const char32_t a_rune = DecodeRune(a, &a_size);
    const char32_t b_rune = DecodeRune(b, &b_size);
    if (u_foldCase(static_cast<UChar32>(a_rune), U_FOLD_CASE_DEFAULT) !=
        u_foldCase(static_cast<UChar32>(b_rune), U_FOLD_CASE_DEFAULT)) {
      return false;
    }
    a.remove_prefix(a_size);
    b.remove_prefix(b_size);
  }
  return a.empty() && b.empty();
}

Coerced Refuse(std::string error) { return Coerced{.value = nullptr, .error = std::move(error)}; }

Coerced CoerceBool(const Json& value) {
  if (value.is_boolean()) return {value, ""};
  if (value.is_number_float()) return {value.get<double>() != 0, ""};
  if (value.is_string()) {
    // A word in neither list is refused rather than taken as false.
    const std::string text = Lower(TrimSpace(value.get<std::string>()));
    if (text == "1" || text == "y" || text == "yes" || text == "true") return {true, ""};
    if (text == "0" || text == "n" || text == "no" || text == "false") return {false, ""};
  }
  return Refuse(ValueText(value) + " is not yes or no");
}

// An all-number date is read in the order the column's cells were loaded in, where known.
Coerced CoerceDate(const Json& value, const VColumn& column, const Calendar& calendar) {
  const std::string text = ValueText(value);
  RegionFacts region = calendar.region;
  // Set on a local copy of the region, so the caller's calendar keeps its own order; a column with
  // no known order falls back to that one.
  if (!column.date_order.empty()) region.date_order = column.date_order;
  if (auto day = ParseDate(text, region)) return {FormatDay(*day), ""};
  // A longer text may still open with a day and go on with a time; its first ten bytes are then
  // tried alone.
  if (text.size() >= 10) {
    if (auto day = ParseDay(std::string_view(text).substr(0, 10))) return {FormatDay(*day), ""};
  }
  return Refuse(Quote(text) + " is not a date");
}

// A part of a date said as its number 1 to `last` or its name: a month of the year ("July",
// "jul") or a day of the week by its ISO number ("Saturday", "sat"). `what` names the part in
// the refusal.
Coerced CoerceDatePart(const Json& value, const VColumn& column, int64_t last,
                       std::optional<int> (*named)(std::string_view), std::string_view what) {
  if (column.kind != "date") return Refuse(StrCat(what, " is a condition on a date only"));
  if (value.is_number()) {
    const double number = value.get<double>();
    // The range is tested before the cast, and a fraction is refused, not rounded: 7.0 gives 7,
    // 7.5 gives a refusal.
    if (number >= 1 && number <= static_cast<double>(last) && std::trunc(number) == number) {
      return {static_cast<int64_t>(number), ""};
    }
  } else if (value.is_string()) {
    const std::string text(TrimSpace(value.get<std::string>()));
    // Names are tried before digits; "07" is no name but still reads as 7.
    if (const std::optional<int> part = named(text)) return {int64_t{*part}, ""};
    int64_t number = 0;
    if (absl::SimpleAtoi(text, &number) && number >= 1 && number <= last) return {number, ""};
  }
  return Refuse(StrCat(ValueText(value), " is not ", what));
}

Coerced CoerceMonth(const Json& value, const VColumn& column) {
  constexpr int64_t kMonths = 12;
  return CoerceDatePart(value, column, kMonths, MonthNumber, "a month of the year");
}

Coerced CoerceWeekday(const Json& value, const VColumn& column) {
  constexpr int64_t kDays = 7;
  return CoerceDatePart(value, column, kDays, WeekdayNumber, "a day of the week");
}

// A day of every year of a date column: "MM-DD", or any text or number that names one
// ("10-3"); the check writes it back as "MM-DD".
Coerced CoerceMonthDay(const Json& value, const VColumn& column) {
  if (column.kind != "date") return Refuse("a day of the year is a condition on a date only");
  if (value.is_string()) {
    const std::vector<std::string> parts =
        absl::StrSplit(std::string(TrimSpace(value.get<std::string>())), '-');
    int month = 0;
    int day = 0;
    // A text with a year, such as "2024-10-3", splits into three parts and is refused. The numbers
    // are written out by MonthDayText and accepted only if MonthDayOf reads that text back.
    if (parts.size() == 2 && absl::SimpleAtoi(parts[0], &month) &&
        absl::SimpleAtoi(parts[1], &day)) {
      const std::string text = MonthDayText(month, day);
      if (MonthDayOf(text)) return {text, ""};
    }
  }
  return Refuse(StrCat(ValueText(value), " is not a day of the year"));
}

Coerced CoerceNumber(const Json& value) {
  if (value.is_number_integer()) return {static_cast<double>(value.get<int64_t>()), ""};
  if (value.is_number_unsigned()) return {static_cast<double>(value.get<uint64_t>()), ""};
  if (value.is_boolean()) return {value.get<bool>() ? 1.0 : 0.0, ""};
  if (value.is_number_float()) return {value, ""};
  if (!value.is_string()) return Refuse(ValueText(value) + " is not a number");
  const std::string& raw = value.get_ref<const std::string&>();
  const std::string text = Without(Without(TrimSpace(raw), "\u20B9"), "$");
  // Grouping is checked while the commas are still there; once they are gone, "1,23" would pass as
  // 123. "₹12,34,567" loses its sign, passes as Indian grouping and gives 1234567.
  if (CommasGroupDigits(text)) {
    if (auto number = ReadDecimal(Without(text, ","))) return {*number, ""};
  }
  return Refuse(Quote(raw) + " is not a number");
}

Coerced CoerceText(const Json& value, const VColumn& column, std::string_view op) {
  // A whole double compares as the integer people write ("5", not "5.0" or "5e+06").
  constexpr double kExactWhole = 9007199254740992.0;  // 2^53
  std::string text;
  // Up to 2^53 a double holds every whole number exactly, so the cast loses nothing. ValueText
  // would write 5000000.0 as "5e+06", which matches no cell written "5000000".
  if (value.is_number_float() && std::trunc(value.get<double>()) == value.get<double>() &&
      std::fabs(value.get<double>()) <= kExactWhole) {
    text = std::to_string(static_cast<int64_t>(value.get<double>()));
  } else {
    text = std::string(TrimSpace(ValueText(value)));
  }
  // A fragment is not a whole cell, so it is not swapped for a sample's spelling.
  if (op == "contains" || op == "starts_with") return {text, ""};
  // Returns the first matching sample exactly as stored, outer spaces and case included: "paris"
  // becomes "Paris" when that is the sample. Text that matches no sample is kept, not refused.
  for (const std::string& sample : column.samples) {
    if (FoldEqual(TrimSpace(sample), text)) return {sample, ""};
  }
  return {text, ""};
}

}  // namespace

// An operator not in the table comes back lowered and trimmed, without an error, so final forms
// such as ">=" pass through and the caller must deal with unknown ones.
std::string NormaliseOp(std::string_view written) {
  std::string op = Lower(TrimSpace(written));
  for (const Alias& alias : kAliases) {
    if (op == alias.written) return std::string(alias.op);
  }
  return op;
}

// The date-part operators go first because their values, such as "July", are not dates and would
// be refused by the date reader. A kind not named here is read as text.
Coerced Coerce(const Json& value, const VColumn& column, std::string_view op,
               const Calendar& calendar) {
  if (op == "month") return CoerceMonth(value, column);
  if (op == "weekday") return CoerceWeekday(value, column);
  if (op == "month_day") return CoerceMonthDay(value, column);
  if (column.kind == "bool") return CoerceBool(value);
  if (column.kind == "date") return CoerceDate(value, column, calendar);
  if (column.kind == "number") return CoerceNumber(value);
  return CoerceText(value, column, op);
}

// Gives the words of a cell written as a slug, "in_progress" as "in progress", and an empty string
// for any other cell. Upper case, spaces, doubled joints and non-ASCII bytes all disqualify it.
std::string SlugWords(std::string_view cell) {
  // Every cell of every sampled column passes here on each question: refuse cheaply first.
  constexpr size_t kLongestSlug = 60;
  if (cell.size() < 3 || cell.size() > kLongestSlug) return "";
  // A slug opens with a lower-case letter or a digit; most cells open otherwise.
  if (!((cell.front() >= 'a' && cell.front() <= 'z') ||
        (cell.front() >= '0' && cell.front() <= '9'))) {
    return "";
  }
  bool joined = false;
  bool letter = false;
  bool after_joint = true;  // a joint opens no cell and never follows another
  for (const char c : cell) {
    if (c == '_' || c == '-') {
      if (after_joint) return "";
      joined = true;
      after_joint = true;
    } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      // In this branch the character is a lower-case letter or a digit, and digits sort below 'a'.
      letter = letter || c >= 'a';
      after_joint = false;
    } else {
      return "";
    }
  }
  // At least one letter is required so that "2024-01-05" is not taken for words; a joint at the
  // end also disqualifies.
  if (!joined || !letter || after_joint) return "";
  std::string words(cell);
  std::replace_if(
      words.begin(), words.end(), [](char c) { return c == '_' || c == '-'; }, ' ');
  return words;
}

// Uses the fewest digits that read back as the same double: 250000.5 stays "250000.5", 1234567
// becomes "1.234567e+06" and 0.00001 becomes "1e-05".
std::string GeneralNumber(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "+Inf" : "-Inf";
  std::array<char, 64> buffer{};
  auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                    std::chars_format::scientific);
  std::string scientific(buffer.data(), end);
  const size_t e = scientific.find('e');
  const int exponent = std::stoi(scientific.substr(e + 1));
  // Like the general form with the shortest digits: an exponent below 1e-4 and from 1e6 on.
  if (exponent < -4 || exponent >= 6) return scientific;
  // The buffer can be reused because `scientific` holds its own copy. Exponents from -4 to 5 keep
  // the fixed form well within 64 characters.
  auto [fixed_end, fixed_error] =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
  return std::string(buffer.data(), fixed_end);
}

// Strings come back without the quotes that dump() would add; arrays and objects come back as
// JSON.
std::string ValueText(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
  if (value.is_number_integer()) return std::to_string(value.get<int64_t>());
  if (value.is_number_unsigned()) return std::to_string(value.get<uint64_t>());
  if (value.is_number_float()) return GeneralNumber(value.get<double>());
  if (value.is_null()) return "<nil>";
  return value.dump();
}

}  // namespace ks::answer
