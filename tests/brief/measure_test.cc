/*
 * Checks which measure BriefMeasure picks for the brief: the sum that recent answers asked for
 * most, or else the vocabulary's own guess from answer::MainMeasure. The helpers build a small
 * shop vocabulary and the JSON text of a recent answer. Each case passes both to BriefMeasure and
 * compares the result with a named column or with the guess.
 */
#include "brief/measure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ks::brief {
namespace {

answer::VTable Table(std::string name, std::vector<answer::VColumn> columns) {
  answer::VTable table;
  table.ref = name;
  table.name = name;
  for (answer::VColumn& column : columns) table.AddColumn(std::move(column));
  return table;
}

// Sales with a date, and targets without one.
answer::Vocab Shop(bool marked_main) {
  answer::Vocab vocab;
  vocab.AddTable(Table("sales", {{.name = "sold_on", .kind = "date", .role = "date"},
                                 {.name = "amount",
                                  .kind = "number",
                                  .role = "measure",
                                  .is_main = marked_main,
                                  .format = "money"},
                                 {.name = "discount", .kind = "number"},
                                 {.name = "region", .kind = "text"}}));
  vocab.AddTable(Table("targets", {{.name = "goal", .kind = "number"}}));
  return vocab;
}

// The names are pasted in without JSON escaping, so they must not hold quotes or backslashes.
std::string Asked(std::string table, std::string column, std::string agg = "sum") {
  return R"({"v":1,"table":")" + table + R"(","measures":[{"column":")" + column + R"(","agg":")" +
         agg + R"("}]})";
}

TEST(BriefMeasureTest, MostAskedSumOrTheVocabularysGuess) {
  const std::string d = Asked("sales", "discount");
  const std::string a = Asked("Sales", "AMOUNT");
  struct Case {
    std::string name;
    bool marked_main;
    std::vector<std::string> recent;
    std::string table, column;  // empty column: the vocabulary's own guess
  };
  // Three readable sums are needed before a column counts as chosen. In the row with equal counts,
  // discount gets its third at the fifth answer and amount only at the sixth, so discount stays.
  // In the row with unreadable answers just two sums of discount are left, which is too few.
  const Case cases[] = {
      {"asked three times wins", false, {d, d, d}, "sales", "discount"},
      {"asked twice does not", false, {d, d}, "", ""},
      {"a marked main measure wins however often another is asked", true, {d, d, d, d, d}, "", ""},
      {"on equal counts the first to get there stays",
       false,
       {d, a, d, a, d, a},
       "sales",
       "discount"},
      {"unreadable answers and averages do not count",
       false,
       {d, d, "not choices", Asked("sales", "discount", "avg"), "{}"},
       "",
       ""},
      {"a table without a date column is passed over",
       false,
       {Asked("targets", "goal"), Asked("targets", "goal"), Asked("targets", "goal")},
       "",
       ""},
      {"a column that is not a number is passed over",
       false,
       {Asked("sales", "region"), Asked("sales", "region"), Asked("sales", "region")},
       "",
       ""},
      {"nothing asked", false, {}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const answer::Vocab vocab = Shop(c.marked_main);
    const std::optional<answer::MainMeasureOf> chosen = BriefMeasure(vocab, c.recent);
    // Worked out from the same vocabulary, so these cases hold whatever the guess is, even when
    // there is none.
    const std::optional<answer::MainMeasureOf> guess = answer::MainMeasure(vocab);
    if (c.column.empty()) {
      ASSERT_EQ(chosen.has_value(), guess.has_value());
      if (guess) {
        EXPECT_EQ(chosen->measure, guess->measure);
      }
      continue;
    }
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->table->name, c.table);
    EXPECT_EQ(chosen->measure.column, c.column);
    EXPECT_EQ(chosen->measure.agg, "sum");
    // Frequent asking does not turn the measure into a user's choice; it is still marked as a
    // default.
    EXPECT_EQ(chosen->measure.from, "default");
  }
}

TEST(BriefMeasureTest, APublishedMeasureIsTakenByItsId) {
  const answer::Vocab vocab = Shop(false);
  // The answer gives only an id and no column, and Shop has no such measure either, yet the id
  // must come through unchanged.
  const std::string asked = R"({"v":1,"table":"sales","measures":[{"measure_id":9}]})";
  const auto chosen = BriefMeasure(vocab, {asked, asked, asked});
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(chosen->measure.measure_id, 9);
  EXPECT_EQ(chosen->measure.from, "default");
}

}  // namespace
}  // namespace ks::brief
