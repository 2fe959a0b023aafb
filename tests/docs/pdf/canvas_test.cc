/*
 * Pins the lowest layer of the PDF writer to exact output: number formatting, the operators a Page
 * emits, text fitting and wrapping, brand colours and the assembled file. Callers give positions
 * measured down from the top of the page, and Page turns them into PDF coordinates measured up
 * from the bottom. Its content string then becomes a stream in the file that Assemble builds.
 * Since whole strings and byte offsets are compared, a changed space or line end fails here.
 */
#include "docs/pdf/canvas.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "docs/pdf/assemble.h"
#include "docs/pdf/font.h"
#include "docs/pdf/text_layout.h"

namespace ks::docs::pdf {
namespace {

using testing::ElementsAre;

TEST(Num, WritesTwoDecimalsAtMostAndNeverMinusZero) {
  const struct {
    double in;
    const char* out;
  } cases[] = {
      {12, "12"},          {9.5, "9.5"},        {0.063, "0.06"},   {0.745, "0.75"},
      {-0.001, "0"},       {-0.004, "0"},       {-0.005, "-0.01"}, {0, "0"},
      {-0.0, "0"},         {541, "541"},        {842, "842"},      {100000, "100000"},
      {1e9, "1000000000"}, {-12.345, "-12.35"}, {0.125, "0.13"},   {1.005, "1"},
  };
  for (const auto& c : cases) EXPECT_EQ(Num(c.in), c.out) << c.in;
}

TEST(Page, OperationsWriteWholeLinesFlippedAboutThePageHeight) {
  const PdfFont& regular = Fonts().regular;
  const PdfFont& bold = Fonts().bold;
  // With a page height of 595, a text baseline at 54 becomes 541. A rectangle is given by its top
  // edge but PDF wants the bottom one, so y 20 with height 40 becomes 595 - 20 - 40 = 535. Fills
  // set their colour with rg and strokes with RG. An empty text still writes a complete text
  // operation.
  const struct {
    const char* name;
    std::function<void(Page&)> draw;
    std::string want;
  } cases[] = {
      {"white page", [](Page& p) { p.Rect(true, 0, 0, 842, 595, kWhite); },
       "1 1 1 rg\n0 0 842 595 re f\n"},
      {"stroked rect", [](Page& p) { p.Rect(false, 10, 20, 30, 40, kRule); },
       "0.8 0.86 0.85 RG\n10 535 30 40 re S\n"},
      {"colour", [](Page& p) { p.Color(false, kInk); }, "0.06 0.14 0.12 rg\n"},
      {"text", [](Page& p) { p.Text(false, "Hi", 36, 54, 9.5, kMuted); },
       "0.38 0.45 0.43 rg\nBT /F1 9.5 Tf 36 541 Td " + regular.Hex("Hi") + " Tj ET\n"},
      {"bold text", [](Page& p) { p.Text(true, "", 1, 1, 8, kInk); },
       "0.06 0.14 0.12 rg\nBT /F2 8 Tf 1 594 Td <> Tj ET\n"},
      {"text up", [](Page& p) { p.TextUp("Up", 10, 100, 7.5, kMuted); },
       "0.38 0.45 0.43 rg\nBT /F1 7.5 Tf 0 1 -1 0 10 495 Tm " + regular.Hex("Up") + " Tj ET\n"},
      {"line",
       [](Page& p) {
         p.LineTo({{36, 86}, {806, 86}, {806, 90}}, 0.8, kRule);
       },
       "0.8 0.86 0.85 RG\n0.8 w 36 509 m 806 509 l 806 505 l S\n"},
      {"line of one point",
       [](Page& p) {
         // A single point has no segment to stroke, so nothing is written, not even the colour.
         p.LineTo({{36, 86}}, 0.8, kRule);
       },
       ""},
      {"outlined triangle",
       [](Page& p) {
         // The h operator closes the outline before S strokes it. Without it the side from the
         // last point back to the first would be missing.
         p.Poly({{0, 0}, {10, 0}, {5, 5}}, false, 1.4, kInk);
       },
       "0.06 0.14 0.12 RG\n1.4 w 0 595 m 10 595 l 5 590 l h S\n"},
      {"filled polygon",
       [](Page& p) {
         // A filled shape writes no line width, so the 1.4 passed here leaves no trace in the
         // output. Two points are enough for a polygon; one is not.
         p.Poly({{0, 0}, {10, 0}}, true, 1.4, kSoft);
       },
       "0.71 0.78 0.76 rg\n0 595 m 10 595 l h f\n"},
      {"polygon of one point",
       [](Page& p) {
         p.Poly({{0, 0}}, true, 1, kSoft);
       },
       ""},
  };
  for (const auto& c : cases) {
    Page page;
    c.draw(page);
    EXPECT_EQ(page.Content(), c.want) << c.name;
  }
  // Right-aligned text ends at x.
  Page page;
  page.TextRight(true, "Page 1", 806, 577, 8, kMuted);
  // The start is x less the text's width in the bold face, the same face the text is drawn in. The
  // baseline is 595 - 577 = 18.
  EXPECT_THAT(page.Content(),
              testing::HasSubstr("BT /F2 8 Tf " + Num(806 - bold.Width("Page 1", 8)) + " 18 Td "));
}

TEST(Page, HeightFlipsAboutTheLandscapeHeightUnlessBothSidesAreSet) {
  EXPECT_EQ(Page().FlipHeight(), 595);
  EXPECT_EQ(Page(595, 842).FlipHeight(), 842);
  // One unset side discards the other as well: the page falls back to landscape instead of keeping
  // the 595 it was given as a width.
  EXPECT_EQ(Page(595, 0).FlipHeight(), 595);
}

TEST(Page, StrokedRectTakesTheLastLineWidth) {
  Page page;
  page.LineTo({{0, 0}, {1, 1}}, 0.8, kRule);
  page.Rect(false, 0, 0, 10, 10, kRule);
  // No width of its own: PDF keeps the 0.8 set by the line.
  EXPECT_EQ(page.Content(),
            "0.8 0.86 0.85 RG\n0.8 w 0 595 m 1 594 l S\n0.8 0.86 0.85 RG\n0 585 10 10 re S\n");
}

TEST(Fit, ShortensWithAnEllipsis) {
  // Limits are measured with TextWidth rather than typed in, so these checks hold whatever the
  // font's metrics are.
  const double abc = TextWidth("abc", false, 10);
  EXPECT_EQ(Fit("abc", false, 10, abc), "abc");    // exactly as wide as the limit
  EXPECT_EQ(Fit("abc", false, 10, 1), "a\u2026");  // never below one character
  EXPECT_EQ(Fit("", true, 10, 0), "");
  // A blank at the cut is dropped.
  const std::string cut = Fit("ab cd", false, 10, TextWidth("ab \u2026", false, 10));
  EXPECT_EQ(cut, "ab\u2026");
  // Characters, not bytes, are removed.
  EXPECT_EQ(Fit("\u20B9\u20B9\u20B9\u20B9", false, 10, TextWidth("\u20B9\u2026", false, 10)),
            "\u20B9\u2026");
  // The bold face is measured in bold.
  const double regular_width = TextWidth("Revenue by region", false, 12);
  EXPECT_EQ(Fit("Revenue by region", false, 12, regular_width), "Revenue by region");
  // The same words are wider in bold, so a limit that just fits the regular face forces a cut.
  EXPECT_NE(Fit("Revenue by region", true, 12, regular_width), "Revenue by region");
}

TEST(Wrap, BreaksAtWhiteSpaceUpToTheLineLimit) {
  // A limit of one_word + 1 admits one of these words but not two, while two_words fits the pair
  // exactly.
  const double one_word = TextWidth("alpha", false, 10);
  const double two_words = TextWidth("alpha beta", false, 10);
  const struct {
    const char* name;
    std::string text;
    int lines;
    double limit;
    std::vector<std::string> want;
  } cases[] = {
      {"blanks collapse", "  alpha \t\n beta  ", 3, two_words, {"alpha beta"}},
      {"one word a line",
       "alpha beta gamma delta",
       4,
       one_word + 1,
       {"alpha", "beta", "gamma", "delta"}},
      {"cut at the limit, no mark", "alpha beta gamma delta", 2, one_word + 1, {"alpha", "beta"}},
      {"over-wide word on the last line",
       "alpha incomprehensibilities",
       2,
       one_word + 1,
       {"alpha", Fit("incomprehensibilities", false, 10, one_word + 1)}},
      {"over-wide word stands alone",
       "incomprehensibilities alpha",
       3,
       one_word + 1,
       {"incomprehensibilities", "alpha"}},
      {"empty", "   ", 2, 100, {}},
  };
  // Text beyond the line limit is dropped without a mark, so the result does not show that
  // anything is missing. A word wider than the limit is shortened only on the last permitted line;
  // on an earlier line it stays whole and may run past the limit.
  for (const auto& c : cases) EXPECT_EQ(Wrap(c.text, c.lines, 10, c.limit), c.want) << c.name;
  EXPECT_THAT(Wrap("incomprehensibilities alpha", 3, 10, one_word + 1)[0],
              testing::Not(testing::HasSubstr("\u2026")));
}

TEST(BrandPrimary, DefaultBrandUsesTheDefaultTeal) {
  const Colour c = BrandPrimary();
  EXPECT_DOUBLE_EQ(c.r, 0.059);
  EXPECT_DOUBLE_EQ(c.g, 0.463);
  EXPECT_DOUBLE_EQ(c.b, 0.431);
  // Other tests compare drawn colours with Accent() itself, so its tie to the brand colour is
  // checked here, through the green component.
  EXPECT_DOUBLE_EQ(Accent().g, 0.463);
}

TEST(Assemble, OnePageFileHasFourteenObjectsAndAMatchingTable) {
  Page page;
  page.Text(false, "Hello", 36, 54, 9, kInk);
  const std::string file = Assemble({page});
  // Fifteen bytes: nine for the version line, then a percent sign, four bytes above 127 and a line
  // end. Such high bytes in a comment tell other programs to treat the file as binary.
  EXPECT_EQ(file.substr(0, 15), "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
  EXPECT_THAT(file, testing::HasSubstr("1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"));
  EXPECT_THAT(file,
              testing::HasSubstr("2 0 obj\n<< /Type /Pages /Kids [13 0 R] /Count 1 >>\nendobj\n"));
  EXPECT_THAT(file,
              testing::HasSubstr(
                  "13 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 842 595] /Resources << "
                  "/Font << /F1 3 0 R /F2 8 0 R >> >> /Contents 14 0 R >>\nendobj\n"));
  // Length counts the content's bytes. The content ends with its own line feed, so endstream can
  // follow it directly.
  EXPECT_THAT(file,
              testing::HasSubstr("14 0 obj\n<< /Length " + std::to_string(page.Content().size()) +
                                 " >>\nstream\n" + page.Content() + "endstream\nendobj\n"));
  EXPECT_THAT(file, testing::HasSubstr("/BaseFont /KSFIGT+Figtree-Regular /Encoding"));
  EXPECT_THAT(file, testing::HasSubstr("/BaseFont /KSFIGT+Figtree-Bold /Encoding"));
  EXPECT_THAT(file, testing::EndsWith("%%EOF\n"));

  // Every cross-reference entry points at its object's number.
  const size_t xref = file.rfind("xref\n0 15\n0000000000 65535 f \n");
  ASSERT_NE(xref, std::string::npos);
  EXPECT_THAT(file, testing::HasSubstr("trailer\n<< /Size 15 /Root 1 0 R >>\nstartxref\n" +
                                       std::to_string(xref) + "\n%%EOF\n"));
  for (int object = 1; object <= 14; ++object) {
    // The table's heading takes 5 + 5 bytes and the free entry 20, which gives 30. Entries are
    // exactly 20 bytes long and open with a ten-digit offset, so object 3 is found at xref + 70.
    const size_t entry = xref + 30 + 20 * (object - 1);
    const size_t offset = std::stoul(file.substr(entry, 10));
    EXPECT_EQ(file.substr(offset, std::to_string(object).size() + 6),
              std::to_string(object) + " 0 obj")
        << object;
  }
}

TEST(Assemble, PortraitPagesAndPagesWithOneSideUnset) {
  const std::string file = Assemble({Page(595, 842), Page(595, 0)});
  // Page objects start at 13 and take two numbers each, the page and then its content: 13 and 14
  // for the first, 15 and 16 for the second.
  EXPECT_THAT(file, testing::HasSubstr("/Kids [13 0 R 15 0 R] /Count 2"));
  EXPECT_THAT(file, testing::HasSubstr("/MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R "
                                       "/F2 8 0 R >> >> /Contents 14 0 R"));
  EXPECT_THAT(file, testing::HasSubstr("/MediaBox [0 0 842 595] /Resources << /Font << /F1 3 0 R "
                                       "/F2 8 0 R >> >> /Contents 16 0 R"));
  EXPECT_THAT(file, testing::HasSubstr("xref\n0 17\n"));
  // The same pages give the same bytes.
  EXPECT_EQ(file, Assemble({Page(595, 842), Page(595, 0)}));
}

}  // namespace
}  // namespace ks::docs::pdf
