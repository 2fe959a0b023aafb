/*
 * Runs the board service against the fixture's store, covering saved answers, boards, tiles,
 * refreshes and the design check. The calls are made as user_, power_ or admin_, because what a
 * call returns or refuses depends on who makes it. Results are checked both in what the service
 * returns and in the rows read back from the store. Some rows are written straight to the store,
 * to reach states such as a board owned by a plain user. Refusals are caught with ErrorOf and
 * compared by code or by detail text.
 */
#include "boards/service.h"

#include <gtest/gtest.h>

#include "boards/boards_fixture.h"
#include "store/saved_answers.h"
#include "store/tiles.h"

namespace ks::boards {
namespace {

using testing::BoardsTest;

TEST_F(BoardsTest, SavingTheSameAnswerTwiceKeepsOneSavedAnswerWithItsFirstTitle) {
  const answer::Card card = engine_->Ask(Context(), Typed("total amount by region", user_));
  // With an empty title, the question's own text becomes the title.
  const store::SavedAnswer first = service_.Save(Context(), user_, card.answer_id, "");
  EXPECT_EQ(first.title, "total amount by region");
  EXPECT_NE(first.choices, "{}");
  EXPECT_TRUE(first.sql.empty());
  // Saving again finds the answer this person already saved and returns it. The new title is
  // ignored, so a title is changed through Rename.
  const store::SavedAnswer again = service_.Save(Context(), user_, card.answer_id, "Other");
  EXPECT_EQ(again.id, first.id);
  EXPECT_EQ(again.title, "total amount by region");

  const std::vector<SavedView> listed = service_.Saved(Context(), user_);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_TRUE(listed[0].can_run);
  EXPECT_EQ(listed[0].source_name, "Orders");

  // Another person's saved answer answers exactly as a missing one.
  for (int64_t id : {first.id, first.id + 100}) {
    // The first id exists but belongs to user_, the second does not exist. The same error for both
    // keeps the caller from learning which ids are in use.
    const Error error = ErrorOf([&] { service_.OneSaved(Context(), power_, id); });
    EXPECT_EQ(error.id(), "KS3-5004");
    EXPECT_EQ(error.detail(), "no such saved answer");
  }
  // The name is trimmed before it is checked, so three spaces count as empty.
  EXPECT_EQ(ErrorOf([&] { service_.Rename(Context(), user_, first.id, "   "); }).detail(),
            "the name is empty");
  service_.Rename(Context(), user_, first.id, "  Regions  ");
  EXPECT_EQ(service_.OneSaved(Context(), user_, first.id).saved.title, "Regions");
}

TEST_F(BoardsTest, ASavedAnswerFromSqlShowsItsSqlOnlyToPowerUsersAndRunsIt) {
  // Written straight to the store with SQL and no choices, unlike the answer saved through the
  // service in the test above, which has choices and no SQL.
  store::SavedAnswer saved{.user_id = user_.id,
                           .source_id = source_.id,
                           .title = "Raw",
                           .question = "raw",
                           .sql = "SELECT 1"};
  store::AddSaved(app_->store(), saved);
  // The owner may open the saved answer, but the SQL is blanked for a plain user.
  EXPECT_EQ(service_.OneSaved(Context(), user_, saved.id).saved.sql, "");
  // Saved answers open for their owner only, so the power user needs a copy of their own to read
  // the SQL from.
  store::SavedAnswer mine = saved;
  mine.user_id = power_.id;
  store::AddSaved(app_->store(), mine);
  EXPECT_EQ(service_.OneSaved(Context(), power_, mine.id).saved.sql, "SELECT 1");

  store::SavedAnswer blank{.user_id = user_.id,
                           .source_id = source_.id,
                           .title = "Blank",
                           .question = "blank",
                           .sql = "  "};
  store::AddSaved(app_->store(), blank);
  // SQL made up of spaces counts as no SQL, and there are no choices to fall back on.
  EXPECT_EQ(ErrorOf([&] { service_.RunSaved(Context(), user_, "s1", blank.id, 0); }).detail(),
            "nothing to run");

  // With its source off the saved answer still opens, but it cannot run and the source's name is
  // withheld.
  SwitchSource(source_.id, false);
  const SavedView off = service_.OneSaved(Context(), user_, saved.id);
  EXPECT_FALSE(off.can_run);
  EXPECT_EQ(off.source_name, "");
}

TEST_F(BoardsTest, APlainUserOwnerSeesTheBoardButCannotChangeIt) {
  store::Board board{.name = "Mine", .owner_id = user_.id};
  store::SaveBoard(app_->store(), board);  // made before the owner lost the power-user role
  const BoardView view = service_.Board(Context(), user_, board.id);
  EXPECT_FALSE(view.can_edit);
  // The board was stored without a visibility, and that reads as administrators only. The owner
  // sees it all the same.
  EXPECT_EQ(view.visible_to, "Admins");
  // Each change is wrapped in a function so that ErrorOf can run it and catch its error. Tile 1
  // does not exist, so the expected code also shows that the role is checked before the tile is
  // looked up.
  for (const auto& change : std::vector<std::function<void()>>{
           [&] { service_.UpdateBoard(Context(), user_, board.id, {.name = "New"}); },
           [&] { service_.DeleteBoard(Context(), user_, board.id); },
           [&] { service_.RefreshBoard(Context(), user_, board.id); },
           [&] { service_.DeleteTile(Context(), user_, board.id, 1); }}) {
    EXPECT_EQ(ErrorOf(change).id(), "KS3-1003");
  }
  // The power user has the role but is neither the owner nor an administrator, and so gets the
  // answer for a board that does not exist.
  EXPECT_EQ(ErrorOf([&] { service_.Board(Context(), power_, board.id); }).detail(),
            "no such board, or you may not see it");
}

TEST_F(BoardsTest, CreatingABoardStoresItsAudienceAndSettings) {
  // The visibility is left out on purpose: a new board starts with the narrowest one,
  // administrators only.
  BoardIn in{.name = "  Team  ", .audience = "sales"};
  Settings settings{.period = "last month", .pages = {"Overview"}};
  in.settings = settings;
  const store::Board board = service_.CreateBoard(Context(), power_, in);
  EXPECT_EQ(board.name, "Team");
  EXPECT_EQ(board.visibility.min_role, "admin");
  EXPECT_EQ(board.audience, "sales");
  // The board row holds its settings as text, which SettingsOf parses.
  EXPECT_EQ(SettingsOf(board.settings).period, "last month");

  struct Case {
    BoardIn in;
    std::string detail;
  };
  // Each case has one bad field. The lengths are one past the limit: 11 pages where 10 are
  // allowed, and 61 characters in a page name where 60 are.
  const std::vector<Case> refused = {
      {{.name = " "}, "a board needs a name"},
      {{.name = "x", .visibility = {.min_role = "boss"}},
       "visibility.min_role is user, power_user or admin"},
      {{.name = "x", .audience = "press"}, "audience is owner, sales, finance or operations"},
      {{.name = "x", .settings = Settings{.compare = "last month"}},
       "compare is previous period or same period last year"},
      {{.name = "x", .settings = Settings{.pages = std::vector<std::string>(11, "p")}},
       "at most 10 pages and 5 filters"},
      {{.name = "x", .settings = Settings{.pages = {std::string(61, 'p')}}},
       "a page name is at most 60 characters"},
  };
  for (const Case& c : refused) {
    EXPECT_EQ(ErrorOf([&] { service_.CreateBoard(Context(), power_, c.in); }).detail(), c.detail);
  }
}

TEST_F(BoardsTest, UpdatingKeepsANameAndVisibilityLeftEmptyButClearsTheDescription) {
  const int64_t group = store::CreateGroup(app_->store(), "Sales", "").id;
  BoardIn in{.name = "Team", .description = "about"};
  in.visibility = {.min_role = "power_user", .groups = {group}};
  const store::Board board = service_.CreateBoard(Context(), power_, in);
  // The minimum role is spelled out as each role from it upwards, followed by the groups:
  // power_user gives "Power users, Admins", then "Sales".
  EXPECT_EQ(service_.Board(Context(), power_, board.id).visible_to, "Power users, Admins, Sales");

  // An empty name or a visibility left out means keep the old one, but an empty description is
  // stored as it is. A caller who wants to keep the description has to send it again.
  const store::Board changed = service_.UpdateBoard(Context(), power_, board.id, {.name = ""});
  EXPECT_EQ(changed.name, "Team");
  EXPECT_EQ(changed.description, "");
  EXPECT_EQ(changed.visibility.min_role, "power_user");
  EXPECT_EQ(changed.visibility.groups, std::vector<int64_t>{group});
}

TEST_F(BoardsTest, ATileIsWorkedOutWhenAddedAndKeepsItsValueWhenARefreshFails) {
  const store::Board board = MakeBoard(power_);
  const TileView tile = PinTotal(power_, board.id);
  EXPECT_EQ(tile.source_name, "Orders");
  EXPECT_EQ(tile.value.status, "ok");
  ASSERT_TRUE(tile.value.value.has_value());
  // The figure is there as soon as the tile is added, without a call to refresh.
  EXPECT_DOUBLE_EQ(*tile.value.value, 890);
  ASSERT_TRUE(tile.tile.refreshed_at.has_value());

  SwitchSource(source_.id, false);
  // One tile was counted and it failed. The failure is returned as a number and does not throw.
  EXPECT_EQ(service_.RefreshSource(Context(), source_.id), (std::pair<int, int>{1, 1}));
  const store::Tile failed = store::TileByID(app_->store(), tile.tile.id);
  EXPECT_EQ(failed.refresh_error, "KS3-3006: the data source is switched off");
  // The error is written next to the old value. The time stays that of the last success, so it
  // still tells how old the shown 890 is.
  EXPECT_EQ(failed.refreshed_at, tile.tile.refreshed_at);
  EXPECT_DOUBLE_EQ(*TileValueFromJson(failed.last_value).value, 890);

  std::stop_source stop;
  stop.request_stop();
  // The context was stopped before the start, so no tile is taken up and none is counted as
  // failed.
  EXPECT_EQ(service_.RefreshSource(Context(stop.get_token()), source_.id),
            (std::pair<int, int>{0, 0}));
}

TEST_F(BoardsTest, ASwitchedOffSourcesTileIsHiddenFromPowerUsersAndShownToAdministrators) {
  const store::Board board = MakeBoard(power_);
  PinTotal(power_, board.id);
  SwitchSource(source_.id, false);
  const BoardView seen_by_power = service_.Board(Context(), power_, board.id);
  EXPECT_TRUE(seen_by_power.tiles.empty());
  // The reader is told how many tiles are missing but gets nothing of the tiles themselves.
  EXPECT_EQ(seen_by_power.hidden_tiles, 1);
  const BoardView seen_by_admin = service_.Board(Context(), admin_, board.id);
  EXPECT_EQ(seen_by_admin.tiles.size(), 1u);
  EXPECT_EQ(seen_by_admin.hidden_tiles, 0);
  const std::vector<BoardSummary> listed = service_.Boards(Context(), power_);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].tiles, 1) << "the list counts hidden tiles too";
}

