// Applying the fixes a board's design check proposes, one flag at a time.
#include <algorithm>
#include <map>
#include <set>

#include "answer/question_compare.h"
#include "base/errors.h"
#include "boards/design_facts.h"
#include "boards/service.h"
#include "brief/signature.h"
#include "errcodes/error.h"
#include "store/boards.h"

namespace ks::boards {
namespace {

// A glance fix asks for the page after the crowded one, so on page 10 it asks for 11 and
// MoveToPage turns it down.
constexpr int64_t kMostPages = 10;
// Equal to kMaxTitle in design_check.cc, so that a title made here does not draw a long_title
// flag.
constexpr int kTitleLimit = 60;

// A fix that cannot be applied, with the reason shown beside the board.
[[noreturn]] void NotApplied(std::string reason) { throw Fail("KS3-5002", std::move(reason)); }

// A flag named by id is tried whatever its fix; "all" leaves out removal, which deletes a tile,
// and the audience, which ApplyFix can only turn down.
bool Applies(const design::Flag& flag, const FixIn& in) {
  if (!flag.fix) return false;
  if (std::find(in.flags.begin(), in.flags.end(), flag.id) != in.flags.end()) return true;
  return in.all && flag.fix->kind != "remove" && flag.fix->kind != "audience";
}

answer::Period RelativeCompare(const std::string& phrase) {
  return {.phrase = phrase, .relative = true, .from = "user"};
}

}  // namespace

// The working state of one Fix call. Later fixes read the tiles as earlier ones left them, so a
// fix that writes a tile to the store must change it in this map too; the view stays as first
// loaded.
struct Service::FixTarget {
  store::Board board;
  BoardView view;
  std::map<int64_t, store::Tile> tiles;  // the view's, by id
  std::set<int64_t> refresh;             // tiles changed or added

