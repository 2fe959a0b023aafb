// File: docs/theme.h
//
// The DrawingML theme part every DOCX and PPTX package carries ("word/theme/theme1.xml"; twice
// in a deck), so that office applications offer the document's own colours: a colour scheme
// named "Brief" taken from the palette, Calibri for headings and body, and a plain format
// scheme.
//
// Pure function; callable from any thread.
#pragma once

#include <string>

#include "docs/colours.h"

namespace ks::docs {

inline constexpr std::string_view kThemeContentType =
    "application/vnd.openxmlformats-officedocument.theme+xml";

// The theme part's text. Colours are written as the palette holds them; one that is not six
// hexadecimal digits (a palette not made by Colours) is written as ink or, for accents, as the
// brand accent, so the part stays well-formed. An empty `series` counts as the accent alone.
std::string ThemeXml(const Palette& palette);

}  // namespace ks::docs
