// What a reading step finds over a table alone is kept by the table: it must be the table's own
// (a copy keeps pointers into its own columns) and follow a change to the columns.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "answer/reader_road.h"
#include "answer/reader_winners.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

Vocab KeptTermsVocab(std::string_view tables) {
  return reader::VocabFromJson(nlohmann::json::parse(
      std::string(R"({"source_id": 9, "tables": [)") + std::string(tables) + "]}"));
}

// A table of races: the name of each, who won it, and the points.
std::string KeptTermsRaces() {
  return R"({"ref": "races", "rows": 3, "columns": [
      {"name": "Name", "kind": "text", "distinct": 3, "samples": ["Spring Cup", "Derby", "Oaks"]},
      {"name": "Winner", "kind": "text", "distinct": 3, "samples": ["Ann Lee", "Bo Ray", "Cy Moe"]},
      {"name": "Points", "kind": "number", "distinct": 2, "samples": ["3", "1"]}]})";
}

bool KeptTermsOwnColumn(const VTable& table, const VColumn* column) {
  const std::vector<VColumn>& columns = table.Columns();
  return column >= columns.data() && column < columns.data() + columns.size();
}

TEST(KeptTableTerms, ACopyKeepsItsOwnColumns) {
  const Vocab vocab = KeptTermsVocab(KeptTermsRaces());
  const VTable& table = vocab.Tables().front();
  ASSERT_NE(internal::WinnerColumn(table), nullptr);
  ASSERT_NE(internal::RowLabelColumn(table), nullptr);
  const VTable copy = table;
  for (const VColumn* column : {internal::WinnerColumn(copy), internal::RowLabelColumn(copy)}) {
    ASSERT_NE(column, nullptr);
    EXPECT_TRUE(KeptTermsOwnColumn(copy, column));
  }
  EXPECT_EQ(internal::WinnerColumn(copy)->name, "Winner");
}

TEST(KeptTableTerms, FollowAChangeToTheColumns) {
  Vocab vocab = KeptTermsVocab(KeptTermsRaces());
  VTable& table = vocab.MutableTables().front();
  ASSERT_NE(internal::WinnerColumn(table), nullptr);
  for (VColumn& column : table.MutableColumns()) {
    if (column.name == "Winner") column.hidden = true;
  }
  EXPECT_EQ(internal::WinnerColumn(table), nullptr);
}

}  // namespace
}  // namespace ks::answer
