// The whole a share is taken of, kept to the rows that hold the figure the part is cut from:
// "what share of the countries with a figure have a life expectancy of at least 70" leaves the
// countries with no life expectancy out of the whole, where a plain share would count them as
// falling short.
#include <absl/strings/str_split.h>
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// True when the words before "figure" say nothing, or end with a word of the column's name
// ("a life expectancy figure" for expectancy).
bool WordsNameFigure(std::string_view words, const VColumn& column) {
  const std::vector<std::string> said =
      absl::StrSplit(absl::string_view(words.data(), words.size()), ' ', absl::SkipEmpty());
  if (said.empty()) return true;
  const std::string name = AsciiLower(StrCat(column.name, " ", column.chat));
  const std::vector<std::string> own =
      absl::StrSplit(name, absl::ByAnyChar(" _-"), absl::SkipEmpty());
  return std::find(own.begin(), own.end(), said.back()) != own.end();
}

}  // namespace

void KeepShareToRowsWithFigure(Road& road, const VTable* table) {
  // "with a figure", "with a life expectancy value", "that report a figure", "having a value".
  static const RE2 kWithFigure(
      R"(\b((?:with|having|that\s+(?:have|has|report|reports|give|gives))\s+(?:a|an|any)\s+)"
      R"(((?:[a-z0-9-]+\s+){0,4}?)(?:figure|value|number|reading|entry))\b)");
  Choices& choices = road.out.choices;
  if (table == nullptr || (choices.output != "share" && !road.out.wants_share)) return;
  re2::StringPiece said, named;
  if (!RE2::PartialMatch(road.lowered, kWithFigure, &said, &named)) return;
  const Filter* part = choices.share_of.size() == 1 ? &choices.share_of.front() : nullptr;
  const VColumn* figure = part == nullptr ? nullptr : table->Column(part->column);
  // Rows said to hold a figure that is not the one part's own keep a whole this reading cannot
  // name surely.
  if (figure == nullptr || figure->kind != "number" || part->op == "is_null" ||
      part->op == "not_null" ||
      !WordsNameFigure(std::string_view(named.data(), named.size()), *figure)) {
    road.share_whole_unsure = true;
    return;
  }
  const size_t start = road.OffsetOf(said);
  for (const Filter& filter : choices.filters) {
    if (EqualFold(filter.column, figure->name) && filter.op == "not_null") return;
  }
  choices.filters.push_back(Filter{.column = figure->name, .op = "not_null", .from = "user"});
  if (road.Free(start, start + said.size())) road.Take(start, start + said.size());
  road.out.hints.push_back(StrCat("the share is of the rows that hold a value of ", figure->name));
}

}  // namespace ks::answer::internal
