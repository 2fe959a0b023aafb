// The design rules over small boards: a clean board raises nothing, and each change that
// breaks one rule raises exactly its flag with its parameters and fix; the grid arithmetic;
// the shortening of titles; and the rules one tile already meets.
#include "boards/design.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace ks::boards::design {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Three tiles that fill page 1 without a gap and break no rule: a compared number, bars and a
// short table.
std::vector<Tile> CleanBoard() {
  // Widths 2 + 2 fill the first row and 4 fills the second. Measures and questions differ between
  // tiles, so no unit, period or copy rule can pair them. The cases below edit these tiles by
  // index, so their order matters.
  return {
      {.id = 1,
       .position = 1,
       .width = 2,
       .title = "Revenue",
       .kind = "number",
       .chart = "tiles",
       .measure = "sales",
       .compared = true,
       .can_compare = true,
       .asks = "a1"},
      {.id = 2,
       .position = 2,
       .width = 2,
       .title = "By region",
       .kind = "chart",
       .chart = "bars",
       .items = 4,
       .series = 1,
       .measure = "cost",
       .asks = "a2"},
      {.id = 3,
       .position = 3,
       .width = 4,
       .title = "Detail",
       .kind = "table",
       .chart = "table",
       .rows = 5,
       .asks = "a3"},
  };
}

// Keeps the report's order. An id joins rule, tile and key, with tile 0 for a flag on the board or
// a page: 7-2-untitled is rule 7 on tile 2.
std::vector<std::string> Ids(const Report& report) {
  std::vector<std::string> ids;
  for (const Flag& flag : report.flags) ids.push_back(flag.id);
  return ids;
}

TEST(DesignCheck, CleanAndEmptyBoards) {
  const Report clean = Check("sales", CleanBoard());
  EXPECT_THAT(Ids(clean), IsEmpty());
  EXPECT_EQ(clean.met, 15);
  EXPECT_FALSE(clean.empty);

  // Even without an audience, nothing is flagged on a board with nothing to check.
  const nlohmann::ordered_json empty = ToJson(Check("", {}));
  EXPECT_EQ(empty["empty"], true);
  // An empty board meets 0 of 15 rules although it has no flags, so the count met cannot be
  // derived from the flags alone.
  EXPECT_EQ(empty["met"], 0);
  EXPECT_EQ(empty["of"], 15);
  EXPECT_EQ(empty["flags"], nlohmann::ordered_json::array());
  ASSERT_EQ(empty["rules"].size(), 15u);
  for (const auto& rule : empty["rules"]) EXPECT_EQ(rule["met"], false) << rule.dump();
  // Index 7 holds rule 8, since rules are numbered from 1.
  EXPECT_EQ(empty["rules"][7].dump(), R"({"n":8,"key":"zero","auto":true,"met":false})");
}

