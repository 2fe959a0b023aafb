/*
 * Builds the theme as one string from three schemes: colours, fonts and formats. Only the colours
 * depend on the palette; each passes a check for six hexadecimal digits before it is written
 * without escaping, which is what keeps the XML well-formed. The fonts and formats are fixed text.
 */
#include "docs/theme.h"

#include <absl/strings/ascii.h>

#include "base/strings.h"
#include "docs/package.h"

namespace ks::docs {
namespace {

constexpr std::string_view kFallbackInk = "10231F";
constexpr std::string_view kFallbackAccent = "0F766E";
// phClr stands for the colour of the shape that uses the style, so the format scheme names no
// colour itself.
constexpr std::string_view kPlaceholderFill =
    "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>";

bool IsHexColour(std::string_view colour) {
  if (colour.size() != 6) return false;
  for (const char ch : colour) {
    if (!absl::ascii_isxdigit(static_cast<unsigned char>(ch))) return false;
  }
  return true;
}

// Returns a view of one of its arguments, so the chosen text must outlive the result.
std::string_view Or(std::string_view colour, std::string_view fallback) {
  return IsHexColour(colour) ? colour : fallback;
}

std::string Slot(std::string_view name, std::string_view colour) {
  return StrCat("<a:", name, "><a:srgbClr val=\"", colour, "\"/></a:", name, ">");
}

std::string ColourScheme(const Palette& palette) {
  const std::string_view accent = Or(palette.accent, kFallbackAccent);
  // Indexes count from 0, and accent1 is the brand accent, so accent2 takes series colour 1. With
  // an empty series each of them is the accent.
  const auto series = [&](size_t i) -> std::string_view {
    if (palette.series.empty()) return accent;
    return Or(palette.SeriesColour(i), accent);
  };
  // The schema fixes the order of these twelve slots. The two link colours repeat accent3 and
  // accent6.
  return StrCat("<a:clrScheme name=\"Brief\">", Slot("dk1", Or(palette.ink, kFallbackInk)),
                Slot("lt1", "FFFFFF"), Slot("dk2", Or(palette.total, kFallbackInk)),
                Slot("lt2", Or(palette.light, "FFFFFF")), Slot("accent1", accent),
                Slot("accent2", series(1)), Slot("accent3", series(2)), Slot("accent4", series(3)),
                Slot("accent5", series(4)), Slot("accent6", series(5)), Slot("hlink", series(2)),
                Slot("folHlink", series(5)), "</a:clrScheme>");
}

std::string FontScheme() {
  const std::string fonts =
      "<a:latin typeface=\"Calibri\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/>";
  return StrCat("<a:fontScheme name=\"Brief\"><a:majorFont>", fonts, "</a:majorFont><a:minorFont>",
                fonts, "</a:minorFont></a:fontScheme>");
}

std::string FormatScheme() {
  std::string fills;
  std::string lines;
  std::string effects;
  // Each style list must hold at least three entries, hence three passes. Widths are in EMU,
  // 12,700 to the point: 0.5, 1 and 1.5 pt.
  for (const char* width : {"6350", "12700", "19050"}) {
    fills += kPlaceholderFill;
    lines +=
        StrCat("<a:ln w=\"", width, "\" cap=\"flat\" cmpd=\"sng\" algn=\"ctr\">", kPlaceholderFill,
               "<a:prstDash val=\"solid\"/><a:miter lim=\"800000\"/></a:ln>");
    effects += "<a:effectStyle><a:effectLst/></a:effectStyle>";
  }
  return StrCat("<a:fmtScheme name=\"Brief\"><a:fillStyleLst>", fills,
                "</a:fillStyleLst><a:lnStyleLst>", lines, "</a:lnStyleLst><a:effectStyleLst>",
                effects, "</a:effectStyleLst><a:bgFillStyleLst>", fills,
                "</a:bgFillStyleLst></a:fmtScheme>");
}

}  // namespace

std::string ThemeXml(const Palette& palette) {
  return StrCat(kXmlHead,
                "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                "name=\"Brief\"><a:themeElements>",
                ColourScheme(palette), FontScheme(), FormatScheme(),
                "</a:themeElements><a:objectDefaults/><a:extraClrSchemeLst/></a:theme>");
}

}  // namespace ks::docs
