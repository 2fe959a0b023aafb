// File: answer/engine/masked_figures.h
//
// A figure the asker's role may not see stays hidden on the whole card. Masking hides a figure
// worked out beside personal data (the sales of each named seller) in the rows; the shapers,
// which read a hidden cell as no figure, would still write it as 0 in the headline, the chips
// and the bars. This takes those out again, so the card shows the figure masked or not at all.
//
// Plain functions; safe from any thread.
#pragma once

#include <string_view>

#include "answer/assembly/source_road.h"
#include "answer/shaped.h"

namespace ks::answer {

// True when the run's column `name` came back masked for the asker.
bool MaskedInRun(const Ran& ran, std::string_view name);

// Empties the figure texts of `shaped` when a figure column of the table is masked in `ran`:
// the headline says the figures are masked, the supporting text, the chips and the headline
// figure go, the chart becomes a table, and the table's figure cells (its totals and Others
// row too, and changes or shares worked out from them) are left blank. Keys stay as masked.
void HideMaskedFigures(Shaped& shaped, const Ran& ran);

}  // namespace ks::answer
