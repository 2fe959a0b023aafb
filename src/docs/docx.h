// File: docs/docx.h
//
// The Word writer: a Doc as a .docx file. A cover (logo, title, subtitle, byline, cover figures),
// one first-level heading per page with its findings (headings, paragraphs, native charts with
// their workbooks, figure tables and answer tables), and a "How this was made" part on a page of
// its own. One section; every page's footer carries the title, the date and the page number.
// Outside texts are cleaned and escaped, so no title, cell or note can make a part malformed.
//
// Pure over its input; calls may run at the same time.
//
// Example:
//   std::string file = DOCX(doc);   // throws the chart builder's or the archive's error
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "docs/colours.h"
#include "docs/document.h"

namespace ks::docs {

// The bytes of the .docx file. Throws the chart builder's WrappedError when a chart's workbook
// cannot be made, and the package writer's IoError when the archive cannot be written.
std::string DOCX(const Doc& doc);

// The style sheet part for a text width of `text_width` twips.
std::string StylesXml(int text_width, const Palette& palette);

// The settings, numbering and footer parts.
std::string DocxSettingsXml();
std::string DocxNumberingXml();
std::string DocxFooterXml(const Doc& doc);

// The width and height of a PNG from its header; nothing for any other bytes or a zero size.
struct PixelSize {
  int w = 0;
  int h = 0;
};
std::optional<PixelSize> PngSize(std::string_view bytes);

// Inches as whole EMU, rounded to the nearest.
int64_t Emu(double inches);

}  // namespace ks::docs
