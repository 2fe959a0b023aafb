// A figure named right before a comparative and "than" a number: "crabs with a frontal lobe
// bigger than 20 mm", "trees whose height is taller than 80", "a price cheaper than $10". The
// figure named is the one bounded, whatever the comparative would name by itself; the
// comparative says only which side of the number the rows stand.
#include <re2/re2.h>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/measure_comparatives.h"
#include "answer/place_comparisons.h"
#include "answer/reader_road.h"
#include "answer/reader_standings.h"
#include "answer/unit_words.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// True when every byte from `start` to `end` is free or inside a hit said wholly within them.
bool FreeButHitsWithin(const Road& road, size_t start, size_t end,
                       std::initializer_list<const std::vector<Hit>*> hits) {
  for (size_t at = start; at < end; ++at) {
    if (road.Free(at, at + 1)) continue;
    const auto holds = [&](const Hit& hit) {
      return hit.a >= start && hit.b <= end && at >= hit.a && at < hit.b;
    };
    if (std::ranges::none_of(hits, [&](const std::vector<Hit>* list) {
          return std::ranges::any_of(*list, holds);
        })) {
      return false;
    }
  }
  return true;
}

// The unit `said` under its one spelling; a short one no spelling takes ("g", "m") as said,
// which only a column's name can give.
std::string_view OneSpelling(std::string_view said) {
  const std::string_view one = UnitSaid(said);
  constexpr size_t kLongestShortUnit = 3;
  return one.empty() && said.size() <= kLongestShortUnit ? said : one;
}

}  // namespace

void ReadNamedFigureComparative(Road& road, const VTable* table, std::vector<Hit>& measures,
                                std::vector<Hit>& columns) {
  if (table == nullptr || road.lowered.find(" than ") == std::string::npos) return;
  static const RE2 kPattern(R"(\b([a-z]+)\s+than\s+[$]?(\d[\d,]*(?:\.\d+)?)(?:\s*([a-z]+))?\b)");
  re2::StringPiece word, number, unit;
  if (!RE2::PartialMatch(road.lowered, kPattern, &word, &number, &unit)) return;
  const MeasureComparative* comparative =
      MeasureComparativeOf(std::string_view(word.data(), word.size()));
  if (comparative == nullptr) return;
  const std::optional<double> value = NumberOf(std::string_view(number.data(), number.size()));
  const std::string_view unit_said = unit.data() == nullptr
                                         ? std::string_view()
                                         : UnitSaid(std::string_view(unit.data(), unit.size()));
  const size_t start = road.OffsetOf(word);
  const size_t end =
      unit_said.empty() ? road.OffsetOf(number) + number.size() : road.OffsetOf(unit) + unit.size();
  if (!value || !road.Free(start, end)) return;
  // "an attendance bigger than 2010" over seasons sets the rows against the row of that year.
  if (YearOfRowsSaid(*table, std::string_view(number.data(), number.size()))) return;
  // The figure's name ends right before the comparative, or before "is" or "that is".
  static const RE2 kLink(R"(^\s+(?:(?:that|which)\s+)?(?:(?:is|are|was|were)\s+)?$)");
  const VColumn* figure = nullptr;
  size_t figure_at = 0;
  size_t figure_end = 0;
  for (const std::vector<Hit>* hits : {&measures, &columns}) {
    for (const Hit& hit : *hits) {
      if (hit.term->col == nullptr || hit.b > start ||
          !RE2::FullMatch(std::string_view(road.lowered).substr(hit.b, start - hit.b), kLink)) {
        continue;
      }
      if (figure != nullptr && figure != hit.term->col) return;
      figure = hit.term->col;
      figure_at = hit.a;
      figure_end = hit.b;
    }
  }
  if (figure == nullptr || figure->kind != "number" || figure->hidden || figure->role == "id" ||
      NamedForPlaces(figure->name) || !road.Free(figure_end, start) ||
      PlaceSenseOf(*figure, std::string_view(word.data(), word.size())) != PlaceSense::kAsSaid) {
    return;
  }
  if (!unit_said.empty() && !UnitFitsColumn(*figure, unit_said, *comparative, *value)) return;
  const auto inside = [&](const Hit& hit) { return hit.a >= figure_at && hit.b <= figure_end; };
  std::erase_if(measures, inside);
  std::erase_if(columns, inside);
  const size_t filters = road.out.choices.filters.size();
  TakeBound(road, *figure, comparative->more ? ">" : "<", *value, start, end);
  if (road.out.choices.filters.size() > filters) road.Take(figure_end, start);
}

