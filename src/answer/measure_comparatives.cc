/*
 * Looks comparatives up in a fixed table and decides whether a bound said with a unit can apply to
 * a column. Both lookups return a pointer into that constant table, valid for the whole run, or
 * null. UnitFitsColumn draws the rest together: it asks UnitsOfColumn for the column's own units
 * first, and only when there are none turns to the kind of unit, then to the range of the column's
 * figures.
 */
#include "answer/measure_comparatives.h"

#include <absl/strings/numbers.h>

#include <algorithm>
#include <optional>
#include <string>

#include "answer/ascii.h"
#include "answer/heading_asides.h"
#include "answer/unit_words.h"

namespace ks::answer {
namespace {

using D = Dimension;

// "Shorter" is said of a length and of a height alike; "longer" of a length and of a time.
constexpr std::array<MeasureComparative, 22> kComparatives = {{
    {"taller", {"height", "elevation", ""}, true, {D::kLength, D::kLength}, "tall"},
    {"shorter", {"length", "height", ""}, false, {D::kLength, D::kTime}},
    {"longer", {"length", "duration", ""}, true, {D::kLength, D::kTime}, "long"},
    {"deeper", {"depth", "", ""}, true, {D::kLength, D::kLength}, "deep"},
    {"shallower", {"depth", "", ""}, false, {D::kLength, D::kLength}},
    {"wider", {"width", "", ""}, true, {D::kLength, D::kLength}, "wide"},
    {"narrower", {"width", "", ""}, false, {D::kLength, D::kLength}},
    {"heavier", {"weight", "mass", ""}, true, {D::kMass, D::kMass}, "heavy"},
    {"lighter", {"weight", "mass", ""}, false, {D::kMass, D::kMass}},
    {"older", {"age", "", ""}, true, {D::kTime, D::kTime}},
    {"younger", {"age", "", ""}, false, {D::kTime, D::kTime}},
    {"cheaper", {"price", "cost", ""}, false, {D::kMoney, D::kMoney}},
    {"pricier", {"price", "cost", ""}, true, {D::kMoney, D::kMoney}},
    {"faster", {"speed", "", ""}, true, {D::kSpeed, D::kSpeed}},
    {"quicker", {"speed", "", ""}, true, {D::kSpeed, D::kSpeed}},
    {"slower", {"speed", "", ""}, false, {D::kSpeed, D::kSpeed}},
    {"higher", {}, true},
    {"lower", {}, false},
    {"bigger", {}, true},
    {"larger", {}, true},
    {"greater", {}, true},
    {"smaller", {}, false},
}};

// Compares the spelling exactly, case included. An unlisted unit gives kAny, and no unit gives
// kMoney.
D DimensionOf(std::string_view unit) {
  static constexpr std::array<std::string_view, 7> kLength = {"mm", "cm", "m", "km",
                                                              "mi", "ft", "in"};
  static constexpr std::array<std::string_view, 5> kMass = {"mg", "g", "kg", "lb", "t"};
  static constexpr std::array<std::string_view, 4> kTime = {"ms", "s", "min", "h"};
  static constexpr std::array<std::string_view, 3> kSpeed = {"mph", "kmh", "kn"};
  if (std::ranges::find(kLength, unit) != kLength.end()) return D::kLength;
  if (std::ranges::find(kMass, unit) != kMass.end()) return D::kMass;
  if (std::ranges::find(kTime, unit) != kTime.end()) return D::kTime;
  if (std::ranges::find(kSpeed, unit) != kSpeed.end()) return D::kSpeed;
  return D::kAny;
}

}  // namespace

const MeasureComparative* MeasureComparativeOf(std::string_view word) {
  const auto found = std::ranges::find(kComparatives, word, &MeasureComparative::word);
  return found == kComparatives.end() ? nullptr : &*found;
}

const MeasureComparative* MeasureComparativeOfPlain(std::string_view word) {
  // Rows with no plain adjective store an empty one, so an empty word would otherwise match the
  // first of them, "shorter".
  if (word.empty()) return nullptr;
  const auto found = std::ranges::find(kComparatives, word, &MeasureComparative::plain);
  return found == kComparatives.end() ? nullptr : &*found;
}

bool UnitFitsComparative(std::string_view unit, const MeasureComparative& comparative) {
  const D dimension = DimensionOf(unit);
  // An unlisted unit is refused even for "bigger", whose own kAny accepts every listed one.
  if (dimension == D::kAny) return false;
  return std::ranges::any_of(comparative.dimensions,
                             [&](D wanted) { return wanted == D::kAny || wanted == dimension; });
}

std::vector<std::string_view> UnitsOfColumn(const VColumn& column) {
  // "Height ft (m)" is in feet alone: the metres in brackets restate them.
  std::vector<std::string_view> units = NameUnits(OwnUnitWords(column));
  // The cells' unit may repeat one from the name; UnitFitsColumn only searches the list, so a
  // duplicate changes nothing.
  if (column.text_number) {
    const std::string_view cell_unit = UnitSaid(Lower(*column.text_number));
    if (!cell_unit.empty()) units.push_back(cell_unit);
  }
  return units;
}

bool UnitFitsColumn(const VColumn& column, std::string_view unit,
                    const MeasureComparative& comparative, double value) {
  const std::vector<std::string_view> own = UnitsOfColumn(column);
  // Nothing is converted: a bound in "cm" is refused on a column whose only unit is "m".
  if (!own.empty()) return std::ranges::find(own, unit) != own.end();
  // An empty first figure marks a word such as "bigger", which skips the check of kind.
  if (!comparative.figures.front().empty() && !UnitFitsComparative(unit, comparative)) {
    return false;
  }
  std::optional<double> least = column.least;
  std::optional<double> most = column.most;
  // With either end unknown, the samples that parse as numbers fill it in, and may also widen the
  // known end: a least of 60 drops to 55 on a sample of "55".
  if (!least || !most) {
    for (const std::string& sample : column.samples) {
      double figure = 0;
      if (!absl::SimpleAtod(sample, &figure)) continue;
      least = least ? std::min(*least, figure) : figure;
      most = most ? std::max(*most, figure) : figure;
    }
  }
  // Both ends are excluded: for figures from 60 to 90, a value of 80 fits while 8 and 60 do not. A
  // column with no known figures fits nothing.
  return least && most && *least < value && value < *most;
}

}  // namespace ks::answer
