/*
 * Checks the two embedded faces, regular and bold, from their parsed tables to the PDF objects and
 * glyph strings made from them. The parameterised tests run once per face and compare the
 * character map, its reverse, the widths and the metrics with fixed expectations, then unpack what
 * Objects() writes to prove that it still carries the same data. The plain tests cover how Hex()
 * and Width() treat characters the faces lack, that Fonts() hands out one shared object, and how
 * LoadFont() fails on bad bytes.
 */
#include "docs/pdf/font.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <regex>

#include "base/embedded.h"
#include "base/errors.h"
#include "base/text.h"

namespace ks::docs::pdf {
namespace {

// The characters both faces must map, each to a glyph of its own.
std::vector<char32_t> MappedCharacters() {
  // The total of 218 used throughout the tests comes from here: 95 characters from 0x20 to 0x7E,
  // 95 from 0xA0 to 0xFF without the soft hyphen, and 28 listed singly.
  std::vector<char32_t> out;
  for (char32_t c = 0x20; c <= 0x7E; ++c) out.push_back(c);
  for (char32_t c = 0xA0; c <= 0xFF; ++c) {
    if (c != 0xAD) out.push_back(c);
  }
  for (char32_t c : {0x152,  0x153,  0x160,  0x161,  0x178,  0x17D,  0x17E,  0x2C6,  0x2DC,  0x2013,
                     0x2014, 0x2018, 0x2019, 0x201A, 0x201C, 0x201D, 0x201E, 0x2020, 0x2022, 0x2026,
                     0x2039, 0x203A, 0x20AC, 0x20B9, 0x2122, 0x2191, 0x2193, 0x2212}) {
    out.push_back(c);
  }
  return out;
}

struct FaceCase {
  const char* name;
  size_t file_size;
  std::array<int, 4> bbox;
};
// GoogleTest finds this overload by argument-dependent lookup and names the face in failure
// messages; without it the parameter would be printed as raw bytes.
void PrintTo(const FaceCase& face, std::ostream* os) { *os << face.name; }

class FaceTest : public testing::TestWithParam<FaceCase> {
 protected:
  const PdfFont& Face() const {
    // A name other than "Figtree-Bold" selects the regular face, so a third case added to the
    // suite would need a branch here.
    return std::string_view(GetParam().name) == "Figtree-Bold" ? Fonts().bold : Fonts().regular;
  }
};

TEST_P(FaceTest, MapsEachCharacterToAGlyphOfItsOwn) {
  const PdfFont& font = Face();
  const std::vector<char32_t> mapped = MappedCharacters();
  ASSERT_EQ(mapped.size(), 218u);
  // A set drops repeats, so its size reaches 218 only if no two characters share a glyph.
  std::set<uint16_t> glyphs;
  for (char32_t c : mapped) {
    auto it = font.gid.find(c);
    // Must stop the test on failure, because the next line dereferences the iterator.
    ASSERT_NE(it, font.gid.end()) << "U+" << std::hex << static_cast<uint32_t>(c);
    glyphs.insert(it->second);
    EXPECT_EQ(font.to_rune.at(it->second), c);
    EXPECT_GT(font.widths.at(it->second), 0);
  }
  EXPECT_EQ(glyphs.size(), 218u);
  EXPECT_EQ(font.gid.size(), 218u);
  // Each of the 218 distinct glyphs was found in the widths above, so this size also rules out a
  // width for a glyph outside the map.
  EXPECT_EQ(font.widths.size(), 218u);
  // Outside the cut set: the soft hyphen, U+0100 and the arrow the table replaces.
  for (char32_t c : {0xAD, 0x100, 0x2192}) EXPECT_FALSE(font.gid.contains(c));
}

TEST_P(FaceTest, ReadsMetricsAndBox) {
  const PdfFont& font = Face();
  EXPECT_EQ(font.name, GetParam().name);
  EXPECT_EQ(font.data.size(), GetParam().file_size);
  EXPECT_EQ(font.missing, font.gid.at(U'?'));
  EXPECT_EQ(font.ascent, 950);
  EXPECT_EQ(font.descent, -250);
  EXPECT_EQ(font.cap_height, 700);
  EXPECT_EQ(font.bbox, GetParam().bbox);
}

TEST_P(FaceTest, DescribesItselfInFiveObjects) {
  const PdfFont& font = Face();
  // The argument is the number of the first object. The five then run from 3 to 7: font,
  // descendant font, descriptor, font program and character map, which is why the references below
  // read 4 0 R to 7 0 R.
  const auto objects = font.Objects(3);
  const std::string base_font = std::string("/KSFIGT+") + GetParam().name;
  EXPECT_EQ(objects[0], "<< /Type /Font /Subtype /Type0 /BaseFont " + base_font +
                            " /Encoding /Identity-H /DescendantFonts [4 0 R] /ToUnicode 7 0 R >>");
  EXPECT_THAT(objects[1],
              testing::StartsWith("<< /Type /Font /Subtype /CIDFontType2 /BaseFont " + base_font));
  EXPECT_THAT(objects[1], testing::HasSubstr("/FontDescriptor 5 0 R /DW 500 /W ["));
  EXPECT_THAT(objects[1], testing::EndsWith("] /CIDToGIDMap /Identity >>"));
  const auto& box = GetParam().bbox;
  EXPECT_THAT(objects[2], testing::HasSubstr(absl::StrFormat(
                              "/FontBBox [%d %d %d %d] /ItalicAngle 0 /Ascent 950 /Descent -250 "
                              "/CapHeight 700 /StemV 80 /FontFile2 6 0 R >>",
                              box[0], box[1], box[2], box[3])));

  // The program unpacks to the whole file.
  const std::string& program = objects[3];
  const std::string head =
      absl::StrFormat("/Length1 %d /Filter /FlateDecode >>\nstream\n", GetParam().file_size);
  const size_t start = program.find(head);
  ASSERT_NE(start, std::string::npos);
  // The 10 bytes taken off the end are the line feed and the nine letters of "endstream", so what
  // is left is just the compressed data.
  const std::string packed =
      program.substr(start + head.size(), program.size() - start - head.size() - 10);
  ASSERT_THAT(program, testing::EndsWith("\nendstream"));
  // The 16 spare bytes let a slightly longer result unpack, so it shows up as a mismatch below. A
  // buffer of the exact size would turn it into a zlib buffer error.
  std::string unpacked(font.data.size() + 16, '\0');
  // Goes in as the room available and comes back as the number of bytes written, to which the
  // buffer is then cut.
  uLongf size = unpacked.size();
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(unpacked.data()), &size,
                       reinterpret_cast<const Bytef*>(packed.data()), packed.size()),
            Z_OK);
  unpacked.resize(size);
  EXPECT_EQ(unpacked, font.data);
  EXPECT_THAT(program, testing::StartsWith(absl::StrFormat("<< /Length %d ", packed.size())));
}

