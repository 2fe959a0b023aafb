/*
 * Turns cell values and numbers into document text, spreadsheet format codes and workbook
 * references. Values pass through CellNumber first: those that yield a number are written by
 * column role or unit, and the rest fall back to plain text. NumFormat instead looks at a whole
 * series, so one code suits all its values. The functions keep no state between calls apart from a
 * constant symbol table, but CellText also depends on the active region.
 */
#include "docs/numbers.h"

#include <absl/strings/str_format.h>

#include <charconv>
#include <cmath>
#include <map>

#include "packs/packs.h"
#include "packs/region.h"

namespace ks::docs {
namespace {

constexpr size_t kMaxColumns = 16384;

// Built once on first use and never freed, so it stays valid during program exit. The transparent
// comparator allows lookup by string_view without making a string.
const std::map<std::string, std::string, std::less<>>& CurrencySymbols() {
  static const auto* const symbols = new std::map<std::string, std::string, std::less<>>{
      {"INR", "₹"}, {"USD", "$"}, {"GBP", "£"}, {"EUR", "€"}, {"AED", "AED "}};
  return *symbols;
}

// A currency not in the table shows its code and a space: "JPY" gives "JPY ".
std::string SymbolOf(std::string_view currency) {
  const auto& symbols = CurrencySymbols();
  const auto it = symbols.find(currency);
  if (it != symbols.end()) return it->second;
  return std::string(currency) + " ";
}

// A literal text of a format code: quoted, inner quotes doubled; nothing for "".
std::string Quoted(std::string_view text) {
  if (text.empty()) return "";
  std::string out = "\"";
  for (const char ch : text) {
    out += ch;
    if (ch == '"') out += '"';
  }
  out += '"';
  return out;
}

// The starting values are also the answer for an empty or all-missing series, so money and plain
// numbers then get no decimals.
struct ValueFacts {
  bool any_negative = false;
  bool all_whole = true;
  bool all_below_100 = true;
};

ValueFacts FactsOf(std::span<const std::optional<double>> values) {
  ValueFacts facts;
  for (const std::optional<double>& value : values) {
    if (!value) continue;
    if (*value < 0) facts.any_negative = true;
    if (*value != std::trunc(*value)) facts.all_whole = false;
    // Written as a negated "less than" so that NaN, which fails every comparison, also clears the
    // flag.
    if (!(std::abs(*value) < 100)) facts.all_below_100 = false;
  }
  return facts;
}

// Money {12.5, 40} gets ".00", but {12.5, 400} gets none, as one value of 100 or more drops the
// decimals for the whole series. Plain numbers in the same two cases get ".0#" and ".0".
std::string DecimalPart(std::string_view kind, const ValueFacts& facts) {
  if (kind == "percent" || kind == "days") return ".0";
  if (kind == "money") return facts.all_below_100 && !facts.all_whole ? ".00" : "";
  if (facts.all_whole) return "";
  return facts.all_below_100 ? ".0#" : ".0";
}

std::string DefaultText(const answer::Cell& value) {
  struct Writer {
    std::string operator()(std::monostate) const { return ""; }
    std::string operator()(int64_t n) const { return std::to_string(n); }
    std::string operator()(const std::string& text) const { return text; }
    std::string operator()(double d) const { return std::isnan(d) ? "NaN" : NumText(d); }
    std::string operator()(bool flag) const { return flag ? "true" : "false"; }
    std::string operator()(const answer::JsonNumber& number) const { return number.text; }
    std::string operator()(absl::Time) const { return ""; }  // dates are written by the caller
  };
  return std::visit(Writer{}, value);
}

}  // namespace

// A JSON number must parse to its last character and fit a double; otherwise the cell counts as
// text and CellText shows it as it was written.
std::optional<double> CellNumber(const answer::Cell& value) {
  if (const auto* n = std::get_if<int64_t>(&value)) return static_cast<double>(*n);
  if (const auto* d = std::get_if<double>(&value)) {
    if (std::isnan(*d)) return std::nullopt;
    return *d;
  }
  if (const auto* number = std::get_if<answer::JsonNumber>(&value)) {
    double parsed = 0;
    const char* end = number->text.data() + number->text.size();
    const auto [ptr, ec] = std::from_chars(number->text.data(), end, parsed);
    if (ec != std::errc() || ptr != end || std::isnan(parsed)) return std::nullopt;
    return parsed;
  }
  return std::nullopt;
}

answer::Cell CellValueOf(const nlohmann::json& value) {
  if (value.is_number_integer() && value.is_number_unsigned()) {
    return static_cast<double>(value.get<uint64_t>());
  }
  if (value.is_number_integer()) return value.get<int64_t>();
  if (value.is_number_float()) return value.get<double>();
  if (value.is_string()) return value.get<std::string>();
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_null()) return std::monostate{};
  return value.dump();
}

