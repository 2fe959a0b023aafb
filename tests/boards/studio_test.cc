// The board studio over the loaded orders: the starters they make, and boards built from them.
#include <gtest/gtest.h>

#include <algorithm>

#include "answer/check.h"
#include "answer/engine/engine.h"
#include "boards/studio_starters.h"
#include "boards_fixture.h"
#include "store/boards.h"

namespace ks::boards {
namespace {

using testing::BoardsTest;

// The audience is passed in capitals and each starter must still carry "sales", so the name is
// matched without regard to case and stored in lower case.
TEST_F(BoardsTest, StartersComeFromCheckedCardsOrderedForTheAudience) {
  const std::vector<Starter> starters = StudioStarters(*engine_, Context(), source_.id, "SALES");
  ASSERT_FALSE(starters.empty());
  const answer::Vocab vocab = engine_->vocab().VocabFor(Context(), source_.id).vocab;
  const answer::Calendar calendar = engine_->TodayCalendar(Context());
  for (const Starter& starter : starters) {
    SCOPED_TRACE(starter.kind);
    EXPECT_EQ(starter.audience, "sales");
    ASSERT_GE(starter.tiles.size(), 4u);
    // Numbers lead, charts follow.
    const auto first_chart = std::find_if(starter.tiles.begin(), starter.tiles.end(),
                                          [](const StarterTile& t) { return t.kind == "chart"; });
    // The search stops at the first chart, and from there on a number is a failure. A starter made
    // of numbers alone leaves an empty range, which passes.
    EXPECT_TRUE(std::all_of(first_chart, starter.tiles.end(),
                            [](const StarterTile& t) { return t.kind == "chart"; }));
    for (const StarterTile& tile : starter.tiles) {
      EXPECT_EQ(tile.choices.source_id, source_.id) << tile.card_kind;
      EXPECT_FALSE(tile.question.empty()) << tile.card_kind;
      // Check gets a clone because the tile is const here and must stay as StudioStarters left it.
      // A false result is the passing one: the choices hold up against the same vocabulary and
      // calendar the engine uses.
      answer::Choices copy = tile.choices.Clone();
      EXPECT_FALSE(answer::Check(vocab, copy, calendar)) << tile.card_kind;
    }
  }
}

TEST_F(BoardsTest, CheckedCandidatesKeepOneCardPerKindMarkedAsTheUsers) {
  const answer::VocabSource::Assembled assembled = engine_->vocab().VocabFor(Context(), source_.id);
  const answer::Calendar calendar = engine_->TodayCalendar(Context());
  // The spans are keyed by table id and say which days have data, here 3 December 2025 to 9
  // January 2026.
  const brief::DataSpans spans = {
      {table_, {.latest = absl::CivilDay(2026, 1, 9), .earliest = absl::CivilDay(2025, 12, 3)}}};
  const std::map<std::string, StarterCard> kept =
      CheckedCandidates(assembled.vocab, calendar, spans);
  ASSERT_FALSE(kept.empty());
  for (const auto& [kind, card] : kept) {
    EXPECT_EQ(card.kind, kind);
    // Not every card compares periods, so the mark is checked only where a comparison exists. It
    // must be exactly "user", while a measure only needs some non-empty origin.
    if (card.choices.compare) {
      EXPECT_EQ(card.choices.compare->from, "user") << kind;
    }
    for (const answer::Measure& measure : card.choices.measures) {
      EXPECT_FALSE(measure.from.empty()) << kind;
    }
  }
}

TEST_F(BoardsTest, StartersRefuseAnUnknownAudienceAndAnUnusableSource) {
  EXPECT_EQ(
      ErrorOf([&] { service_.Starters(Context(), power_, source_.id, "marketing"); }).detail(),
      "audience is owner, sales, finance or operations");
  // Source id 0 and a source that is switched off end in the same error code, so a caller cannot
  // tell the two cases apart by the code.
  EXPECT_EQ(ErrorOf([&] { service_.Starters(Context(), power_, 0, ""); }).code().id, "KS3-3001");
  SwitchSource(source_.id, false);
  EXPECT_EQ(ErrorOf([&] { service_.Starters(Context(), power_, source_.id, ""); }).code().id,
            "KS3-3001");
  // The source is still switched off at this point: the refusal depends on the user, and admin_
  // still gets starters from it.
  EXPECT_FALSE(service_.Starters(Context(), admin_, source_.id, "").empty());
}

// The name is two blanks, which counts as no name, so the board is called "Orders" instead. At
// least four tiles must be left, and each one kept has a value with status "ok" and sits on page
// 1.
TEST_F(BoardsTest, AStudioBoardKeepsTheStartersTilesThatShowAValue) {
  const std::vector<Starter> starters = service_.Starters(Context(), power_, source_.id, "sales");
  ASSERT_FALSE(starters.empty());
  const BoardView view = service_.StudioBoard(
      Context(), power_,
      {.source_id = source_.id, .starter = starters[0].kind, .audience = "sales", .name = "  "});
  EXPECT_EQ(view.board.name, "Orders");
  EXPECT_EQ(view.board.audience, "sales");
  EXPECT_EQ(view.board.made_in, "studio");
  EXPECT_GE(view.tiles.size(), 4u);
  for (const TileView& tile : view.tiles) {
    EXPECT_EQ(tile.value.status, "ok") << tile.tile.title;
    EXPECT_EQ(tile.tile.page, 1);
  }
}

TEST_F(BoardsTest, AStudioBoardWithoutAStarterIsEmptyAndAnUnknownStarterIsRefused) {
  const BoardView empty = service_.StudioBoard(
      Context(), power_, {.source_id = source_.id, .audience = "owner", .name = "Mine"});
  EXPECT_EQ(empty.board.name, "Mine");
  EXPECT_EQ(empty.board.audience, "owner");
  EXPECT_EQ(empty.board.made_in, "studio");
  EXPECT_TRUE(empty.tiles.empty());

  EXPECT_EQ(ErrorOf([&] {
              service_.StudioBoard(Context(), power_,
                                   {.source_id = source_.id, .starter = "weather"});
            }).detail(),
            "this data cannot make that starter");
  EXPECT_EQ(ErrorOf([&] {
              service_.StudioBoard(Context(), power_,
                                   {.source_id = source_.id, .audience = "press"});
            }).detail(),
            "audience is owner, sales, finance or operations");
  // Only the board "Mine" was stored. The two refused calls above must fail before a board row is
  // left behind, or the count would be higher.
  EXPECT_EQ(Count("SELECT count(*) FROM boards"), 1);
}

TEST_F(BoardsTest, AStoreFailureWhileTheTilesAreAddedLeavesNoBoard) {
  const std::vector<Starter> starters = service_.Starters(Context(), power_, source_.id, "");
  ASSERT_FALSE(starters.empty());
  // With fewer than three tiles the trigger below would never fire and the test would prove
  // nothing.
  ASSERT_GE(starters[0].tiles.size(), 3u);
  // The third tile of any board cannot be stored.
  app_->store().Write([](store::Conn& conn) {
    // The trigger counts the board's tiles already stored before each insert. The first tile sees
    // 0 and the second sees 1, so both go in; the third sees 2 and is aborted.
    conn.Exec(
        "CREATE TRIGGER third_tile_fails BEFORE INSERT ON board_tiles "
        "WHEN (SELECT count(*) FROM board_tiles WHERE board_id = NEW.board_id) >= 2 "
        "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  });
  EXPECT_THROW(service_.StudioBoard(Context(), power_,
                                    {.source_id = source_.id, .starter = starters[0].kind}),
               IoError);
  // The board row and its first two tiles were written before the failure, so both counts reach
  // zero only if everything is undone together.
  EXPECT_EQ(Count("SELECT count(*) FROM boards"), 0);
  EXPECT_EQ(Count("SELECT count(*) FROM board_tiles"), 0);
}

}  // namespace
}  // namespace ks::boards
