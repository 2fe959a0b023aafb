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

// The free "next" said right before "most", "least", "fewest", "highest" or "lowest" ("the next
// most gold", "the next highest points"), with its bytes; nullopt when there is none or more than
// one. "The next tallest after X" is left unread: people say it walking up the heights as well as
// down them, while "highest" and "most" rank a figure from its top down.
struct NextSaid {
  size_t start = 0;
  size_t end = 0;
  // The ranking word after "next" when no reading took it, and whether it ranks from the bottom.
  std::optional<std::pair<size_t, size_t>> free_ranking;
  bool from_bottom = false;
};
std::optional<NextSaid> NextBeforeRanking(const Road& road) {
  static const RE2 kNext(R"(\b(next)\s+(most|least|fewest|highest|lowest)\b)");
  std::optional<NextSaid> found;
  re2::StringPiece rest(road.lowered), word, ranking;
  while (RE2::FindAndConsume(&rest, kNext, &word, &ranking)) {
    const size_t start = road.OffsetOf(word);
    if (found || !road.Free(start, start + word.size())) return std::nullopt;
    found = NextSaid{.start = start,
                     .end = start + word.size(),
                     .from_bottom = ranking != "most" && ranking != "highest"};
    const size_t ranking_at = road.OffsetOf(ranking);
    if (road.Free(ranking_at, ranking_at + ranking.size())) {
      found->free_ranking.emplace(ranking_at, ranking_at + ranking.size());
    }
  }
  return found;
}

// "who had the next highest points after X": a question asking "who" of the one figure of the
// named row ranks the rows of X's own column by it, the top already read of the ranking word
// or read here where no reading took it.
void RankRowsAskedByWho(Road& road, const NextSaid& next, const VColumn& names) {
  static const RE2 kWho(R"(^\s*who\b)");
  Choices& choices = road.out.choices;
  if (!choices.groupings.empty() || !choices.columns.empty() || choices.measures.size() != 1 ||
      !RE2::PartialMatch(road.lowered, kWho)) {
    return;
  }
  if (choices.top) {
    if (choices.top->n != 1 || choices.top->asc != next.from_bottom) return;
  } else if (next.free_ranking) {
    choices.top = Top{.n = 1, .asc = next.from_bottom, .from = "user"};
    road.Take(next.free_ranking->first, next.free_ranking->second);
  } else {
    return;
  }
  choices.groupings = {Grouping{.column = names.name, .from = "user"}};
  choices.output = "ranking";
  choices.output_from = "user";
}

}  // namespace

bool ReadNextInRanking(Road& road, const VTable& table, std::string_view place, size_t words_start,
                       size_t words_end, size_t named_at) {
  Choices& choices = road.out.choices;
  const Filter named = choices.filters[named_at];
  const VColumn* names = table.Column(named.column);
  const std::optional<NextSaid> next = NextBeforeRanking(road);
  if (place != "after" || !next || names == nullptr) return false;
  // The ranking a "who" question is given stands only if the rest reads as such a ranking.
  const Choices before_who = choices;
  const Marks taken_before_who = road.taken;
  RankRowsAskedByWho(road, *next, *names);
  const auto not_read = [&] {
    choices = before_who;
    road.taken = taken_before_who;
    return false;
  };
  if (!choices.top || choices.top->n != 1 || choices.measures.size() != 1 ||
      choices.groupings.size() != 1 || choices.groupings.front().column != names->name ||
      !choices.groupings.front().grain.empty() || named.from != "user" || named.op != "=" ||
      named.values.size() != 1 || !named.values.front().is_string() || choices.compare ||
      choices.having || !choices.share_of.empty() || !road.out.shortcut.empty()) {
    return not_read();
  }
  // Over one row per name the figure ranked is the row's own cell, whatever adds it up.
  const Measure& measure = choices.measures.front();
  const VColumn* figure = table.Column(measure.column);
  if (figure == nullptr || figure->kind != "number" || figure == names ||
      !OneRowPerValue(table, *names) || !measure.per.empty() || !measure.over.empty() ||
      (measure.agg != "sum" && measure.agg != "max" && measure.agg != "min" &&
       measure.agg != "avg")) {
    return not_read();
  }
  const nlohmann::json value = named.values.front();
  choices.filters.erase(choices.filters.begin() + static_cast<std::ptrdiff_t>(named_at));
  choices.filters.push_back(Filter{.column = figure->name,
                                   .op = choices.top->asc ? ">" : "<",
                                   .values = {RowReference(names->name, value)},
                                   .from = "user"});
  road.Take(next->start, next->end);
  road.Take(words_start, words_end);
  road.set_against_named_row = true;
  road.out.hints.push_back(StrCat("the next after ", value.get<std::string>(),
                                  " is the top of the ", names->name, " with a ", figure->name,
                                  choices.top->asc ? " above" : " below", " its own"));
  return true;
}

}  // namespace ks::answer::internal