// Percent roles ignore the column's unit and expect values already in percent: 12.34 under
// "change_pct" gives "+12.3%". A column without a unit is written as a plain number in Indian
// style.
std::string CellText(const answer::Cell& value, bool full, const answer::TableColumn& column) {
  const std::optional<double> number = CellNumber(value);
  if (!number) {
    if (const auto* time = std::get_if<absl::Time>(&value)) {
      return packs::ShortDate(*packs::Active(), *time, absl::UTCTimeZone());
    }
    return DefaultText(value);
  }
  if (column.role == "share_pct" || column.role == "change_pct") {
    std::string text = absl::StrFormat("%.1f%%", *number);
    if (column.role == "change_pct" && *number > 0) text = "+" + text;
    return text;
  }
  const answer::Unit unit =
      column.unit.value_or(answer::Unit{.kind = "number", .style = "indian", .decimals = 0});
  const packs::RegionFacts region = packs::ActiveFacts();
  std::string text = full ? unit.Full(*number, region) : unit.Short(*number, region);
  if (column.role == "change" && *number > 0) text = "+" + text;
  return text;
}

std::string NumFormat(const answer::Unit& unit, std::string_view prefix,
                      std::span<const std::optional<double>> values) {
  const ValueFacts facts = FactsOf(values);
  const std::string decimals = DecimalPart(unit.kind, facts);
  if (unit.kind == "days") return Quoted(prefix) + "0" + decimals + Quoted(" days");
  if (unit.kind == "percent") return Quoted(prefix) + "0" + decimals + Quoted("%");

  const bool money = unit.kind == "money";
  const std::string symbol = money ? SymbolOf(unit.currency.empty() ? "INR" : unit.currency) : "";
  const std::string literal = Quoted(std::string(prefix) + symbol);
  const bool indian =
      unit.style != "western" && (!money || unit.currency.empty() || unit.currency == "INR");
  // With two sections, the second formats negatives and the spreadsheet drops their own minus
  // sign, so the literal must supply "-". The Indian code below already uses all its sections for
  // size, which is why a series with any negative gets plain thousands grouping.
  if (facts.any_negative || !indian) {
    std::string code = literal + "#,##0" + decimals;
    if (facts.any_negative) code += ";" + Quoted("-" + symbol) + "#,##0" + decimals;
    return code;
  }
  // A format allows two conditions and a fallback, tried in order, so crore must come before lakh.
  // The escaped commas are literal characters: 12345678 shows as 1,23,45,678 and 123456 as
  // 1,23,456.
  return "[>=10000000]" + literal + "##\\,##\\,##\\,##0" + decimals + ";[>=100000]" + literal +
         "##\\,##\\,##0" + decimals + ";" + literal + "#,##0" + decimals;
}

std::optional<std::string> ColumnLetters(size_t column) {
  if (column >= kMaxColumns) return std::nullopt;
  std::string letters;
  size_t number = column + 1;
  // Letters act as digits from 1 to 26 with no zero, hence the decrement before each step. Column
  // 26 starts as 27: 26 % 26 gives "A", 26 / 26 leaves 1, which gives another "A", so "AA".
  while (number > 0) {
    --number;
    letters.insert(letters.begin(), static_cast<char>('A' + number % 26));
    number /= 26;
  }
  return letters;
}

std::optional<std::string> Ref(size_t column, int first_row, int last_row) {
  const std::optional<std::string> letters = ColumnLetters(column);
  if (!letters) return std::nullopt;
  if (first_row == last_row) return absl::StrFormat("Sheet1!$%s$%d", *letters, first_row);
  return absl::StrFormat("Sheet1!$%s$%d:$%s$%d", *letters, first_row, *letters, last_row);
}

std::string NumText(double value) {
  // Fixed notation with no precision is the shortest text that reads back exactly; 1e308
  // needs 309 digits.
  char buffer[400];
  const auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (ec != std::errc()) return "0";
  return std::string(buffer, end);
}

}  // namespace ks::docs
