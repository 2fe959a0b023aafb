// "After Chile, which nation has the next most gold", "the team with the next fewest points after
// X": the row right below a named one in the ranking of a figure, not in the file's order. Read as
// the top of the rows whose figure is below the named row's (above it for "the next lowest"),
// which the answer engine looks up; a name standing on several rows is declined there.
#include <re2/re2.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The free "next" said right before "most", "least" or "fewest" ("the next most gold"), with its
// bytes; nullopt when there is none or more than one. "The next tallest after X" is left unread:
// people say it walking up the heights as well as down them.
std::optional<std::pair<size_t, size_t>> NextBeforeRanking(const Road& road) {
  static const RE2 kNext(R"(\b(next)\s+(?:most|least|fewest)\b)");
  std::optional<std::pair<size_t, size_t>> found;
  re2::StringPiece rest(road.lowered), word;
  while (RE2::FindAndConsume(&rest, kNext, &word)) {
    const size_t start = road.OffsetOf(word);
    if (found || !road.Free(start, start + word.size())) return std::nullopt;
    found.emplace(start, start + word.size());
  }
  return found;
}

}  // namespace

bool ReadNextInRanking(Road& road, const VTable& table, std::string_view place, size_t words_start,
                       size_t words_end, size_t named_at) {
  Choices& choices = road.out.choices;
  const Filter named = choices.filters[named_at];
  const VColumn* names = table.Column(named.column);
  const std::optional<std::pair<size_t, size_t>> next = NextBeforeRanking(road);
  if (place != "after" || !next || names == nullptr || !choices.top || choices.top->n != 1 ||
      choices.measures.size() != 1 || choices.groupings.size() != 1 ||
      choices.groupings.front().column != names->name || !choices.groupings.front().grain.empty() ||
      named.from != "user" || named.op != "=" || named.values.size() != 1 ||
      !named.values.front().is_string() || choices.compare || choices.having ||
      !choices.share_of.empty() || !road.out.shortcut.empty()) {
    return false;
  }
  // Over one row per name the figure ranked is the row's own cell, whatever adds it up.
  const Measure& measure = choices.measures.front();
  const VColumn* figure = table.Column(measure.column);
  if (figure == nullptr || figure->kind != "number" || figure == names ||
      !OneRowPerValue(table, *names) || !measure.per.empty() || !measure.over.empty() ||
      (measure.agg != "sum" && measure.agg != "max" && measure.agg != "min" &&
       measure.agg != "avg")) {
    return false;
  }
  const nlohmann::json value = named.values.front();
  choices.filters.erase(choices.filters.begin() + static_cast<std::ptrdiff_t>(named_at));
  choices.filters.push_back(Filter{.column = figure->name,
                                   .op = choices.top->asc ? ">" : "<",
                                   .values = {RowReference(names->name, value)},
                                   .from = "user"});
  road.Take(next->first, next->second);
  road.Take(words_start, words_end);
  road.set_against_named_row = true;
  road.out.hints.push_back(StrCat("the next after ", value.get<std::string>(),
                                  " is the top of the ", names->name, " with a ", figure->name,
                                  choices.top->asc ? " above" : " below", " its own"));
  return true;
}

}  // namespace ks::answer::internal
