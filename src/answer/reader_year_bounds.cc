// An open or closed bound of whole years over years kept as text: "albums released before
// 1999" over a Released of "1997" and "January 1999", "matches won after 1980" over dates
// written out beside "Unknown", "shows before the year 2000" over a Year of "1998" and
// "2001–2002". The rows kept are those whose cell's year (answer/year_cells.h) lies within the
// bound. Only over a column whose every cell was sampled and reads as years or holds no digit,
// and never where a bound falls inside a cell's span ("1965–72" before 1970), which is neither
// side of it: the question is then left unplaced.
#include <absl/strings/numbers.h>
#include <absl/strings/str_split.h>
#include <re2/re2.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer/ascii.h"
#include "answer/check.h"
#include "answer/reader_road.h"
#include "answer/words.h"
#include "answer/year_cells.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

constexpr size_t kDayDigits = 10;  // "1980-01-01"

// The year an edge "YYYY-01-01" begins; nullopt for an edge inside a year.
std::optional<int> YearBegun(const std::string& edge) {
  int year = 0;
  if (edge.size() != kDayDigits || !edge.ends_with("-01-01") ||
      !absl::SimpleAtoi(edge.substr(0, 4), &year)) {
    return std::nullopt;
  }
  return year;
}

// The forms of a verb said of a time a column is named for ("took office" and Took office,
// "left" and Left office, "joined" and Joined): each group's words stand for one another.
constexpr std::string_view kVerbForms[] = {"take|took|taken|takes|taking",
                                           "leave|left|leaves|leaving",
                                           "enter|entered|enters|entering",
                                           "join|joined|joins|joining",
                                           "start|started|starts|starting|begin|began|begun|begins",
                                           "end|ended|ends|ending",
                                           "open|opened|opens|opening",
                                           "close|closed|closes|closing",
                                           "release|released|releases",
                                           "found|founded|establish|established",
                                           "elect|elected",
                                           "appoint|appointed",
                                           "retire|retired",
                                           "die|died|death",
                                           "born|birth"};

// True when `word` or a form of it is a word of `column`'s name.
bool WordNamesColumn(std::string_view word, const VColumn& column) {
  const std::vector<std::string> names = LowerWordsOf(Words(column.name));
  const auto named = [&](std::string_view form) {
    return std::find(names.begin(), names.end(), form) != names.end();
  };
  if (named(word)) return true;
  for (const std::string_view group : kVerbForms) {
    const std::vector<std::string> forms = absl::StrSplit(ToAbsl(group), '|');
    if (std::find(forms.begin(), forms.end(), word) == forms.end()) continue;
    return std::any_of(forms.begin(), forms.end(), named);
  }
  return false;
}

// Of several columns of years kept as text (Took office, Left office), the one a word said
// right before the bound names and no other does ("took office before 1966"); its words are
// taken. Null when no such word, or several columns, are named.
const VColumn* YearsNamedBeforeBound(Road& road, const VTable& table, const Period& period) {
  constexpr size_t kWordsBefore = 3;
  static const RE2 kWord(R"(([a-z]+)\s*$)");
  const Found* said = nullptr;
  for (const Found& found : road.out.periods) {
    if (found.period && found.period->phrase == period.phrase) said = &found;
  }
  if (said == nullptr) return nullptr;
  std::string_view before = std::string_view(road.lowered).substr(0, said->at);
  const VColumn* chosen = nullptr;
  std::vector<std::pair<size_t, size_t>> words;
  for (size_t count = 0; count < kWordsBefore; ++count) {
    re2::StringPiece word;
    if (!RE2::PartialMatch(re2::StringPiece(before.data(), before.size()), kWord, &word)) break;
    const size_t start = road.OffsetOf(word);
    before = before.substr(0, start);
    const std::string_view text(word.data(), word.size());
    std::vector<const VColumn*> named;
    for (const VColumn& column : table.Columns()) {
      if (HoldsYearCells(column) && WordNamesColumn(text, column)) named.push_back(&column);
    }
    if (named.empty()) {
      if (!words.empty()) break;
      continue;  // "in", "the" between the words and the bound
    }
    words.emplace_back(start, start + text.size());
    if (named.size() > 1) continue;  // "office" of both Took office and Left office
    if (chosen != nullptr && chosen != named.front()) return nullptr;
    chosen = named.front();
  }
  if (chosen == nullptr) return nullptr;
  for (const auto& [start, end] : words) road.Take(start, end);
  return chosen;
}

}  // namespace

std::optional<Filter> YearBoundWithinText(Road& road, const Period& period, const VTable& table,
                                          const VColumn*& year) {
  if (period.relative || (period.start.empty() && period.end.empty())) return std::nullopt;
  const std::optional<int> first = YearBegun(period.start);
  const std::optional<int> after = YearBegun(period.end);
  if ((!period.start.empty() && !first) || (!period.end.empty() && !after)) return std::nullopt;
  if (first && after && *after <= *first) return std::nullopt;
  // A year number elsewhere in the table may be the year meant.
  if (HasYearNumber(table)) return std::nullopt;
  const VColumn* column = year;
  if (column == nullptr) column = OnlyColumnWhere(table, HoldsYearCells);
  if (column == nullptr) column = YearsNamedBeforeBound(road, table, period);
  if (column == nullptr || !HoldsYearCells(*column)) return std::nullopt;
  const std::optional<int> last = after ? std::optional<int>(*after - 1) : std::nullopt;
  if (BoundCutsCell(*column, first, last)) {
    road.period_unplaced = true;
    road.out.hints.push_back(StrCat("“", period.phrase, "” falls within a span of years of ",
                                    column->name, ": its rows are on neither side"));
    return std::nullopt;
  }
  Filter filter{.column = column->name, .from = "user", .pair = std::string(kYearOfCell)};
  if (!first) {
    filter.op = "<";
    filter.values = {*after};
  } else if (!after) {
    filter.op = ">=";
    filter.values = {*first};
  } else if (*first == *last) {
    filter.op = "=";
    filter.values = {*first};
  } else {
    filter.op = "between";
    filter.values = {*first, *last};
  }
  year = column;
  return filter;
}

}  // namespace ks::answer::internal
