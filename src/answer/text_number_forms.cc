#include "answer/text_number_forms.h"

#include <absl/strings/ascii.h>

#include <algorithm>
#include <set>

#include "answer/ascii.h"
#include "answer/text_duration_forms.h"
#include "answer/total_rows.h"

namespace ks::answer {
namespace {

constexpr int kMinFigures = 3;
constexpr int kMaxStrays = 2;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The length of the plain number `s` starts with ("-1,234.5"): digits grouped by commas in
// threes or not grouped at all, then an optional fraction; 0 when it starts with none.
size_t PlainNumberLength(std::string_view s) {
  size_t pos = !s.empty() && s[0] == '-' ? 1 : 0;
  const size_t start = pos;
  while (pos < s.size() && IsDigit(s[pos])) ++pos;
  const size_t lead = pos - start;
  if (lead == 0) return 0;
  // "09" is a code: a figure is not written with a leading zero.
  if (lead > 1 && s[start] == '0') return 0;
  if (pos < s.size() && s[pos] == ',') {
    if (lead > 3) return 0;
    while (pos + 3 < s.size() && s[pos] == ',' && IsDigit(s[pos + 1]) && IsDigit(s[pos + 2]) &&
           IsDigit(s[pos + 3]) && (pos + 4 == s.size() || !IsDigit(s[pos + 4]))) {
      pos += 4;
    }
    if (pos < s.size() && s[pos] == ',') return 0;  // "1,23" or "1,2345": not a grouping
  }
  if (pos < s.size() && s[pos] == '.') {
    const size_t point = pos++;
    while (pos < s.size() && IsDigit(s[pos])) ++pos;
    if (pos == point + 1) return 0;
  }
  return pos;
}

// The unit of a value that is one plain number, then optionally one space and one word of
// letters; nullopt for any other value.
std::optional<std::string> FigureUnit(std::string_view value) {
  const size_t length = PlainNumberLength(value);
  if (length == 0) return std::nullopt;
  std::string_view rest = value.substr(length);
  if (rest.empty()) return std::string();
  if (rest[0] != ' ') return std::nullopt;
  rest = Trimmed(rest);
  if (rest.empty() || !std::all_of(rest.begin(), rest.end(), IsLetter)) return std::nullopt;
  std::string unit(rest);
  absl::AsciiStrToLower(&unit);
  return unit;
}

}  // namespace

std::optional<std::string> TextNumberUnit(const std::vector<std::string>& values) {
  std::set<std::string_view> figures;
  std::set<std::string_view> strays;
  std::optional<std::string> unit;
  bool grouped = false;
  for (const std::string& raw : values) {
    const std::string_view value = Trimmed(raw);
    if (value.empty()) continue;
    if (std::none_of(value.begin(), value.end(), IsDigit)) {
      // "Total" marks the row that adds the others up: the column says which row that is, and
      // read as numbers it would say so no more. Among figures "All" says the same, though
      // among names it is one more value.
      if (LabelsTotalRow(value, "") || EqualFold(value, "all")) return std::nullopt;
      strays.insert(value);
      continue;
    }
    std::optional<std::string> said = FigureUnit(value);
    if (!said || (unit && *unit != *said)) return std::nullopt;
    unit = std::move(said);
    grouped = grouped || value.find(',') != std::string_view::npos;
    figures.insert(value);
  }
  const int figure_count = static_cast<int>(figures.size());
  const int stray_count = static_cast<int>(strays.size());
  if (figure_count < kMinFigures || stray_count > kMaxStrays || stray_count >= figure_count) {
    return std::nullopt;
  }
  // Plain numbers alone were kept as text by the loader for a reason of its own (keys, codes):
  // only a stray cell, a unit or thousands separators say why these figures are text.
  if (strays.empty() && unit->empty() && !grouped) return std::nullopt;
  return unit;
}

bool KnownTextNumberUnit(std::string_view unit) {
  return IsDurationUnit(unit) || std::all_of(unit.begin(), unit.end(), IsLetter);
}

std::string TextNumberPattern(std::string_view unit) {
  // Matches the whole value, as TextNumberUnit read it: a cell of any other shape gives no
  // figure rather than a part of one.
  std::string pattern = "^\\s*(-?(?:[0-9]{1,3}(?:,[0-9]{3})+|[0-9]+)(?:\\.[0-9]+)?)";
  if (!unit.empty()) pattern += "\\s+(?i:" + std::string(unit) + ")";
  pattern += "\\s*$";
  return pattern;
}

}  // namespace ks::answer