void ReadBoundInUnit(Road& road, const VTable* table, std::vector<Hit>& measures,
                     std::vector<Hit>& columns, std::vector<Hit>& values) {
  if (table == nullptr || road.lowered.find_first_of("0123456789") == std::string::npos) return;
  // "over 80 feet tall", "more than 20 mm", "20 mm or more": a bound with its unit, and the
  // plain adjective of a measure after it where one is said.
  static const RE2 kBefore(
      R"(\b(more\s+than|greater\s+than|higher\s+than|larger\s+than|over|above|at\s+least|)"
      R"(less\s+than|fewer\s+than|lower\s+than|under|below|at\s+most)\s+)"
      R"(()(\d[\d,]*(?:\.\d+)?)\s*([a-z]+)\b(?:\s+([a-z]+))?)");
  static const RE2 kAfter(
      R"(\b()(\d[\d,]*(?:\.\d+)?)\s*([a-z]+)\s+(?:or|and)\s+)"
      R"((more|higher|greater|above|over|up|less|lower|fewer|below|under)\b(?:\s+([a-z]+))?)");
  re2::StringPiece comparison, lead, number, unit, adjective;
  bool after = false;
  if (!RE2::PartialMatch(road.lowered, kBefore, &comparison, &lead, &number, &unit, &adjective)) {
    if (!RE2::PartialMatch(road.lowered, kAfter, &lead, &number, &unit, &comparison, &adjective)) {
      return;
    }
    after = true;
  }
  const std::string_view unit_one = OneSpelling(std::string_view(unit.data(), unit.size()));
  const std::optional<double> value = NumberOf(std::string_view(number.data(), number.size()));
  if (unit_one.empty() || !value) return;
  const std::string_view plain = adjective.data() == nullptr
                                     ? std::string_view()
                                     : std::string_view(adjective.data(), adjective.size());
  const MeasureComparative* comparative = MeasureComparativeOfPlain(plain);
  const size_t start = road.OffsetOf(after ? number : comparison);
  size_t end = road.OffsetOf(after ? comparison : unit) + (after ? comparison : unit).size();
  const VColumn* figure = nullptr;
  if (comparative != nullptr) {
    end = road.OffsetOf(adjective) + adjective.size();
    figure = OnlyColumnWhere(*table, [&](const VColumn& column) {
      if (column.hidden || column.kind != "number" || column.role == "id") return false;
      const std::vector<std::string_view> words = SplitOnBlanks(column.words);
      return std::ranges::any_of(comparative->figures,
                                 [&](std::string_view named) {
                                   return !named.empty() &&
                                          std::ranges::find(words, named) != words.end();
                                 }) &&
             UnitFitsColumn(column, unit_one, *comparative, *value);
    });
  } else {
    // With no adjective the unit alone picks the figure: the one whose own unit it is. A word
    // after it that says more ("20 km away", "5 kg of flour") is left to other readings.
    static const RE2 kEnds(R"(^\s*(?:[?.!,;]|$|(?:and|or|in|on|at|for|with|during|since|from)\b))");
    const std::string_view rest = std::string_view(road.lowered).substr(end);
    if (!RE2::PartialMatch(rest, kEnds)) return;
    figure = OnlyColumnWhere(*table, [&](const VColumn& column) {
      if (column.hidden || column.kind != "number" || column.role == "id") return false;
      const std::vector<std::string_view> own = UnitsOfColumn(column);
      return std::ranges::find(own, unit_one) != own.end();
    });
  }
  if (figure == nullptr || NamedForPlaces(figure->name) ||
      !FreeButHitsWithin(road, start, end, {&measures, &columns, &values})) {
    return;
  }
  const std::string_view said(comparison.data(), comparison.size());
  std::string op;
  if (after) {
    op = said == "more" || said == "higher" || said == "greater" || said == "above" ||
                 said == "over" || said == "up"
             ? ">="
             : "<=";
  } else {
    op = OperatorOf(said);
  }
  // The figure itself said right before the bound ("weigh 260 g or more", "a width of over
  // 20 mm") is what is bounded, not a figure asked for.
  static const RE2 kLink(R"(^\s+(?:(?:of|is|are|was|were)\s+)?$)");
  size_t from = start;
  for (const std::vector<Hit>* hits : {&measures, &columns}) {
    for (const Hit& hit : *hits) {
      if (hit.term->col == figure && hit.b <= start &&
          RE2::FullMatch(std::string_view(road.lowered).substr(hit.b, start - hit.b), kLink)) {
        from = std::min(from, hit.a);
      }
    }
  }
  const auto inside = [&](const Hit& hit) { return hit.a >= from && hit.b <= end; };
  const size_t filters = road.out.choices.filters.size();
  TakeBound(road, *figure, op, *value, start, end);
  if (road.out.choices.filters.size() == filters) return;
  std::erase_if(measures, inside);
  std::erase_if(columns, inside);
  std::erase_if(values, inside);
  road.Take(from, start);
}

}  // namespace ks::answer::internal
