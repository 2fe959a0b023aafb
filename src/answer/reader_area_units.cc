// An area said in its unit after the number of a bound: "a land area of at least 93 sq km",
// "over 500 square miles", "under 40 km2". A heading gives the unit as "km²", "(km2)" or
// "(sq mi)", and the first one it gives is the one its figures are in ("Land area km² (sq mi)"
// holds square kilometres, the bracket restating them in miles). The unit said is taken where it
// is that first unit; one the heading gives only second, or not at all, is left unread, since the
// figures are then in another unit.
#include <re2/re2.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

enum class Area { kNone, kKilometres, kMiles };

// The area unit of a word said for one: "km", "kilometres" and "kilometers", "mi" and "miles".
Area AreaOfWord(std::string_view word) {
  if (word == "km" || word.starts_with("kilomet")) return Area::kKilometres;
  if (word == "mi" || word == "mile" || word == "miles") return Area::kMiles;
  return Area::kNone;
}

// The first area unit the column's heading gives: "km²", "km2", "sq km", "square kilometres",
// "sq mi", "mi²"; kNone when it gives no unit of area first.
Area FirstAreaOfName(const VColumn& column) {
  static const RE2 kUnit(
      R"((?:^|[^a-z])(?:(?:sq\.?|square)[\s_]*(km|kilomet(?:er|re)s?|mi|miles?)|(km|mi)[\s_]*(?:²|2\b)))");
  const std::string name = Lower(column.heading.empty() ? column.name : column.heading);
  re2::StringPiece spelled, squared;
  if (!RE2::PartialMatch(name, kUnit, &spelled, &squared)) return Area::kNone;
  // A length unit before the area one ("km (sq km)") says the figures are no area.
  static const RE2 kLengthFirst(R"((?:^|[^a-z])(?:km|mi|miles|m|ft)(?:[^a-z²2]|$))");
  const size_t unit_at =
      static_cast<size_t>((spelled.empty() ? squared.data() : spelled.data()) - name.data());
  re2::StringPiece before(name.data(), unit_at);
  if (RE2::PartialMatch(before, kLengthFirst)) return Area::kNone;
  return AreaOfWord(spelled.empty() ? std::string_view(squared.data(), squared.size())
                                    : std::string_view(spelled.data(), spelled.size()));
}

}  // namespace

void TakeAreaUnitsOfBounds(Road& road, const VTable* table) {
  if (table == nullptr) return;
  // Group 1: the number; 2: the unit's words; 3 or 4: the unit said.
  static const RE2 kAreaSaid(
      R"((\d[\d,]*(?:\.\d+)?)\s*((?:sq\.?|square)\s*(km|kilomet(?:er|re)s?|mi|miles?)\b|)"
      R"((km|mi)\s*(?:²|2\b)))");
  re2::StringPiece rest(road.lowered), number, unit, spelled, squared;
  while (RE2::FindAndConsume(&rest, kAreaSaid, &number, &unit, &spelled, &squared)) {
    const size_t number_at = road.OffsetOf(number);
    const size_t unit_at = road.OffsetOf(unit);
    if (road.Free(number_at, number_at + number.size()) ||
        !road.Free(unit_at, unit_at + unit.size())) {
      continue;
    }
    const Area said =
        AreaOfWord(spelled.empty() ? std::string_view(squared.data(), squared.size())
                                   : std::string_view(spelled.data(), spelled.size()));
    const std::optional<double> value = NumberOf(std::string_view(number.data(), number.size()));
    if (!value || said == Area::kNone) continue;
    // The bound the number was read as: one on a figure whose heading gives this unit first.
    const auto bounds_in_unit = [&](const Filter& filter) {
      const VColumn* column = table->Column(filter.column);
      return filter.from == "user" && filter.values.size() == 1 &&
             filter.values.front().is_number() && filter.values.front().get<double>() == *value &&
             column != nullptr && column->kind == "number" && FirstAreaOfName(*column) == said;
    };
    const std::vector<Filter>& filters = road.out.choices.filters;
    if (std::count_if(filters.begin(), filters.end(), bounds_in_unit) != 1) continue;
    road.Take(unit_at, unit_at + unit.size());
  }
}

}  // namespace ks::answer::internal
