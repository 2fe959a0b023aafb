/*
 * Checks region records and writes symbols, numbers and dates by their fields. CheckRegion runs at
 * load time and limits the style fields to two values each, which lets the formatting functions
 * test for one value and treat everything else as the other.
 */
#include "packs/region.h"

#include <absl/strings/str_format.h>

#include <array>
#include <map>

#include "base/errors.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::packs {
namespace {

[[noreturn]] void Broken(std::string message) { throw Internal(std::move(message)); }

bool OneOf(std::string_view value, std::string_view a, std::string_view b) {
  return value == a || value == b;
}

// Symbols of currencies other than the active region's own; two end in a blank on purpose.
const std::map<std::string_view, std::string_view>& SymbolTable() {
  static const std::map<std::string_view, std::string_view> kTable = {
      {"INR", "₹"},  {"USD", "$"}, {"GBP", "£"},  {"EUR", "€"},   {"AED", "AED "}, {"CAD", "C$"},
      {"AUD", "A$"}, {"JPY", "¥"}, {"SGD", "S$"}, {"NZD", "NZ$"}, {"CHF", "CHF "},
  };
  return kTable;
}

constexpr std::array<std::string_view, 12> kMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

// The zone decides the day: 20:00 UTC on 20 October is already 21 October at +05:30.
std::string FormatDate(const Region& region, absl::Time t, absl::TimeZone zone, bool long_month) {
  const absl::CivilDay day = absl::ToCivilDay(t, zone);
  std::string_view month = kMonthNames[day.month() - 1];
  // "September" becomes "Sep", and "May" is unchanged.
  if (!long_month) month = month.substr(0, 3);
  const std::string month_text(month);
  if (region.date_display == "mdy") {
    return absl::StrFormat("%s %d, %04d", month_text, day.day(), day.year());
  }
  return absl::StrFormat("%d %s %04d", day.day(), month_text, day.year());
}

}  // namespace

void CheckRegion(const Region& r, std::string_view folder) {
  if (r.id != folder) Broken(absl::StrFormat("id %s is not its folder's name", Quote(r.id)));
  if (r.kind != "region") Broken(absl::StrFormat("kind %s, want region", Quote(r.kind)));
  if (r.title.empty() || r.version.empty()) Broken("no title or version");
  if (r.currency.size() != 3) {
    Broken(absl::StrFormat("currency %s is not an ISO 4217 code", Quote(r.currency)));
  }
  if (!OneOf(r.number_style, "indian", "western")) {
    Broken(absl::StrFormat("number_style %s", Quote(r.number_style)));
  }
  // The field defaults to 0, so a pack that leaves the month out fails here too.
  if (r.fy_start_month < 1 || r.fy_start_month > 12) {
    Broken(absl::StrFormat("fy_start_month %d", r.fy_start_month));
  }
  if (!OneOf(r.date_order, "dmy", "mdy"))
    Broken(absl::StrFormat("date_order %s", Quote(r.date_order)));
  if (r.date_order_name.empty() || r.date_order_way.empty() || r.language.empty() ||
      r.model_currency_hint.empty()) {
    Broken("date_order_name, date_order_way, language and model_currency_hint are needed");
  }
  if (!OneOf(r.week_start, "monday", "sunday"))
    Broken(absl::StrFormat("week_start %s", Quote(r.week_start)));
  if (!OneOf(r.date_display, "dmy", "mdy"))
    Broken(absl::StrFormat("date_display %s", Quote(r.date_display)));
  if (!OneOf(r.fy_label, "span", "end")) Broken(absl::StrFormat("fy_label %s", Quote(r.fy_label)));
  if (!OneOf(r.spelling, "british", "american"))
    Broken(absl::StrFormat("spelling %s", Quote(r.spelling)));
  if (r.currency_symbol.empty()) Broken("no currency_symbol");
}

std::string Symbol(const Region& region, std::string_view code) {
  // The region's own currency must come first: a region with USD and "$" gets its plain "$" here
  // and never reaches the "US$" case.
  if (code == region.currency) return region.currency_symbol;
  // Keeps two dollars apart: where the home currency is another one written "$", USD would
  // otherwise get the same symbol from the table.
  if (code == "USD" && region.currency_symbol == "$") return "US$";
  const auto& table = SymbolTable();
  if (const auto it = table.find(code); it != table.end()) return std::string(it->second);
  // An unlisted code such as "SEK" gives "SEK ", the blank parting it from the amount.
  return StrCat(code, " ");
}

// Splits off the last three digits, then cuts the rest from the right in twos or threes. For
// 1234567 the rest is "1234": indian cuts "34" and leaves "12", giving 12,34,567; western cuts
// "234" and leaves "1", giving 1,234,567.
std::string Group(const Region& region, uint64_t n) {
  const std::string digits = std::to_string(n);
  // Up to 999 there is nothing to separate, and the subtraction of three below needs at least that
  // many digits.
  if (digits.size() < 4) return digits;
  const size_t group_size = region.number_style == "indian" ? 2 : 3;
  std::string_view rest(digits.data(), digits.size() - 3);
  std::vector<std::string_view> groups;  // from the right
  // Strictly greater, so the leading group is never empty: western 123456 leaves "123" whole and
  // gives 123,456, with no comma in front.
  while (rest.size() > group_size) {
    groups.push_back(rest.substr(rest.size() - group_size));
    rest.remove_suffix(group_size);
  }
  std::string out(rest);
  // The groups were collected from the right, so they are written in reverse. They are views into
  // `digits`, which must stay alive and unchanged until here.
  for (auto it = groups.rbegin(); it != groups.rend(); ++it) StrAppend(&out, ",", *it);
  StrAppend(&out, ",", std::string_view(digits).substr(digits.size() - 3));
  return out;
}

std::string ShortDate(const Region& region, absl::Time t, absl::TimeZone zone) {
  return FormatDate(region, t, zone, /*long_month=*/false);
}

std::string LongDate(const Region& region, absl::Time t, absl::TimeZone zone) {
  return FormatDate(region, t, zone, /*long_month=*/true);
}

}  // namespace ks::packs
