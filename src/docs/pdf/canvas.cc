/*
 * Builds content-stream text by appending to one string per page. Each drawing call writes its
 * colour first, so it does not depend on the colour an earlier call left; the line width does
 * carry over, from LineTo or an outlined Poly to a later stroked Rect. Numbers pass through Num
 * and y values through FlipHeight, so w and h must not change once drawing has begun.
 */
#include "docs/pdf/canvas.h"

#include <absl/strings/str_cat.h>

#include <charconv>
#include <cmath>

#include "brand/brand.h"
#include "docs/pdf/font.h"
#include "docs/pdf/text_layout.h"

namespace ks::docs::pdf {
namespace {

constexpr Colour kDefaultAccent{0.059, 0.463, 0.431};  // #0F766E
constexpr double kLandscapeHeight = 595;

}  // namespace

Colour BrandPrimary() {
  const auto& light = brand::Current().colours.light;
  auto teal = light.find("--teal");
  if (teal == light.end()) return kDefaultAccent;
  std::optional<brand::Rgb> rgb = brand::RGB(teal->second);
  if (!rgb) return kDefaultAccent;
  return {rgb->r, rgb->g, rgb->b};
}

// Worked out on the first call and kept for the life of the process, so a later change of brand
// does not show here.
const Colour& Accent() {
  static const Colour kAccent = BrandPrimary();
  return kAccent;
}

std::string Num(double x) {
  // 0.125 becomes 12.5, then 13, then 0.13; -0.004 rounds to -0, which the next line turns into 0.
  double rounded = std::round(x * 100) / 100;
  if (rounded == 0 || !std::isfinite(rounded)) rounded = 0;  // no "-0"; nothing PDF cannot read
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed);
  return std::string(buffer, result.ptr);
}

double Page::FlipHeight() const { return w > 0 && h > 0 ? h : kLandscapeHeight; }

void Page::Color(bool stroke, const Colour& c) {
  absl::StrAppend(&b_, Num(c.r), " ", Num(c.g), " ", Num(c.b), stroke ? " RG\n" : " rg\n");
}

void Page::Text(bool bold, std::string_view s, double x, double y, double size, const Colour& c) {
  Color(false, c);
  const PdfFont& font = bold ? Fonts().bold : Fonts().regular;
  absl::StrAppend(&b_, "BT /", bold ? "F2 " : "F1 ", Num(size), " Tf ", Num(x), " ",
                  Num(FlipHeight() - y), " Td ", font.Hex(s), " Tj ET\n");
}

void Page::TextRight(bool bold, std::string_view s, double x, double y, double size,
                     const Colour& c) {
  // The width has to be measured with the same face and size that Text draws with, or the right
  // end misses x.
  Text(bold, s, x - TextWidth(s, bold, size), y, size, c);
}

void Page::TextUp(std::string_view s, double x, double y, double size, const Colour& c) {
  Color(false, c);
  absl::StrAppend(&b_, "BT /F1 ", Num(size), " Tf 0 1 -1 0 ", Num(x), " ", Num(FlipHeight() - y),
                  " Tm ", Fonts().regular.Hex(s), " Tj ET\n");
}

void Page::Rect(bool fill, double x, double y, double width, double height, const Colour& c) {
  Color(!fill, c);
  // PDF wants the lower-left corner: y 100 and height 236 on a 595-point page give 595 - 336 =
  // 259.
  absl::StrAppend(&b_, Num(x), " ", Num(FlipHeight() - (y + height)), " ", Num(width), " ",
                  Num(height), fill ? " re f\n" : " re S\n");
}

void Page::LineTo(const std::vector<Xy>& points, double width, const Colour& c) {
  if (points.size() < 2) return;
  Color(true, c);
  absl::StrAppend(&b_, Num(width), " w ", Num(points[0].x), " ", Num(FlipHeight() - points[0].y),
                  " m");
  for (size_t i = 1; i < points.size(); ++i) {
    absl::StrAppend(&b_, " ", Num(points[i].x), " ", Num(FlipHeight() - points[i].y), " l");
  }
  b_ += " S\n";
}

void Page::Poly(const std::vector<Xy>& points, bool fill, double width, const Colour& c) {
  if (points.size() < 2) return;
  Color(!fill, c);
  // A fill has no use for a line width, so a filled shape leaves the page's current width as it
  // was.
  if (!fill) absl::StrAppend(&b_, Num(width), " w ");
  absl::StrAppend(&b_, Num(points[0].x), " ", Num(FlipHeight() - points[0].y), " m");
  for (size_t i = 1; i < points.size(); ++i) {
    absl::StrAppend(&b_, " ", Num(points[i].x), " ", Num(FlipHeight() - points[i].y), " l");
  }
  b_ += fill ? " h f\n" : " h S\n";
}

}  // namespace ks::docs::pdf
