// File: docs/pdf/text_layout.h
//
// Measuring, shortening and wrapping text in the embedded faces, so that every title and label
// stays inside its box. Widths are in points; characters a face lacks are measured as they are
// drawn (font.h). Pure functions; callable from any thread.
//
// Example:
//   std::string title = Fit(name, /*bold=*/true, 20, 570);   // "Quarterly sales by reg…"
//   for (const std::string& line : Wrap(headline, 2, 9, 354)) ...
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ks::docs::pdf {

// Width of `s` in points in the bold or regular face at `size` points.
double TextWidth(std::string_view s, bool bold, double size);

// `s` when it fits in `limit`; else its longest start that fits with "…" after it, trimmed of
// white space at both ends. Never shorter than one character, even when that does not fit.
std::string Fit(std::string_view s, bool bold, double size, double limit);

// The lines of `s` (regular face) at most `max_lines` of them, breaking at white space. Words
// are never broken: an over-wide word stands alone, and only on the last allowed line is it
// shortened with "…". Words past the last allowed line are dropped without a mark.
// REQUIRES: max_lines >= 1.
std::vector<std::string> Wrap(std::string_view s, int max_lines, double size, double limit);

}  // namespace ks::docs::pdf
