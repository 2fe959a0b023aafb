// Small inputs for the Office writers' tests: a logo's PNG header and answer tables of a size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "answer/shaped.h"

namespace ks::docs::testing {

// A PNG header of the given size; the writers read no further than the IHDR chunk.
std::string PngOf(uint32_t w, uint32_t h);

// A table of a key column "Region" and `n_cols` - 1 unnamed measures over `n_rows` rows, with an
// empty totals row when `totals`.
answer::AnswerTable TableOf(size_t n_cols, size_t n_rows, bool totals);

}  // namespace ks::docs::testing
