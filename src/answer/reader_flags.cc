// A column that flags rows, read by the adjective its name gives: "how many metro areas are
// highlighted" over a highlight column holding 1 or nothing, "the approved claims" over a yes or
// no column approved, "how many accounts are active" over is_active. The rows kept are those
// whose flag is set.
#include <re2/re2.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::answer::internal {
namespace {

bool SetWord(std::string_view cell) {
  const std::string lower = Lower(TrimSpace(cell));
  return lower == "1" || lower == "true" || lower == "yes" || lower == "y" || lower == "x" ||
         lower == "t";
}

bool UnsetWord(std::string_view cell) {
  const std::string lower = Lower(TrimSpace(cell));
  return lower == "0" || lower == "false" || lower == "no" || lower == "n" || lower == "f" ||
         lower.empty();
}

// The flag's name as one word, without "is", "has" or "was" before it; empty for a longer name.
std::string FlagName(const VColumn& column) {
  std::string words = Words(column.name);
  for (const std::string_view lead : {"is ", "has ", "was "}) {
    if (words.starts_with(lead)) words = words.substr(lead.size());
  }
  return words.find(' ') == std::string::npos ? words : "";
}

// True when `adjective` is the name or its past participle ("highlight" -> "highlighted",
// "flag" -> "flagged", "approve" -> "approved", "cancel" -> "cancelled" or "canceled").
bool AdjectiveOf(std::string_view name, std::string_view adjective) {
  constexpr size_t kShortest = 3;
  if (name.size() < kShortest) return false;
  if (adjective == name) return true;
  const std::string stem(name);
  return adjective == stem + "ed" || adjective == stem + "d" ||
         adjective == StrCat(stem, std::string(1, stem.back()), "ed");
}

struct FlagRead {
  const VColumn* column = nullptr;
  Filter filter;
};

// The condition that keeps the rows whose flag is set; nullopt where the column's cells do not
// say surely which rows that is.
std::optional<Filter> SetCondition(const VColumn& column) {
  Filter filter{.column = column.name, .from = "user"};
  if (column.kind == "bool") {
    filter.op = "=";
    filter.values = {true};
    return filter;
  }
  if (column.kind == "number") {
    // Unsampled numbers say nothing of their cells: only a name that can mean nothing but a
    // mark set on a row makes them a flag ("delay" and "age" are figures, and "active" may
    // count active cases).
    static constexpr std::string_view kMarks[] = {"highlight", "flag",     "approved", "cancelled",
                                                  "canceled",  "selected", "marked",   "verified",
                                                  "starred",   "pinned",   "featured"};
    const std::string name = FlagName(column);
    const bool mark = std::any_of(std::begin(kMarks), std::end(kMarks),
                                  [&](std::string_view word) { return name == word; });
    if (!mark || column.role == "id" || column.ColumnFormat().format == "money") {
      return std::nullopt;
    }
    filter.op = "!=";
    filter.values = {0};
    return filter;
  }
  if (column.kind != "text" || column.personal || column.samples.empty()) return std::nullopt;
  std::vector<std::string> set;
  std::vector<std::string> others;
  for (const std::string& sample : column.samples) {
    if (SetWord(sample)) {
      set.push_back(sample);
    } else if (!UnsetWord(sample)) {
      others.push_back(sample);
    }
  }
  // One mark and empties ("✓" or nothing) flag the rows that hold the mark.
  if (set.empty() && others.size() == 1) set.swap(others);
  if (set.empty() || !others.empty()) return std::nullopt;
  filter.op = set.size() == 1 ? "=" : "in";
  for (const std::string& value : set) filter.values.push_back(value);
  return filter;
}

// The one column flagged by `adjective`; none when no column or several are.
std::optional<FlagRead> FlagNamed(const VTable& table, std::string_view adjective) {
  std::optional<FlagRead> found;
  for (const VColumn& column : table.Columns()) {
    if (column.hidden || !AdjectiveOf(FlagName(column), adjective)) continue;
    if (found) return std::nullopt;
    const std::optional<Filter> filter = SetCondition(column);
    if (!filter) return std::nullopt;
    found = FlagRead{.column = &column, .filter = *filter};
  }
  return found;
}

// True when the flag's own name, said as the adjective at `at` ("were approved", "how many
// approved claims" over approved), was read as the column to group by or to count the different
// values of: said of the rows, it keeps those it marks instead.
bool ReadAsTheFlagColumn(const Road& road, const VColumn& column, size_t at) {
  const Choices& choices = road.out.choices;
  const auto grouped = road.out.group_at.find(column.name);
  if (grouped != road.out.group_at.end() && grouped->second == at) {
    return std::any_of(choices.groupings.begin(), choices.groupings.end(),
                       [&](const Grouping& grouping) {
                         return grouping.column == column.name && grouping.grain.empty();
                       });
  }
  return choices.measures.size() == 1 && choices.measures.front().column == column.name &&
         choices.measures.front().agg == "count_distinct";
}

// The word right before the first of `nouns` that a flag of the table names, as its bytes and
// flag; nullopt when none does.
std::optional<std::pair<std::pair<size_t, size_t>, FlagRead>> FlagBeforeNoun(
    const Road& road, const VTable& table, const std::vector<Hit>& nouns) {
  static const RE2 kLastWord(R"(([a-z]+)\s+$)");
  for (const Hit& noun : nouns) {
    re2::StringPiece word;
    if (!RE2::PartialMatch(re2::StringPiece(road.lowered.data(), noun.a), kLastWord, &word)) {
      continue;
    }
    if (std::optional<FlagRead> flag =
            FlagNamed(table, std::string_view(word.data(), word.size()))) {
      const size_t start = road.OffsetOf(word);
      return std::pair{std::pair{start, start + word.size()}, *flag};
    }
  }
  return std::nullopt;
}

}  // namespace

