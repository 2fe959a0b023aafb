// What a reading step finds over a table alone is kept by the table: it must be the table's own
// (a copy keeps pointers into its own columns), follow a change to the columns, and find what
// the step found when it looked again on every question.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "answer/reader_road.h"
#include "answer/reader_slips.h"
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

// The words weighed against a slip are found by their length and their first two letters: a
// word as close that shares only its second letter with the typed word's first two still
// leaves the slip as typed.
TEST(KeptTableTerms, SlipsWeighEveryWordAsClose) {
  struct Case {
    const char* what;
    const char* venues;
    const char* typed;
    const char* fixed;  // empty when the slip is left as typed
  };
  const Case cases[] = {
      {"one word one slip away", R"(["Eastmoor", "Kelso", "Ashdown"])", "eastmoro",
       "how many points at eastmoor?"},
      {"two as close, as long as the slip", R"(["Eastmoor", "Westmoor", "Ashdown"])", "eestmoor",
       ""},
      {"two as close, one letter longer", R"(["Eastmoor", "Westmoor", "Ashdown"])", "estmoor", ""},
      {"a word one letter shorter", R"(["Eastmoor", "Kelso", "Ashdown"])", "eastmoorr",
       "how many points at eastmoor?"},
      {"a word one letter longer", R"(["Eastmoor", "Kelso", "Ashdown"])", "eastmor",
       "how many points at eastmoor?"},
  };
  for (const Case& c : cases) {
    const Vocab vocab = KeptTermsVocab(
        std::string(R"({"ref": "fixtures", "rows": 3, "columns": [{"name": "Venue", "kind": )"
                    R"("text", "distinct": 3, "samples": )") +
        c.venues + R"(}, {"name": "Points", "kind": "number", "distinct": 2, "samples": ["3"]}]})");
    const std::string question = std::string("how many points at ") + c.typed + "?";
    std::string fixed;
    std::vector<std::string> notes;
    const bool mended = internal::MendSlips(vocab, question, {c.typed}, fixed, notes);
    EXPECT_EQ(mended, *c.fixed != '\0') << c.what;
    if (mended) {
      EXPECT_EQ(fixed, c.fixed) << c.what;
    }
  }
}

}  // namespace
}  // namespace ks::answer
