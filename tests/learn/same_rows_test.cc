/*
 * Checks when two query results count as the same rows. Cells are reduced to text keys by their
 * meaning, and rows are compared through those keys, either as two lists or as fingerprints. A
 * fingerprint can be taken from a whole list or built up row by row, and both ways must agree.
 */
#include "learn/same_rows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace ks::learn {
namespace {

using nlohmann::json;

// The prefix gives the type: n: for numbers at two decimals, d: for dates cut to the day, t: for
// trimmed, lower-cased text. Text that reads as a number or date joins that type, so "0012" gives
// n:12.00, while 2024-02-30 is no real day and stays text.
TEST(CellKey, KeysCellsByWhatTheyMeanNotHowTheyAreTyped) {
  const struct {
    json cell;
    // The largest uint64 is expected one higher, ending in 616, which is the nearest double. A
    // tiny negative such as -0.001 rounds to zero and loses its sign.
    std::string key;
  } cases[] = {
      {nullptr, "∅"},
      {"", "t:"},  // an empty text is no null
      {12.5, "n:12.50"},
      {"12.499", "n:12.50"},
      {"12.504", "n:12.50"},
      {2.345, "n:2.35"},
      {2.35, "n:2.35"},
      {2.344, "n:2.34"},
      {-0.001, "n:0.00"},
      {-2.345, "n:-2.35"},
      {"0012", "n:12.00"},
      {" 7 ", "n:7.00"},
      {true, "n:1.00"},
      {false, "n:0.00"},
      {int64_t{-3}, "n:-3.00"},
      {uint64_t{18446744073709551615u}, "n:18446744073709551616.00"},
      {std::numeric_limits<double>::infinity(), "n:+Inf"},
      {-std::numeric_limits<double>::infinity(), "n:-Inf"},
      {std::nan(""), "t:nan"},
      {"2024-03-31", "d:2024-03-31"},
      {"2024-03-31T10:00:00Z", "d:2024-03-31"},
      {" 2024-03-31 10:00:00 ", "d:2024-03-31"},
      {"2024-03-31x", "t:2024-03-31x"},
      {"2024-02-30", "t:2024-02-30"},
      {"  Ünïcode North ", "t:ünïcode north"},
      {json::array({1, "A"}), "t:[1,\"a\"]"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CellKey(c.cell), c.key) << c.cell.dump();
  }
}

// Order is ignored both among rows and among the cells of a row, but repeats count: two rows of 1
// differ from one. The fingerprints must give the same verdict in each case.
TEST(SameRows, ComparesCellsAsKeysInAnyOrderButCountsRows) {
  const struct {
    const char* name;
    std::vector<plugin::Row> a;
    std::vector<plugin::Row> b;
    bool same;
  } cases[] = {
      {"types, case and column order", {{1, "a"}}, {{"A", 1.0}}, true},
      {"row order", {{1}, {2}}, {{2}, {1}}, true},
      {"repeated row", {{1}, {1}}, {{1}}, false},
      {"other figure", {{1, "a"}}, {{2, "a"}}, false},
      {"null is not empty text", {{nullptr}}, {{""}}, false},
      {"both empty", {}, {}, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SameRows(c.a, c.b), c.same) << c.name;
    EXPECT_EQ(ResultFingerprint(c.a) == ResultFingerprint(c.b), c.same) << c.name;
  }
}

// An empty list and a digest with no rows added must agree.
TEST(ResultFingerprint, OfNothingIsTheStartOfTheDigestOfNoBytes) {
  EXPECT_EQ(ResultFingerprint({}), "e3b0c44298fc1c14");
  EXPECT_EQ(RowDigest().Fingerprint(), "e3b0c44298fc1c14");
}

TEST(RowDigest, SeesRowsBeyondThoseKeptForDisplay) {
  std::vector<plugin::Row> first;
  std::vector<plugin::Row> second;
  // The sets agree for the first 200 rows only: row 200 holds 200 in one and 1200 in the other.
  // The digests therefore differ although the first 200 rows compare as equal.
  for (int n = 0; n < 500; ++n) {
    first.push_back({n, "north"});
    second.push_back({n < 200 ? n : n + 1000, "north"});
  }
  RowDigest a;
  RowDigest b;
  for (const plugin::Row& row : first) a.Add(row);
  for (const plugin::Row& row : second) b.Add(row);
  EXPECT_EQ(a.rows(), 500);
  EXPECT_NE(a.Fingerprint(), b.Fingerprint());
  EXPECT_EQ(a.Fingerprint(), ResultFingerprint(first));
  EXPECT_TRUE(SameRows(std::vector<plugin::Row>(first.begin(), first.begin() + 200),
                       std::vector<plugin::Row>(second.begin(), second.begin() + 200)));
}

}  // namespace
}  // namespace ks::learn
