/*
 * Keeps the tiles of boards as rows of board_tiles and hands them out as Tile values. Reads share
 * one column list and one row reader, and differ only in their WHERE and ORDER BY text. Adding,
 * changing or deleting a tile runs in a Write transaction and calls TouchBoard once that has
 * committed; storing a refreshed value leaves the board untouched. Ids of 0 in a Tile stand for
 * NULL columns, converted in both directions here.
 */
#include "store/tiles.h"

#include <algorithm>

#include "base/errors.h"
#include "base/text.h"
#include "store/boards.h"
#include "store/saved_answers.h"
#include "store/sqlite.h"
#include "store/users.h"

namespace ks::store {
namespace {

constexpr size_t kMaxTitleBytes = 200;
constexpr size_t kMaxQuestionBytes = 4000;
constexpr size_t kMaxErrorBytes = 1000;

// The column order is a contract with ReadRow, which reads by index: a column added in the middle
// shifts the ones after it. COALESCE turns a NULL source or saved answer into 0, the reverse of
// NullIfZero in AddTile.
constexpr const char* kSelect =
    "SELECT id, board_id, COALESCE(source_id, 0), COALESCE(saved_answer_id, 0), title, kind, "
    "question, choices, sql, chart, position, page, width, height, last_value, refreshed_at, "
    "refresh_error FROM board_tiles ";

Tile ReadRow(const Stmt& stmt) {
  Tile t;
  t.id = stmt.Int(0);
  t.board_id = stmt.Int(1);
  t.source_id = stmt.Int(2);
  t.saved_answer_id = stmt.Int(3);
  t.title = stmt.Text(4);
  t.kind = stmt.Text(5);
  t.question = stmt.Text(6);
  t.choices = stmt.Text(7);
  t.sql = stmt.Text(8);
  t.chart = stmt.Text(9);
  t.position = stmt.Int(10);
  t.page = stmt.Int(11);
  t.width = stmt.Int(12);
  t.height = stmt.Int(13);
  t.last_value = stmt.Text(14);
  // A NULL or empty refreshed_at gives no time.
  t.refreshed_at = ParseStoredTime(stmt.Text(15));
  t.refresh_error = stmt.Text(16);
  return t;
}

// Binds only parameter 1, so the clause passed in must use id as its single parameter, though it
// may repeat it as ?1. The clause is joined into the SQL as is and must be fixed text, not caller
// input.
std::vector<Tile> ReadTiles(Store& store, const std::string& where_and_order, int64_t id) {
  return store.Read([&](Conn& conn) {
    Stmt stmt = conn.Prepare(std::string(kSelect) + where_and_order);
    stmt.Bind(1, id);
    std::vector<Tile> out;
    while (stmt.Step()) out.push_back(ReadRow(stmt));
    return out;
  });
}

// One more than the board's highest position; 1 for an empty board or a failed read.
int64_t NextPosition(Store& store, int64_t board_id) {
  try {
    // MAX over no rows yields one NULL row, which QueryInt reports as nothing, so an empty board
    // gives 0 + 1 = 1; positions 1, 2 and 5 give 6.
    return store.Read([&](Conn& conn) {
      return conn.QueryInt("SELECT MAX(position) FROM board_tiles WHERE board_id = ?", board_id)
                 .value_or(0) +
             1;
    });
  } catch (const SqliteError&) {
    return 1;  // an unreadable board counts as empty: the tile goes first
  }
}

}  // namespace

nlohmann::ordered_json ToJson(const Tile& tile) {
  return {{"id", tile.id},
          {"board_id", tile.board_id},
          {"source_id", tile.source_id},
          {"saved_answer_id", tile.saved_answer_id},
          {"title", tile.title},
          {"kind", tile.kind},
          {"question", tile.question},
          {"choices", RawJson(tile.choices)},
          {"sql", tile.sql},
          {"chart", RawJson(tile.chart)},
          {"position", tile.position},
          {"page", tile.page},
          {"width", tile.width},
          {"height", tile.height},
          {"last_value", RawJson(tile.last_value)},
          {"refreshed_at", JsonTime(tile.refreshed_at)},
          {"refresh_error", tile.refresh_error}};
}

std::vector<Tile> Tiles(Store& store, int64_t board_id) {
  // A board_id of 0 makes the first condition true for each row, so the tiles of all boards are
  // listed.
  return ReadTiles(store, "WHERE (?1 = 0 OR board_id = ?1) ORDER BY board_id, page, position, id",
                   board_id);
}

std::vector<Tile> TilesOfSource(Store& store, int64_t source_id) {
  // Tiles added without a source hold NULL, which equals nothing in SQL, so a source_id of 0 does
  // not find them.
  return ReadTiles(store, "WHERE source_id = ? ORDER BY board_id, position", source_id);
}

Tile TileByID(Store& store, int64_t id) {
  std::vector<Tile> found = ReadTiles(store, "WHERE id = ?", id);
  if (found.empty()) ThrowNotFound();
  return std::move(found.front());
}

void AddTile(Store& store, Tile& tile) {
  // A position below 1 asks for the end of the board. It is worked out before Write because
  // NextPosition takes its own pooled connection, which a function running inside Write must not
  // do.
  if (tile.position < 1) tile.position = NextPosition(store, tile.board_id);
  tile.width = std::max<int64_t>(tile.width, 1);
  tile.height = std::max<int64_t>(tile.height, 1);
  tile.page = std::max<int64_t>(tile.page, 1);
  // The id, position and raised sizes are written back to the caller's tile; the cut title and
  // question go only to the row.
  tile.id = store.Write([&](Conn& conn) {
    conn.Run(
        "INSERT INTO board_tiles (board_id, source_id, saved_answer_id, title, kind, question, "
        "choices, sql, chart, position, page, width, height, last_value, refreshed_at, "
        "refresh_error, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        tile.board_id, NullIfZero(tile.source_id), NullIfZero(tile.saved_answer_id),
        CutUtf8(tile.title, kMaxTitleBytes), tile.kind, CutUtf8(tile.question, kMaxQuestionBytes),
        JsonOrEmptyObject(tile.choices), tile.sql, JsonOrEmptyObject(tile.chart), tile.position,
        tile.page, tile.width, tile.height, JsonOrEmptyObject(tile.last_value),
        TimeText(tile.refreshed_at), tile.refresh_error, store.Now());
    // Read on the same connection and inside the transaction, since the last insert id belongs to
    // the connection.
    return conn.LastInsertId();
  });
  TouchBoard(store, tile.board_id);
}

void UpdateTileLayout(Store& store, Tile& tile) {
  tile.page = std::max<int64_t>(tile.page, 1);
  const int64_t changed = store.Write([&](Conn& conn) {
    return conn.Run(
        "UPDATE board_tiles SET title = ?, kind = ?, position = ?, page = ?, width = ?, "
        "height = ? WHERE id = ? AND board_id = ?",
        CutUtf8(tile.title, kMaxTitleBytes), tile.kind, tile.position, tile.page, tile.width,
        tile.height, tile.id, tile.board_id);
  });
  // The WHERE also names the board, so a tile that exists on another board changes no row and is
  // reported as not found.
  if (changed == 0) ThrowNotFound();
  TouchBoard(store, tile.board_id);
}

// Leaves the tile's sql and last_value as they were.
void UpdateTileQuestion(Store& store, const Tile& tile) {
  const int64_t changed = store.Write([&](Conn& conn) {
    return conn.Run(
        "UPDATE board_tiles SET question = ?, choices = ?, chart = ? WHERE id = ? AND board_id = ?",
        CutUtf8(tile.question, kMaxQuestionBytes), JsonOrEmptyObject(tile.choices),
        JsonOrEmptyObject(tile.chart), tile.id, tile.board_id);
  });
  if (changed == 0) ThrowNotFound();
  TouchBoard(store, tile.board_id);
}

void DeleteTile(Store& store, int64_t board_id, int64_t tile_id) {
  const int64_t changed = store.Write([&](Conn& conn) {
    return conn.Run("DELETE FROM board_tiles WHERE id = ? AND board_id = ?", tile_id, board_id);
  });
  if (changed == 0) ThrowNotFound();
  TouchBoard(store, board_id);
}

void SetTileValue(Store& store, int64_t tile_id, std::string_view value, std::string_view error) {
  store.Write([&](Conn& conn) {
    // A failed refresh records only the error, so the last good value and its time stay readable;
    // a success replaces both and clears the error. An unknown tile_id changes nothing and raises
    // no error.
    if (!error.empty()) {
      conn.Run("UPDATE board_tiles SET refresh_error = ? WHERE id = ?",
               CutUtf8(error, kMaxErrorBytes), tile_id);
    } else {
      conn.Run(
          "UPDATE board_tiles SET last_value = ?, refreshed_at = ?, refresh_error = '' "
          "WHERE id = ?",
          JsonOrEmptyObject(value), store.Now(), tile_id);
    }
  });
}

}  // namespace ks::store
