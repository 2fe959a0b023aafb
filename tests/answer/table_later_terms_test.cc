// The terms a table works out only when a reading first asks for them: they say what the
// table's columns say now, and threads asking together share one working out.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "answer/table_terms.h"

namespace ks::answer {
namespace {

VColumn LaterTermsColumn(std::string name, std::string kind, std::vector<std::string> samples) {
  VColumn column;
  column.name = std::move(name);
  column.kind = std::move(kind);
  column.distinct = static_cast<int64_t>(samples.size());
  column.samples = std::move(samples);
  return column;
}

// A table of candidates whose status codes (I, C, O) are spelled by the words of the column's
// name, beside a figure.
VTable Candidates() {
  VTable table;
  table.ref = table.name = "candidates";
  table.AddColumn(LaterTermsColumn("Incumbent_Challenger_Status", "text", {"I", "C", "O"}));
  table.AddColumn(LaterTermsColumn("Total_Receipts", "number", {}));
  return table;
}

TEST(TableLaterTermsTest, SayWhatTheColumnsSayNow) {
  VTable table = Candidates();
  const std::vector<SpelledCodeColumn>& spelled = KeptSpelledCodes(table);
  ASSERT_EQ(spelled.size(), 1u);
  EXPECT_EQ(spelled[0].column, 0u);
  EXPECT_EQ(spelled[0].code_of_word.at("incumbent"), "I");
  EXPECT_EQ(spelled[0].code_of_word.at("challenger"), "C");
  EXPECT_EQ(KeptFormWords(table)[1], (std::vector<std::string>{"total", "receipts"}));
  EXPECT_FALSE(KeptMayHoldLanguages(table));

  // With C no longer sampled the name spells one code only, which any word might begin.
  table.MutableColumns()[0].samples = {"I", "X", "O"};
  EXPECT_TRUE(KeptSpelledCodes(table).empty());
  table.AddColumn(LaterTermsColumn("Native_Tongue", "text", {"English"}));
  EXPECT_TRUE(KeptMayHoldLanguages(table));
  EXPECT_EQ(KeptFormWords(table).size(), 3u);

  // A copy changed for one reading works out its own; the table keeps its terms.
  VTable copy = table;
  copy.MutableColumns()[0].samples = {"I", "C", "O"};
  EXPECT_EQ(KeptSpelledCodes(copy).size(), 1u);
  EXPECT_TRUE(KeptSpelledCodes(table).empty());
}

TEST(TableLaterTermsTest, ThreadsShareOneWorkingOut) {
  const VTable table = Candidates();
  constexpr int kThreads = 8;
  std::vector<const std::vector<SpelledCodeColumn>*> seen(kThreads, nullptr);
  {
    std::vector<std::jthread> threads;
    for (int at = 0; at < kThreads; ++at) {
      threads.emplace_back([&, at] { seen[at] = &KeptSpelledCodes(table); });
    }
  }
  for (int at = 1; at < kThreads; ++at) EXPECT_EQ(seen[at], seen[0]);
  EXPECT_EQ(seen[0]->size(), 1u);
}

}  // namespace
}  // namespace ks::answer
