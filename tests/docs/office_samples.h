// Small inputs for the Office writers' tests: a logo's PNG header and answer tables of a size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "answer/chart.h"
#include "answer/shaped.h"

namespace ks::docs::testing {

// A PNG header of the given size; the writers read no further than the IHDR chunk.
std::string PngOf(uint32_t w, uint32_t h);

// A table of a key column "Region" and `n_cols` - 1 unnamed measures over `n_rows` rows, with an
// empty totals row when `totals`.
answer::AnswerTable TableOf(size_t n_cols, size_t n_rows, bool totals);

// A "bars" chart of `n_series` series over `n_cats` categories; with `long_labels` every
// category name is long enough for the bars to be drawn across.
answer::Chart BarChartOf(size_t n_cats, size_t n_series, bool long_labels);

}  // namespace ks::docs::testing