  // Throws when an earlier fix of the same call has removed the tile. The reference stays valid
  // until that tile is erased, even when others are added.
  store::Tile& TileOf(int64_t id) {
    auto it = tiles.find(id);
    if (it == tiles.end()) NotApplied("no such tile");
    return it->second;
  }
};

nlohmann::ordered_json ToJson(const Fixed& fixed) {
  nlohmann::ordered_json out = ToJson(fixed.board);
  nlohmann::ordered_json not_fixed = nlohmann::ordered_json::array();
  for (const NotFixed& one : fixed.not_fixed) {
    not_fixed.push_back({{"flag", one.flag}, {"reason", one.reason}});
  }
  // Written even when empty, so a reader can rely on the list being there.
  out["not_fixed"] = std::move(not_fixed);
  return out;
}

// Checks the board afresh and applies fixes in the order of the report, so an id in the request
// that no longer matches a flag is passed over without a reason. Each fix saves its own changes:
// when one fails, those before it stay and those after it are still tried.
Fixed Service::Fix(const Context& ctx, const store::User& user, int64_t board_id, const FixIn& in) {
  FixTarget target{.board = EditableBoard(user, board_id)};
  target.view = View(user, target.board);
  std::vector<design::Tile> facts;
  for (const TileView& tile : target.view.tiles) {
    facts.push_back(FactsOf(tile.tile, tile.value, TileChoices(ctx, tile.tile)));
    target.tiles.emplace(tile.tile.id, tile.tile);
  }
  const design::Report report = design::Check(target.board.audience, facts);

  Fixed fixed;
  for (const design::Flag& flag : report.flags) {
    if (!Applies(flag, in)) continue;
    std::string reason;
    try {
      ApplyFix(ctx, target, flag);
      continue;
    } catch (const Error& e) {
      // The detail holds the reason given to NotApplied; what() stands in when there is none.
      reason = e.detail().empty() ? e.what() : e.detail();
    } catch (const KindError& e) {
      reason = e.what();  // the store's own failure
    }
    // Logged before the reason is moved into the result below.
    deps_.log.Warn(
        "design fix not applied",
        {slog::Int("board", board_id), slog::String("flag", flag.id), slog::String("err", reason)});
    fixed.not_fixed.push_back({.flag = flag.id, .reason = std::move(reason)});
  }
  // Refreshing waits until the fixes are done, so a tile changed by two of them is refreshed once,
  // with its final choices. The tile is read again from the store for this.
  for (const int64_t id : target.refresh) {
    try {
      RefreshTile(ctx, store::TileByID(store_, id));
    } catch (const NotFound&) {
      // Removed by a later fix of the same call.
    }
  }
  // Read again so that the answer shows what was saved, added tiles and pages included.
  fixed.board = View(user, store::BoardByID(store_, board_id));
  return fixed;
}

void Service::ApplyFix(const Context& /*ctx*/, FixTarget& target, const design::Flag& flag) {
  // The flag must carry a fix; Applies has checked this before the call.
  const design::Fix& fix = *flag.fix;
  const std::string& kind = fix.kind;
  if (kind == "top") {
    ChangeChoices(target, flag.tile_id, [&](answer::Choices& choices) {
      // Keeps the direction already chosen, so a list of the lowest items stays one when it is
      // cut.
      const bool asc = choices.top && choices.top->asc;
      choices.top = answer::Top{.n = static_cast<int>(fix.n), .asc = asc, .from = "user"};
    });
  } else if (kind == "chart") {
    ChangeChoices(target, flag.tile_id, [&](answer::Choices& choices) {
      choices.chart = fix.chart;
      choices.chart_from = "user";
    });
  } else if (kind == "compare") {
    ChangeChoices(target, flag.tile_id, [&](answer::Choices& choices) {
      choices.compare = RelativeCompare(fix.phrase);
      // A tile without groupings becomes a comparison; a grouped one keeps its output and only
      // gains the compared period.
      if (choices.groupings.empty()) choices.output = "comparison";
    });
  } else if (kind == "period") {
    // Reads the reference tile from the working map, so a period changed earlier in this call is
    // the one copied.
    const std::optional<answer::Choices> from =
        answer::ChoicesFromJSON(target.TileOf(fix.from).choices);
    if (!from || !from->period) NotApplied("the tile has no period");
    const answer::Period period = *from->period;
    ChangeChoices(target, flag.tile_id, [&](answer::Choices& choices) { choices.period = period; });
  } else if (kind == "title") {
    store::Tile& tile = target.TileOf(flag.tile_id);
    tile.title = fix.title;
    store::UpdateTileLayout(store_, tile);
  } else if (kind == "remove") {
    // Called only for its check: it throws before anything is deleted when the tile is not on this
    // board.
    target.TileOf(flag.tile_id);
    store::DeleteTile(store_, target.board.id, flag.tile_id);
    // Dropped here so that later fixes do not place or compare with it. Its id may remain in
    // refresh, where the NotFound handler in Fix passes over it.
    target.tiles.erase(flag.tile_id);
  } else if (kind == "tidy") {
    // The check puts a page's glance flag before its gaps flag, so when both are applied the
    // widening works on the tiles left after the move.
    TidyPage(target.tiles, fix.page);
  } else if (kind == "pages") {
    MoveToPage(target, fix);
  } else if (kind == "number" || kind == "changed") {
    AddFromTile(target, fix);
  } else if (kind == "audience") {
    NotApplied("who the board is for is chosen in the design check's picker");
  }
}

// Reads the tile's stored choices, lets `change` edit them, saves them and marks the tile for
// refresh. A tile whose choices do not read is turned down before anything is written.
void Service::ChangeChoices(FixTarget& target, int64_t tile_id,
                            const std::function<void(answer::Choices&)>& change) {
  store::Tile& tile = target.TileOf(tile_id);
  std::optional<answer::Choices> choices = answer::ChoicesFromJSON(tile.choices);
  if (!choices) NotApplied("the tile is asked by its own query");
  change(*choices);
  tile.choices = choices->Json();
  store::UpdateTileQuestion(store_, tile);
  target.refresh.insert(tile.id);
}

void Service::MoveToPage(FixTarget& target, const design::Fix& fix) {
  if (fix.page < 1 || fix.page > kMostPages) {
    NotApplied("a board has at most " + std::to_string(kMostPages) + " pages");
  }
  for (const int64_t id : fix.tiles) {
    auto it = target.tiles.find(id);
    // A tile removed earlier in the call is skipped, so the others still move.
    if (it == target.tiles.end()) continue;
    it->second.page = fix.page;
    store::UpdateTileLayout(store_, it->second);
  }
  // Adds blank page entries up to the target: with one entry and a move to page 3, two are added.
  // Without this the settings would list fewer pages than the tiles use.
  Settings settings = SettingsOf(target.board.settings);
  while (static_cast<int64_t>(settings.pages.size()) < fix.page) settings.pages.emplace_back();
  target.board.settings = ToJson(settings).dump();
  store::SaveBoard(store_, target.board);
}

void Service::AddFromTile(FixTarget& target, const design::Fix& fix) {
  const store::Tile& from = target.TileOf(fix.from);
  std::optional<answer::Choices> choices = answer::ChoicesFromJSON(from.choices);
  if (!choices) NotApplied("the tile is asked by its own query");
  store::Tile tile{.board_id = target.board.id,
                   .source_id = from.source_id,
                   .page = PageOf(from.page),
                   .width = 1,
                   .height = 1};
  if (fix.kind == "number") {
    // What is left is the measure with its filters and period, asked without any split, so that it
    // gives one figure.
    choices->groupings.clear();
    choices->sort.reset();
    choices->top.reset();
    choices->chart.clear();
    choices->columns.clear();
    choices->output = "number";
    tile.kind = "number";
    tile.position = 1;
    tile.title = choices->measures.empty() || choices->measures[0].name.empty()
                     ? from.title
                     : choices->measures[0].name;
    // Moves tiles on all pages by one, which keeps their order among themselves and frees place 1
    // for the number.
    for (auto& [id, other] : target.tiles) {
      ++other.position;
      try {
        store::UpdateTileLayout(store_, other);
      } catch (const KindError&) {
        // A tile that cannot move only leaves the new number sharing its place.
      }
    }
  } else {
    choices->compare = RelativeCompare(fix.phrase);
    choices->chart.clear();
    const std::string asks = brief::CardSignature(choices);
    for (const auto& [id, other] : target.tiles) {
      // Another tile already asks this, so nothing is added and the fix counts as applied.
      if (brief::CardSignature(answer::ChoicesFromJSON(other.choices)) == asks) return;
    }
    tile.kind = "chart";
    tile.width = 2;
    int64_t last = 0;
    for (const auto& [id, other] : target.tiles) last = std::max(last, other.position);
    // Placed after the highest position on any page, so it comes last on its own page.
    tile.position = last + 1;
    tile.title = design::Shorten(from.title + " — what changed", kTitleLimit);
  }
  tile.question = tile.title;
  tile.choices = choices->Json();
  // Must come before the two lines below, which use the id the tile has once it is stored.
  store::AddTile(store_, tile);
  target.tiles.emplace(tile.id, tile);
  target.refresh.insert(tile.id);
}

void Service::TidyPage(std::map<int64_t, store::Tile>& tiles, int64_t page) {
  // Pages below 1 count as the first page, as CountedPage does in the check; otherwise the tiles
  // widened here could differ from those flagged.
  const int64_t wanted = std::max<int64_t>(page, 1);
  std::vector<design::Tile> on_page;
  for (const auto& [id, tile] : tiles) {
    if (std::max<int64_t>(tile.page, 1) != wanted) continue;
    on_page.push_back(
        {.id = id, .position = tile.position, .width = tile.width, .height = tile.height});
  }
  // The map runs by id, but first fit depends on position order; tiles sharing a position stay in
  // id order.
  std::stable_sort(
      on_page.begin(), on_page.end(),
      [](const design::Tile& a, const design::Tile& b) { return a.position < b.position; });
  // design::Tidy widens only the copies in on_page; the widths it returns are carried over to the
  // working tiles and saved.
  for (const auto& [id, width] : design::Tidy(on_page)) {
    store::Tile& tile = tiles.at(id);
    tile.width = width;
    store::UpdateTileLayout(store_, tile);
  }
}

}  // namespace ks::boards
