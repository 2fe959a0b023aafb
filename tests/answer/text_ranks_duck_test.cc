// Places kept as text because tied ones carry a mark: which columns read as numbers, and the
// SQL written over them, run on DuckDB, so that "T3" stands at 3 and a cut stands nowhere.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "answer/duck_vocab_fixture.h"
#include "answer/text_number_forms.h"
#include "answer/text_rank_forms.h"

namespace ks::answer {
namespace {

TEST(TextRankUnit, ReadsPlacesWithOneKindOfTieMark) {
  struct Case {
    std::vector<std::string> values;
    std::string_view name;
    std::string_view unit;  // "": not surely places
  };
  const Case cases[] = {
      {{"1", "T2", "4", "T5", "7"}, "Place", kTiedRankUnit},
      {{"T1", "T3", "T5", "9", "T10", "CUT"}, "Place", kTiedRankUnit},
      {{"1", "2", "T-3", "5"}, "Pos.", kTiedRankUnit},
      {{"1", "2", "=3", "5", "=6"}, "Rank", kTiedRankUnit},
      {{"1", "2", "3=", "6", "7="}, "#", kTiedRankUnit},
      {{"1.", "2.", "7=", "9."}, "Rank", kTiedRankUnit},
      {{"1st", "2nd", "4th (tie)", "6th", "10th (tie)"}, "Finish", kTiedRankUnit},
      // Only the second and later of the tied rows marked.
      {{"1.", "14.", "14=", "2.", "27."}, "Rank", kTiedRankUnit},
      {{"1st", "2nd", "2nd (t)", "3rd", "4th"}, "Finish", kTiedRankUnit},
      {{"CUT", "T55", "T11", "1"}, "Best finish", kTiedRankUnit},
      // Not named a place: terminals, sizes and codes are written "T1" too.
      {{"T1", "T2", "T3", "4"}, "Terminal", ""},
      // No tie at all: plain places load as numbers, ordinals stay text values.
      {{"1", "2", "3", "4"}, "Place", ""},
      {{"1st", "2nd", "3rd"}, "Place", ""},
      // Two kinds of mark, ordinals on some places only.
      {{"1", "T2", "=4", "5"}, "Place", ""},
      {{"1st", "T2", "4", "5"}, "Place", ""},
      // Another shape of cell: a score, a range, a wrong ordinal ending, a leading zero.
      {{"T1", "T3", "-4", "5"}, "Place", ""},
      {{"T1", "3-4", "5", "6"}, "Place", ""},
      {{"1st", "2th", "4th (tie)", "5th"}, "Place", ""},
      {{"T01", "3", "4", "5"}, "Place", ""},
      // Too few places, or too many cells without one.
      {{"T1", "T1", "3"}, "Place", ""},
      {{"T1", "3", "4", "CUT", "WD", "DQ"}, "Place", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextRankUnit(c.values, c.name), c.unit) << c.values[1] << " under " << c.name;
  }
  EXPECT_TRUE(KnownTextNumberUnit(kTiedRankUnit));
}

class TiedPlacesOnDuck : public testing::DuckVocabTest {
 protected:
  TiedPlacesOnDuck() {
    Exec(
        "CREATE TABLE open_results AS SELECT * FROM (VALUES ('Avon', '1'), ('Brent', 'T2'), "
        "('Cray', 't2'), ('Dove', '4'), ('Esk', 'T-5'), ('Fal', '=5'), ('Gade', '7th (tie)'), "
        "('Hull', 'CUT'), ('Isla', 'T12 (a)')) t(player, place)");
    VTable table;
    table.ref = table.name = "open_results";
    table.AddColumn({.name = "player", .db_type = "VARCHAR", .kind = "text"});
    table.AddColumn({.name = "place",
                     .db_type = "VARCHAR",
                     .kind = "number",
                     .text_number = std::string(kTiedRankUnit)});
    vocab_.AddTable(std::move(table));
  }
};

TEST_F(TiedPlacesOnDuck, TiedPlacesStandAtTheirNumberAndCellsWithoutOneAreLeftOut) {
  Choices second{.table = "open_results",
                 .measures = {{.name = "n", .column = "*", .agg = "count"}},
                 .output = "number"};
  second.filters = {{.column = "place", .op = "=", .values = {2}}};
  EXPECT_EQ(Run(second), (std::vector<std::vector<std::string>>{{"2"}}));

  // Every mark the pattern knows reads, whichever the column chose; "CUT" and a cell of another
  // shape give no place rather than a guessed one.
  Choices top_five{.table = "open_results",
                   .measures = {{.name = "n", .column = "*", .agg = "count"}},
                   .output = "number"};
  top_five.filters = {{.column = "place", .op = "<=", .values = {5}}};
  EXPECT_EQ(Run(top_five), (std::vector<std::vector<std::string>>{{"6"}}));

  const Choices range{.table = "open_results",
                      .measures = {{.name = "low", .column = "place", .agg = "min"},
                                   {.name = "high", .column = "place", .agg = "max"},
                                   {.name = "n", .column = "place", .agg = "count"}},
                      .output = "number"};
  EXPECT_EQ(Run(range), (std::vector<std::vector<std::string>>{{"1.0", "7.0", "7"}}));
}

}  // namespace
}  // namespace ks::answer
