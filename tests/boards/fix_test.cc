// Applying the design check's fixes to stored boards.
#include <gtest/gtest.h>

#include <algorithm>

#include "answer/question_compare.h"
#include "boards_fixture.h"
#include "store/boards.h"
#include "store/tiles.h"

namespace ks::boards {
namespace {

using testing::BoardsTest;

// Adds helpers to the shared board fixture. The tests here follow one path: pin tiles, run Check
// to get a report, pick a flag from it by key, pass that flag's id to Fix, then look at the
// returned board or at the stored tiles.
class FixTest : public BoardsTest {
 protected:
  // Amount by region over December 2025, with its date column, as a chart.
  answer::Choices RegionsInDecember() const {
    // The tests take this value and change one part of it, so what they clear or add shows which
    // part of the question matters to them.
    answer::Choices choices{.v = 1, .source_id = source_.id, .table = table_};
    choices.measures.push_back({.column = "amount", .agg = "sum", .from = "user"});
    choices.groupings.push_back({.column = "region", .from = "user"});
    choices.date_column = "order_date";
    // The start and end are the month's first and last day, so the end day belongs to the period.
    // The dates are written out, which keeps the period the same whatever day the test runs.
    choices.period = answer::Period{.phrase = "last month",
                                    .start = "2025-12-01",
                                    .end = "2025-12-31",
                                    .label = "December 2025",
                                    .kind = "month",
                                    .relative = true,
                                    .from = "user"};
    // The output and the chart are separate fields. A test that turns this into a single number
    // has to change both, as well as the groupings.
    choices.output = "ranking";
    choices.chart = "bars";
    return choices;
  }

  // The layout supplies the kind, position, page and size. Its source and choices are overwritten
  // here, so setting them in a call has no effect. The tile goes through AddTile as power_, so it
  // is worked out like one pinned by a person.
  TileView Pin(int64_t board_id, const answer::Choices& choices, const TileIn& layout) {
    TileIn in = layout;
    in.source_id = source_.id;
    in.choices = choices.Json();
    return service_.AddTile(Context(), power_, board_id, in);
  }

  // Looks a flag up by its key, such as "glance", and not by its id, such as "1-0-audience". The
  // first match wins, and null means the check did not raise that flag.
  const design::Flag* FlagOf(const design::Report& report, const std::string& key) {
    for (const design::Flag& flag : report.flags) {
      if (flag.key == key) return &flag;
    }
    return nullptr;
  }

