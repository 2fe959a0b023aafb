/*
 * Lays out small report documents with ReportPages() and reads the pages back as texts and
 * rectangles to check order, position and page breaks. Most tests start from Brief(), add the one
 * feature under test and look at the page it lands on: the cover at index 0, then the findings,
 * then the closing page. Expected heights are spelled out as sums, so a changed distance can be
 * traced to its part of the layout.
 */
#include "docs/pdf/report.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/time.h"
#include "docs/pdf/text_layout.h"
#include "page_reader.h"

namespace ks::docs::pdf {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::Not;
using testing_page::Rects;
using testing_page::Texts;
using testing_page::TextsOnly;

// A fixed zone keeps the printed date at 14 March 2025 wherever the tests run.
const absl::TimeZone kBriefZone = absl::UTCTimeZone();

ReportDoc Brief() {
  return {.title = "Quarterly review", .generated = *ParseRFC3339("2025-03-14T10:00:00Z")};
}

// Returns the first text that matches in full. Wrapped text is drawn as one text per line, so a
// phrase broken across two lines is not found.
std::optional<testing_page::DrawnText> Find(const Page& page, std::string_view text) {
  for (const auto& t : Texts(page)) {
    if (t.text == text) return t;
  }
  return std::nullopt;
}

// Goes through the JSON reader, so the value has the form of one that was stored.
boards::TileValue Worked(std::string headline) {
  return boards::TileValueFromJson(
      nlohmann::json{{"status", "ok"}, {"headline", headline}, {"value_text", "42"}}.dump());
}

TEST(ReportPages, BareBriefIsOneCoverPage) {
  const auto pages = ReportPages(Brief(), kBriefZone);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].w, 595);
  EXPECT_EQ(pages[0].h, 842);
  // ElementsAre also pins the drawing order: the page number comes first. With no reader or author
  // set, the byline is the date alone.
  EXPECT_THAT(TextsOnly(pages[0]),
              ElementsAre("1", "KESTRANE", "Quarterly review", "14 March 2025"));
  EXPECT_EQ(Rects(pages[0])[1].h, 8);  // the accent band
  EXPECT_THAT(ReportPDF(Brief(), kBriefZone), testing::StartsWith("%PDF-1.4"));
}

TEST(ReportPages, BylineJoinsItsParts) {
  ReportDoc doc = Brief();
  doc.prepared_for = "the board";
  doc.prepared_by = "the finance team";
  EXPECT_THAT(TextsOnly(ReportPages(doc, kBriefZone)[0]),
              Contains("Prepared for the board \u00B7 by the finance team \u00B7 14 March 2025"));
}

TEST(ReportPages, LongTitleKeepsThreeLinesAndTheSubtitleFollows) {
  ReportDoc doc = Brief();
  doc.title =
      "A very long brief title that keeps on going far past the width of the page, line after "
      "line after line, until it would need a fourth line to be shown whole";
  doc.subtitle = "Sub";
  const Page page = ReportPages(doc, kBriefZone)[0];
  const auto texts = Texts(page);
  // "1", the product, three title lines, the subtitle.
  EXPECT_EQ(texts[4].y, 134 + 64);
  EXPECT_EQ(texts[5].text, "Sub");
  EXPECT_EQ(texts[5].y, 234);
}

TEST(ReportPages, CoverFiguresAtMostFourAndTheSummaryBelow) {
  const struct {
    size_t figures;
    size_t cells;
    double summary_y;  // title of one line: figures start at 134 + 32 + 4 + 34 = 204
  } cases[] = {{0, 0, 204}, {1, 1, 204 + 86 + 16}, {3, 3, 204 + 172 + 16}, {5, 4, 204 + 172 + 16}};
  // Figures stand two to a row and a row takes 86. Three figures fill two rows, so the summary
  // starts at 204 + 172 + 16 = 392; five are cut to four and end at the same height. Without
  // figures the 16 gap goes too.
  for (const auto& c : cases) {
    ReportDoc doc = Brief();
    doc.summary = "Sales grew.";
    for (size_t i = 0; i < c.figures; ++i) {
      doc.cover.push_back({"L" + std::to_string(i), "V", i == 0 ? "+1%" : "", "up"});
    }
    const Page page = ReportPages(doc, kBriefZone)[0];
    size_t panels = 0;
    // The width of 249.5 tells the figure panels from the other filled rectangles on the cover.
    for (const auto& rect : Rects(page)) panels += rect.fill && rect.w == 249.5;
    EXPECT_EQ(panels, c.cells) << c.figures;
    const auto in_short = Find(page, "In short");
    ASSERT_TRUE(in_short);
    EXPECT_EQ(in_short->y, c.summary_y) << c.figures;
  }
}