TEST_P(FaceTest, CharacterMapGivesEveryGlyphBackItsCharacter) {
  const PdfFont& font = Face();
  const std::string map = font.Objects(3)[4];
  // The 218 pairs are written in blocks of at most 100, so the map holds blocks of 100, 100 and
  // 18.
  EXPECT_THAT(map, testing::HasSubstr("100 beginbfchar\n"));
  EXPECT_THAT(map, testing::HasSubstr("18 beginbfchar\n"));
  EXPECT_THAT(map,
              testing::EndsWith(
                  "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\nendstream"));
  // Four hex digits are enough for both sides, since the highest mapped character is U+2212.
  std::regex pair("<([0-9A-F]{4})> <([0-9A-F]{4})>");
  size_t pairs = 0;
  for (auto it = std::sregex_iterator(map.begin(), map.end(), pair); it != std::sregex_iterator();
       ++it) {
    const auto glyph = static_cast<uint16_t>(std::stoul((*it)[1].str(), nullptr, 16));
    const auto rune = static_cast<char32_t>(std::stoul((*it)[2].str(), nullptr, 16));
    if (glyph == 0 && rune == 0xFFFF) continue;  // the code space range
    EXPECT_EQ(font.gid.at(rune), glyph);
    ++pairs;
  }
  EXPECT_EQ(pairs, 218u);
  // Skips the 7 bytes of "stream" and its line feed. Here 9 bytes come off the end, not 10 as for
  // the font program, so the line feed before "endstream" counts towards /Length.
  const size_t body = map.find("stream\n") + 7;
  EXPECT_THAT(map, testing::StartsWith(absl::StrFormat("<< /Length %d >>", map.size() - body - 9)));
}

