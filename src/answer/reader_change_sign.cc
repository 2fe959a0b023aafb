// "how many months did nonfarm employment fall?" over a table keeping each row's change of a
// figure beside the figure (nonfarm and nonfarm_change): the verb closing the question says
// which way that row's change went, so the rows counted are those whose change is below 0
// ("fall", "drop") or above 0 ("rise", "grow").
//
// Only where the question counts rows, or the different values of a column filled with a value
// of its own on each row, and exactly one change column belongs to a figure said between "did" and
// the verb.
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// True when `words` holds `part` as whole words.
bool HoldsWords(std::string_view words, std::string_view part) {
  const std::string padded = StrCat(" ", words, " ");
  return !part.empty() && padded.find(StrCat(" ", part, " ")) != std::string::npos;
}

// The one visible number column named "<figure> change" whose figure is another number column
// of the table and is said in `subject`; null when none or several.
const VColumn* ChangeOfFigureSaid(const VTable& table, std::string_view subject) {
  constexpr std::string_view kChange = " change";
  const VColumn* found = nullptr;
  for (const VColumn& column : table.Columns()) {
    if (column.kind != "number" || column.hidden) continue;
    const std::string words = Words(column.name);
    if (!words.ends_with(kChange)) continue;
    const std::string figure = words.substr(0, words.size() - kChange.size());
    const bool beside = std::ranges::any_of(table.Columns(), [&](const VColumn& other) {
      return &other != &column && other.kind == "number" && !other.hidden &&
             Words(other.name) == figure;
    });
    if (!beside || !HoldsWords(subject, figure)) continue;
    if (found != nullptr) return nullptr;
    found = &column;
  }
  return found;
}

}  // namespace

void ReadChangeSignVerb(Road& road, const VTable* table) {
  static const RE2 kDidVerb(
      R"(\b(?:did|has|have|had)\s+(.+?)\s+(fall|drop|decline|decrease|shrink|go\s+down|)"
      R"(rise|grow|increase|go\s+up)\s*[?.!]*\s*$)");
  Choices& choices = road.out.choices;
  if (table == nullptr || choices.measures.size() != 1 || !choices.groupings.empty() ||
      choices.top || choices.output != "number") {
    return;
  }
  const Measure& measure = choices.measures.front();
  const VColumn* counted = measure.column == "*" ? nullptr : table->Column(measure.column);
  const bool rows_counted =
      (measure.agg == "count" && measure.column == "*") ||
      (measure.agg == "count_distinct" && counted != nullptr && table->rows > 0 &&
       counted->distinct == table->rows && counted->filled == table->rows);
  re2::StringPiece subject, verb;
  if (!rows_counted || !RE2::PartialMatch(road.lowered, kDidVerb, &subject, &verb)) return;
  const VColumn* change =
      ChangeOfFigureSaid(*table, std::string_view(subject.data(), subject.size()));
  if (change == nullptr || !road.Free(verb) ||
      std::ranges::any_of(choices.filters,
                          [&](const Filter& filter) { return filter.column == change->name; })) {
    return;
  }
  const std::string_view said(verb.data(), verb.size());
  const bool down = said == "fall" || said == "drop" || said == "decline" || said == "decrease" ||
                    said == "shrink" || (said.starts_with("go") && said.ends_with("down"));
  road.Take(verb);
  // The verb says which rows count, not that a change between two periods is asked.
  road.out.wants_change = false;
  choices.filters.push_back(
      Filter{.column = change->name, .op = down ? "<" : ">", .values = {0}, .from = "user"});
  road.out.hints.push_back(StrCat("“", said, "” keeps the rows whose ", change->name, " is ",
                                  down ? "below" : "above", " 0"));
}

}  // namespace ks::answer::internal