TEST(ReportPages, SummaryStopsAtTheFoot) {
  ReportDoc doc = Brief();
  std::string paragraph;
  for (int i = 0; i < 200; ++i) paragraph += "word ";
  // Four paragraphs of twelve lines would need 48 lines, more than the cover can hold.
  doc.summary = paragraph + "\n" + paragraph + "\n" + paragraph + "\n" + paragraph;
  doc.pages.push_back({.title = "Next", .findings = {{.title = "F"}}});
  const auto pages = ReportPages(doc, kBriefZone);
  ASSERT_EQ(pages.size(), 2u);
  double lowest = 0;
  size_t lines = 0;
  for (const auto& text : Texts(pages[0])) {
    // Size 10.5 picks out the summary's lines; the comma puts both updates under the condition.
    if (text.size == 10.5) lowest = std::max(lowest, text.y), ++lines;
  }
  EXPECT_LE(lowest, 772);
  EXPECT_LT(lines, 48u);  // neither every paragraph's twelve lines nor a second page of them
  EXPECT_THAT(TextsOnly(pages[1]), Contains("2"));
}

TEST(ReportPages, FindingsTwoToAPage) {
  ReportDoc doc = Brief();
  doc.pages.push_back(
      {.title = "Sales", .findings = {{.title = "A"}, {.title = "B"}, {.title = "C"}}});
  doc.pages.push_back({.title = "Nothing here"});
  doc.pages.push_back({.title = "", .findings = {{.title = "D"}}});
  const auto pages = ReportPages(doc, kBriefZone);
  // One cover, two pages for the three findings of "Sales", none for the page without findings,
  // and one for "D".
  ASSERT_EQ(pages.size(), 4u);
  EXPECT_THAT(TextsOnly(pages[1]),
              ElementsAre("Quarterly review", "Kestrane", "Sales", "2", "A", "", "B", ""));
  const auto c = Find(pages[2], "C");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->y, 100 + 14);  // the upper slot
  EXPECT_THAT(TextsOnly(pages[2]), Contains("Sales"));
  // A page without a title has no running header, but its number.
  EXPECT_THAT(TextsOnly(pages[3]), ElementsAre("4", "D", ""));
}

TEST(ReportPages, FindingShowsItsErrorOnlyWithoutAValue) {
  ReportDoc doc = Brief();
  ReportFinding failed{
      .title = "Returns", .source = "Log", .kind = "number", .error = "not loaded"};
  // Copied with its error still set, so the count of 1 below shows that a value suppresses the
  // message.
  ReportFinding worked = failed;
  worked.value = Worked("Returns are low.");
  doc.pages.push_back({.title = "P", .findings = {failed, worked}});
  const auto texts = TextsOnly(ReportPages(doc, kBriefZone)[1]);
  EXPECT_THAT(texts, Contains("Could not be worked out: not loaded"));
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Could not be worked out: not loaded"), 1);
  EXPECT_THAT(texts, Contains("Returns are low."));
  EXPECT_THAT(texts, Contains("42"));  // the value drawn as figures
}

TEST(ReportPages, BlankKindDrawsAsAChart) {
  ReportDoc doc = Brief();
  boards::TileValue value = Worked("h");
  // The category label reaches the page only through the chart, so finding "North" proves that a
  // kind made of blanks still draws one.
  value.chart = {{"type", "bars"}, {"categories", {"North"}}, {"series", {{{"values", {5}}}}}};
  doc.pages.push_back({.title = "P", .findings = {{.title = "T", .kind = "  ", .value = value}}});
  EXPECT_THAT(TextsOnly(ReportPages(doc, kBriefZone)[1]), Contains("North"));
}

TEST(ReportPages, ClosingPage) {
  ReportDoc doc = Brief();
  doc.fingerprint = "abc";
  auto pages = ReportPages(doc, kBriefZone);
  ASSERT_EQ(pages.size(), 2u);
  const auto line = Find(pages[1], "Fingerprint of these figures: abc");
  ASSERT_TRUE(line);
  // The line sits 10 below the start of the text at 108. Each one-line paragraph of how_made
  // pushes it down by 13 + 7 = 20, so two of them put it at 108 + 40 + 10 = 158 further on.
  EXPECT_EQ(line->y, 118);

  doc.how_made = {"From the ledger.", "In rupees."};
  pages = ReportPages(doc, kBriefZone);
  EXPECT_THAT(TextsOnly(pages[1]), Contains("How this was made"));
  EXPECT_EQ(Find(pages[1], "In rupees.")->y, 108 + 13 + 7);
  EXPECT_EQ(Find(pages[1], "Fingerprint of these figures: abc")->y, 108 + 40 + 10);
}

}  // namespace
}  // namespace ks::docs::pdf
