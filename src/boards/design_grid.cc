// The four-column tile grid (placing, gaps, widening) and the shortening of titles.
#include <algorithm>

#include "base/text.h"
#include "boards/design.h"

namespace ks::boards::design {
namespace {

// Must equal the length of GridRow, whose cells are indexed up to this number.
constexpr int kColumns = 4;

int Counted(int64_t size) { return static_cast<int>(std::clamp<int64_t>(size, 1, kColumns)); }

bool Fits(const std::vector<GridRow>& grid, size_t row, int col, int w, int h) {
  // Rows below the end of the grid count as free, so Put finds a place at the latest on the first
  // row past it.
  for (size_t r = row; r < row + static_cast<size_t>(h) && r < grid.size(); ++r) {
    for (int c = col; c < col + w; ++c) {
      if (grid[r][static_cast<size_t>(c)] != 0) return false;
    }
  }
  return true;
}

void Put(std::vector<GridRow>& grid, int number, int w, int h) {
  // The search starts at the top for each tile, so a later small tile can fill an earlier hole:
  // widths 3, 2 and 1 give the rows 1 1 1 3 and 2 2 0 0.
  for (size_t row = 0;; ++row) {
    for (int col = 0; col + w <= kColumns; ++col) {
      if (!Fits(grid, row, col, w, h)) continue;
      if (grid.size() < row + static_cast<size_t>(h)) grid.resize(row + static_cast<size_t>(h));
      for (size_t r = row; r < row + static_cast<size_t>(h); ++r) {
        for (int c = col; c < col + w; ++c) grid[r][static_cast<size_t>(c)] = number;
      }
      return;
    }
  }
}

// Characters that do not end a shortened title.
bool Trailing(char32_t rune) {
  return rune == ' ' || rune == ',' || rune == ';' || rune == ':' || rune == U'\u2013' ||
         rune == '-';
}

}  // namespace

std::vector<GridRow> Place(const std::vector<Tile>& tiles) {
  std::vector<GridRow> grid;
  int number = 0;
  for (const Tile& tile : tiles) Put(grid, ++number, Counted(tile.width), Counted(tile.height));
  return grid;
}

int Gaps(const std::vector<Tile>& tiles) {
  int gaps = 0;
  for (const GridRow& row : Place(tiles))
    gaps += static_cast<int>(std::count(row.begin(), row.end(), 0));
  return gaps;
}

std::map<int64_t, int64_t> Tidy(std::vector<Tile>& tiles) {
  std::map<int64_t, int64_t> widened;
  // Widening a tile can change where the others fit, so each pass places them anew.
  for (int pass = 0; pass < 4 && Gaps(tiles) > 0; ++pass) {
    bool any = false;
    for (const GridRow& row : Place(tiles)) {
      int last = kColumns - 1;
      while (last >= 0 && row[static_cast<size_t>(last)] == 0) --last;
      if (last < 0 || last == kColumns - 1) continue;
      Tile& tile = tiles[static_cast<size_t>(row[static_cast<size_t>(last)] - 1)];
      // A taller tile would also grow in its other rows, where the cells beside it may be taken.
      if (Counted(tile.height) != 1) continue;
      // Widths 2 and 1 give the row 1 1 2 0: last is 2, so the second tile grows by 3 - 2 = 1 to
      // width 2. The sum cannot pass 4, as the tile ends at column last.
      tile.width = Counted(tile.width) + (kColumns - 1 - last);
      widened[tile.id] = tile.width;
      any = true;
    }
    if (!any) break;
  }
  return widened;
}

std::string Shorten(std::string_view text, int limit) {
  const std::string_view trimmed = TrimSpace(text);
  if (CountRunes(trimmed) <= static_cast<size_t>(std::max(limit, 0))) return std::string(trimmed);
  if (limit < 1) return "";
  // The first limit - 1 characters, as bytes.
  size_t end = 0;
  // Stops one short of the limit to leave room for the ellipsis, and steps by whole characters so
  // that none is split.
  for (int kept = 0; kept < limit - 1; ++kept) {
    size_t size = 1;
    DecodeRune(trimmed.substr(end), &size);
    end += size;
  }
  std::string kept(trimmed.substr(0, end));
  const size_t blank = kept.rfind(' ');
  // With limit 20, "Revenue by region and month" is first cut to "Revenue by region a"; the last
  // blank is at 17, past 10, so the result is "Revenue by region…".
  if (blank != std::string::npos && blank > static_cast<size_t>(limit / 2)) kept.resize(blank);
  while (!kept.empty()) {
    size_t size = 1;
    if (!Trailing(DecodeLastRune(kept, &size))) break;
    kept.resize(kept.size() - size);
  }
  return kept + "\u2026";
}

}  // namespace ks::boards::design
