/*
 * Reads finishing places written as ordinals. OrdinalPlaceOf parses a single cell, and
 * OrdinalPlaceNumberSql writes a regular expression that pulls out the leading number inside a
 * query. WrittenAsOrdinalPlaces runs the parser over a column's samples, where one cell that holds
 * a digit and does not parse decides against the whole column.
 */
#include "answer/ordinal_places.h"

#include <algorithm>
#include <cstdint>
#include <set>

#include "answer/ordinal_words.h"
#include "answer/reader_standings.h"
#include "base/strings.h"

namespace ks::answer {
namespace {

constexpr int kMinPlaces = 3;
// A place past this is a code or a year, never a finish.
constexpr size_t kMaxPlaceDigits = 3;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

// Peels the cell from the left: digits, then the ending that fits them, then an optional note.
// "18th (h)" gives 18; "2th" fails because 2 takes "nd".
std::optional<int> OrdinalPlaceOf(std::string_view cell) {
  std::string_view s = Trimmed(cell);
  size_t digits = 0;
  while (digits < s.size() && IsDigit(s[digits])) ++digits;
  // At most three digits also keeps the sum below far from overflowing an int.
  if (digits == 0 || digits > kMaxPlaceDigits || s[0] == '0') return std::nullopt;
  int place = 0;
  for (size_t at = 0; at < digits; ++at) place = place * 10 + (s[at] - '0');
  s.remove_prefix(digits);
  const std::string_view ending = OrdinalEnding(place);
  if (s.size() < ending.size()) return std::nullopt;
  for (size_t at = 0; at < ending.size(); ++at) {
    // Setting bit 0x20 lowers an ASCII capital, so "2ND" reads like "2nd".
    if ((s[at] | 0x20) != ending[at]) return std::nullopt;
  }
  s = Trimmed(s.substr(ending.size()));
  if (s.empty()) return place;
  // A note in brackets may follow ("9th (sf)", "18th (h)"), holding no figure of its own.
  if (s.size() < 3 || s.front() != '(' || s.back() != ')') return std::nullopt;
  for (char c : s.substr(1, s.size() - 2)) {
    if (IsDigit(c) || c == '(' || c == ')') return std::nullopt;
  }
  return place;
}

// A column with 40 distinct values and 25 samples is refused, as 15 values were not seen. A
// negative `distinct` skips that comparison.
bool WrittenAsOrdinalPlaces(const VColumn& column) {
  if (column.kind != "text" || column.personal || !internal::NamedForPlaces(column.name))
    return false;
  // Only a sample holding every value shows that no cell is in another shape.
  if (column.samples.empty() || column.looked_up ||
      (column.distinct >= 0 && column.distinct > static_cast<int64_t>(column.samples.size()))) {
    return false;
  }
  // A set, so tied places count once: "1st", "1st", "2nd" make two places, too few.
  std::set<int> places;
  int left_out = 0;
  int filled = 0;
  for (const std::string& raw : column.samples) {
    const std::string_view value = Trimmed(raw);
    if (value.empty()) continue;
    ++filled;
    if (std::none_of(value.begin(), value.end(), IsDigit)) {
      ++left_out;
      continue;
    }
    const std::optional<int> place = OrdinalPlaceOf(value);
    if (!place) return false;
    places.insert(*place);
  }
  // `filled` includes the cells without a digit. Two such cells among seven pass (6 < 7); two
  // among six do not (6 < 6).
  return static_cast<int>(places.size()) >= kMinPlaces && 3 * left_out < filled;
}

// The column text is pasted in as given, so it must already be quoted. Group 1 holds just the
// digits, and TRY_CAST gives NULL instead of failing the query when there are none.
std::string OrdinalPlaceNumberSql(std::string_view quoted_column) {
  return StrCat("TRY_CAST(regexp_extract(", quoted_column,
                ", '^\\s*([1-9][0-9]{0,2})(?i:st|nd|rd|th)\\s*(?:\\([^()0-9]*\\))?\\s*$', 1) AS "
                "INTEGER)");
}

}  // namespace ks::answer
