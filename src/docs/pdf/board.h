// File: docs/pdf/board.h
//
// A board as a PDF: landscape A4 pages, each with a header (the board's name, who may see it,
// when its figures were worked out, the product and the moment of the download) and up to
// four tiles in a two-by-two grid. Each tile is a framed panel with its title, its source, the
// headline of its last value, a line saying when it was worked out, and the value drawn by the
// tile's kind (draw.h). The page number is drawn after the tiles, so no tile covers it.
//
// Pure over its inputs; any number of boards may be rendered at once.
//
// Example:
//   std::string file = PDF(view, absl::Now());
#pragma once

#include <absl/time/time.h>

#include <string>
#include <vector>

#include "boards/views.h"
#include "docs/pdf/canvas.h"
#include "docs/pdf/draw.h"

namespace ks::docs::pdf {

// The bytes of the board's PDF; times are shown in `zone`. Never fails.
std::string PDF(const boards::BoardView& view, absl::Time now,
                absl::TimeZone zone = absl::LocalTimeZone());

// The drawn pages, at least one.
std::vector<Page> Layout(const boards::BoardView& view, absl::Time now, absl::TimeZone zone);

// One tile in its frame.
void DrawTile(Page& page, const boards::TileView& tile, const Box& frame, absl::TimeZone zone);

// "5 Mar 2025 09:07" and "5 Mar 09:07".
std::string LongTime(absl::Time t, absl::TimeZone zone);
std::string ShortTime(absl::Time t, absl::TimeZone zone);

}  // namespace ks::docs::pdf
