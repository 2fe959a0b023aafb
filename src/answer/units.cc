/*
 * Turns figures and group keys into the text a reader sees. UnitOf settles a measure's kind,
 * currency, grouping style and decimals from the measure and the region; Unit's Short and Full
 * then write values by those fields, Short scaling large money down and Full writing the whole
 * part out in groups. ToFloat reads a cell as a number, and KeyLabel relies on it to decode
 * numeric keys by their grain. No state is kept between calls.
 */
#include "answer/units.h"

#include <absl/strings/ascii.h>
#include <absl/strings/numbers.h>
#include <absl/strings/str_format.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "answer/month_numbers.h"
#include "answer/text_duration_forms.h"
#include "base/strings.h"

namespace ks::answer {
namespace {

constexpr double kCrore = 1e7;
constexpr double kLakh = 1e5;
constexpr double kBillion = 1e9;
constexpr double kMillion = 1e6;
constexpr double kThousand = 1e3;
// Western money below this is written in full with two decimals rather than in K.
constexpr double kSmallestInThousands = 1e4;
// Plain numbers with a fraction are rounded to whole units from this magnitude on.
constexpr double kRoundFractionsFrom = 1e5;
// Compared with a change already in percent: 12.4 is written "+12%", 9.5 keeps its decimal as
// "+9.5%".
constexpr double kPctWholeFrom = 10;

// Groups a run of decimal digits: the last three, then groups of two (Indian) or three.
std::string GroupDigits(std::string_view digits, bool indian) {
  // Expects bare digits, since a minus sign would be counted as one of them. "12345678" becomes
  // "1,23,45,678" in Indian groups and "12,345,678" in Western ones.
  if (digits.size() <= 3) return std::string(digits);
  const size_t group = indian ? 2 : 3;
  std::string_view head = digits.substr(0, digits.size() - 3);
  std::string out(digits.substr(digits.size() - 3));
  // Strictly greater, so that head keeps at least one digit for the final join and no comma can
  // lead the result.
  while (head.size() > group) {
    out = ks::StrCat(head.substr(head.size() - group), ",", out);
    head.remove_suffix(group);
  }
  return ks::StrCat(head, ",", out);
}

// The digits of a whole, non-negative double, exact for any magnitude.
std::string WholeDigits(double whole) { return absl::StrFormat("%.0f", whole); }

// Any style other than "western" gets Indian groups here. The value must be whole already: "%.0f"
// would turn 2.5 into "2", where the callers' std::round gives 3.
std::string GroupWhole(double whole, std::string_view style) {
  return GroupDigits(WholeDigits(whole), style != "western");
}

std::string Fixed(double value, int decimals) { return absl::StrFormat("%.*f", decimals, value); }

// Infinities and not-a-number have no digits to group; they are written as words.
std::optional<std::string> NonFinite(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-∞" : "∞";
  return std::nullopt;
}

std::string Digits(int64_t n) {
  // The magnitude of the most negative value does not fit an int64; it does fit uint64.
  const uint64_t magnitude = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
  return ks::StrCat(magnitude);
}

// The fewest digits that read back as the same double, so 0.1 stays "0.1". to_chars writes no
// terminator, hence the end taken from result.ptr.
std::string ShortestText(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// A cell as text, the way a result row writes it by default.
std::string DefaultText(const Cell& cell) {
  struct Writer {
    std::string operator()(std::monostate) const { return ""; }
    std::string operator()(int64_t n) const { return ks::StrCat(n); }
    std::string operator()(const std::string& text) const { return text; }
    std::string operator()(double value) const { return ShortestText(value); }
    std::string operator()(bool flag) const { return flag ? "true" : "false"; }
    std::string operator()(const JsonNumber& number) const { return number.text; }
    std::string operator()(absl::Time time) const {
      return absl::FormatTime(absl::RFC3339_full, time, absl::UTCTimeZone());
    }
  };
  return std::visit(Writer{}, cell);
}

// The day is taken in UTC, so a key at 23:30 UTC keeps its date whatever zone the machine is in.
std::string TimeDayLabel(absl::Time time, const RegionFacts& region) {
  return DayLabel(absl::ToCivilDay(time, absl::UTCTimeZone()), region);
}

// The whole part of a number, cut toward zero and held within int64.
int64_t WholePart(double value) {
  // Just under the int64 maximum of about 9.22e18: casting a double outside the type's range is
  // undefined, and ToFloat can give infinities.
  constexpr double kLimit = 9.2e18;
  // Tested before the clamp, because fmin and fmax drop a NaN operand and would give the limit
  // instead.
  if (std::isnan(value)) return 0;
  return static_cast<int64_t>(std::trunc(std::fmax(-kLimit, std::fmin(kLimit, value))));
}

}  // namespace

std::string Unit::Short(double value, const RegionFacts& region) const {
  // Comes first because the rounding and grouping below need a finite number.
  if (auto word = NonFinite(value)) return *word;
  if (kind == "duration") return DurationText(value);
  const std::string sign = value < 0 ? "-" : "";
  // Thresholds are compared with the magnitude, and the sign goes back in front of the currency
  // symbol, so a loss is scaled just as a gain of the same size.
  const double m = std::fabs(value);
  if (kind == "year") return ks::StrCat(sign, WholeDigits(std::round(m)));
  if (kind == "days") return ks::StrCat(sign, Fixed(m, 1), " days");
  if (kind == "percent") return ks::StrCat(sign, Fixed(m, 1), "%");
  if (kind == "money") {
    const std::string symbol = Symbol(region, currency);
    // Largest scale first, as each test has only a lower bound. 12,345,678 is 1.23 Cr and 250,000
    // is 2.5 L; anything below a lakh is rounded to a whole amount and grouped.
    if (style == "indian") {
      if (m >= kCrore) return ks::StrCat(sign, symbol, Sig3(m / kCrore), " Cr");
      if (m >= kLakh) return ks::StrCat(sign, symbol, Sig3(m / kLakh), " L");
      return ks::StrCat(sign, symbol, GroupDigits(WholeDigits(std::round(m)), true));
    }
    // 1,234,567 is written 1.23M and 45,600 is 45.6K, while 9,876.5 stays 9876.50, without
    // grouping.
    if (m >= kBillion) return ks::StrCat(sign, symbol, Sig3(m / kBillion), "B");
    if (m >= kMillion) return ks::StrCat(sign, symbol, Sig3(m / kMillion), "M");
    if (m >= kSmallestInThousands) return ks::StrCat(sign, symbol, Sig3(m / kThousand), "K");
    return ks::StrCat(sign, symbol, Fixed(m, 2));
  }
  // Plain numbers: a whole 1234 is grouped without decimals, 1234.5 becomes "1234.50", and
  // 250000.4 is rounded to 250000 and grouped.
  if (m == std::trunc(m)) return sign + GroupWhole(m, style);
  if (m >= kRoundFractionsFrom) return sign + GroupWhole(std::round(m), style);
  return sign + Fixed(m, 2);
}

std::string Unit::Full(double value, const RegionFacts& region) const {
  if (auto word = NonFinite(value)) return *word;
  if (kind == "duration") return DurationText(value);
  const double m = std::fabs(value);
  // Whole part and fraction are written apart so that only the whole part is grouped.
  double whole = std::floor(m);
  std::string fraction;
  if (decimals >= 1) {
    std::string text = Fixed(m - whole, decimals);
    // With two decimals 1234.996 leaves 0.996, which prints as "1.00"; the carry moves into whole,
    // giving 1,235.00 rather than 1,234.00.
    if (text[0] == '1') {  // the fraction rounded up to a whole unit
      whole += 1;
      text = Fixed(0, decimals);
    }
    fraction = text.substr(1);
  }
  const std::string sign = value < 0 ? "-" : "";
  // Years skip the grouping, which would put a comma into 2024.
  if (kind == "year") return ks::StrCat(sign, WholeDigits(std::round(m)));
  const std::string digits = GroupWhole(whole, style);
  if (kind == "money") return ks::StrCat(sign, Symbol(region, currency), digits, fraction);
  if (kind == "percent") return ks::StrCat(sign, digits, fraction, "%");
  return ks::StrCat(sign, digits, fraction);
}

void to_json(nlohmann::json& out, const Unit& unit) {
  out = nlohmann::json::object();
  out["kind"] = unit.kind;
  // The key is left out when there is no currency, so whoever reads the JSON must allow for its
  // absence.
  if (!unit.currency.empty()) out["currency"] = unit.currency;
  out["style"] = unit.style;
  out["decimals"] = unit.decimals;
}

Unit UnitOf(const Measure& measure, const RegionFacts& region) {
  Unit unit;
  unit.style = region.number_style;
  unit.kind = measure.format.empty() ? "number" : measure.format;
  unit.currency = measure.currency;
  // Filled in before the foreign test below, so money without a currency of its own keeps the
  // region's grouping. Other kinds keep an empty currency, which that test passes over.
  if (unit.kind == "money" && unit.currency.empty()) unit.currency = region.currency;
  // A figure in a foreign currency is grouped the Western way.
  if (!unit.currency.empty() && unit.currency != region.currency) unit.style = "western";
  if (unit.kind == "days" || unit.kind == "percent") {
    unit.decimals = 1;
  } else if (unit.kind == "money") {
    unit.decimals = 2;
  }
  // Must come last: a count over a money measure is a number of rows or values, so it overrides
  // the money kind, currency and two decimals set above.
  if (measure.agg == "count" || measure.agg == "count_distinct") {
    unit.kind = "number";
    unit.currency.clear();
    unit.decimals = 0;
  }
  return unit;
}

// Null, times, NaN doubles and text that is no number give nullopt; true and false give 1 and 0.
std::optional<double> ToFloat(const Cell& cell) {
  struct Reader {
    std::optional<double> operator()(std::monostate) const { return std::nullopt; }
    std::optional<double> operator()(int64_t n) const { return static_cast<double>(n); }
    std::optional<double> operator()(const std::string& text) const {
      return Read(ToStd(absl::StripAsciiWhitespace(text)));
    }
    std::optional<double> operator()(double value) const {
      if (std::isnan(value)) return std::nullopt;
      return value;
    }
    std::optional<double> operator()(bool flag) const { return flag ? 1.0 : 0.0; }
    std::optional<double> operator()(const JsonNumber& number) const { return Read(number.text); }
    std::optional<double> operator()(absl::Time) const { return std::nullopt; }

    static std::optional<double> Read(std::string_view text) {
      // SimpleAtod itself accepts surrounding blanks, so they are refused here. Text cells arrive
      // trimmed, so " 42 " reads as 42, while a JsonNumber is taken exactly as it stands.
      if (text.empty() || absl::ascii_isspace(static_cast<unsigned char>(text.front())) ||
          absl::ascii_isspace(static_cast<unsigned char>(text.back()))) {
        return std::nullopt;
      }
      double value = 0;
      if (!absl::SimpleAtod(ToAbsl(text), &value)) return std::nullopt;
      return value;
    }
  };
  return std::visit(Reader{}, cell);
}

// The sign is added after grouping, so -1234567 gives "-12,34,567"; Digits supplies the magnitude
// even for the lowest int64.
std::string GroupIndian(int64_t n) { return (n < 0 ? "-" : "") + GroupDigits(Digits(n), true); }

std::string GroupWestern(int64_t n) { return (n < 0 ? "-" : "") + GroupDigits(Digits(n), false); }

// About three significant digits without trailing zeros: 123.4 gives "123", 12.04 gives "12" and
// 1.2 stays "1.2".
std::string Sig3(double value) {
  const double m = std::fabs(value);
  const std::string sign = value < 0 ? "-" : "";
  if (m >= 100) return sign + WholeDigits(std::round(m));
  if (m >= 10) {
    std::string text = Fixed(m, 1);
    if (text.ends_with(".0")) text.resize(text.size() - 2);
    return sign + text;
  }
  std::string text = Fixed(m, 2);
  // Two steps, since "1.20" must lose one zero and "2.00" both zeros and the point. A value that
  // rounds up is covered too: 9.999 prints as "10.00" and ends as "10".
  if (text.ends_with('0')) text.pop_back();
  if (text.ends_with(".0")) text.resize(text.size() - 2);
  return sign + text;
}

// The sign is written even for a rise or no change, so 0 gives "+0.0%". A fall takes the true
// minus sign "−", not the hyphen used by the other formatters.
std::string Pct(double change) {
  const std::string sign = change < 0 ? "−" : "+";
  const double m = std::fabs(change);
  if (m >= kPctWholeFrom) return ks::StrCat(sign, WholeDigits(std::round(m)), "%");
  return ks::StrCat(sign, Fixed(m, 1), "%");
}

// Each grain's branch returns only when the key has the form it expects; a key that does not fit
// falls through to the plain forms at the end instead of failing.
std::string KeyLabel(const Cell& key, std::string_view grain, const Calendar& calendar) {
  if (std::holds_alternative<std::monostate>(key)) return "(blank)";
  const std::optional<double> number = ToFloat(key);
  const int64_t n = number ? WholePart(*number) : 0;
  const RegionFacts& region = calendar.region;

  if (grain == "fy" && number) return calendar.FYLabel(static_cast<int>(n));
  if (grain == "day" || grain == "week") {
    const std::string prefix = grain == "week" ? "Week of " : "";
    if (const auto* time = std::get_if<absl::Time>(&key)) {
      return prefix + TimeDayLabel(*time, region);
    }
    const std::string text = DefaultText(key);
    // The first ten characters are read as the date, so text with a time after it still gets a day
    // label. Text that does not parse is shown later as it stands, without "Week of ".
    if (text.size() >= 10) {
      if (const auto day = ParseDay(std::string_view(text).substr(0, 10))) {
        return prefix + DayLabel(*day, region);
      }
    }
  }
  if (grain == kMonthsKept) {
    std::optional<absl::CivilDay> day;
    if (const auto* time = std::get_if<absl::Time>(&key)) {
      day = absl::ToCivilDay(*time, absl::UTCTimeZone());
    } else if (const std::string text = DefaultText(key); text.size() >= 10) {
      day = ParseDay(std::string_view(text).substr(0, 10));
    }
    // Only a first of the month stands for its whole month: 2024-03-01 is labelled by month and
    // year, while 2024-03-15 falls through and keeps its day.
    if (day && day->day() == 1) {
      return absl::StrFormat("%s %d", MonthAbbrev(day->month()), day->year());
    }
  }
  if (grain == "year" && number) return ks::StrCat(n);
  // Days run from 1 for Monday to 7 for Sunday; the range check guards the array index, and a key
  // of 0 or 8 is shown as the number.
  if (grain == "weekday" && number && n >= 1 && n <= 7) {
    static constexpr std::array<std::string_view, 7> kDays = {
        "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
    return std::string(kDays[static_cast<size_t>(n - 1)]);
  }
  // The equality turns away fractions: 3.5 is cut to 3 in n and would otherwise be named as the
  // third month.
  if ((grain == kMonthOfYear || grain == "month_of_year") && number &&
      *number == static_cast<double>(n)) {
    if (const std::optional<std::string> name = MonthNameOf(static_cast<int>(n))) return *name;
  }
  // The key is year times 100 plus month: 202403 splits into 2024 and 3. With 202413 the month is
  // out of range, so the number itself is shown.
  if (grain == "month" && number) {
    const int month = static_cast<int>(n % 100);
    if (month >= 1 && month <= 12) return absl::StrFormat("%s %d", MonthAbbrev(month), n / 100);
  }
  // The key is year times 10 plus quarter, so 20243 is Q3 of 2024; when the fiscal year does not
  // start in month 1, the year part is labelled as a fiscal year.
  if (grain == "quarter" && number) {
    if (calendar.FYStart() == 1) return absl::StrFormat("Q%d %d", n % 10, n / 10);
    return absl::StrFormat("Q%d %s", n % 10, calendar.FYLabel(static_cast<int>(n / 10)));
  }

  if (const auto* time = std::get_if<absl::Time>(&key)) return TimeDayLabel(*time, region);
  if (const auto* text = std::get_if<std::string>(&key)) {
    const std::string_view trimmed = ToStd(absl::StripAsciiWhitespace(*text));
    // Text of nothing but blanks shares the label of a null key.
    return trimmed.empty() ? "(blank)" : std::string(trimmed);
  }
  if (std::holds_alternative<int64_t>(key)) return ks::StrCat(n);
  return DefaultText(key);
}

}  // namespace ks::answer