TEST(DesignCheck, EachBrokenRuleRaisesItsFlag) {
  struct Case {
    std::string name;
    std::function<void(std::vector<Tile>&)> change;
    std::vector<std::string> ids;  // every flag raised
    // Compared as dumped text, so the order of the keys counts as well as their values.
    std::string flag = "";         // the first flag's JSON
    std::string audience = "sales";
  };
  const std::string kSixty(60, 'x');
  // One character over the limit of 60. Its shortened form ends at since, because the cut falls
  // inside 2019 and the colon before the blank is dropped too.
  const std::string kSixtyOne = "Revenue by region and month for the stores opened since: 2019";
  const Case cases[] = {
      {"no audience",
       [](auto&) {},
       {"1-0-audience"},
       R"({"id":"1-0-audience","rule":1,"tile_id":0,"key":"audience","fix":{"kind":"audience"}})",
       ""},
      {"four 2x2 tiles",
       [](auto& t) {
         t = {};
         // Two tiles fill rows 1 and 2 and two fill rows 3 and 4, so there is no gap to flag. All
         // four have an empty asks, which must not make them copies of each other.
         for (int64_t i = 1; i <= 4; ++i) {
           t.push_back({.id = i,
                        .position = i,
                        .width = 2,
                        .height = 2,
                        .title = "T",
                        .kind = "chart",
                        .chart = "bars",
                        .compared = true});
         }
       },
       {"2-0-glance"},
       R"({"id":"2-0-glance","rule":2,"tile_id":0,"key":"glance","params":{"over":"1","page":"1","tiles":"4"},"fix":{"kind":"pages","tiles":[4],"page":2}})"},
      {"a gap",
       [](auto& t) { t[2].width = 3; },
       {"4-0-gaps"},
       R"({"id":"4-0-gaps","rule":4,"tile_id":0,"key":"gaps","params":{"gaps":"1","page":"1"},"fix":{"kind":"tidy","page":1}})"},
      {"no headline number",
       [](auto& t) {
         // The board still has three tiles but no number among them. The last case shows that a
         // board of two is not asked for one.
         t[0].kind = "chart";
         t[0].chart = "bars";
       },
       {"6-0-number"},
       R"({"id":"6-0-number","rule":6,"tile_id":0,"key":"number","fix":{"kind":"number","from":1}})"},
      {"nothing compared",
       [](auto& t) {
         // Tile 1 must lose can_compare as well, or it would also be flagged under rule 13 as a
         // number without change. Tile 2 is then the one that can be compared, and the fix names
         // it.
         t[0].compared = t[0].can_compare = false;
         t[1].can_compare = true;
       },
       {"10-0-context"},
       R"({"id":"10-0-context","rule":10,"tile_id":0,"key":"context","fix":{"kind":"changed","phrase":"same period last year","from":2}})"},
      {"a copy",
       [](auto& t) {
         Tile copy = t[1];
         copy.id = 4;
         copy.position = 4;
         // Full width gives the copy a row of its own, so the grid stays without gaps and the copy
         // flag stands alone.
         copy.width = 4;
         copy.title = "";  // a copy gets no other per-tile check
         t.push_back(copy);
       },
       {"14-4-copy"},
       R"({"id":"14-4-copy","rule":14,"tile_id":4,"key":"copy","params":{"of":"2"},"fix":{"kind":"remove"}})"},
      {"blank title",
       [](auto& t) { t[1].title = "   "; },
       {"7-2-untitled"},
       R"({"id":"7-2-untitled","rule":7,"tile_id":2,"key":"untitled"})"},
      {"61 characters",
       [&](auto& t) { t[1].title = kSixtyOne; },
       {"7-2-long_title"},
       R"({"id":"7-2-long_title","rule":7,"tile_id":2,"key":"long_title","params":{"length":"61"},"fix":{"kind":"title","title":"Revenue by region and month for the stores opened since…"}})"},
      {"60 characters", [&](auto& t) { t[1].title = kSixty; }, {}},
      {"another unit",
       [](auto& t) {
         // Tiles 1 and 2 now share a measure but not a unit. The later tile is flagged, and the
         // parameter names the earlier one by title.
         t[0].unit = "number||western";
         t[1].measure = "sales";
         t[1].unit = "money|INR|indian";
       },
       {"5-2-unit"},
       R"({"id":"5-2-unit","rule":5,"tile_id":2,"key":"unit","params":{"other":"Revenue"}})"},
      {"another period",
       [](auto& t) {
         // Tiles 2 and 3 end up with the measure cost but different periods. The flag falls on
         // tile 3, and its fix takes the period from tile 2.
         t[1].can_compare = t[2].can_compare = true;
         t[1].period = "2024";
         t[2].measure = "cost";
         t[2].period = "2025";
       },
       {"5-3-period"},
       R"({"id":"5-3-period","rule":5,"tile_id":3,"key":"period","params":{"other":"By region","other_period":"2024","period":"2025"},"fix":{"kind":"period","from":2}})"},
      {"11 rows",
       [](auto& t) { t[2].rows = 11; },
       {"12-3-long_table"},
       R"({"id":"12-3-long_table","rule":12,"tile_id":3,"key":"long_table","params":{"rows":"11"},"fix":{"kind":"top","n":5}})"},
      {"10 rows", [](auto& t) { t[2].rows = 10; }, {}},
      {"number without change",
       [](auto& t) {
         // The comparison moves to tile 2, which keeps rule 10 met for the board and leaves the
         // bare number as the one fault.
         t[0].compared = false;
         t[1].compared = true;
       },
       {"13-1-change"},
       R"({"id":"13-1-change","rule":13,"tile_id":1,"key":"change","fix":{"kind":"compare","phrase":"previous period"}})"},
      {"pie of no share",
       [](auto& t) { t[1].chart = "pie"; },
       {"15-2-pie_not_share"},
       R"({"id":"15-2-pie_not_share","rule":15,"tile_id":2,"key":"pie_not_share","fix":{"kind":"chart","chart":"bars"}})"},
      {"pie of 8 slices",
       [](auto& t) {
         t[1].chart = "donut";
         // Marked as a share so that the slice count is what gets flagged, not the pie's use for
         // something other than parts of a whole.
         t[1].share = true;
         t[1].items = 8;
       },
       {"15-2-pie_slices"},
       R"({"id":"15-2-pie_slices","rule":15,"tile_id":2,"key":"pie_slices","params":{"items":"8"},"fix":{"kind":"chart","chart":"bars"}})"},
      {"pie of 7 slices",
       [](auto& t) {
         t[1].chart = "pie";
         t[1].share = true;
         // Seven slices are still accepted; with the case above, this fixes the limit between 7
         // and 8.
         t[1].items = 7;
       },
       {}},
      {"line not over time",
       [](auto& t) { t[1].chart = "line"; },
       {"15-2-line_not_time"},
       R"({"id":"15-2-line_not_time","rule":15,"tile_id":2,"key":"line_not_time","fix":{"kind":"chart","chart":"bars"}})"},
      {"16 bars",
       [](auto& t) { t[1].items = 16; },
       {"15-2-many_bars"},
       R"({"id":"15-2-many_bars","rule":15,"tile_id":2,"key":"many_bars","params":{"items":"16"},"fix":{"kind":"top","n":10}})"},
      {"16 bars over time",
       [](auto& t) {
         t[1].items = 16;
         // The same 16 bars are flagged without this line, so time series are exempt from the
         // limit on bars.
         t[1].over_time = true;
       },
       {}},
      {"radar",
       [](auto& t) { t[1].chart = "radar"; },
       {"3-2-radar"},
       R"({"id":"3-2-radar","rule":3,"tile_id":2,"key":"radar","fix":{"kind":"chart","chart":"bars"}})"},
      {"7 lines",
       [](auto& t) {
         t[1].chart = "line";
         // Without this the line would also be flagged under rule 15 as not running over time.
         t[1].over_time = true;
         t[1].series = 7;
       },
       {"3-2-many_lines"},
       R"({"id":"3-2-many_lines","rule":3,"tile_id":2,"key":"many_lines","params":{"series":"7"},"fix":{"kind":"top","n":5}})"},
      {"9 series",
       [](auto& t) { t[1].series = 9; },
       {"11-2-colours"},
       R"({"id":"11-2-colours","rule":11,"tile_id":2,"key":"colours","params":{"series":"9"},"fix":{"kind":"top","n":7}})"},
      {"failed tiles",
       [](auto& t) {
         // Failed, a tile is neither flagged nor the first of its question or measure.
         Tile failed = t[1];
         failed.id = 9;
         // Position 0 places it ahead of tile 2, whose question and measure it shares, so counting
         // it would flag tile 2 as a copy or for its unit.
         failed.position = 0;
         failed.title = "";
         failed.unit = "money|INR|indian";
         failed.failed = true;
         t.push_back(failed);
         // A failed tile still takes up space: four tiles of width 2 fill two rows, whereas a
         // table of width 4 would leave a gap.
         t[2].width = 2;
       },
       {}},
      {"two tiles without a number",
       [](auto& t) {
         t.pop_back();
         t[0].kind = "chart";
         t[0].chart = "bars";
       },
       {}},
  };
  for (const Case& c : cases) {
    // A fresh board per case keeps the edits from adding up.
    std::vector<Tile> tiles = CleanBoard();
    c.change(tiles);
    const Report report = Check(c.audience, tiles);
    EXPECT_EQ(Ids(report), c.ids) << c.name;
    // Flag text and count are checked for cases that expect a flag. One broken rule out of 15
    // leaves 14 met.
    if (!c.ids.empty() && !report.flags.empty()) {
      EXPECT_EQ(ToJson(report.flags[0]).dump(), c.flag) << c.name;
      EXPECT_EQ(report.met, 14) << c.name;
    }
  }
}

