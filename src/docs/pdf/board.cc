/*
 * Lays a board out on pages of fixed size and hands them to Assemble. Layout draws the header of
 * each page, has DrawTile fill the frames SlotFrame computes, in tile order, and adds the page
 * numbers in a last pass. Drawing goes straight into a page's content stream, so whatever comes
 * later lies on top. Positions are in points from the top-left corner.
 */
#include "docs/pdf/board.h"

#include <absl/strings/str_format.h>

#include <array>

#include "brand/brand.h"
#include "docs/pdf/assemble.h"
#include "docs/pdf/text_layout.h"
#include "docs/pdf/value_parts.h"

namespace ks::docs::pdf {
namespace {

constexpr size_t kTilesPerPage = 4;
constexpr double kPageWidth = 842;
constexpr double kPageHeight = 595;
constexpr double kLeft = 36;
constexpr double kRight = 806;
constexpr int kCutRows = 50;

// Slots run left to right, then down, and kTilesPerPage must match this two-by-two grid. Slot 3 is
// column 1, row 1: x = 36 + 392 = 428 and y = 350, so its right edge is 806, the right margin. The
// steps of 392 and 250 leave gaps of 14 points.
Box SlotFrame(size_t slot) {
  const double column = static_cast<double>(slot % 2);
  const double row = static_cast<double>(slot / 2);
  return {kLeft + 392 * column, 100 + 250 * row, 378, 236};
}

std::string Subtitle(const boards::BoardView& view, absl::TimeZone zone) {
  std::string subtitle = "Visible to " + view.visible_to;
  if (view.refreshed_at)
    subtitle += " \u00B7 figures worked out " + LongTime(*view.refreshed_at, zone);
  if (view.hidden_tiles > 0) {
    subtitle +=
        absl::StrFormat(" \u00B7 %d tile(s) of data you may not see left out", view.hidden_tiles);
  }
  return subtitle;
}

// Everything of a page's header but its number, which goes on after the tiles.
void DrawHeader(Page& page, const boards::BoardView& view, absl::Time now, absl::TimeZone zone) {
  // The white background has to come first, since it would cover all that was drawn before it.
  page.Rect(true, 0, 0, kPageWidth, kPageHeight, kWhite);
  page.Text(true, Fit(view.board.name, true, 20, 570), kLeft, 54, 20, kInk);
  page.Text(false, Fit(Subtitle(view, zone), false, 9.5, 770), kLeft, 74, 9.5, kMuted);
  page.TextRight(false, brand::Current().product + " \u00B7 " + LongTime(now, zone), kRight, 54, 9,
                 kMuted);
  page.LineTo({{kLeft, 86}, {kRight, 86}}, 0.8, kRule);
}

std::string MetaLine(const boards::TileView& tile, const ValueParts& value, absl::TimeZone zone) {
  std::string meta;
  if (tile.tile.refreshed_at) meta = "Worked out " + ShortTime(*tile.tile.refreshed_at, zone);
  if (!tile.tile.refresh_error.empty()) meta += " \u00B7 last refresh failed";
  // The 50 goes only into the text; that rows were cut arrives as value.cut, so the two have to
  // agree.
  if (value.cut) meta += absl::StrFormat(" \u00B7 first %d rows", kCutRows);
  return meta;
}

void DrawLines(Page& page, const std::vector<std::string>& lines, double x, double y,
               const Colour& c) {
  for (size_t i = 0; i < lines.size(); ++i)
    page.Text(false, lines[i], x, y + 12 * static_cast<double>(i), 9, c);
}

std::string TimeText(absl::Time t, absl::TimeZone zone, bool with_year) {
  static constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const absl::CivilSecond c = absl::ToCivilSecond(t, zone);
  // month() counts from 1, the array from 0.
  const std::string day = absl::StrFormat("%d %s", c.day(), kMonths[c.month() - 1]);
  const std::string time = absl::StrFormat("%02d:%02d", c.hour(), c.minute());
  return with_year ? absl::StrFormat("%s %d %s", day, c.year(), time) : day + " " + time;
}

}  // namespace

std::string LongTime(absl::Time t, absl::TimeZone zone) { return TimeText(t, zone, true); }
std::string ShortTime(absl::Time t, absl::TimeZone zone) { return TimeText(t, zone, false); }

void DrawTile(Page& page, const boards::TileView& tile, const Box& frame, absl::TimeZone zone) {
  const double iw = frame.w - 24;
  const double left = frame.x + 12;
  page.Rect(true, frame.x, frame.y, frame.w, frame.h, kPanel);
  page.Rect(false, frame.x, frame.y, frame.w, frame.h, kRule);
  // The source is measured first and the title gets the rest: in a 378-point frame, a source 60
  // points wide leaves 354 - 60 - 10 = 284 for the title.
  const std::string source = Fit(tile.source_name, false, 8, 110);
  const double sw = TextWidth(source, false, 8);
  page.Text(true, Fit(tile.tile.title, true, 11.5, iw - sw - 10), left, frame.y + 23, 11.5, kInk);
  page.TextRight(false, source, frame.x + frame.w - 12, frame.y + 22, 8, kMuted);
  const ValueParts value = PartsOf(tile.value);
  // A tile without a refresh time shows a note instead of a value, unless its value carries a
  // status; then it is drawn like the others.
  if (!tile.tile.refreshed_at && value.status.empty()) {
    const std::string note = tile.tile.refresh_error.empty()
                                 ? "Not worked out yet."
                                 : "Could not be worked out: " + tile.tile.refresh_error;
    DrawLines(page, Wrap(note, 3, 9, iw), left, frame.y + 42, kMuted);
    return;
  }
  DrawLines(page, Wrap(value.headline, 2, 9, iw), left, frame.y + 42, kInk);
  page.Text(false, Fit(MetaLine(tile, value, zone), false, 7.5, iw), left, frame.y + frame.h - 8,
            7.5, kMuted);
  // In a 236-point frame the value gets 144 points, from 72 below the top to 20 above the bottom,
  // which leaves room for the headline above and the meta line below.
  DrawValue(page, tile.tile.kind, value, {left, frame.y + 72, iw, frame.h - 92});
}

std::vector<Page> Layout(const boards::BoardView& view, absl::Time now, absl::TimeZone zone) {
  std::vector<Page> pages(1);
  DrawHeader(pages.back(), view, now, zone);
  if (view.tiles.empty())
    pages.back().Text(false, "This board has no tiles yet.", kLeft, 120, 12, kMuted);
  for (size_t j = 0; j < view.tiles.size(); ++j) {
    // The test j > 0 keeps tile 0 on the page already made. With five tiles, tile 4 opens page two
    // and takes slot 0 there.
    if (j > 0 && j % kTilesPerPage == 0) {
      DrawHeader(pages.emplace_back(), view, now, zone);
    }
    DrawTile(pages.back(), view.tiles[j], SlotFrame(j % kTilesPerPage), zone);
  }
  // Numbered last, so that the bottom-right tile of a full page does not paint over it.
  for (size_t k = 0; k < pages.size(); ++k) {
    pages[k].TextRight(false, absl::StrFormat("Page %d", k + 1), kRight, 577, 8, kMuted);
  }
  return pages;
}

std::string PDF(const boards::BoardView& view, absl::Time now, absl::TimeZone zone) {
  return Assemble(Layout(view, now, zone));
}

}  // namespace ks::docs::pdf
