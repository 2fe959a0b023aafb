// File: docs/pdf/font.h
//
// The two faces every PDF sets its text in (Figtree Regular and Bold, cut to a Latin set and
// built into the program under fonts/). A PdfFont maps characters to glyphs, knows each glyph's
// width and the face's metrics, turns a text into the hex glyph string a content stream shows,
// and gives the five PDF objects under which the face is embedded (a Type0 font with the
// Identity-H encoding, its CIDFontType2 descendant, the descriptor, the compressed font program
// and a ToUnicode map, so text can be searched and copied).
//
// A character the face lacks is drawn as a plain look-alike from a fixed table ("→" as "->"),
// else as the face's "?". No operation fails on any text.
//
// Thread safety: Fonts() loads both faces once under a one-time guard; afterwards the faces
// are only read, by any number of renderings at once.
//
// Example:
//   const PdfFont& regular = Fonts().regular;
//   page += regular.Hex("Sales ▲ 12%");      // "<0036...>"
//   double w = regular.Width("Sales", 9);    // points
#pragma once

#include <absl/container/flat_hash_map.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ks::docs::pdf {

class PdfFont {
 public:
  std::string name;                                 // "Figtree-Regular" or "Figtree-Bold"
  std::string data;                                 // the whole TrueType file, unchanged
  absl::flat_hash_map<char32_t, uint16_t> gid;      // character to glyph
  absl::flat_hash_map<uint16_t, char32_t> to_rune;  // glyph to the first character using it
  std::map<uint16_t, int> widths;  // glyph to advance in thousandths of the em, ascending
  uint16_t missing = 0;            // the glyph drawn for what cannot be shown: "?", else 0
  int ascent = 0;                  // thousandths of the em
  int descent = 0;                 // negative
  int cap_height = 0;
  std::array<int, 4> bbox{};  // least x, least y, greatest x, greatest y

  // The glyphs of `s`, character by character: the face's own glyph, else the glyphs of the
  // character's plain replacement (0 for one the face lacks), else `missing`.
  std::vector<uint16_t> Glyphs(std::string_view s) const;
  // "<" and four upper-case hex digits per glyph, then ">"; "<>" for the empty text.
  std::string Hex(std::string_view s) const;
  // Advance width of `s` in points at `size` points.
  double Width(std::string_view s, double size) const;
  // Bodies of the face's five objects, to be numbered base to base + 4: composite font,
  // descendant font, font descriptor, font program (zlib-compressed), character map.
  // Worked out afresh on every call.
  std::array<std::string, 5> Objects(int base) const;
};

// Reads one TrueType file. Throws ks::Internal "boards: the embedded font cannot be read: ..."
// when the file does not parse; the faces are part of the program, so that is a faulty build.
PdfFont LoadFont(std::string_view name, std::string_view data);

struct FontPair {
  PdfFont regular;
  PdfFont bold;
};
// Both embedded faces, loaded on the first call; the same objects on every later call.
const FontPair& Fonts();

// The plain text drawn for a character the face lacks, or nullptr when the character has no
// replacement. Consulted only after the face's own map.
const std::string* PdfSubstitute(char32_t c);

}  // namespace ks::docs::pdf
