// File: docs/pdf/draw.h
//
// Drawing a tile's figures in a box on a page: DrawValue picks the drawing by the tile's kind
// and the chart's type (large figures, a table, horizontal bars, a line, or one of the charts
// of charts.h); the others draw one form each. Boards and briefs both draw through these. A
// drawing that finds nothing to draw leaves its box empty; none of them fails.
//
// Example:
//   DrawValue(page, "chart", PartsOf(tile.value), {48, 172, 354, 144});
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "answer/shaped.h"
#include "docs/pdf/canvas.h"
#include "docs/pdf/value_parts.h"

namespace ks::docs::pdf {

// Top-left corner, width and height, in points.
struct Box {
  double x = 0, y = 0, w = 0, h = 0;
};

// Figures for "number" and figure-tile charts, a table for "table", else by the chart's type.
void DrawValue(Page& page, std::string_view kind, const ValueParts& value, const Box& box);

// Up to four figure tiles side by side, else one large figure.
void DrawFigures(Page& page, const ValueParts& value, const Box& box);
// The first series as horizontal bars, at most 8 rows.
void DrawBars(Page& page, const ValueParts& value, const Box& box);
// The first series as a line; fewer than two entries draw as bars.
void DrawLine(Page& page, const ValueParts& value, const Box& box);
// At most 5 columns and as many rows as the box holds.
void DrawTable(Page& page, const ValueParts& value, const Box& box);

// An axis title centred between x0 and x1 on baseline y; nothing when s is empty or x0 >= x1.
void TitleUnder(Page& page, std::string_view s, double x0, double x1, double y);
// An axis title reading upwards, centred between y0 and y1, its tops at x.
void TitleLeft(Page& page, std::string_view s, double x, double y0, double y1);

// The text of one table cell in `column`.
std::string CellText(const nlohmann::json& cell, const answer::TableColumn& column,
                     const packs::RegionFacts& region);

// The shortest plain decimal form of x ("12.5", "3").
std::string PlainNumber(double x);

}  // namespace ks::docs::pdf