TEST_F(BoardsTest, ATileOnASourceTheUserMayNotSeeIsRefusedBeforeItsVocabularyIsBuilt) {
  // Never tested: building its vocabulary would fail with an error of its own.
  store::SourceSave hidden{.name = "Payroll", .plugin = "files", .enabled = true};
  // Needs an administrator, so power_ may not see this source.
  hidden.visibility.min_role = "admin";
  const int64_t payroll = store::CreateSource(app_->store(), hidden).id;
  const store::Board board = MakeBoard(power_);
  const Error error = ErrorOf([&] {
    service_.AddTile(Context(), power_, board.id,
                     {.source_id = payroll, .choices = TotalChoices(), .kind = "number"});
  });
  // The code and the empty detail are the ones a preview gives for source id 0. An error from
  // building the vocabulary here would mean that the access check ran too late.
  EXPECT_EQ(error.id(), "KS3-3001");
  EXPECT_EQ(error.detail(), "");
}

TEST_F(BoardsTest, TileSizesAreClampedOnAddAndUnchangedByZeroOnUpdate) {
  const store::Board board = MakeBoard(power_);
  const TileView added = service_.AddTile(
      Context(), power_, board.id,
      {.source_id = source_.id, .choices = TotalChoices(), .page = 25, .width = 9, .height = 0});
  EXPECT_EQ(added.tile.kind, "chart");
  EXPECT_EQ(std::vector<int64_t>({added.tile.width, added.tile.height, added.tile.page}),
            std::vector<int64_t>({4, 1, 10}));
  // On update a zero means leave it as it is, so the width stays 4, where adding a tile would
  // raise a zero to 1. Page 12 is still brought down to 10.
  const store::Tile updated =
      service_.UpdateTile(Context(), power_, board.id, added.tile.id, {.page = 12, .width = 0});
  EXPECT_EQ(updated.width, 4);
  EXPECT_EQ(updated.page, 10);

  const store::Board other = MakeBoard(power_);
  EXPECT_EQ(ErrorOf([&] {
              // The tile exists, but on the first board. The board and tile ids must belong
              // together, or an owner could reach a tile through the wrong board.
              service_.UpdateTile(Context(), power_, other.id, added.tile.id, {.width = 2});
            }).detail(),
            "no such tile");
  // The source and choices are missing too, so this shows that the kind is checked first. The next
  // call leaves the kind out, which is allowed, and gets as far as the missing answer.
  EXPECT_EQ(
      ErrorOf([&] { service_.AddTile(Context(), power_, board.id, {.kind = "pie"}); }).detail(),
      "kind is number, chart or table");
  EXPECT_EQ(ErrorOf([&] { service_.AddTile(Context(), power_, board.id, {}); }).detail(),
            "saved_answer_id or answer_id is required");
}

