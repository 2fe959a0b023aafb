// File: docs/pdf/charts.h
//
// The charts drawn on PDF pages beyond bars and lines: pie and donut, radar, histogram, scatter
// and bubble, and waterfall, with the arc they share. Each draws a value's chart in a box;
// pie, radar and histogram draw bars instead when their data cannot be drawn their own way,
// scatter and waterfall leave the box empty. Angles are radians, 0 straight up from the centre,
// growing clockwise on the page. Fixed data only; callable from any thread.
//
// Example:
//   DrawPie(page, /*donut=*/true, parts, {48, 172, 354, 144});
#pragma once

#include <vector>

#include "docs/pdf/canvas.h"
#include "docs/pdf/draw.h"
#include "docs/pdf/value_parts.h"

namespace ks::docs::pdf {

// The colour of series (or slice) i: eight fixed colours taken in turn.
const Colour& SeriesColour(size_t i);

// The points of the arc of radius r about (cx, cy) from angle a0 to a1, both ends included,
// never more than three degrees apart: a full circle has 122 points, the last on the first.
std::vector<Xy> Arc(double cx, double cy, double r, double a0, double a1);

void DrawPie(Page& page, bool donut, const ValueParts& value, const Box& box);
void DrawRadar(Page& page, const ValueParts& value, const Box& box);
void DrawHistogram(Page& page, const ValueParts& value, const Box& box);
void DrawScatter(Page& page, const ValueParts& value, const Box& box);
// More than ten steps draw as the first eight, one "Other steps" bar holding the sum of those
// left out, and the last, so the drawn bridge still leads to the end total.
void DrawWaterfall(Page& page, const ValueParts& value, const Box& box);

}  // namespace ks::docs::pdf
