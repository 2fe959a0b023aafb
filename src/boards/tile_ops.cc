// Tiles: adding one from choices, a saved answer or an answer; changing its layout; working its
// value out again, one at a time, by board or by source.
#include <absl/time/time.h>

#include <algorithm>

#include "access/visibility.h"
#include "answer/assembly/choice_words.h"
#include "answer/assembly/vocab_source.h"
#include "answer/engine/engine.h"
#include "answer/engine/feedback.h"
#include "answer/question_compare.h"
#include "base/errors.h"
#include "base/strings.h"
#include "base/text.h"
#include "boards/service.h"
#include "boards/sources.h"
#include "errcodes/error.h"
#include "errcodes/failure_text.h"
#include "store/boards.h"
#include "store/saved_answers.h"

namespace ks::boards {
namespace {

// Applies to one tile, not to a board: each tile starts its own 180 seconds, so ten slow tiles in
// a row can add up to 30 minutes.
constexpr absl::Duration kTileLimit = absl::Seconds(180);
constexpr int64_t kMaxCells = 4;

void CheckKind(std::string_view kind) {
  if (kind != "number" && kind != "chart" && kind != "table") {
    throw Fail("KS3-5002", "kind is number, chart or table");
  }
}

// The text "null" counts as no choices, just as blank text does, so such a request goes on to the
// saved answer or the answer.
bool HasChoices(std::string_view raw) {
  const std::string_view trimmed = TrimSpace(raw);
  return !trimmed.empty() && trimmed != "null";
}

[[noreturn]] void NoSuchTile() { throw Fail("KS3-5004", "no such tile"); }

}  // namespace

// Takes the first recipe that the input offers: choices with a source, then a saved answer, then
// an answer. With source_id 5, choices "null" and answer_id 9, answer 9 is pinned and its own
// source replaces the 5. Only the first path checks the source here; AddTile checks it for all
// three.
void Service::FillTileRecipe(const Context& ctx, const store::User& user, const TileIn& in,
                             store::Tile& tile, std::string& default_title) {
  if (in.source_id != 0 && HasChoices(in.choices)) {
    std::optional<answer::Choices> choices = answer::ChoicesFromJSON(in.choices);
    if (!choices) throw Fail("KS3-5002", "choices are not valid");
    // Checked before the vocabulary is built: building it opens the source, and its failure
    // would tell a person that a source they may not see exists.
    if (!UsableSource(store_, user, in.source_id)) throw Fail("KS3-3001");
    const answer::Vocab vocab = engine_.vocab().VocabFor(ctx, in.source_id).vocab;
    // The choices come from the caller and may name another source, so the id is overwritten to
    // keep the stored JSON in step with the tile's source_id.
    choices->source_id = in.source_id;
    tile.source_id = in.source_id;
    tile.choices = choices->Json();
    tile.question = answer::DescribeChoices(*choices, vocab);
    default_title = FirstLine(tile.question);
    return;
  }
  if (in.saved_answer_id != 0) {
    // The recipe is copied into the tile beside the id, because RefreshTile works from the tile's
    // own choices and SQL and does not look at the saved answer.
    const store::SavedAnswer saved = OwnSaved(user, in.saved_answer_id);
    tile.saved_answer_id = saved.id;
    tile.source_id = saved.source_id;
    tile.question = saved.question;
    tile.choices = saved.choices;
    tile.sql = saved.sql;
    tile.chart = saved.chart;
    default_title = saved.title;
    return;
  }
  if (in.answer_id == 0) throw Fail("KS3-5002", "saved_answer_id or answer_id is required");
  const answer::OwnedAnswer owned = answer::Owned(store_, user, in.answer_id);
  if (owned.answer.status != "ok") throw Fail("KS3-5002", "only an answer that ran can be pinned");
  tile.source_id = owned.answer.source_id;
  tile.question = owned.question.text;
  tile.chart = owned.answer.chart;
  // Readable choices win and the SQL is then left empty; the SQL is kept only when there are no
  // choices to run from. Board settings can therefore act on the first sort of tile but not on the
  // second.
  if (std::optional<answer::Choices> choices = answer::ChoicesFromJSON(owned.answer.choices)) {
    tile.choices = choices->Json();
  } else {
    tile.sql = owned.answer.sql;
  }
  default_title = FirstLine(owned.question.text);
}

TileView Service::AddTile(const Context& ctx, const store::User& user, int64_t board_id,
                          const TileIn& in) {
  EditableBoard(user, board_id);
  store::Tile tile{.board_id = board_id, .kind = in.kind.empty() ? "chart" : in.kind};
  CheckKind(tile.kind);
  // Sizes are forced into 1 to 4 rather than refused: 0 becomes 1 and 9 becomes 4.
  tile.width = std::clamp<int64_t>(in.width, 1, kMaxCells);
  tile.height = std::clamp<int64_t>(in.height, 1, kMaxCells);
  tile.page = PageOf(in.page);
  tile.position = in.position;
  std::string default_title;
  FillTileRecipe(ctx, user, in, tile, default_title);
  tile.title = FirstNonEmpty({in.title, default_title});
  // This is the first source check for tiles made from a saved answer or an answer, so it has to
  // come before the tile is stored and computed.
  const std::optional<store::Source> source = UsableSource(store_, user, tile.source_id);
  if (!source) throw Fail("KS3-3001");

  store::AddTile(store_, tile);
  // The result is ignored on purpose of the flow: a tile whose first refresh fails is still added,
  // with the error recorded on it. The tile's id must be set by now, since the value is written
  // and the row read back under it.
  RefreshTile(ctx, tile);
  store::Tile stored = store::TileByID(store_, tile.id);
  // Cleared only on the copy that is returned, after the refresh has used the SQL; the stored tile
  // keeps it.
  if (!access::SeesSql(&user)) stored.sql.clear();
  TileValue value = TileValueFromJson(stored.last_value);
  return {.tile = std::move(stored), .source_name = source->name, .value = std::move(value)};
}

store::Tile Service::UpdateTile(const Context& /*ctx*/, const store::User& user, int64_t board_id,
                                int64_t tile_id, const TileIn& in) {
  EditableBoard(user, board_id);
  store::Tile tile;
  try {
    tile = store::TileByID(store_, tile_id);
  } catch (const NotFound&) {
    NoSuchTile();
  }
  // The edit check above covers board_id only, so a tile of another board must be turned away
  // here. It gets the same error as a tile that does not exist.
  if (tile.board_id != board_id) NoSuchTile();
  // An empty text or a number of zero or less means "leave as it is", so a caller may send just
  // the fields that change. Sizes above 4 are cut to 4.
  if (!in.title.empty()) tile.title = in.title;
  if (!in.kind.empty()) {
    CheckKind(in.kind);
    tile.kind = in.kind;
  }
  if (in.position > 0) tile.position = in.position;
  if (in.width > 0) tile.width = std::min(in.width, kMaxCells);
  if (in.height > 0) tile.height = std::min(in.height, kMaxCells);
  if (in.page > 0) tile.page = PageOf(in.page);
  try {
    store::UpdateTileLayout(store_, tile);
  } catch (const NotFound&) {
    NoSuchTile();
  }
  return store::TileByID(store_, tile_id);
}

void Service::DeleteTile(const Context& /*ctx*/, const store::User& user, int64_t board_id,
                         int64_t tile_id) {
  EditableBoard(user, board_id);
  try {
    store::DeleteTile(store_, board_id, tile_id);
  } catch (const NotFound&) {
    NoSuchTile();
  }
}

BoardView Service::RefreshBoard(const Context& ctx, const store::User& user, int64_t id) {
  EditableBoard(user, id);
  // A tile that fails does not stop the others. The board is read and its view built only after
  // the loop, so the view shows the new values.
  for (const store::Tile& tile : store::Tiles(store_, id)) RefreshTile(ctx, tile);
  return View(user, store::BoardByID(store_, id));
}

std::pair<int, int> Service::RefreshSource(const Context& ctx, int64_t source_id) {
  std::vector<store::Tile> tiles;
  try {
    tiles = store::TilesOfSource(store_, source_id);
  } catch (const IoError& e) {
    // A background step: the brief scheduler counts nothing tried rather than failing.
    deps_.log.Warn("board tiles not read", {slog::Int("source", source_id), slog::Err("err", e)});
    return {0, 0};
  }
  int tried = 0;
  int failed = 0;
  for (const store::Tile& tile : tiles) {
    // Looked at between tiles, so the counts cover only tiles that were started: with ten tiles, a
    // stop after the fourth and one failure, the result is {4, 1}.
    if (ctx.Done()) break;
    ++tried;
    if (!RefreshTile(ctx, tile)) ++failed;
  }
  return {tried, failed};
}

std::optional<answer::Choices> Service::TileChoices(const Context& ctx, const store::Tile& tile) {
  std::optional<answer::Choices> own = answer::ChoicesFromJSON(tile.choices);
  // A tile without readable choices returns here, and RefreshTile then hands the engine no
  // choices, only the tile's SQL.
  if (!own) return own;
  Settings settings;
  try {
    settings = SettingsOf(store::BoardByID(store_, tile.board_id).settings);
  } catch (const NotFound&) {
    return own;  // a board deleted meanwhile leaves the tile's own choices
  } catch (const IoError&) {
    return own;  // a board that cannot be read leaves the tile's own choices
  }
  // With nothing set on the board there is nothing to fit, which saves building the vocabulary for
  // each tile.
  if (settings.period.empty() && settings.compare.empty() && settings.filters.empty()) return own;
  std::optional<answer::Vocab> vocab;
  try {
    vocab = engine_.vocab().VocabFor(ctx, tile.source_id).vocab;
  } catch (const std::exception&) {
    // Best effort: without the vocabulary the settings cannot be fitted and the tile's own
    // choices hold; a source that is really gone fails the refresh itself, with its own error.
    return own;
  }
  return WithSettings(own, tile.id, *vocab, settings).choices;
}

bool Service::RefreshTile(const Context& ctx, const store::Tile& tile) {
  const Context limited = ctx.WithTimeout(kTileLimit);
  answer::Card card;
  try {
    // TileChoices is called inside the try and under the same time limit, so whatever it throws is
    // recorded on the tile like a failed computation.
    card = engine_.Compute(limited, tile.source_id, TileChoices(limited, tile), tile.sql);
  } catch (const std::exception& e) {
    // A failed refresh is recorded on the tile (its last figures stay) and never returned.
    const std::string text = FailureText(e);
    store::SetTileValue(store_, tile.id, "", text);
    deps_.log.Warn(
        "board tile not refreshed",
        {slog::Int("tile", tile.id), slog::Int("board", tile.board_id), slog::String("err", text)});
    return false;
  }
  // The empty last argument is the error text, so a success clears an earlier failure. This write
  // is outside the try: an exception from the store goes to the caller.
  store::SetTileValue(store_, tile.id, ToJson(ValueOf(card)).dump(), "");
  return true;
}

}  // namespace ks::boards
