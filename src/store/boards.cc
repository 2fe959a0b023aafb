/*
 * Loads and saves boards together with the groups that may see them. Reads go through ReadBoards,
 * which runs the shared SELECT and then fetches the groups of each board found. SaveBoard writes
 * the board row and its group links in one transaction and updates the caller's id and times only
 * after that has succeeded. Missing boards are reported by exception, except in TouchBoard, which
 * swallows every failure.
 */
#include "store/boards.h"

#include "base/errors.h"
#include "base/text.h"
#include "store/saved_answers.h"
#include "store/sqlite.h"
#include "store/users.h"

namespace ks::store {
namespace {

constexpr size_t kMaxNameBytes = 200;
constexpr size_t kMaxDescriptionBytes = 2000;

// ReadRow takes these columns by index, so both must change together. The LEFT JOIN keeps boards
// without an owner, and NULLIF makes an empty display name fall through to the user name. The
// closing space lets callers append a clause.
constexpr const char* kSelect =
    "SELECT b.id, b.name, b.description, COALESCE(b.owner_id, 0), "
    "COALESCE(NULLIF(u.display_name, ''), u.username, ''), b.visible_min_role, b.audience, "
    "b.made_in, b.settings, b.created_at, b.updated_at "
    "FROM boards b LEFT JOIN users u ON u.id = b.owner_id ";

// Text that does not parse becomes absl::Time(), the Unix epoch, so one bad stamp does not fail
// the read.
absl::Time StoredOrZero(const std::string& text) {
  return ParseStoredTime(text).value_or(absl::Time());
}

Board ReadRow(const Stmt& stmt) {
  Board b;
  b.id = stmt.Int(0);
  b.name = stmt.Text(1);
  b.description = stmt.Text(2);
  b.owner_id = stmt.Int(3);
  b.owner_name = stmt.Text(4);
  b.visibility.min_role = stmt.Text(5);
  b.audience = stmt.Text(6);
  b.made_in = stmt.Text(7);
  b.settings = stmt.Text(8);
  b.created_at = StoredOrZero(stmt.Text(9));
  b.updated_at = StoredOrZero(stmt.Text(10));
  return b;
}

// Fills each board's groups, after the board query has finished.
void ReadGroups(Conn& conn, std::vector<Board>& boards) {
  for (Board& board : boards) {
    Stmt stmt =
        conn.Prepare("SELECT group_id FROM board_groups WHERE board_id = ? ORDER BY group_id");
    stmt.Bind(1, board.id);
    board.visibility.groups.clear();
    while (stmt.Step()) board.visibility.groups.push_back(stmt.Int(0));
  }
}

std::vector<Board> ReadBoards(Conn& conn, const std::string& where_and_order, int64_t id) {
  std::vector<Board> out;
  {
    Stmt stmt = conn.Prepare(std::string(kSelect) + where_and_order);
    // Id 0 means the clause has no placeholder. BoardByID with id 0 leaves its placeholder
    // unbound, which SQLite treats as NULL, so no row matches and the result is NotFound.
    if (id != 0) stmt.Bind(1, id);
    while (stmt.Step()) out.push_back(ReadRow(stmt));
  }
  ReadGroups(conn, out);
  return out;
}

// Case matters: "User" is unknown here, so SaveBoard turns it into "admin".
bool KnownRole(const std::string& role) {
  return role == "user" || role == "power_user" || role == "admin";
}

}  // namespace

nlohmann::ordered_json ToJson(const Board& board) {
  return {{"id", board.id},
          {"name", board.name},
          {"description", board.description},
          {"owner_id", board.owner_id},
          {"owner_name", board.owner_name},
          {"visibility",
           {{"min_role", board.visibility.min_role}, {"groups", board.visibility.groups}}},
          {"audience", board.audience},
          {"made_in", board.made_in},
          {"settings", RawJson(board.settings)},
          {"created_at", JsonTime(board.created_at)},
          {"updated_at", JsonTime(board.updated_at)}};
}

std::vector<Board> Boards(Store& store) {
  return store.Read(
      [&](Conn& conn) { return ReadBoards(conn, "ORDER BY LOWER(b.name), b.id", 0); });
}

Board BoardByID(Store& store, int64_t id) {
  std::vector<Board> found =
      store.Read([&](Conn& conn) { return ReadBoards(conn, "WHERE b.id = ?", id); });
  if (found.empty()) ThrowNotFound();
  return std::move(found.front());
}

void SaveBoard(Store& store, Board& board) {
  if (!KnownRole(board.visibility.min_role)) board.visibility.min_role = "admin";
  if (board.made_in.empty()) board.made_in = "pins";
  // Only the stored copies are cut. After saving a 250-byte name, board.name still holds all of it
  // while the row has at most 200 bytes.
  const std::string name(CutUtf8(board.name, kMaxNameBytes));
  const std::string description(CutUtf8(board.description, kMaxDescriptionBytes));
  const std::string settings(JsonOrEmptyObject(board.settings));
  std::string now;
  const int64_t id = store.Write([&](Conn& conn) {
    now = store.Now();
    int64_t board_id = board.id;
    if (board_id > 0) {
      // SQLite counts matched rows even when no value differs, so 0 means that the board does not
      // exist.
      const int64_t changed = conn.Run(
          "UPDATE boards SET name = ?, description = ?, visible_min_role = ?, audience = ?, "
          "made_in = ?, settings = ?, updated_at = ? WHERE id = ?",
          name, description, board.visibility.min_role, board.audience, board.made_in, settings,
          now, board_id);
      if (changed == 0) ThrowNotFound();  // rolls the transaction back
    } else {
      // An owner of 0 is stored as NULL, which kSelect turns back into 0.
      conn.Run(
          "INSERT INTO boards (name, description, owner_id, visible_min_role, audience, made_in, "
          "settings, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
          name, description, NullIfZero(board.owner_id), board.visibility.min_role, board.audience,
          board.made_in, settings, now, now);
      board_id = conn.LastInsertId();
    }
    // Needs the final board_id, so it follows the INSERT. A failure here undoes the board row as
    // well.
    ReplaceGroupLinks(conn, "board_groups", "board_id", board_id, board.visibility.groups);
    return board_id;
  });
  // Negative ids took the INSERT branch too, hence the same split at zero as above.
  if (board.id <= 0) {
    board.id = id;
    board.created_at = StoredOrZero(now);
  }
  board.updated_at = StoredOrZero(now);
}

void DeleteBoard(Store& store, int64_t id) {
  const int64_t changed =
      store.Write([&](Conn& conn) { return conn.Run("DELETE FROM boards WHERE id = ?", id); });
  if (changed == 0) ThrowNotFound();
}

void TouchBoard(Store& store, int64_t id) noexcept {
  // An exception leaving a noexcept function would end the program, so everything is caught. An
  // unknown id simply updates no row.
  try {
    store.Write([&](Conn& conn) {
      conn.Run("UPDATE boards SET updated_at = ? WHERE id = ?", store.Now(), id);
    });
  } catch (...) {
    // Best effort: a stale "updated" stamp must not fail the tile change that caused it.
  }
}

}  // namespace ks::store
