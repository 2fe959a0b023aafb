/*
 * Boards, tiles, saved answers and shares are written through the store functions and read back,
 * to fix what is defaulted, cut, refused or hidden. The save and add functions fill in the object
 * passed to them, so the helpers return records whose ids later calls use. Changes that name a
 * missing record, or one that belongs to someone else, mostly show up as NotFound, while values
 * the database refuses throw some other error.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/errors.h"
#include "store/boards.h"
#include "store/saved_answers.h"
#include "store/shares.h"
#include "store/sources.h"
#include "store/store_fixture.h"
#include "store/tiles.h"

namespace ks::store {
namespace {

class BoardsStoreTest : public testing::StoreTest {
 protected:
  // The owner and the source come first because the boards, tiles and saved answers made by the
  // helpers refer to their ids.
  BoardsStoreTest() {
    owner_ = AddUser("olga", "power_user").id;
    source_ = CreateSource(store(), {.name = "Shop", .plugin = "files", .enabled = true}).id;
  }

  Board NewBoard(std::string name, std::vector<int64_t> groups = {}) {
    Board board{.name = std::move(name), .owner_id = owner_};
    board.visibility = {.min_role = "user", .groups = std::move(groups)};
    SaveBoard(store(), board);
    return board;
  }

  // Position 0 means that none was chosen; AddTile then picks one and writes it into the tile
  // returned here.
  Tile NewTile(int64_t board_id, int64_t position = 0) {
    Tile tile{.board_id = board_id, .source_id = source_, .title = "Sales", .kind = "number"};
    tile.position = position;
    AddTile(store(), tile);
    return tile;
  }

  // A user_id of 0 stands for the fixture's owner, so most tests need to give only the question.
  SavedAnswer NewSaved(std::string question, int64_t user_id = 0) {
    SavedAnswer saved{.user_id = user_id == 0 ? owner_ : user_id,
                      .source_id = source_,
                      .title = "Sales",
                      .question = std::move(question)};
    AddSaved(store(), saved);
    return saved;
  }

  int64_t owner_ = 0;
  int64_t source_ = 0;
};

TEST_F(BoardsStoreTest, SavingABoardDefaultsUnknownRolesAndPinsAndReadsEmptyGroupsAsAList) {
  struct Case {
    std::string role;
    std::string stored;
  };
  // Role names match exactly: "Admin" is as unknown as "everyone", and both end up as "admin", as
  // does an empty role.
  for (const Case& c : {Case{"", "admin"}, Case{"everyone", "admin"}, Case{"Admin", "admin"},
                        Case{"power_user", "power_user"}, Case{"user", "user"}}) {
    Board board{.name = "B", .owner_id = owner_};
    board.visibility.min_role = c.role;
    SaveBoard(store(), board);
    // The stored role is checked twice, in the caller's object, which SaveBoard corrects in place,
    // and in a fresh read.
    EXPECT_EQ(board.visibility.min_role, c.stored) << c.role;
    const Board read = BoardByID(store(), board.id);
    EXPECT_EQ(read.visibility.min_role, c.stored) << c.role;
    EXPECT_EQ(read.made_in, "pins");
    EXPECT_EQ(read.settings, "{}");
    EXPECT_EQ(read.owner_name, "olga");
    // The board has no groups, and the JSON must still carry an array and not null.
    EXPECT_TRUE(ToJson(read)["visibility"]["groups"].is_array());
  }
}

TEST_F(BoardsStoreTest, GroupsAreReplacedWholeAndABadGroupLeavesTheBoardAsItWas) {
  const int64_t g1 = CreateGroup(store(), "Sales", "").id;
  const int64_t g2 = CreateGroup(store(), "Finance", "").id;
  Board board = NewBoard("Revenue", {g1});

  // The saved list replaces the old one. Duplicates collapse and the read is in ascending id
  // order, so {g2, g2, g1} comes back as {g1, g2}.
  board.visibility.groups = {g2, g2, g1};
  SaveBoard(store(), board);
  EXPECT_EQ(BoardByID(store(), board.id).visibility.groups, (std::vector<int64_t>{g1, g2}));

  Board bad = board;
  bad.name = "Renamed";
  // The rename and the group list must succeed or fail together. Group 9999 does not exist, so the
  // new name has to be undone along with the valid group g1.
  bad.visibility.groups = {g1, 9999};
  EXPECT_ANY_THROW(SaveBoard(store(), bad));
  const Board kept = BoardByID(store(), board.id);
  EXPECT_EQ(kept.name, "Revenue");
  EXPECT_EQ(kept.visibility.groups, (std::vector<int64_t>{g1, g2}));

  // The same holds for a new board: its row must not remain when adding its groups fails.
  Board fresh{.name = "Never", .owner_id = owner_};
  fresh.visibility = {.min_role = "user", .groups = {9999}};
  EXPECT_ANY_THROW(SaveBoard(store(), fresh));
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM boards WHERE name = 'Never'"), 0);

  board.visibility.groups = {};
  SaveBoard(store(), board);
  EXPECT_TRUE(BoardByID(store(), board.id).visibility.groups.empty());
}

TEST_F(BoardsStoreTest, ChangingAMissingBoardIsNotFoundAndCreatesNothing) {
  // A nonzero id makes SaveBoard change an existing row. If it inserted when no row matched, a
  // board deleted meanwhile would come back.
  Board ghost{.id = 77, .name = "Ghost"};
  EXPECT_THROW(SaveBoard(store(), ghost), NotFound);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM boards"), 0);
  EXPECT_THROW(DeleteBoard(store(), 77), NotFound);
  EXPECT_THROW(BoardByID(store(), 77), NotFound);
}

TEST_F(BoardsStoreTest, BoardsAreListedByNameWithoutCaseThenById) {
  const int64_t beta = NewBoard("beta").id;
  const int64_t upper = NewBoard("Alpha").id;
  const int64_t lower = NewBoard("alpha").id;
  std::vector<int64_t> ids;
  for (const Board& b : Boards(store())) ids.push_back(b.id);
  // "Alpha" and "alpha" compare equal without case, so the lower id, created first, decides
  // between them.
  EXPECT_EQ(ids, (std::vector<int64_t>{upper, lower, beta}));
}

TEST_F(BoardsStoreTest, AChangeKeepsOwnerAndCreationAndCutsLongTexts) {
  Board board = NewBoard("Old");
  const absl::Time created = board.created_at;
  clock_.Advance(absl::Minutes(5));
  board.name = std::string(250, 'n');
  board.description = std::string(2500, 'd');
  // The owner is fixed at creation: this 0 is ignored on a change, and the read below still gives
  // owner_.
  board.owner_id = 0;
  board.audience = "sales";
  board.settings = R"({"period":"last month"})";
  SaveBoard(store(), board);
  const Board read = BoardByID(store(), board.id);
  EXPECT_EQ(read.owner_id, owner_);
  EXPECT_EQ(read.created_at, created);
  EXPECT_GT(read.updated_at, created);
  EXPECT_EQ(read.name.size(), 200u);
  EXPECT_EQ(read.description.size(), 2000u);
  EXPECT_EQ(read.audience, "sales");
  EXPECT_EQ(read.settings, R"({"period":"last month"})");
}

TEST_F(BoardsStoreTest, TilesGoLastWhenNoPositionIsGivenAndSizesAreAtLeastOne) {
  const int64_t empty = NewBoard("Empty").id;
  EXPECT_EQ(NewTile(empty).position, 1);

  const int64_t board = NewBoard("Busy").id;
  NewTile(board, 1);
  NewTile(board, 2);
  // Position 7 leaves a gap on purpose. The next tile gets the highest position plus one, 7 + 1 =
  // 8, whereas counting the three tiles would give 4.
  NewTile(board, 7);
  EXPECT_EQ(NewTile(board).position, 8);

  Tile small{.board_id = board, .title = "t", .kind = "chart"};
  small.width = 0;
  small.height = -1;
  small.page = 0;
  AddTile(store(), small);
  const Tile read = TileByID(store(), small.id);
  EXPECT_EQ(std::vector<int64_t>({read.width, read.height, read.page}),
            std::vector<int64_t>({1, 1, 1}));
  EXPECT_EQ(read.last_value, "{}");
  EXPECT_FALSE(read.refreshed_at.has_value());
  // A tile that was never refreshed has no time in C++, but its JSON carries the year 1 timestamp
  // and not null.
  EXPECT_EQ(ToJson(read)["refreshed_at"], "0001-01-01T00:00:00Z");

  Tile odd{.board_id = board, .title = "t", .kind = "pie"};
  EXPECT_ANY_THROW(AddTile(store(), odd));
}

TEST_F(BoardsStoreTest, ARefreshErrorKeepsTheLastValueUntilTheNextSuccess) {
  const Tile tile = NewTile(NewBoard("B").id);
  // An empty error marks the refresh as a success, which stores the value and the time of the
  // refresh.
  SetTileValue(store(), tile.id, R"({"status":"ok"})", "");
  const Tile good = TileByID(store(), tile.id);
  ASSERT_TRUE(good.refreshed_at.has_value());

  // The clock moves so that a failed refresh that wrongly stamped refreshed_at would show a
  // different time.
  clock_.Advance(absl::Minutes(1));
  // With an error given, the empty value is ignored: the tile keeps its last good value and time
  // beside the error, which is cut to 1000 characters.
  SetTileValue(store(), tile.id, "", std::string(1200, 'e'));
  const Tile failed = TileByID(store(), tile.id);
  EXPECT_EQ(failed.last_value, R"({"status":"ok"})");
  EXPECT_EQ(failed.refreshed_at, good.refreshed_at);
  EXPECT_EQ(failed.refresh_error.size(), 1000u);

  SetTileValue(store(), tile.id, R"({"status":"no_data"})", "");
  const Tile again = TileByID(store(), tile.id);
  EXPECT_EQ(again.refresh_error, "");
  EXPECT_EQ(again.last_value, R"({"status":"no_data"})");
  // A tile can be gone by the time its value arrives, so an unknown id is passed over without an
  // error, unlike in the layout and delete calls.
  EXPECT_NO_THROW(SetTileValue(store(), 9999, "{}", ""));
}

TEST_F(BoardsStoreTest, TileChangesMatchTheBoardAndListsSpanBoards) {
  const int64_t b4 = NewBoard("Four").id;
  const int64_t b5 = NewBoard("Five").id;
  const Tile tile = NewTile(b4);
  NewTile(b5);
  // The tile exists but on another board. Both ids must match, so access to one board gives no
  // hold on another board's tiles.
  EXPECT_THROW(DeleteTile(store(), b5, tile.id), NotFound);
  EXPECT_EQ(Tiles(store(), b4).size(), 1u);
  // Board id 0 lists the tiles of all boards.
  EXPECT_EQ(Tiles(store(), 0).size(), 2u);
  EXPECT_EQ(TilesOfSource(store(), source_).size(), 2u);

  Tile layout = tile;
  layout.board_id = b5;
  EXPECT_THROW(UpdateTileLayout(store(), layout), NotFound);
  layout.board_id = b4;
  layout.page = 0;
  layout.width = 3;
  UpdateTileLayout(store(), layout);
  // The page is raised from 0 to 1 in the caller's object too, so the caller sees what was stored.
  EXPECT_EQ(layout.page, 1);
  EXPECT_EQ(TileByID(store(), tile.id).width, 3);

  Tile asked = tile;
  asked.question = "sales by month";
  asked.choices = "";
  UpdateTileQuestion(store(), asked);
  EXPECT_EQ(TileByID(store(), tile.id).choices, "{}");

  DeleteTile(store(), b4, tile.id);
  EXPECT_THROW(TileByID(store(), tile.id), NotFound);
  // The tile left on b5 goes with its board, which is why the list over all boards ends up empty.
  DeleteBoard(store(), b5);
  EXPECT_TRUE(Tiles(store(), 0).empty());
}

TEST_F(BoardsStoreTest, SameSavedMatchesTheStoredFormAndOnlyTheOwnersRows) {
  const SavedAnswer first = NewSaved(std::string(4100, 'q'));
  // The stored question was cut from 4100 to 4000 characters. The lookup has to cut its argument
  // the same way, or a long question would never match its own row.
  const SavedAnswer same = SameSaved(store(), owner_, source_, std::string(4100, 'q'), "", "");
  EXPECT_EQ(same.id, first.id);
  EXPECT_EQ(same.question.size(), 4000u);
  // Source 0 is not a wildcard here, unlike board id 0 in Tiles: a different source or a different
  // query means another answer.
  EXPECT_THROW(SameSaved(store(), owner_, 0, std::string(4100, 'q'), "", ""), NotFound);
  EXPECT_THROW(SameSaved(store(), owner_, source_, std::string(4100, 'q'), "SELECT 1", ""),
               NotFound);

  const int64_t other = AddUser("ivan").id;
  EXPECT_THROW(RenameSaved(store(), first.id, other, "Mine now"), NotFound);
  EXPECT_THROW(DeleteSaved(store(), first.id, other), NotFound);
  EXPECT_EQ(Saved(store(), first.id).title, "Sales");  // anyone's by id

  RenameSaved(store(), first.id, owner_, std::string(230, 't'));
  EXPECT_EQ(Saved(store(), first.id).title.size(), 200u);
}

TEST_F(BoardsStoreTest, SavedAnswerIdsAreNeverReusedSoOldLinksStayGone) {
  NewSaved("a");
  const SavedAnswer newest = NewSaved("b");
  // The newest row is the one to delete: a plain SQLite integer key takes the highest existing id
  // plus one, so it would give this id out again.
  DeleteSaved(store(), newest.id, owner_);
  const SavedAnswer next = NewSaved("c");
  EXPECT_NE(next.id, newest.id);
  EXPECT_THROW(Saved(store(), newest.id), NotFound);
}

TEST_F(BoardsStoreTest, AnOldSavedAnswerWithoutUpdateTimeReadsItsCreationTime) {
  const SavedAnswer saved = NewSaved("a");
  // The blank time is written by SQL because the store functions stamp a real one.
  store().Write([&](Conn& conn) {
    conn.Run("UPDATE saved_answers SET updated_at = '' WHERE id = ?", saved.id);
  });
  const SavedAnswer read = Saved(store(), saved.id);
  EXPECT_EQ(read.updated_at, read.created_at);
  EXPECT_EQ(SavedList(store(), owner_).size(), 1u);
}

TEST_F(BoardsStoreTest, ASharesExpiryAndRecipientOfZeroAreStoredAsNull) {
  Share share{.kind = "board", .item_id = 3, .from_user = owner_, .note = std::string(600, 'n')};
  AddShare(store(), share, "digest-1");
  EXPECT_EQ(QueryText("SELECT expires_at FROM shares WHERE id = ?", share.id), "<null>");
  EXPECT_EQ(QueryText("SELECT to_user FROM shares WHERE id = ?", share.id), "<null>");
  const Share read = ShareByToken(store(), "digest-1");
  EXPECT_EQ(read.to_user, 0);
  EXPECT_FALSE(read.expires_at.has_value());
  EXPECT_EQ(read.note.size(), 500u);
  EXPECT_EQ(read.from_name, "olga");
  EXPECT_EQ(ToJson(read)["expires_at"], "0001-01-01T00:00:00Z");

  Share twin{.kind = "board", .item_id = 4, .from_user = owner_};
  // A digest identifies one share, so a second share with the same digest is refused even though
  // it points to another item.
  EXPECT_ANY_THROW(AddShare(store(), twin, "digest-1"));
  Share odd{.kind = "page", .item_id = 4, .from_user = owner_};
  EXPECT_ANY_THROW(AddShare(store(), odd, "digest-2"));
}

TEST_F(BoardsStoreTest, WithdrawingIsFinalAndOnlyTheGiversOrAnAdministrators) {
  const int64_t other = AddUser("ivan").id;
  Share mine{.kind = "answer", .item_id = 1, .from_user = owner_};
  AddShare(store(), mine, "d-mine");
  Share older{.kind = "answer", .item_id = 2, .from_user = owner_};
  AddShare(store(), older, "d-older");

  // Someone else's share is reported as missing, and the next check shows that the failed call
  // changed nothing.
  EXPECT_THROW(RevokeShare(store(), mine.id, other), NotFound);
  EXPECT_FALSE(ShareByID(store(), mine.id).revoked_at.has_value());
  RevokeShare(store(), mine.id, owner_);
  // Withdrawing again finds no open share, so the first withdrawal stands.
  EXPECT_THROW(RevokeShare(store(), mine.id, owner_), NotFound);
  EXPECT_TRUE(ShareByToken(store(), "d-mine").revoked_at.has_value());
  // User id 0 skips the check of who gave the share, which is the administrator's way in.
  RevokeShare(store(), older.id, 0);

  const std::vector<Share> given = SharesFrom(store(), owner_);
  ASSERT_EQ(given.size(), 2u);
  // The list is newest first. Despite its name, older was added second and so comes before mine.
  EXPECT_EQ(given[0].id, older.id);
  EXPECT_TRUE(given[1].revoked_at.has_value());
  EXPECT_EQ(AllShares(store()).size(), 2u);
  EXPECT_THROW(ShareByID(store(), 999), NotFound);
}

TEST_F(BoardsStoreTest, DeletingTheRecipientDeletesTheLink) {
  const int64_t other = AddUser("ivan").id;
  Share share{.kind = "board", .item_id = 1, .from_user = owner_, .to_user = other};
  AddShare(store(), share, "d");
  EXPECT_EQ(SharesTo(store(), other).size(), 1u);
  DeleteUser(store(), other);
  EXPECT_THROW(ShareByID(store(), share.id), NotFound);
}

}  // namespace
}  // namespace ks::store