// The last argument names each instance. Dropping the 8 characters of "Figtree-" leaves "Regular"
// and "Bold", as GoogleTest does not accept a hyphen in a test name.
INSTANTIATE_TEST_SUITE_P(
    BothFaces, FaceTest,
    testing::Values(FaceCase{"Figtree-Regular", 17356, {-173, -220, 1100, 917}},
                    FaceCase{"Figtree-Bold", 17316, {-179, -220, 1100, 949}}),
    [](const auto& info) { return std::string(info.param.name).substr(8); });

TEST(PdfFont, TextBecomesGlyphsWithPlainStandIns) {
  struct Case {
    const char* text;
    const char* drawn_as;
  };
  const Case cases[] = {
      {"\u25B2 12%", "\u2191 12%"},  // black triangle as the face's arrow
      {"\u25BC", "\u2193"},          // and the one pointing down
      {"a \u2192 b", "a -> b"},      // rightwards arrow
      {"a \u2190 b", "a <- b"},
      {"x \u2265 1 \u2264 2", "x >= 1 <= 2"},
      {"a\tb\nc\rd", "a b c d"},       // tab, line feed, carriage return as blanks
      {"1\u202F000\u2009", "1 000 "},  // narrow and thin spaces
      {"co\u00ADop", "co?op"},         // soft hyphen
      {"\u0100\u0151", "??"},          // Latin Extended-A outside the cut
      {"\u0416\u4E2D", "??"},          // Cyrillic, Chinese
      {"\U0001F600!", "?!"},           // emoji
      {"\x01", "?"},                   // control character
      {"\xFF", "?"},                   // invalid byte
      {"", ""},
  };
  for (const PdfFont* font : {&Fonts().regular, &Fonts().bold}) {
    for (const Case& c : cases) {
      // Both sides pass through the same font, so the rows need no glyph numbers. The width is
      // compared too because Width() has to make the same replacements as Hex(), or text would be
      // measured differently from how it is drawn.
      EXPECT_EQ(font->Hex(c.text), font->Hex(c.drawn_as)) << font->name << ": " << c.text;
      EXPECT_DOUBLE_EQ(font->Width(c.text, 9), font->Width(c.drawn_as, 9)) << c.text;
    }
  }
}

TEST(PdfFont, OwnGlyphsWinOverTheTable) {
  const PdfFont& font = Fonts().regular;
  // The minus sign and the no-break space have glyphs of their own in the face.
  EXPECT_NE(font.Hex("\u2212"), font.Hex("-"));
  EXPECT_NE(font.Hex("\u00A0"), font.Hex(" "));
  EXPECT_EQ(font.Hex("\u2212"), absl::StrFormat("<%04X>", font.gid.at(0x2212)));
}

TEST(PdfFont, HexAndWidthOfPlainText) {
  const PdfFont& font = Fonts().regular;
  EXPECT_EQ(font.Hex(""), "<>");
  EXPECT_EQ(font.Width("", 12), 0);
  EXPECT_EQ(font.Hex("A?"), absl::StrFormat("<%04X%04X>", font.gid.at(U'A'), font.missing));
  const int a = font.widths.at(font.gid.at(U'A'));
  const int b = font.widths.at(font.gid.at(U'B'));
  // Widths are in thousandths of the font size: glyphs of 600 and 650 at size 10 would give 12.5.
  EXPECT_DOUBLE_EQ(font.Width("AB", 10), (a + b) * 10 / 1000.0);
  // Bold is wider than regular for the same text.
  EXPECT_GT(Fonts().bold.Width("Revenue", 10), font.Width("Revenue", 10));
}

TEST(PdfFont, FontsAreLoadedOnce) {
  EXPECT_EQ(&Fonts(), &Fonts());
  EXPECT_EQ(Fonts().regular.name, "Figtree-Regular");
  EXPECT_EQ(Fonts().bold.name, "Figtree-Bold");
  EXPECT_EQ(Fonts().regular.data, *Embedded("fonts/Figtree-Regular.ttf"));
}

TEST(LoadFont, RefusesAFileThatIsNotAFont) {
  try {
    LoadFont("Broken", "not a font at all");
    // Reached only when LoadFont() returns normally. An exception of another type passes the
    // handler and fails the test as well.
    FAIL() << "no error";
  } catch (const Internal& e) {
    EXPECT_THAT(e.what(), testing::StartsWith("boards: the embedded font cannot be read: "));
  }
}

}  // namespace
}  // namespace ks::docs::pdf
