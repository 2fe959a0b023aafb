#include "files/load/kept_numbers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ks::files::load {
namespace {

// One column "a" holding `cells`.
core::Rows KeptColumn(const std::vector<std::string>& cells) {
  core::Rows table({"a"});
  for (const std::string& cell : cells) {
    table.data.push_back({});
    table.data[table.Len() - 1][0] = table.Keep(cell);
  }
  return table;
}

core::ColumnDef TextDef(std::vector<std::string> null_tokens = {}) {
  core::ColumnDef def;
  def.original_name = "a";
  def.name = "a";
  def.duck_db_type = "VARCHAR";
  def.null_tokens = std::move(null_tokens);
  return def;
}

TEST(TypeKeptNumbers, ColumnTypedAsItsKeptCellsRead) {
  struct Case {
    std::vector<std::string> cells;
    std::vector<std::string> null_tokens;
    std::string want;
  };
  const std::vector<Case> cases = {
      {{"1", "2", "10", "11"}, {}, "BIGINT"},  // places that sorted as words
      {{" 3 ", "", "1,204"}, {}, "BIGINT"},    // blanks and grouped thousands
      {{"1.5", "2", "-0.25"}, {}, "DOUBLE"},
      {{"4", "n/a", "N/A", "7"}, {"n/a"}, "BIGINT"},  // the column's missing-value word
      {{"4", "n/a", "7"}, {}, "VARCHAR"},             // a word the column does not treat as blank
      {{"1", "2", "Total"}, {}, "VARCHAR"},           // a real text value stays
      {{"1", "=3", "4"}, {}, "VARCHAR"},
      {{"12%", "40%"}, {}, "VARCHAR"},
      {{"007", "012", "100"}, {}, "VARCHAR"},  // codes with a leading zero
      {{"+1", "2"}, {}, "VARCHAR"},
      {{"0", "0.5", "3"}, {}, "DOUBLE"},  // a lone zero or a fraction below one is an amount
      {{"1", "99999999999999999999"}, {}, "VARCHAR"},
      {{"", "  "}, {}, "VARCHAR"},  // nothing to read
      {{}, {}, "VARCHAR"},
  };
  for (const Case& c : cases) {
    std::vector<core::ColumnDef> defs = {TextDef(c.null_tokens)};
    TypeKeptNumbers(KeptColumn(c.cells), defs, {});
    EXPECT_EQ(defs[0].duck_db_type, c.want) << ::testing::PrintToString(c.cells);
  }
}

TEST(TypeKeptNumbers, LeavesOtherTypesLockedAndAbsentColumns) {
  const core::Rows kept = KeptColumn({"1", "2"});
  std::vector<core::ColumnDef> defs = {TextDef(), TextDef(), TextDef()};
  defs[0].duck_db_type = "DATE";
  defs[2].original_name = "b";  // no column of the rows kept
  TypeKeptNumbers(kept, defs, {});
  EXPECT_EQ(defs[0].duck_db_type, "DATE");
  EXPECT_EQ(defs[1].duck_db_type, "BIGINT");
  EXPECT_EQ(defs[2].duck_db_type, "VARCHAR");

  std::vector<core::ColumnDef> chosen = {TextDef()};
  TypeKeptNumbers(kept, chosen, {"a"});
  EXPECT_EQ(chosen[0].duck_db_type, "VARCHAR");
}

}  // namespace
}  // namespace ks::files::load
