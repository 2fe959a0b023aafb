// A bound on money taken, said by its verb: "movies that grossed over $100 million" keeps the
// rows whose gross is above it, and "earned more than $500 million worldwide" the rows whose
// worldwide gross is. The verb names a figure of takings (a gross, revenue, sales); where the
// table keeps several, the place said after the bound ("in the US", "worldwide") must name one
// of them alone ("grossed" one of its grosses), else nothing is read.
#include <absl/strings/str_split.h>
#include <re2/re2.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

bool NameHoldsAny(const VColumn& column, const std::vector<std::string_view>& words) {
  const std::vector<std::string> name = absl::StrSplit(Words(column.name), ' ', absl::SkipEmpty());
  return std::any_of(words.begin(), words.end(), [&](std::string_view word) {
    return std::find(name.begin(), name.end(), word) != name.end();
  });
}

// The words of a column's name that a place said after the bound stands for.
std::vector<std::string_view> NamesOfPlace(std::string_view place) {
  if (place.starts_with("in the ")) return {place.substr(std::string_view("in the ").size())};
  if (place == "worldwide" || place == "globally") return {"worldwide", "world", "global"};
  if (place == "domestically") return {"domestic"};
  return {"international", "overseas", "foreign"};  // overseas, internationally, abroad
}

}  // namespace

void ReadTakingsBound(Road& road, const VTable* table) {
  static const RE2 kTaken(
      R"(\b(grossed|grosses|gross|grossing|earned|earns|earning|made|makes|making|took\s+in|)"
      R"(takes\s+in|brought\s+in|brings\s+in)\s+(more\s+than|over|above|at\s+least|less\s+than|)"
      R"(under|below|at\s+most)\s+((\$)?\s*(\d[\d,]*(?:\.\d+)?(?:\s+(?:thousand|million|billion))?))\b)"
      R"((?:\s+(in\s+the\s+[a-z]{2,}|worldwide|globally|domestically|overseas|internationally|)"
      R"(abroad)\b)?)");
  if (table == nullptr) return;
  re2::StringPiece verb, comparison, said, dollar, number, place;
  if (!RE2::PartialMatch(road.lowered, kTaken, &verb, &comparison, &said, &dollar, &number,
                         &place)) {
    return;
  }
  const std::string_view verb_said(verb.data(), verb.size());
  // "made more than 10 appearances": only a gross, or a sum of money, is takings for sure.
  if (!verb_said.starts_with("gross") && dollar.empty()) return;
  // "did not gross over $21,000,000" turns the bound round with its blanks, which is not read.
  static const RE2 kNegated(R"(\b(?:not|never|n't|didn['’]t)\s+$)");
  if (RE2::PartialMatch(re2::StringPiece(road.lowered.data(), road.OffsetOf(verb)), kNegated)) {
    return;
  }
  const size_t start = road.OffsetOf(comparison);
  const size_t end = road.OffsetOf(said) + said.size();
  if (!road.Free(verb) || !road.Free(start, end) || (!place.empty() && !road.Free(place))) return;
  const std::optional<std::vector<std::string_view>> named =
      place.empty() ? std::nullopt
                    : std::optional(NamesOfPlace(std::string_view(place.data(), place.size())));
  // "Grossed" names a gross where the table keeps one beside other takings (DVD sales).
  const auto takings = [&](const VColumn& column) {
    return !column.hidden && column.kind == "number" && column.role != "id" && MoneyCameIn(column);
  };
  const bool gross_said =
      verb_said.starts_with("gross") &&
      std::any_of(table->Columns().begin(), table->Columns().end(), [&](const VColumn& column) {
        return takings(column) && NameHoldsAny(column, {"gross"});
      });
  const VColumn* figure = OnlyColumnWhere(*table, [&](const VColumn& column) {
    if (!takings(column) || (gross_said && !NameHoldsAny(column, {"gross"}))) return false;
    return !named || NameHoldsAny(column, *named);
  });
  if (figure == nullptr) return;
  // A bound already read on the figure leaves this one to be said again.
  if (std::any_of(road.out.choices.filters.begin(), road.out.choices.filters.end(),
                  [&](const Filter& filter) { return filter.column == figure->name; })) {
    return;
  }
  const std::optional<double> value = NumberOf(std::string_view(number.data(), number.size()));
  if (!value) return;
  const size_t filters_before = road.out.choices.filters.size();
  TakeBound(road, *figure, OperatorOf(std::string_view(comparison.data(), comparison.size())),
            *value, start, end);
  if (road.out.choices.filters.size() == filters_before) return;
  road.Take(verb);
  if (!place.empty()) road.Take(place);
}

}  // namespace ks::answer::internal