// Tiles 1 to 4 sit on page 1 and 5 to 8 on page 3. Each page raises its own flag with the same id,
// and its last tile is sent to the page right after it: 2 and 4.
TEST(DesignCheck, CrowdedPagesEachNameTheirNextPage) {
  std::vector<Tile> tiles;
  for (int64_t i = 1; i <= 8; ++i) {
    tiles.push_back({.id = i,
                     .page = i <= 4 ? 1 : 3,
                     .position = i,
                     .width = 2,
                     .height = 2,
                     .title = "T",
                     .kind = "chart",
                     .chart = "bars",
                     .compared = true});
  }
  const Report report = Check("sales", tiles);
  // Must be an ASSERT, because the lines below index the flags and dereference their fixes.
  ASSERT_THAT(Ids(report), ElementsAre("2-0-glance", "2-0-glance"));
  EXPECT_EQ(ToJson(*report.flags[0].fix).dump(), R"({"kind":"pages","tiles":[4],"page":2})");
  EXPECT_EQ(ToJson(*report.flags[1].fix).dump(), R"({"kind":"pages","tiles":[8],"page":4})");
}

TEST(DesignGrid, PlaceGapsAndTidy) {
  struct Case {
    std::string name;
    std::vector<Tile> tiles;
    // Rows of four cells holding a tile's place in the list, counted from 1, not its id: tile 7
    // alone appears as 1. Zero marks a free cell, and gaps counts those.
    std::vector<GridRow> grid;
    int gaps;
    // Tile id to new width, for widened tiles alone. In the last case tile 2 grows from 3 to 4,
    // while the two free cells below tile 3 stay.
    std::map<int64_t, int64_t> widened;
  };
  const Case cases[] = {
      {"none", {}, {}, 0, {}},
      {"three narrow tiles", {{.id = 1}, {.id = 2}, {.id = 3}}, {{1, 2, 3, 0}}, 1, {{3, 2}}},
      {"a tall lone tile", {{.id = 7, .height = 2}}, {{1, 0, 0, 0}, {1, 0, 0, 0}}, 6, {}},
      {"sizes out of range counted within 1 to 4",
       {{.id = 1, .width = 9, .height = 0}, {.id = 2, .width = -1}},
       {{1, 1, 1, 1}, {2, 0, 0, 0}},
       3,
       {{2, 4}}},
      {"first fit fills the hole beside a tall tile",
       {{.id = 1, .width = 2, .height = 2}, {.id = 2, .width = 3}, {.id = 3, .width = 2}},
       {{1, 1, 3, 3}, {1, 1, 0, 0}, {2, 2, 2, 0}},
       3,
       {{2, 4}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Place(c.tiles), c.grid) << c.name;
    EXPECT_EQ(Gaps(c.tiles), c.gaps) << c.name;
    // Tidy changes widths in place, so it works on a copy. The loop below checks that those widths
    // agree with the map it returns.
    std::vector<Tile> tiles = c.tiles;
    EXPECT_EQ(Tidy(tiles), c.widened) << c.name;
    for (const Tile& tile : tiles) {
      if (auto it = c.widened.find(tile.id); it != c.widened.end()) {
        EXPECT_EQ(tile.width, it->second);
      }
    }
  }
}

// The limit counts characters, not bytes, and includes the ellipsis: with 10, nine letters are
// kept. Trailing blanks and punctuation go together, so both the comma and the dash after Revenue
// disappear.
TEST(DesignText, Shorten) {
  struct Case {
    std::string text;
    int limit;
    std::string want;
  };
  const Case cases[] = {
      {"  Sales by region  ", 60, "Sales by region"},
      {std::string(60, 'a'), 60, std::string(60, 'a')},
      // 19 characters kept, cut back to the blank past the 10th byte, the semicolon dropped.
      {"Revenue by region; month, store and more words", 20, "Revenue by region\u2026"},
      {"Revenue, – by region", 12, "Revenue…"},
      {"Abcdefghijklmnopqrstuvwxyz", 10, "Abcdefghi…"},
      // A blank before the middle does not cut.
      {"Ab cdefghijklmnopqrstuvwxyz", 10, "Ab cdefgh…"},
      {"Ventes été régionales par mois", 12, "Ventes été…"},
  };
  for (const Case& c : cases) EXPECT_EQ(Shorten(c.text, c.limit), c.want) << c.text;
}

TEST(DesignNotes, Applied) {
  const auto keys_of = [](const std::vector<Note>& notes) {
    std::vector<std::string> out;
    for (const Note& note : notes) out.push_back(std::to_string(note.rule) + " " + note.key);
    return out;
  };
  // ElementsAre fixes the order too, and the notes are not sorted by rule: the grid note of rule 4
  // comes last. The second argument is what adds the shorten note here.
  EXPECT_THAT(keys_of(Applied(false, true, {.kind = "number", .chart = "tiles", .compared = true})),
              ElementsAre("9 shorten", "10 compared", "13 change", "4 grid"));
  // Bars bring the zero note and a single series the one about the legend. Running over time
  // selects chart_time where plain bars get chart_bars.
  EXPECT_THAT(
      keys_of(Applied(false, false,
                      {.kind = "chart", .chart = "grouped_bars", .series = 1, .over_time = true})),
      ElementsAre("8 zero", "14 no_legend", "15 chart_time", "4 grid"));
  // A chart whose type would be changed gets no rule-15 note; one that keeps fewer items does.
  EXPECT_THAT(keys_of(Applied(true, false, {.kind = "chart", .chart = "line", .series = 2})),
              ElementsAre("8 axis_break", "6 highlight", "4 grid"));
  // 20 bars are over the limit of 15, yet the chart_bars note stays, because that fix trims the
  // items and keeps the type.
  EXPECT_THAT(
      keys_of(Applied(false, false, {.kind = "chart", .chart = "bars", .items = 20, .series = 1})),
      ElementsAre("8 zero", "14 no_legend", "15 chart_bars", "4 grid"));
}

}  // namespace
}  // namespace ks::boards::design
