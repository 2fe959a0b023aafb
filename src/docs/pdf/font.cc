/*
 * Loads the embedded TrueType faces with FreeType and turns text into glyph numbers for PDF. Fonts
 * loads both faces on first use through LoadFont, which fills a PdfFont with glyph numbers, widths
 * and metrics in thousandths of the type size. Hex and Width both go through Glyphs, so text is
 * measured with the same substitutions it is written with. Objects then writes a face as PDF
 * objects whose codes are the glyph numbers themselves, which is why the font program goes in with
 * its numbering unchanged.
 */
#include "docs/pdf/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_ADVANCES_H
#include <absl/strings/str_cat.h>
#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>
#include <zlib.h>

#include <cmath>
#include <memory>
#include <mutex>

#include "base/embedded.h"
#include "base/errors.h"
#include "base/text.h"

namespace ks::docs::pdf {
namespace {

// Every code point up to here is looked up when a face is loaded, and these few beyond it.
constexpr char32_t kLastLookedUp = 0x21FF;
constexpr std::array<char32_t, 4> kAlsoLookedUp = {0x20B9, 0x25B2, 0x25BC, 0x2212};
constexpr std::string_view kFontPrefix = "KSFIGT+";
// The most pairs a CMap allows in one bfchar block.
constexpr size_t kPairsPerBlock = 100;

struct LibraryDeleter {
  void operator()(FT_Library lib) const { FT_Done_FreeType(lib); }
};
struct FaceDeleter {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using LibraryPtr = std::unique_ptr<std::remove_pointer_t<FT_Library>, LibraryDeleter>;
using FacePtr = std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceDeleter>;

// FT_Error_String gives null unless FreeType was built with its error texts, so the number stands
// in.
[[noreturn]] void Unreadable(FT_Error error) {
  const char* message = FT_Error_String(error);
  throw Internal(absl::StrCat("boards: the embedded font cannot be read: ",
                              message != nullptr ? message : absl::StrCat("error ", error)));
}

// Rounds correctly only for units of zero or more, as the cast cuts towards zero: -250.4 would
// give -249.
int Rounded(double units, double scale) { return static_cast<int>(units * scale + 0.5); }

void ReadGlyphs(FT_Face face, double scale, PdfFont& font) {
  auto look_up = [&](char32_t c) {
    const FT_UInt glyph = FT_Get_Char_Index(face, c);
    // Glyph 0 is the face's missing glyph; leaving it out of gid is what lets Glyphs try a
    // substitute.
    if (glyph == 0) return;
    const auto g = static_cast<uint16_t>(glyph);
    font.gid[c] = g;
    // Where characters share a glyph the first one looked up stays, so a space sharing its glyph
    // with U+00A0 is still copied out as a space.
    font.to_rune.try_emplace(g, c);
    FT_Fixed advance = 0;
    if (FT_Get_Advance(face, glyph, FT_LOAD_NO_SCALE, &advance) == 0) {
      font.widths[g] = Rounded(static_cast<double>(advance), scale);
    }
  };
  for (char32_t c = 0x20; c <= kLastLookedUp; ++c) look_up(c);
  for (char32_t c : kAlsoLookedUp) look_up(c);
}

void ReadMetrics(FT_Face face, double scale, PdfFont& font) {
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 != nullptr) {
    font.ascent = Rounded(face->ascender, scale);
    // The descender is normally negative, so it is made positive for Rounded and then negated
    // again.
    font.descent = -Rounded(-face->descender, scale);
    font.cap_height = Rounded(os2->sCapHeight, scale);
  }
  font.bbox = {static_cast<int>(face->bbox.xMin * scale), static_cast<int>(face->bbox.yMin * scale),
               static_cast<int>(face->bbox.xMax * scale),
               static_cast<int>(face->bbox.yMax * scale)};
  if (font.cap_height == 0) font.cap_height = 700;
}

std::string Compressed(std::string_view data) {
  // compressBound is the worst case, so the output always fits; compress2 then sets size to the
  // length used.
  uLongf size = compressBound(data.size());
  std::string out(size, '\0');
  const int rc =
      compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                reinterpret_cast<const Bytef*>(data.data()), data.size(), Z_DEFAULT_COMPRESSION);
  if (rc != Z_OK) throw Internal(absl::StrCat("boards: compressing the font program failed: ", rc));
  out.resize(size);
  return out;
}

// Lets a viewer turn glyph numbers back into characters for search and copying.
std::string CharacterMap(const PdfFont& font) {
  std::vector<std::string> pairs;
  for (const auto& [glyph, width] : font.widths) {
    auto rune = font.to_rune.find(glyph);
    if (rune == font.to_rune.end()) continue;
    // Four digits are enough because the characters looked up all lie below U+10000.
    pairs.push_back(absl::StrFormat("<%04X> <%04X>", glyph, static_cast<uint32_t>(rune->second)));
  }
  std::string map =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  for (size_t start = 0; start < pairs.size(); start += kPairsPerBlock) {
    const size_t end = std::min(pairs.size(), start + kPairsPerBlock);
    const std::vector<std::string> block(pairs.begin() + start, pairs.begin() + end);
    absl::StrAppendFormat(&map, "%d beginbfchar\n%s\nendbfchar\n", end - start,
                          absl::StrJoin(block, "\n"));
  }
  map += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  return map;
}

}  // namespace

// The table is never destroyed, so the pointer stays valid; null means there is no substitute.
const std::string* PdfSubstitute(char32_t c) {
  static const auto* const kTable = new absl::flat_hash_map<char32_t, std::string>{
      {0x2192, "->"}, {0x2190, "<-"}, {0x2265, ">="}, {0x2264, "<="}, {0x2212, "-"},
      {0x25B2, "↑"},  {0x25BC, "↓"},  {0x202F, " "},  {0x2009, " "},  {0x00A0, " "},
      {0x000A, " "},  {0x000D, " "},  {0x0009, " "},
  };
  auto it = kTable->find(c);
  return it == kTable->end() ? nullptr : &it->second;
}

