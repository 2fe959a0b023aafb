// File: answer/measure_comparatives.h
//
// The comparatives of a measure said before "than" and a number, with the figures each names by
// itself and which side of the number the rows asked for stand: "taller than 80" the height (or,
// of a peak, the elevation), "cheaper than $10" a price below it, "faster than 100" a speed above
// it. One that names no figure ("bigger", "higher") bounds a figure named beside it or picked
// out by the unit said with the number. Each also says what kind of unit its figures are in, so
// that a unit said with the number may be checked against it ("taller than 80 kg" is no height).
//
// Example:
//   const MeasureComparative* taller = MeasureComparativeOf("taller");  // height, more
//   UnitFitsComparative("ft", *taller);                                  // true
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "answer/vocab.h"

namespace ks::answer {

// What a measure's units measure; kAny where the comparative names no one kind.
enum class Dimension { kAny, kLength, kMass, kTime, kSpeed, kMoney };

struct MeasureComparative {
  std::string_view word;
  // Words a column's name holds when it keeps the figure; all empty for a word of no figure.
  std::array<std::string_view, 3> figures;
  bool more = true;  // the rows asked for have the larger figure
  // The kinds of unit its figures may be in ("longer" a length or a time).
  std::array<Dimension, 2> dimensions = {Dimension::kAny, Dimension::kAny};
  // The plain adjective said after a bound and its unit ("over 80 feet tall"); empty for none.
  std::string_view plain;
};

// The comparative `word` (lower case) is; null when it is none of a measure.
const MeasureComparative* MeasureComparativeOf(std::string_view word);

// The comparative whose plain adjective `word` (lower case) is ("tall" of "taller"); null when
// none is.
const MeasureComparative* MeasureComparativeOfPlain(std::string_view word);

// True when the unit `unit` (one spelling, see UnitSaid) may measure a figure of `comparative`.
bool UnitFitsComparative(std::string_view unit, const MeasureComparative& comparative);

// The units a column's name or its text cells say its figures are in, one spelling each.
std::vector<std::string_view> UnitsOfColumn(const VColumn& column);

// True when a bound of `comparative` at `value`, said in `unit` (one spelling), may be on
// `column`: the column's own unit where it says one. Where it says none, any unit of the kind
// the comparative measures (any unit for a comparative of no one kind), so long as the value
// falls inside the column's known spread: the figures may be in another unit of the kind, and a
// bound outside every figure ("taller than 8 m" of heights in feet) says they are.
bool UnitFitsColumn(const VColumn& column, std::string_view unit,
                    const MeasureComparative& comparative, double value);

}  // namespace ks::answer
