/*
 * Checks how a board is laid out and written as a PDF: time formats, page headings, the placing of
 * four tiles to a page, the notes and meta line of one tile, and the finished bytes. Fixtures
 * build a board in memory and pass it to Layout, DrawTile or PDF. The drawn pages are then read
 * back as texts and rectangles, mostly by their position in drawing order. The clock and time zone
 * are arguments throughout, so fixed constants make the expected strings exact.
 */
#include "docs/pdf/board.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/time.h"
#include "page_reader.h"

namespace ks::docs::pdf {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::Not;
using testing_page::ColourText;
using testing_page::Rects;
using testing_page::Texts;
using testing_page::TextsOnly;

const absl::TimeZone kBoardZone = absl::UTCTimeZone();
const absl::Time kNow = *ParseRFC3339("2025-03-05T10:00:00Z");
const absl::Time kRefreshed = *ParseRFC3339("2025-03-05T09:07:00Z");

// A tile with a good value and no refresh error. Tests copy it and spoil one field at a time, so a
// field added here reaches all of them.
boards::TileView WorkedTile(std::string title) {
  boards::TileView tile;
  tile.tile.title = std::move(title);
  tile.tile.kind = "number";
  tile.tile.refreshed_at = kRefreshed;
  tile.source_name = "Ledger";
  tile.value = boards::TileValueFromJson(R"({"status":"ok","headline":"Up.","value_text":"9"})");
  return tile;
}

boards::BoardView Board(size_t tiles) {
  boards::BoardView view;
  view.board.name = "Sales";
  view.visible_to = "Everyone";
  // Titles count from 1, so the fifth tile is T5, the first one past a full page.
  for (size_t i = 0; i < tiles; ++i) view.tiles.push_back(WorkedTile("T" + std::to_string(i + 1)));
  return view;
}

// Seconds are cut, not rounded: 23:59:59 stays 23:59 and does not roll into the new year. The
// short form drops the year.
TEST(Times, LongAndShortForms) {
  const struct {
    const char* at;
    const char* long_form;
    const char* short_form;
  } cases[] = {
      {"2025-03-05T09:07:00Z", "5 Mar 2025 09:07", "5 Mar 09:07"},
      {"2024-12-31T23:59:59Z", "31 Dec 2024 23:59", "31 Dec 23:59"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LongTime(*ParseRFC3339(c.at), kBoardZone), c.long_form);
    EXPECT_EQ(ShortTime(*ParseRFC3339(c.at), kBoardZone), c.short_form);
  }
  // The offset is in seconds: 5 * 3600 + 1800 is five and a half hours, which moves 09:07 to
  // 14:37.
  EXPECT_EQ(LongTime(*ParseRFC3339("2025-03-05T09:07:00Z"), absl::FixedTimeZone(5 * 3600 + 1800)),
            "5 Mar 2025 14:37");
}

TEST(Layout, BoardWithoutTiles) {
  const auto pages = Layout(Board(0), kNow, kBoardZone);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_THAT(TextsOnly(pages[0]),
              ElementsAre("Sales", "Visible to Everyone", "Kestrane \u00B7 5 Mar 2025 10:00",
                          "This board has no tiles yet.", "Page 1"));
  // The white background has to come first, because later PDF operations paint over earlier ones.
  EXPECT_THAT(pages[0].Content(), testing::StartsWith("1 1 1 rg\n0 0 842 595 re f\n"));
}

TEST(Layout, SubtitleNamesRefreshAndHiddenTiles) {
  boards::BoardView view = Board(0);
  view.refreshed_at = kRefreshed;
  view.hidden_tiles = 2;
  // Index 1 is the subtitle, after the board name. The refresh time and the hidden count join it
  // only when set, which is why the board without tiles shows the first part alone.
  EXPECT_EQ(TextsOnly(Layout(view, kNow, kBoardZone)[0])[1],
            "Visible to Everyone \u00B7 figures worked out 5 Mar 2025 09:07 \u00B7 2 tile(s) of "
            "data you may not "
            "see left out");
}

TEST(Layout, FourTilesAPageAndTheNumberOnTop) {
  const auto pages = Layout(Board(5), kNow, kBoardZone);
  ASSERT_EQ(pages.size(), 2u);
  // The fifth tile opens page 2 in the top-left slot.
  const auto second = Texts(pages[1]);
  // Three heading texts come before the tiles on page 2 as well, so index 3 is the first tile's
  // title. It sits 12 in from the slot's left edge, with its baseline 23 below the slot's top at
  // 100.
  EXPECT_EQ(second[3].text, "T5");
  EXPECT_EQ(second[3].x, 36 + 12);
  EXPECT_EQ(second[3].y, 100 + 23);
  // Each page's number is the last thing drawn, after the bottom-right tile's panel.
  for (size_t k = 0; k < 2; ++k) {
    const auto texts = Texts(pages[k]);
    EXPECT_EQ(texts.back().text, "Page " + std::to_string(k + 1));
    EXPECT_THAT(pages[k].Content(), testing::EndsWith(" Tj ET\n"));
  }
  const auto frames = Rects(pages[0]);
  EXPECT_EQ(frames.back().x, 36 + 392);  // the last frame drawn is the bottom-right one
  // The lower row starts at 350, which is 100 + 236 for the upper tile plus a gap of 14. The
  // column step of 392 is likewise 378 + 14.
  EXPECT_EQ(frames.back().y, 350);
}

TEST(DrawTile, NotWorkedOut) {
  const struct {
    const char* error;
    // An empty note marks the case whose wrapped lines are checked by prefix and count instead of
    // by exact text.
    std::vector<std::string> note;
  } cases[] = {
      {"", {"Not worked out yet."}},
      {"the source did not answer in time because the network between the two buildings was down "
       "for the whole of the afternoon and again later in the evening when the backups ran, and "
       "then "
       "once more on the next morning before anyone had come in to look at it at all END",
       {}},
  };
  for (const auto& c : cases) {
    boards::TileView tile;
    tile.tile.title = "T";
    tile.tile.refresh_error = c.error;
    Page page;
    DrawTile(page, tile, {36, 100, 378, 236}, kBoardZone);
    const auto texts = Texts(page);
    // Skips the two texts drawn ahead of the note, leaving just the note's own lines.
    const std::vector<testing_page::DrawnText> below(texts.begin() + 2, texts.end());
    if (!c.note.empty()) {
      ASSERT_EQ(below.size(), 1u);
      EXPECT_EQ(below[0].text, c.note[0]);
    } else {
      ASSERT_EQ(below.size(), 3u);  // wrapped to three lines at most
      EXPECT_THAT(below[0].text, testing::StartsWith("Could not be worked out: the source"));
      // END is the last word of the error, so its absence shows that the overflow was dropped.
      for (const auto& line : below) EXPECT_THAT(line.text, Not(testing::HasSubstr("END")));
    }
    for (const auto& text : below) EXPECT_EQ(text.colour, ColourText(kMuted));
  }
}

TEST(DrawTile, MetaLine) {
  boards::TileView failed = WorkedTile("T");
  failed.tile.refresh_error = "timeout";
  failed.tile.kind = "table";
  // The table holds one row, so the 50 in the expected meta text does not come from counting the
  // rows present.
  failed.value = boards::TileValueFromJson(
      R"({"status":"ok","headline":"h","cut":true,"table":{"columns":[{"label":"A"}],"rows":[["x"]]}})");
  boards::TileView status_only = WorkedTile("T");
  status_only.tile.refreshed_at.reset();
  const struct {
    boards::TileView tile;
    std::string meta;
  } cases[] = {
      {failed, "Worked out 5 Mar 09:07 \u00B7 last refresh failed \u00B7 first 50 rows"},
      {status_only, ""},
      {WorkedTile("T"), "Worked out 5 Mar 09:07"},
  };
  for (const auto& c : cases) {
    Page page;
    DrawTile(page, c.tile, {36, 100, 378, 236}, kBoardZone);
    // Without this flag a tile that draws nothing at the meta baseline would pass unnoticed. The
    // status_only case needs it too, since its meta line is still drawn, as an empty text.
    bool found = false;
    for (const auto& text : Texts(page)) {
      if (text.y == 100 + 236 - 8) {
        EXPECT_EQ(text.text, c.meta);
        found = true;
      }
    }
    EXPECT_TRUE(found) << c.meta;
  }
}

TEST(PDF, SameMomentSameBytes) {
  const std::string file = PDF(Board(5), kNow, kBoardZone);
  EXPECT_EQ(file, PDF(Board(5), kNow, kBoardZone));
  // Twelve shared objects, two per page and the free entry 0 make up the table size: 12 + 2 * 2 +
  // 1 = 17 for five tiles on two pages, and 15 for one page.
  EXPECT_THAT(file, testing::HasSubstr("xref\n0 17\n"));
  EXPECT_THAT(PDF(Board(1), kNow, kBoardZone), testing::HasSubstr("xref\n0 15\n"));
}

}  // namespace
}  // namespace ks::docs::pdf