  // Null means that no failure was recorded for the flag. That covers a fix that worked as well as
  // one that was never tried, so a test has to look at the tiles to tell the two apart.
  static const NotFixed* NotFixedOf(const Fixed& fixed, const std::string& flag_id) {
    for (const NotFixed& one : fixed.not_fixed) {
      if (one.flag == flag_id) return &one;
    }
    return nullptr;
  }
};

// Runs Fix twice on the same board: first with all set, which leaves removals and the audience
// alone, then with those two flags named. The difference between the two results is what is
// tested.
TEST_F(FixTest, AllSkipsRemovalsAndTheAudienceAndNamesTheFixesThatFail) {
  const store::Board board = MakeBoard(power_);
  // Two full-size copies of one number on the last page: too much for one screen, a repeat,
  // and no page after it to move the rest to.
  const TileView first = PinTotal(power_, board.id);
  // Page 10 is the highest page a board can have. The fix for a crowded page needs a following
  // page, so here it cannot succeed.
  service_.UpdateTile(Context(), power_, board.id, first.tile.id,
                      {.page = 10, .width = 4, .height = 4});
  const TileView copy = PinTotal(power_, board.id);
  service_.UpdateTile(Context(), power_, board.id, copy.tile.id,
                      {.page = 10, .width = 4, .height = 4});
  // The report is taken before any fix, because both Fix calls below need flag ids from it.
  const design::Report report = service_.Check(Context(), power_, board.id);
  const design::Flag* glance = FlagOf(report, "glance");
  const design::Flag* repeat = FlagOf(report, "copy");
  const design::Flag* audience = FlagOf(report, "audience");
  // All three flags must exist before their ids are used below. A missing one ends the test here.
  ASSERT_TRUE(glance && repeat && audience);

  const Fixed all = service_.Fix(Context(), power_, board.id, {.all = true});
  // A failed fix does not throw. It is returned in not_fixed with its reason, next to the board as
  // it now stands.
  ASSERT_NE(NotFixedOf(all, glance->id), nullptr);
  EXPECT_EQ(NotFixedOf(all, glance->id)->reason, "a board has at most 10 pages");
  EXPECT_EQ(NotFixedOf(all, audience->id), nullptr);  // not tried
  // Both copies are still there and still on page 10, so the run neither removed the repeat nor
  // moved a tile after its one attempt failed.
  ASSERT_EQ(all.board.tiles.size(), 2u);
  for (const TileView& tile : all.board.tiles) EXPECT_EQ(tile.tile.page, 10);

  // Naming a flag is what allows a removal. The ids from the first report still hold, because the
  // run with all set left both tiles in place.
  const Fixed named =
      service_.Fix(Context(), power_, board.id, {.flags = {repeat->id, audience->id}});
  // The one entry is the audience, so the removal succeeded. Unlike the run with all set, a named
  // audience flag is reported back with a reason.
  ASSERT_EQ(named.not_fixed.size(), 1u);
  EXPECT_EQ(named.not_fixed[0].flag, audience->id);
  EXPECT_EQ(named.not_fixed[0].reason,
            "who the board is for is chosen in the design check's picker");
  ASSERT_EQ(named.board.tiles.size(), 1u);
  // Of two equal tiles the one pinned first stays and the later copy goes.
  EXPECT_EQ(named.board.tiles[0].tile.id, first.tile.id);
  EXPECT_TRUE(ToJson(named).contains("not_fixed"));
}

// The fix adds a second tile next to the chart and leaves the chart itself in place. The new tile
// repeats the question with a comparison to last year.
TEST_F(FixTest, TheWhatChangedFixAddsAComparedChartOnceAndWorksItOut) {
  const store::Board board = MakeBoard(power_);
  service_.UpdateBoard(Context(), power_, board.id,
                       {.name = board.name, .visibility = board.visibility, .audience = "owner"});
  const TileView regions = Pin(board.id, RegionsInDecember(), {.kind = "chart", .width = 2});
  const design::Flag* context = FlagOf(service_.Check(Context(), power_, board.id), "context");
  ASSERT_NE(context, nullptr);

  const Fixed fixed = service_.Fix(Context(), power_, board.id, {.flags = {context->id}});
  EXPECT_TRUE(fixed.not_fixed.empty());
  ASSERT_EQ(fixed.board.tiles.size(), 2u);
  // The added tile comes after the one it was made from, so it is at index 1.
  const TileView& added = fixed.board.tiles[1];
  EXPECT_EQ(added.tile.title, regions.tile.title + " — what changed");
  EXPECT_EQ(added.tile.kind, "chart");
  EXPECT_EQ(added.tile.width, 2);
  // The new tile already has a value when Fix returns, so no separate refresh is needed.
  EXPECT_EQ(added.value.status, "ok");
  // Tiles keep their choices as JSON text, so they are parsed back before single fields can be
  // checked.
  const std::optional<answer::Choices> asked = answer::ChoicesFromJSON(added.tile.choices);
  ASSERT_TRUE(asked && asked->compare);
  EXPECT_EQ(asked->compare->phrase, "same period last year");
  // The source tile asked for "bars". The copy drops that chart type but is still a tile of kind
  // "chart".
  EXPECT_TRUE(asked->chart.empty());
}

TEST_F(FixTest, TheWhatChangedFixAddsNothingWhenTheBoardAlreadyAsksIt) {
  const store::Board board = MakeBoard(power_);
  Pin(board.id, RegionsInDecember(), {.kind = "chart", .width = 2});
  // Builds by hand the question the fix would add: the same choices, compared with the same period
  // last year and with no chart type. If the fix starts to build a different question, this twin
  // must change with it.
  answer::Choices compared = RegionsInDecember();
  compared.compare = answer::Period{.phrase = "same period last year", .relative = true};
  compared.chart.clear();
  const TileView twin = Pin(board.id, compared, {.kind = "chart", .width = 2});
  // The twin shows nothing yet, so the board still reads as comparing nothing.
  app_->store().Write([&](store::Conn& conn) {
    // AddTile has already stored a value, so it is blanked straight in the table. The choices stay
    // as they were, which leaves the question as the way to recognise the twin.
    conn.Run("UPDATE board_tiles SET last_value = '' WHERE id = ?", twin.tile.id);
  });
  const design::Flag* context = FlagOf(service_.Check(Context(), power_, board.id), "context");
  ASSERT_NE(context, nullptr);

  const Fixed fixed = service_.Fix(Context(), power_, board.id, {.flags = {context->id}});
  // A fix that finds its tile already on the board counts as done, not as failed.
  EXPECT_TRUE(fixed.not_fixed.empty());
  EXPECT_EQ(fixed.board.tiles.size(), 2u);
}

TEST_F(FixTest, TheCompareFixGivesANumberTheUsersComparison) {
  const store::Board board = MakeBoard(power_);
  // Without groupings and chart, and with the output "number", the December question gives one
  // figure instead of a ranking of regions.
  answer::Choices december = RegionsInDecember();
  december.groupings.clear();
  december.chart.clear();
  december.output = "number";
  const TileView total = Pin(board.id, december, {.kind = "number"});
  const design::Flag* change = FlagOf(service_.Check(Context(), power_, board.id), "change");
  ASSERT_NE(change, nullptr);
  ASSERT_EQ(change->fix->kind, "compare");
  service_.Fix(Context(), power_, board.id, {.flags = {change->id}});
  // This fix changes the tile in place, so the tile is read again from the store under its old id.
  const std::optional<answer::Choices> fixed =
      answer::ChoicesFromJSON(store::TileByID(app_->store(), total.tile.id).choices);
  ASSERT_TRUE(fixed && fixed->compare);
  EXPECT_EQ(fixed->compare->from, "user");
  // Adding the comparison also moves the output from "number" to "comparison". The two fields have
  // to change together.
  EXPECT_EQ(fixed->output, "comparison");
  // The question text stays as it was, even though the choices behind it now hold a comparison.
  EXPECT_EQ(store::TileByID(app_->store(), total.tile.id).question, total.tile.question);
  // Worked out again with the comparison.
  EXPECT_NE(store::TileByID(app_->store(), total.tile.id).last_value, "");
  // A new check of the changed board no longer raises the flag, so the fix removes its own cause.
  EXPECT_FALSE(FlagOf(service_.Check(Context(), power_, board.id), "change"));
}

TEST_F(FixTest, TheHeadlineNumberFixLeadsTheBoardWithTheFirstChartsFigure) {
  const store::Board board = MakeBoard(power_);
  // The ids are kept because the fix moves the charts. Positions alone could not show which chart
  // went where.
  std::vector<int64_t> charts;
  for (int i = 1; i <= 3; ++i) {
    answer::Choices choices = RegionsInDecember();
    // The first chart has no top, the second asks for the top 2 and the third for the top 3.
    if (i > 1) choices.top = answer::Top{.n = i};  // different questions, so none is a copy
    charts.push_back(Pin(board.id, choices, {.kind = "chart", .position = i, .width = 2}).tile.id);
  }
  const design::Flag* number = FlagOf(service_.Check(Context(), power_, board.id), "number");
  ASSERT_NE(number, nullptr);

  const Fixed fixed = service_.Fix(Context(), power_, board.id, {.flags = {number->id}});
  EXPECT_TRUE(fixed.not_fixed.empty());
  ASSERT_EQ(fixed.board.tiles.size(), 4u);
  // The new number takes position 1, which the first chart held until now.
  const TileView& lead = fixed.board.tiles[0];
  EXPECT_EQ(lead.tile.kind, "number");
  EXPECT_EQ(lead.tile.position, 1);
  EXPECT_EQ(lead.tile.title, store::TileByID(app_->store(), charts[0]).title);
  EXPECT_EQ(lead.value.status, "ok");
  const std::optional<answer::Choices> asked = answer::ChoicesFromJSON(lead.tile.choices);
  ASSERT_TRUE(asked);
  // The number asks the first chart's question without the split by region, so it gives one total
  // under the same title.
  EXPECT_TRUE(asked->groupings.empty());
  EXPECT_FALSE(asked->top.has_value());
  EXPECT_EQ(asked->output, "number");
  for (size_t i = 0; i < charts.size(); ++i) {
    // The charts keep their order and move down by one: index 0 goes from position 1 to 2, and
    // index 2 from 3 to 4.
    EXPECT_EQ(store::TileByID(app_->store(), charts[i]).position, static_cast<int64_t>(i) + 2);
  }
}

TEST_F(FixTest, OnlyTheBoardsOwnerFixesIt) {
  const store::Board board = MakeBoard(power_);
  // The role is high enough to change boards, so what is refused here is someone who is not the
  // owner. The code is the one a plain user gets for trying to change a board.
  const store::User other = AddUser("oli", "power_user");
  EXPECT_EQ(ErrorOf([&] { service_.Fix(Context(), other, board.id, {.all = true}); }).code().id,
            "KS3-1003");
}

}  // namespace
}  // namespace ks::boards
