// A board as an Office document: its pages, their titles, what each tile carries, the "How this
// was made" line and the formats refused.
#include "docs/office_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "docs/package_reader.h"
#include "errcodes/error.h"

namespace ks::docs {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The value goes through the same JSON reader as a stored tile, so a case can pass in broken or
// empty JSON and see what the document makes of it.
boards::TileView TileOf(std::string title, std::string kind, int64_t page,
                        std::string_view value_json = "", std::string error = "") {
  boards::TileView view;
  view.tile.title = std::move(title);
  view.tile.kind = std::move(kind);
  view.tile.page = page;
  view.tile.refresh_error = std::move(error);
  view.value = boards::TileValueFromJson(value_json);
  return view;
}

boards::BoardView BoardOf(std::string settings, std::vector<boards::TileView> tiles) {
  boards::BoardView view;
  view.board.name = "Sales";
  view.board.description = "All regions";
  view.board.settings = std::move(settings);
  view.tiles = std::move(tiles);
  return view;
}

// Reduces a document to its page titles, so that one comparison covers the number of pages, their
// order and their names.
std::vector<std::string> PageTitles(const Doc& doc) {
  std::vector<std::string> titles;
  for (const Page& page : doc.pages) titles.push_back(page.title);
  return titles;
}

// 1 January 2026, 00:00 UTC.
const absl::Time kNow = absl::FromUnixSeconds(1767225600);

TEST(BoardDoc, PagesAndTheirTitles) {
  struct Case {
    std::string settings;
    std::vector<int64_t> pages;  // one tile on each
    std::vector<std::string> titles;
  };
  // Pages come from the tiles, so tiles on 1 and 3 give two pages and the second keeps its own
  // number: "Sales (3)". Page 1 takes the board's name without a number, and page 0 is joined with
  // it. A name in the settings wins unless it is empty, and settings that are not JSON count as
  // none.
  const Case cases[] = {
      {"", {1, 3}, {"Sales", "Sales (3)"}},
      {R"({"pages":["Overview",""]})", {1, 2}, {"Overview", "Sales (2)"}},
      {"", {0, 1}, {"Sales"}},
      {"not json", {2}, {"Sales (2)"}},
      {"", {}, {}},
  };
  for (const Case& c : cases) {
    std::vector<boards::TileView> tiles;
    for (const int64_t page : c.pages) tiles.push_back(TileOf("t", "chart", page));
    // The remaining fields do not depend on the settings, so they are checked again for each case,
    // including the board without tiles.
    const Doc doc = BoardDoc(BoardOf(c.settings, tiles), "Ann", kNow, absl::UTCTimeZone());
    EXPECT_EQ(PageTitles(doc), c.titles) << c.settings;
    EXPECT_EQ(doc.title, "Sales");
    EXPECT_EQ(doc.subtitle, "All regions");
    EXPECT_EQ(doc.prepared_by, "Ann");
    EXPECT_EQ(doc.page_size, "A4");
  }
}

TEST(BoardDoc, WhatEachTileCarries) {
  const std::string bars =
      R"({"type":"bars","categories":["a"],"series":[{"name":"s","values":[1]}]})";
  const std::string tiles = R"({"type":"tiles","tiles":[{"label":"x","value":1}]})";
  const std::string table = R"({"columns":[{"name":"a","label":"A","role":"key"}],"rows":[["r"]]})";
  struct Case {
    std::string kind;
    std::string value;
    bool chart;
    bool table;
  };
  // The kind decides what is carried. A "number" tile takes a chart of type "tiles" but neither
  // bars nor a table. A "chart" tile prefers its chart and falls back to the table. A "table" tile
  // takes its table even when a chart is there. A value that cannot be read leaves both out.
  const Case cases[] = {
      {"number", R"({"status":"ok","chart":)" + tiles + "}", true, false},
      {"number", R"({"status":"ok","chart":)" + bars + ",\"table\":" + table + "}", false, false},
      {"chart", R"({"status":"ok","table":)" + table + "}", false, true},
      {"chart", R"({"status":"ok","chart":)" + bars + ",\"table\":" + table + "}", true, false},
      {"table", R"({"status":"ok","chart":)" + bars + ",\"table\":" + table + "}", false, true},
      {"chart", "{not json", false, false},
  };
  for (const Case& c : cases) {
    const Doc doc = BoardDoc(BoardOf("", {TileOf("t", c.kind, 1, c.value)}), "Ann", kNow);
    ASSERT_EQ(doc.pages.size(), 1u);
    // A tile with an unreadable value still has its finding; at() throws if it is gone, where an
    // index would read past the end.
    const Finding& finding = doc.pages[0].findings.at(0);
    EXPECT_EQ(finding.chart.has_value(), c.chart) << c.kind << " " << c.value;
    EXPECT_EQ(finding.table.has_value(), c.table) << c.kind << " " << c.value;
  }
}

TEST(BoardDoc, FailedTilesAndHowItWasMade) {
  // Both tiles have a refresh error, but only the second has a value with status "ok". That value
  // is still shown, while the first tile's headline gives way to the error text.
  boards::BoardView view =
      BoardOf("", {TileOf("a", "number", 1, R"({"headline":"old"})", "no such table"),
                   TileOf("b", "number", 1, R"({"status":"ok","headline":"12"})", "late")});
  Doc doc = BoardDoc(view, "Ann", kNow, absl::UTCTimeZone());
  EXPECT_EQ(doc.pages[0].findings[0].text, "Could not be worked out: no such table");
  EXPECT_EQ(doc.pages[0].findings[1].text, "12");
  // Without a refresh time there is nothing to say about when the figures were worked out, so no
  // line is added.
  EXPECT_TRUE(doc.how_made.empty());

  view.refreshed_at = absl::FromUnixSeconds(1741165620);  // 5 Mar 2025 09:07 UTC
  doc = BoardDoc(view, "Ann", kNow, absl::UTCTimeZone());
  EXPECT_THAT(doc.how_made,
              ElementsAre("Figures worked out 5 Mar 2025 09:07, as a user without administrator "
                          "rights sees them."));
}

TEST(OfficeFile, FormatsAreExact) {
  // The tile has no value, so the title is what tests the writer here: U+0001 and markup
  // characters must not break the parts read below.
  const boards::BoardView view = BoardOf("", {TileOf("Sales \x01 & <tile>", "chart", 1)});
  // The format is matched exactly, case included. "pdf" is refused here as well, although the
  // message names it among the formats.
  for (const char* format : {"PDF", "xlsx", "pdf", "Docx", ""}) {
    try {
      // Coming back from this call is the failure. An exception of another type is not caught
      // below, so it fails the test too.
      OfficeFile(view, "Ann", format, kNow);
      ADD_FAILURE() << format << " was written";
    } catch (const Error& e) {
      EXPECT_EQ(e.code().id, "KS3-5002") << format;
      EXPECT_THAT(std::string(e.what()), HasSubstr("format is pdf, pptx or docx"));
    }
  }
  // The exact lower-case name is accepted, and the same title then has to give well-formed XML
  // parts.
  const std::string docx = OfficeFile(view, "Ann", "docx", kNow);
  for (const testing::Entry& entry : testing::Entries(docx)) {
    if (entry.name.ends_with(".xml")) EXPECT_EQ(testing::XmlLint(entry.data), "") << entry.name;
  }
}

}  // namespace
}  // namespace ks::docs