void ReadFlagAdjective(Road& road, const VTable* table, const std::vector<Hit>& nouns) {
  if (table == nullptr) return;
  // Said of the rows ("are highlighted") or right before their noun ("how many flagged orders").
  static const RE2 kAfterBeing(R"(\b(?:is|are|was|were|be|been|being)\s+(not\s+)?([a-z]+)\b)");
  re2::StringPiece negation;
  re2::StringPiece word;
  std::optional<FlagRead> flag;
  size_t start = 0;
  size_t end = 0;
  if (RE2::PartialMatch(road.lowered, kAfterBeing, &negation, &word)) {
    start = road.OffsetOf(word);
    end = start + word.size();
    flag = FlagNamed(*table, std::string_view(word.data(), word.size()));
    // "not highlighted" may keep empties or zeros, which the flag alone does not say.
    if (flag && !negation.empty()) return;
  }
  if (!flag) {
    const auto before_noun = FlagBeforeNoun(road, *table, nouns);
    if (!before_noun) return;
    std::tie(start, end) = before_noun->first;
    flag = before_noun->second;
  }
  if (!flag || (!road.Free(start, end) && !ReadAsTheFlagColumn(road, *flag->column, start))) {
    return;
  }
  Choices& choices = road.out.choices;
  const std::string& name = flag->column->name;
  std::erase_if(choices.groupings,
                [&](const Grouping& grouping) { return grouping.column == name; });
  road.out.group_at.erase(name);
  // "how many approved claims" counts the claims, not the different values of approved.
  if (choices.measures.size() == 1 && choices.measures.front().column == name &&
      choices.measures.front().agg == "count_distinct") {
    choices.measures = {Measure{.column = "*", .agg = "count", .from = "user"}};
  }
  road.Take(start, end);
  choices.filters.push_back(flag->filter);
  road.out.hints.push_back(StrCat("“", road.question.substr(start, end - start),
                                  "” keeps the rows whose ", name, " is set"));
}

}  // namespace ks::answer::internal
