// A share word that is part of a percentage column's name ("average discount percent" over
// discount_pct), or said right after one whose name says it holds percentages ("the habitat
// share" over habitat_pct) or whose unit column says so ("the renewable energy share" over
// renewable_energy_value beside a renewable_energy_unit of "%"), names that column: it asks for
// no share of a total.
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer/reader_road.h"
#include "answer/reader_share_heads.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::answer::internal {
namespace {

bool IsPercentColumn(const VColumn& column) {
  return column.kind == "number" && column.ColumnFormat().format == "percent";
}

// True when the column's name holds a word saying its cells are percentages.
bool NamedAsPercent(const VColumn& column) {
  static const RE2 kPercentWord(R"(\b(?:pct|perc|percent|percentage|share)\b)");
  return RE2::PartialMatch(Words(column.name), kPercentWord);
}

// True when the table gives the column's unit in a column of its own ("renewable_energy_unit"
// beside "renewable_energy_value") and every sampled unit is "%".
bool UnitSaysPercent(const VTable& table, const VColumn& column) {
  static constexpr std::string_view kValueEnding = "_value";
  std::string_view name = column.name;
  if (name.ends_with(kValueEnding)) name.remove_suffix(kValueEnding.size());
  const VColumn* unit = table.Column(StrCat(name, "_unit"));
  if (unit == nullptr || unit->kind != "text" || unit->samples.empty()) return false;
  return std::all_of(unit->samples.begin(), unit->samples.end(),
                     [](const std::string& sample) { return TrimSpace(sample) == "%"; });
}

bool HoldsPercentages(const Term& term) {
  if (term.col == nullptr || term.col->kind != "number") return false;
  if (IsPercentColumn(*term.col) && NamedAsPercent(*term.col)) return true;
  return term.table != nullptr && UnitSaysPercent(*term.table, *term.col);
}

}  // namespace

void DropShareInsideName(Road& road, const std::vector<Hit>& accepted) {
  if (!road.out.wants_share) return;
  // The words that ask for a share; any other one ("proportion", "50%") keeps the share asked.
  static const RE2 kShareWord(
      R"((?i)\b(share|shares|percentage|percent|proportion|fraction|portion|mix)\b|%)");
  std::vector<std::pair<size_t, size_t>> after_names;
  re2::StringPiece rest(road.lowered);
  re2::StringPiece word;
  while (RE2::FindAndConsume(&rest, kShareWord, &word)) {
    if (word.empty()) return;  // "%"
    const size_t start = road.OffsetOf(word);
    const size_t end = start + word.size();
    const auto inside = [&](const Hit& hit) {
      // A figure "per share" inside a column's name is no share either.
      const bool per_share = start >= hit.a + 4 && road.lowered.substr(start - 4, 4) == "per ";
      return hit.a <= start && end <= hit.b && hit.term->col != nullptr &&
             (IsPercentColumn(*hit.term->col) || HeadsShare(*hit.term->col) || per_share);
    };
    const auto right_after = [&](const Hit& hit) {
      const std::string_view between =
          std::string_view(road.lowered)
              .substr(hit.b, start >= hit.b ? start - hit.b : std::string_view::npos);
      return start > hit.b && between.find_first_not_of(' ') == std::string_view::npos &&
             HoldsPercentages(*hit.term) && road.Free(start, end);
    };
    if (std::any_of(accepted.begin(), accepted.end(), inside)) continue;
    if (!std::any_of(accepted.begin(), accepted.end(), right_after)) return;
    after_names.emplace_back(start, end);
  }
  road.out.wants_share = false;
  for (const auto& [start, end] : after_names) road.Take(start, end);
}

}  // namespace ks::answer::internal
