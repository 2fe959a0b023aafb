#include "answer/percent_bounds.h"

#include "answer/text_number_forms.h"

namespace ks::answer {
namespace {

constexpr double kWhole = 100;

}  // namespace

std::optional<double> PercentBoundIn(const VColumn& column, double said) {
  // Cells written with their percent sign ("18.7%") are read as the number before it, so a
  // bound said in percent is that number whatever span the cells have.
  if (column.kind == "number" && column.text_number == kPercentUnit) {
    if (said < 0 || said > kWhole) return std::nullopt;
    return said;
  }
  if (!column.least || !column.most || column.kind != "number") return std::nullopt;
  // Two values (0 and 1) are a flag, never a share.
  if (column.distinct >= 0 && column.distinct <= 2) return std::nullopt;
  const double least = *column.least;
  const double most = *column.most;
  if (said < 0 || said > kWhole || least < 0 || most > kWhole || most <= least) {
    return std::nullopt;
  }
  // Cells all within 0 to 1 are fractions; any cell above 1 (within 0 to 100) makes them
  // percents.
  const double bound = most <= 1 ? said / kWhole : said;
  if (bound < least || bound > most) return std::nullopt;
  return bound;
}

}  // namespace ks::answer
