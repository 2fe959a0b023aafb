// Bounds said in percent over number columns whose cells' span is known: percents kept as 0 to
// 100 are compared as said, fractions kept as 0 to 1 by their hundredth, and a column whose
// span is unknown, passes 100 or never reaches the bound leaves the bound unread.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer/percent_bounds.h"
#include "answer/reader.h"
#include "answer/reader_text.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

using testing::FilterTexts;

Vocab PercentBoundsTable(std::string_view table) {
  return reader::VocabFromJson(nlohmann::json::parse(
      std::string(R"({"source_id": 6, "tables": [)") + std::string(table) + "]}"));
}

// Districts with shares kept as percents (0 to 100), as fractions (0 to 1), a count, a share
// whose span is unknown and a figure that passes 100.
const Vocab& Districts() {
  static const Vocab kDistricts = PercentBoundsTable(R"({"ref": "districts", "rows": 40,
      "columns": [
      {"name": "District", "kind": "text", "db_type": "VARCHAR", "distinct": 40},
      {"name": "Farmland", "kind": "number", "db_type": "DOUBLE", "distinct": 40,
       "least": 3.5, "most": 96.2},
      {"name": "Forest Cover", "kind": "number", "db_type": "DOUBLE", "distinct": 40,
       "least": 0.02, "most": 0.88},
      {"name": "Wells", "kind": "number", "db_type": "BIGINT", "distinct": 12,
       "least": 0, "most": 14},
      {"name": "Literacy", "kind": "number", "db_type": "DOUBLE", "distinct": 40},
      {"name": "Rainfall", "kind": "number", "db_type": "DOUBLE", "distinct": 40,
       "least": 20, "most": 1400}]})");
  return kDistricts;
}

TEST(PercentBounds, PercentBoundsReadByTheCellsSpan) {
  struct Case {
    const char* question;
    std::vector<std::string> filters;
  };
  const Case cases[] = {
      {"how many districts have farmland above 80 percent?", {"Farmland > 80"}},
      {"how many districts have a farmland of less than 20%?", {"Farmland < 20"}},
      {"how many districts were more than 50% farmland?", {"Farmland > 50"}},
      {"which districts have farmland of at least 60 per cent?", {"Farmland >= 60"}},
      {"how many districts have a forest cover above 40 percent?", {"Forest Cover > 0.4"}},
      {"how many districts were less than 10% forest cover?", {"Forest Cover < 0.1"}},
  };
  for (const Case& c : cases) {
    const Parsed parsed = testing::ParseOnJune15(Districts(), c.question);
    EXPECT_EQ(FilterTexts(parsed.choices), c.filters) << c.question;
  }
}

// The percent of a bound only says how its number reads: a count of the rows within it is
// asked, no share of them.
TEST(PercentBounds, PercentOfABoundAsksForNoShare) {
  const Parsed bound =
      testing::ParseOnJune15(Districts(), "how many districts have farmland above 80 percent?");
  EXPECT_FALSE(bound.wants_share);
  EXPECT_TRUE(bound.complete);
  const Parsed share = testing::ParseOnJune15(
      Districts(), "what percentage of districts have farmland above 80 percent?");
  EXPECT_TRUE(share.wants_share);
}

// A percent over a column whose span is unknown, passes 100 or is never reached, said after a
// verb of change or before "of", is no bound on the cells as they stand.
TEST(PercentBounds, PercentBoundsLeftUnread) {
  const char* const questions[] = {
      "how many districts have a literacy above 80 percent?",
      "how many districts have rainfall above 50 percent?",
      "how many districts have wells above 50 percent?",
      "how many districts have farmland above 99 percent?",
      "in how many districts did farmland rise more than 5 percent?",
      "how many districts have farmland over 10% of the total?",
  };
  for (const char* question : questions) {
    const Parsed parsed = testing::ParseOnJune15(Districts(), question);
    EXPECT_TRUE(FilterTexts(parsed.choices).empty()) << question;
    EXPECT_FALSE(parsed.complete) << question;
  }
}

TEST(PercentBounds, ValueComparedForASpan) {
  struct Case {
    std::optional<double> least;
    std::optional<double> most;
    int64_t distinct;
    double said;
    std::optional<double> bound;
  };
  const Case cases[] = {
      {10, 90, 30, 50, 50},           {0, 1, 30, 25, 0.25},
      {0, 100, 30, 100, 100},         {std::nullopt, std::nullopt, 30, 50, std::nullopt},
      {0, 1, 2, 50, std::nullopt},     // a flag of 0 and 1
      {-5, 40, 30, 10, std::nullopt},  // a change, which may fall below 0
      {0, 250, 30, 50, std::nullopt}, {10, 90, 30, 120, std::nullopt},
      {10, 90, 30, 95, std::nullopt}, {0.1, 0.9, 30, 95, std::nullopt},
  };
  for (const Case& c : cases) {
    VColumn column{.name = "share", .kind = "number"};
    column.least = c.least;
    column.most = c.most;
    column.distinct = c.distinct;
    EXPECT_EQ(PercentBoundIn(column, c.said), c.bound)
        << c.least.value_or(-1) << ".." << c.most.value_or(-1) << " " << c.said;
  }
}

// Cells written with their percent sign are read as the number before it, whatever span the
// profile knows, so the bound is the number said, within 0 to 100.
TEST(PercentBounds, ValueComparedForCellsWithTheSign) {
  const std::pair<double, std::optional<double>> cases[] = {
      {18, 18}, {0, 0}, {100, 100}, {120, std::nullopt}, {-5, std::nullopt}};
  for (const auto& [said, bound] : cases) {
    VColumn column{.name = "rate", .kind = "number"};
    column.text_number = "percent";
    EXPECT_EQ(PercentBoundIn(column, said), bound) << said;
  }
}

}  // namespace
}  // namespace ks::answer
