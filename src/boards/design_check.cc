// The rule table, the check of a board's tiles against it, and the rules one tile meets.
#include <algorithm>
#include <functional>

#include "base/strings.h"
#include "base/text.h"
#include "boards/design.h"

namespace ks::boards::design {
namespace {

// Three full rows of the four-column grid: a page of exactly 12 cells draws no glance flag, one of
// 13 does.
constexpr int kGlanceCells = 12;
// Counted in characters, not bytes; a title of exactly 60 passes. kTitleLimit in fix_ops.cc holds
// the same number, so change the two together.
constexpr size_t kMaxTitle = 60;

using Params = std::map<std::string, std::string>;
// Receives one flag: rule, tile id, key, parameters, fix.
using Emit = std::function<void(int, int64_t, std::string_view, Params, std::optional<Fix>)>;

int64_t CountedPage(const Tile& tile) { return tile.page < 2 ? 1 : tile.page; }
int64_t Cells(int64_t size) { return std::clamp<int64_t>(size, 1, 4); }

Fix ChartFix(std::string chart) { return Fix{.kind = "chart", .chart = std::move(chart)}; }
Fix TopFix(int64_t n) { return Fix{.kind = "top", .n = n}; }

// The one chart-type flag of a chart tile, when it draws one.
void ChartFlags(const Tile& tile, const Emit& emit) {
  // Each branch returns, so a tile gets at most one of these flags and the order of the tests
  // decides which: a line of 8 series that does not run over time gets line_not_time, not
  // many_lines.
  const int64_t id = tile.id;
  const std::string& chart = tile.chart;
  if (chart == "pie" || chart == "donut") {
    if (!tile.share) return emit(15, id, "pie_not_share", {}, ChartFix("bars"));
    // Seven slices pass and eight are flagged; FactsOf has already left an "others" entry out of
    // the count.
    if (tile.items > 7) {
      return emit(15, id, "pie_slices", {{"items", StrCat(tile.items)}}, ChartFix("bars"));
    }
  }
  if (chart == "line" && !tile.over_time) {
    return emit(15, id, "line_not_time", {}, ChartFix("bars"));
  }
  if ((chart == "bars" || chart == "grouped_bars") && tile.items > 15 && !tile.over_time) {
    return emit(15, id, "many_bars", {{"items", StrCat(tile.items)}}, TopFix(10));
  }
  if (chart == "radar") return emit(3, id, "radar", {}, ChartFix("bars"));
  if (chart == "line" && tile.series > 6) {
    return emit(3, id, "many_lines", {{"series", StrCat(tile.series)}}, TopFix(5));
  }
  // Reached, for example, by grouped bars of nine series, which are then cut to seven. A line of
  // nine never gets here, because one of the line tests above has taken it.
  if (tile.series >= 9) {
    return emit(11, id, "colours", {{"series", StrCat(tile.series)}}, TopFix(7));
  }
}

// The chart type draws no flag that would change it; a flag that keeps fewer items does not.
bool RightChart(const Tile& tile) {
  // Runs ChartFlags with a callback that records only whether a fix would change the chart type,
  // so the studio's note and the board's flags follow the same tests. Bars of 20 categories still
  // count as right, because their fix is "top".
  bool right = true;
  ChartFlags(tile,
             [&](int, int64_t, std::string_view, const Params&, const std::optional<Fix>& fix) {
               if (fix && fix->kind == "chart") right = false;
             });
  return right;
}

// The flags of the pages: too many cells for one screen, and empty cells.
void PageFlags(const std::vector<Tile>& board, const Emit& emit) {
  std::map<int64_t, std::vector<Tile>> pages;
  // Grouping keeps the board's order within a page, which Check has sorted; the running total
  // below and the first fit in Gaps both depend on it.
  for (const Tile& tile : board) pages[CountedPage(tile)].push_back(tile);
  for (const auto& [page, tiles] : pages) {
    int64_t cells = 0;
    std::vector<int64_t> over;
    for (const Tile& tile : tiles) {
      cells += Cells(tile.width) * Cells(tile.height);
      // The total keeps growing, so once one tile passes the limit the rest of the page is over
      // too. Tiles of 8, 4 and 1 cells give totals of 8, 12 and 13, and only the third is listed
      // to move to the next page.
      if (cells > kGlanceCells) over.push_back(tile.id);
    }
    if (!over.empty()) {
      const Params params = {
          {"tiles", StrCat(tiles.size())}, {"over", StrCat(over.size())}, {"page", StrCat(page)}};
      emit(2, 0, "glance", params, Fix{.kind = "pages", .tiles = over, .page = page + 1});
    }
    if (const int gaps = Gaps(tiles); gaps > 0) {
      emit(4, 0, "gaps", {{"gaps", StrCat(gaps)}, {"page", StrCat(page)}},
           Fix{.kind = "tidy", .page = page});
    }
  }
}

// The headline-number and comparison flags of the whole board.
void BoardFlags(const std::vector<Tile>& board, const Emit& emit) {
  if (board.size() >= 3) {
    int64_t first_page = CountedPage(board.front());
    for (const Tile& tile : board) first_page = std::min(first_page, CountedPage(tile));
    bool has_number = false;
    const Tile* from = nullptr;
    for (const Tile& tile : board) {
      // The headline number is looked for on the lowest page in use, which need not be page 1; one
      // on a later page does not count.
      if (CountedPage(tile) != first_page) continue;
      has_number = has_number || tile.kind == "number";
      // The first working tile with a measure on that page is the source for a new number. Without
      // one no flag is raised, as there is nothing to build the number from.
      if (from == nullptr && !tile.measure.empty() && !tile.failed) from = &tile;
    }
    if (!has_number && from != nullptr) {
      emit(6, 0, "number", {}, Fix{.kind = "number", .from = from->id});
    }
  }
  const bool compared = std::any_of(board.begin(), board.end(),
                                    [](const Tile& t) { return !t.failed && t.compared; });
  if (compared) return;
  for (const Tile& tile : board) {
    if (tile.kind == "chart" && tile.can_compare && !tile.over_time && !tile.failed) {
      return emit(10, 0, "context", {},
                  Fix{.kind = "changed", .phrase = "same period last year", .from = tile.id});
    }
  }
}

// A later tile of the same measure in another unit, or over another period.
void ConsistencyFlags(const Tile& tile, const Tile& first, const Emit& emit) {
  // An empty unit or period is no ground for a flag. A differing unit returns before the periods
  // are compared, so a tile gets at most one of the two flags.
  if (!tile.unit.empty() && !first.unit.empty() && tile.unit != first.unit) {
    return emit(5, tile.id, "unit", {{"other", first.title}}, std::nullopt);
  }
  if (!tile.period.empty() && !first.period.empty() && tile.period != first.period &&
      tile.can_compare && first.can_compare && !tile.compared && !first.compared &&
      !tile.over_time && !first.over_time) {
    emit(5, tile.id, "period",
         {{"other", first.title}, {"period", tile.period}, {"other_period", first.period}},
         Fix{.kind = "period", .from = first.id});
  }
}

void TileFlags(const std::vector<Tile>& board, const Emit& emit) {
  std::map<std::string, int64_t> asked;              // kind|chart|asks -> first tile id
  std::map<std::string, const Tile*> first_measure;  // measure -> its first tile
  for (const Tile& tile : board) {
    if (tile.failed) continue;
    if (!tile.asks.empty()) {
      // The drawn form is part of the key, so the same question shown as bars and as a table is
      // not a copy.
      const std::string key = StrCat(tile.kind, "|", tile.chart, "|", tile.asks);
      if (auto it = asked.find(key); it != asked.end()) {
        emit(14, tile.id, "copy", {{"of", StrCat(it->second)}}, Fix{.kind = "remove"});
        // A copy gets no further flags and never becomes the reference tile for its measure.
        continue;
      }
      asked.emplace(key, tile.id);
    }
    const std::string_view title = TrimSpace(tile.title);
    if (title.empty()) {
      emit(7, tile.id, "untitled", {}, std::nullopt);
    } else if (const size_t length = CountRunes(title); length > kMaxTitle) {
      emit(7, tile.id, "long_title", {{"length", StrCat(length)}},
           Fix{.kind = "title", .title = Shorten(title, kMaxTitle)});
    }
    if (!tile.measure.empty()) {
      // emplace leaves an existing entry alone, so later tiles are compared with the first of
      // their measure, not with the one before. The pointers stay valid because the board does not
      // change during the loop.
      auto [it, first] = first_measure.emplace(tile.measure, &tile);
      if (!first) ConsistencyFlags(tile, *it->second, emit);
    }
    if (tile.kind == "table") {
      if (tile.rows > 10) {
        emit(12, tile.id, "long_table", {{"rows", StrCat(tile.rows)}}, TopFix(5));
      }
    } else if (tile.kind == "number") {
      if (!tile.compared && tile.can_compare) {
        emit(13, tile.id, "change", {}, Fix{.kind = "compare", .phrase = "previous period"});
      }
    } else {
      ChartFlags(tile, emit);
    }
  }
}

}  // namespace

const std::vector<Rule>& Rules() {
  // Built once, on first use, and kept for the life of the program, so callers may hold the
  // reference.
  static const std::vector<Rule> kRules = {
      {1, "target"},        {2, "glance"},    {3, "simple"},   {4, "align"},
      {5, "consistent"},    {6, "highlight"}, {7, "clear"},    {8, "zero", true},
      {9, "shorten", true}, {10, "context"},  {11, "colours"}, {12, "dashboard"},
      {13, "variations"},   {14, "noise"},    {15, "charts"},
  };
  return kRules;
}

Report Check(std::string_view audience, const std::vector<Tile>& tiles) {
  std::vector<Tile> board = tiles;
  std::stable_sort(board.begin(), board.end(), [](const Tile& a, const Tile& b) {
    return a.page != b.page ? a.page < b.page : a.position < b.position;
  });
  Report report{.empty = board.empty(), .of = static_cast<int>(Rules().size())};
  const Emit emit = [&](int rule, int64_t tile_id, std::string_view key, Params params,
                        std::optional<Fix> fix) {
    // An untitled tile 42 gets the id 7-42-untitled. Service::Fix matches requested fixes by this
    // id, so renaming a key also changes what callers must send back.
    report.flags.push_back(Flag{.id = StrCat(rule, "-", tile_id, "-", key),
                                .rule = rule,
                                .tile_id = tile_id,
                                .key = std::string(key),
                                .params = std::move(params),
                                .fix = std::move(fix)});
  };
  if (audience.empty() && !board.empty()) emit(1, 0, "audience", {}, Fix{.kind = "audience"});
  PageFlags(board, emit);
  BoardFlags(board, emit);
  TileFlags(board, emit);
  for (const Rule& rule : Rules()) {
    const bool flagged = std::any_of(report.flags.begin(), report.flags.end(),
                                     [&](const Flag& flag) { return flag.rule == rule.n; });
    // An empty board meets no rule and reports 0 of 15 rather than a full score. Nothing emits
    // rules 8 and 9, so a board with tiles meets both.
    const bool met = !report.empty && !flagged;
    report.rules.push_back({rule, met});
    report.met += met ? 1 : 0;
  }
  return report;
}

std::vector<Note> Applied(bool highlight, bool big, const Tile& tile) {
  std::vector<Note> notes;
  const auto add = [&](int rule, std::string key) { notes.push_back({rule, std::move(key)}); };
  if (tile.chart.find("bars") != std::string::npos || tile.chart == "histogram") add(8, "zero");
  if (tile.chart == "line" || tile.chart == "waterfall") add(8, "axis_break");
  if (big) add(9, "shorten");
  if (highlight) add(6, "highlight");
  if (tile.compared) add(10, "compared");
  if (tile.kind == "number" && tile.compared) add(13, "change");
  if (tile.kind == "chart" && tile.series <= 1) add(14, "no_legend");
  if (tile.kind == "chart" && RightChart(tile)) {
    add(15, tile.over_time ? "chart_time" : "chart_" + tile.chart);
  }
  add(4, "grid");
  return notes;
}

}  // namespace ks::boards::design
