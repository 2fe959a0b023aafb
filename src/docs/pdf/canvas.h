// File: docs/pdf/canvas.h
//
// The page every PDF is drawn on: a content stream that grows by whole lines, and the drawing
// operations boards, briefs and charts use (colour, text, right-aligned and upward text,
// rectangles, polylines and closed polygons). Callers give positions top-down, x from the left
// edge and y from the top edge in points; each operation flips y into PDF's bottom-up space.
// Text reaches the stream only as hex glyph strings of the embedded faces (font.h), so no text
// from a user can break out of its string.
//
// Also here: the fixed palette, the brand accent, and `Num`, the one number form every
// operation writes.
//
// A Page is owned by one rendering; the palette and accent are read-only after start.
//
// Example:
//   Page page;                                // landscape A4, 842 x 595
//   page.Text(true, "Sales", 36, 54, 20, kInk);
//   page.LineTo({{36, 86}, {806, 86}}, 0.8, kRule);
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ks::docs::pdf {

// Red, green and blue, each from 0 to 1.
struct Colour {
  double r = 0, g = 0, b = 0;
};

inline constexpr Colour kWhite{1, 1, 1};
inline constexpr Colour kInk{0.063, 0.137, 0.122};       // main text
inline constexpr Colour kMuted{0.38, 0.45, 0.43};        // secondary text
inline constexpr Colour kRule{0.8, 0.86, 0.85};          // rules, borders, axes
inline constexpr Colour kPanel{0.953, 0.969, 0.965};     // tile background
inline constexpr Colour kNegative{0.745, 0.192, 0.192};  // falling figures
inline constexpr Colour kSoft{0.706, 0.776, 0.761};      // bars not highlighted

// The brand's light "--teal" colour, or #0F766E when the brand sets none readable.
Colour BrandPrimary();
// BrandPrimary, worked out once: large figures, bars, rising figures.
const Colour& Accent();

// A number as a content stream writes it: rounded to two decimals (halves away from zero), in
// the shortest plain decimal form, no exponent, and never "-0".
std::string Num(double x);

struct Xy {
  double x = 0, y = 0;
};

class Page {
 public:
  // Width and height in points; left at 0, the page is landscape A4 (842 x 595).
  Page() = default;
  Page(double width, double height) : w(width), h(height) {}

  double w = 0;
  double h = 0;

  // The content stream drawn so far; every line ends with a line feed.
  const std::string& Content() const { return b_; }
  // The height y is flipped about: h when both sides are set, else 595.
  double FlipHeight() const;

  void Color(bool stroke, const Colour& c);
  void Text(bool bold, std::string_view s, double x, double y, double size, const Colour& c);
  // As Text, with the text's right end at x.
  void TextRight(bool bold, std::string_view s, double x, double y, double size, const Colour& c);
  // Regular face turned a quarter turn counter-clockwise, reading upwards from (x, y).
  void TextUp(std::string_view s, double x, double y, double size, const Colour& c);
  // Top-left corner (x, y). A stroked rectangle takes the line width last set on the page.
  void Rect(bool fill, double x, double y, double width, double height, const Colour& c);
  // A stroked polyline; nothing at all for fewer than two points.
  void LineTo(const std::vector<Xy>& points, double width, const Colour& c);
  // A closed path, filled or outlined with `width`; nothing at all for fewer than two points.
  void Poly(const std::vector<Xy>& points, bool fill, double width, const Colour& c);

 private:
  std::string b_;
};

}  // namespace ks::docs::pdf