PdfFont LoadFont(std::string_view name, std::string_view data) {
  FT_Library raw_library = nullptr;
  if (FT_Error error = FT_Init_FreeType(&raw_library)) Unreadable(error);
  // Owned at once, because Unreadable throws. The face is declared later and so is released before
  // the library it belongs to.
  LibraryPtr library(raw_library);
  FT_Face raw_face = nullptr;
  if (FT_Error error =
          FT_New_Memory_Face(library.get(), reinterpret_cast<const FT_Byte*>(data.data()),
                             static_cast<FT_Long>(data.size()), 0, &raw_face)) {
    Unreadable(error);
  }
  FacePtr face(raw_face);
  if (face->units_per_EM == 0) Unreadable(FT_Err_Invalid_File_Format);

  PdfFont font;
  font.name = std::string(name);
  // FreeType reads the face from data without copying it, so data must last until the face is
  // released; this copy is for Objects.
  font.data = std::string(data);
  // Brings font units to thousandths: with 2048 units per em an advance of 1024 becomes 500.
  const double scale = 1000.0 / face->units_per_EM;
  ReadGlyphs(face.get(), scale, font);
  auto question = font.gid.find(U'?');
  font.missing = question == font.gid.end() ? 0 : question->second;
  ReadMetrics(face.get(), scale, font);
  return font;
}

const FontPair& Fonts() {
  // Built once, even with several threads calling; if loading throws, the next call tries again.
  static const FontPair* const kFonts = [] {
    auto face = [](std::string_view name) {
      const std::string path = "fonts/" + std::string(name) + ".ttf";
      std::optional<std::string_view> data = Embedded(path);
      if (!data)
        throw Internal(absl::StrCat("boards: the embedded font cannot be read: no ", path));
      return LoadFont(name, *data);
    };
    PdfFont regular = face("Figtree-Regular");
    return new FontPair{std::move(regular), face("Figtree-Bold")};
  }();
  return *kFonts;
}

std::vector<uint16_t> PdfFont::Glyphs(std::string_view s) const {
  std::vector<uint16_t> glyphs;
  glyphs.reserve(s.size());
  for (size_t at = 0; at < s.size();) {
    size_t size = 0;
    const char32_t c = DecodeRune(s.substr(at), &size);
    at += size;
    // The face's own glyph goes first. Otherwise a right arrow becomes the two glyphs of "->"; a
    // substitute character the face lacks becomes glyph 0, not the question mark.
    if (auto own = gid.find(c); own != gid.end()) {
      glyphs.push_back(own->second);
    } else if (const std::string* plain = PdfSubstitute(c)) {
      for (size_t p = 0; p < plain->size();) {
        size_t n = 0;
        auto replaced = gid.find(DecodeRune(std::string_view(*plain).substr(p), &n));
        p += n;
        glyphs.push_back(replaced == gid.end() ? 0 : replaced->second);
      }
    } else {
      glyphs.push_back(missing);
    }
  }
  return glyphs;
}

std::string PdfFont::Hex(std::string_view s) const {
  std::string out = "<";
  for (uint16_t glyph : Glyphs(s)) absl::StrAppendFormat(&out, "%04X", glyph);
  out += '>';
  return out;
}

// Widths of 600 and 500 at size 8 give 1100 * 8 / 1000 = 8.8. No kerning is applied, and a glyph
// without a width adds nothing.
double PdfFont::Width(std::string_view s, double size) const {
  int64_t total = 0;
  for (uint16_t glyph : Glyphs(s)) {
    if (auto it = widths.find(glyph); it != widths.end()) total += it->second;
  }
  return static_cast<double>(total) * size / 1000;
}

// The caller must number the five objects in this order from base, as they refer to each other:
// with base 10, the descendant font is 11, its descriptor 12, the font program 13 and the
// character map 14.
std::array<std::string, 5> PdfFont::Objects(int base) const {
  const std::string base_font = std::string(kFontPrefix) + name;
  std::vector<std::string> width_list;
  for (const auto& [glyph, width] : widths)
    width_list.push_back(absl::StrFormat("%d [%d]", glyph, width));
  const std::string program = Compressed(data);
  const std::string map = CharacterMap(*this);
  return {
      absl::StrFormat("<< /Type /Font /Subtype /Type0 /BaseFont /%s /Encoding /Identity-H "
                      "/DescendantFonts [%d 0 R] /ToUnicode %d 0 R >>",
                      base_font, base + 1, base + 4),
      absl::StrFormat("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /%s /CIDSystemInfo << "
                      "/Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor %d "
                      "0 R /DW 500 /W [%s] /CIDToGIDMap /Identity >>",
                      base_font, base + 2, absl::StrJoin(width_list, " ")),
      absl::StrFormat("<< /Type /FontDescriptor /FontName /%s /Flags 32 /FontBBox [%d %d %d %d] "
                      "/ItalicAngle 0 /Ascent %d /Descent %d /CapHeight %d /StemV 80 /FontFile2 "
                      "%d 0 R >>",
                      base_font, bbox[0], bbox[1], bbox[2], bbox[3], ascent, descent, cap_height,
                      base + 3),
      absl::StrFormat("<< /Length %d /Length1 %d /Filter /FlateDecode >>\nstream\n%s\nendstream",
                      program.size(), data.size(), program),
      absl::StrFormat("<< /Length %d >>\nstream\n%sendstream", map.size(), map),
  };
}

}  // namespace ks::docs::pdf