TEST_F(BoardsTest, TheDesignCheckReadsTheBoardAsItsReaderSeesIt) {
  const store::Board board = MakeBoard(power_);
  const TileView total = PinTotal(power_, board.id);
  design::Report report = service_.Check(Context(), power_, board.id);
  EXPECT_FALSE(report.empty);
  ASSERT_FALSE(report.flags.empty());
  // The board has no audience yet, and that flag comes before those about the tiles. The id ends
  // in the flag's key.
  EXPECT_EQ(report.flags[0].id, "1-0-audience");
  // The lone narrow tile leaves the rest of its row empty.
  ASSERT_GE(report.flags.size(), 2u);
  EXPECT_EQ(report.flags[1].id, "4-0-gaps");

  service_.UpdateBoard(Context(), power_, board.id,
                       {.name = board.name, .visibility = board.visibility, .audience = "sales"});
  // Width 4 is a full row, which clears the gap left by the narrow tile. The audience set above
  // clears the other flag.
  service_.UpdateTile(Context(), power_, board.id, total.tile.id, {.width = 4});
  report = service_.Check(Context(), power_, board.id);
  // Reports every flag that remains by its id, so a failure names the rule that was broken and not
  // just a wrong count.
  for (const design::Flag& flag : report.flags) ADD_FAILURE() << flag.id;
  EXPECT_EQ(report.met, 15);

  const store::Board hidden = MakeBoard(power_, "admin");
  EXPECT_EQ(ErrorOf([&] { service_.Check(Context(), user_, hidden.id); }).detail(),
            "no such board, or you may not see it");
}

}  // namespace
}  // namespace ks::boards
