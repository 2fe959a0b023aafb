// File: docs/colours.h
//
// The colours of one exported document (`Palette`): the accent, eight chart series colours, the
// colours of rises, falls and totals in change charts, of the periods in comparison charts, and
// of text, grid lines and table shading. Each is six upper-case hexadecimal digits without "#",
// the form Office parts and PDF drawing commands take as they are. `Colours` reads them from the
// brand's light-theme tokens; anything missing or unreadable falls back to a fixed colour, so a
// palette can always be made.
//
// Pure functions over their inputs; callable from any thread.
//
// Example:
//   ks::docs::Palette p = ks::docs::Colours(ks::brand::Current().colours.light, "#abc");
//   p.accent;              // "AABBCC"
//   p.SeriesColour(9);     // p.series[1]
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ks::docs {

struct Palette {
  std::string accent;
  // Never empty when made by Colours (eight entries); picked by position modulo its length.
  std::vector<std::string> series;
  std::string up;
  std::string down;
  std::string total;
  std::string cur;
  std::string prev;
  std::string rest;
  std::string ink;
  std::string muted;
  std::string grid;
  std::string zero;
  std::string light;
  std::string up_text;
  std::string down_text;

  // The series colour at position `index` modulo the number of series colours.
  // REQUIRES: `series` is not empty.
  const std::string& SeriesColour(size_t index) const;
  // `up_text` for "up", `down_text` for "down", `muted` for any other tone.
  const std::string& ToneColour(std::string_view tone) const;
};

// Six upper-case hexadecimal digits of red, green and blue given as fractions of 1; each is
// rounded to the nearest of 0..255 and clamped to that range.
std::string HexOf(double red, double green, double blue);

// The colour of brand token `name` ("--teal") in `light` as six hexadecimal digits, or `fallback`
// unchanged when the token is missing or not "#rgb"/"#rrggbb".
std::string Token(const std::map<std::string, std::string>& light, std::string_view name,
                  std::string_view fallback);

// The palette of a document from the brand's light-theme tokens. A readable `accent` ("#rgb" or
// "#rrggbb", surrounding white space ignored) replaces the accent colour only; anything else in
// it is ignored.
Palette Colours(const std::map<std::string, std::string>& light, std::string_view accent);

}  // namespace ks::docs
