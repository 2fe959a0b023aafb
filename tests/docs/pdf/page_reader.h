// Reads back what a page's content stream draws, so tests can speak of texts and shapes
// rather than of stream bytes. Positions are turned back to top-down coordinates.
#pragma once

#include <string>
#include <vector>

#include "docs/pdf/canvas.h"
#include "docs/pdf/value_parts.h"

namespace ks::docs::pdf::testing_page {

struct DrawnText {
  std::string text;  // decoded through the face's glyph-to-character map
  bool bold = false;
  bool upward = false;
  double size = 0;
  double x = 0, y = 0;  // baseline start, top-down
  std::string colour;   // "r g b" as written
};

struct DrawnRect {
  bool fill = false;
  double x = 0, y = 0, w = 0, h = 0;  // top-left corner, top-down
  std::string colour;
};

struct DrawnPath {
  bool fill = false;
  bool closed = false;
  size_t points = 0;
  std::string width;  // "" when none was written
  std::string colour;
};

std::vector<DrawnText> Texts(const Page& page);
std::vector<DrawnRect> Rects(const Page& page);
std::vector<DrawnPath> Paths(const Page& page);
// The texts alone, in drawing order.
std::vector<std::string> TextsOnly(const Page& page);
// "r g b" of a colour as the stream writes it.
std::string ColourText(const Colour& c);

// A worked-out value holding only `chart`.
inline ValueParts WithChart(answer::Chart chart) {
  ValueParts parts{.status = "ok"};
  parts.chart = std::move(chart);
  return parts;
}

}  // namespace ks::docs::pdf::testing_page
