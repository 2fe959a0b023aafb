/*
 * Checks the issues about whole rows: exact repeats, repeated IDs, grand-total rows and rows of
 * the wrong width. RowsFile supplies a small file whose amounts are all 10, so the expected impact
 * of an issue is ten times its marked rows. Each test hands Check() and any separate findings to
 * one issue function and reads what it put into the list. Findings and row lists count from zero,
 * while titles, details and examples count from one.
 */
#include <gtest/gtest.h>

#include "file_checks_fixture.h"
#include "files/quality/checks.h"

namespace ks::files::quality {
namespace {

using testing::ExampleRows;
using testing::Guesses;
using testing::NumbersOf;
using testing::ProfileOf;
using testing::RowsOf;

// A file of `n` rows with one measure "Amount" worth 10 on every row.
struct RowsFile {
  std::vector<core::ColumnGuess> columns = Guesses({"Id", "Amount"});
  Json profile = Json::object();
  Internals internals;
  std::vector<std::string> measures = {"Amount"};
  int64_t total_rows;

  // Given no data, it makes up rows with the distinct ids 1 to n. If data is given, n must equal
  // its length, because the total and the amounts follow n alone.
  explicit RowsFile(size_t n, std::vector<std::vector<std::string>> data = {})
      : total_rows(static_cast<int64_t>(n)) {
    if (data.empty()) {
      for (size_t row = 0; row < n; ++row) data.push_back({std::to_string(row + 1), "10"});
    }
    internals.rows = std::make_shared<const core::Rows>(RowsOf({"Id", "Amount"}, data));
    internals.numbers["Amount"] = NumbersOf(std::vector<double>(n, 10));
  }
  // Built anew at each call, so a test can change the profile and call it again to have the change
  // checked.
  FileCheck Check() const { return {profile, columns, internals, measures, total_rows}; }
};

// A repeat need not follow the row it copies: rows 2 and 4 both repeat row 1, which stays
// unmarked. They hold 20 of the 40 in Amount, hence 50%.
TEST(DuplicatesIssue, MarksLaterRepeats) {
  RowsFile file(4, {{"1", "10"}, {"1", "10"}, {"2", "10"}, {"1", "10"}});
  Issues out;
  DuplicatesIssue(file.Check(), out);
  ASSERT_EQ(out.size(), 1u);
  const Json& j = out[0].j;
  EXPECT_EQ(j["id"], "rows.duplicates");
  EXPECT_EQ(j["kind"], "duplicates");
  EXPECT_EQ(j["dimension"], "uniqueness");
  EXPECT_TRUE(j["column"].is_null());
  EXPECT_EQ(j["title"], "2 rows are exact repeats of an earlier row");
  EXPECT_EQ(j["examples"], Json::parse(R"([{"row": 2}, {"row": 4}])"));
  EXPECT_EQ(j["impact"], Json::parse(R"({"measure": "Amount", "value": 20.0, "pct": 50.0})"));
  EXPECT_EQ(j["fix"]["recommended"], "keep");
  EXPECT_EQ(j["fix"]["options"][1]["action"], "remove");
  EXPECT_EQ(out[0].mask, (Mask{false, true, false, true}));

  RowsFile one(3, {{"1", "10"}, {"1", "10"}, {"2", "10"}});
  out.clear();
  DuplicatesIssue(one.Check(), out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].j["title"], "1 row is exact repeats of an earlier row");

  RowsFile distinct(3);
  out.clear();
  DuplicatesIssue(distinct.Check(), out);
  EXPECT_TRUE(out.empty());
}

TEST(KeyNotUniqueIssue, InformsWithoutOptions) {
  // The cells hold 1,000 different ids, so the five repeats come from the profile alone: 1000
  // filled less 995 distinct, or 0.5% of the rows. The next step raises distinct to 1000 and the
  // issue goes away.
  RowsFile file(1000);
  file.profile = ProfileOf(1000, {{"Id",
                                   {{"looks_like_code", true},
                                    {"filled", 1000},
                                    {"distinct", 995},
                                    {"filled_pct", 100},
                                    {"distinct_pct", 99.5}}}});
  Issues out;
  KeyNotUniqueIssue(file.Check(), out);
  ASSERT_EQ(out.size(), 1u);
  const Json& j = out[0].j;
  EXPECT_EQ(j["id"], "Id.key");
  EXPECT_EQ(j["column"], "Id");
  EXPECT_EQ(j["rows"], 5);
  EXPECT_EQ(j["rows_pct"], 0.5);
  EXPECT_EQ(j["title"], "Id: 5 repeated values in what looks like an ID");
  EXPECT_EQ(j["detail"],
            "995 distinct values across 1,000 rows. If each row should be one record, count "
            "distinct Id rather than rows.");
  EXPECT_EQ(j["fix"]["options"], Json::array());
  EXPECT_TRUE(j["fix"]["recommended"].is_null());
  EXPECT_TRUE(out[0].mask.empty());

  file.profile["columns"]["Id"]["distinct"] = 1000;
  out.clear();
  KeyNotUniqueIssue(file.Check(), out);
  EXPECT_TRUE(out.empty());
}

Json Finding(int64_t row_index, double value, double others_sum) {
  return {{"row_index", row_index}, {"value", value}, {"others_sum", others_sum}};
}

TEST(TotalRowsIssue, TitleDetailAndMask) {
  struct Case {
    Json findings;
    const char* title;
    const char* detail;
  } cases[] = {
      {Json::array({Finding(1233, 12500, 12490)}), "1 grand-total row inside the data",
       "Row 1,234 is, within 0.1%, the sum of all the other rows (12,500 against 12,490). Left "
       "in, every total, share and ranking is doubled."},
      {Json::array({Finding(3, 99.5, 99.45), Finding(5000, 1, 1)}),
       "2 grand-total rows inside the data",
       "Row 4 is, within 0.1%, the sum of all the other rows (99.50 against 99.45). Left in, "
       "every total, share and ranking is doubled."},
  };
  for (const Case& c : cases) {
    RowsFile file(1234);
    Issues out;
    TotalRowsIssue(file.Check(), c.findings, out);
    ASSERT_EQ(out.size(), 1u);
    const Json& j = out[0].j;
    EXPECT_EQ(j["id"], "rows.total_rows");
    EXPECT_EQ(j["severity"], "high");
    EXPECT_EQ(j["title"], c.title);
    EXPECT_EQ(j["detail"], c.detail);
    EXPECT_EQ(j["rows"], c.findings.size());
    EXPECT_EQ(j["fix"]["recommended"], "exclude");
    EXPECT_EQ(j["fix"]["control"], "excludeTotalRows");
    EXPECT_EQ(j["fix"]["options"][0],
              Json::parse(R"({"action": "exclude", "label": "Leave them out",
                              "effect": "rows excluded"})"));
    EXPECT_EQ(out[0].mask.size(), 1234u);
    // One row is marked in both cases, since the second finding of the second case lies outside
    // the data.
    EXPECT_EQ(std::count(out[0].mask.begin(), out[0].mask.end(), true), 1);
  }
  // Twelve findings: the count is never grouped, and a row outside the data
  // is listed but marks nothing.
  Json findings = Json::array();
  // The first index, 99999, is far outside the 20 rows; the others are 1 to 11. Examples keep the
  // order of the findings, so row 100000 comes first, and 11 of the 12 findings mark a row.
  for (int i = 0; i < 12; ++i) findings.push_back(Finding(i == 0 ? 99999 : i, 100, 100));
  RowsFile file(20);
  Issues out;
  TotalRowsIssue(file.Check(), findings, out);
  EXPECT_EQ(out[0].j["title"], "12 grand-total rows inside the data");
  EXPECT_EQ(ExampleRows(out[0].j), (std::vector<int64_t>{100000, 2, 3, 4, 5}));
  EXPECT_EQ(std::count(out[0].mask.begin(), out[0].mask.end(), true), 11);
  out.clear();
  TotalRowsIssue(file.Check(), Json::array(), out);
  EXPECT_TRUE(out.empty());
}

TEST(RaggedRowsIssue, ListedRowsCountedFromOne) {
  RowsFile file(20);
  Issues out;
  // Index 40 is past the 20 rows. It is still counted and listed as row 41 but adds nothing to the
  // impact, which is three rows of 10 out of 200, or 15%.
  RaggedRowsIssue(file.Check(), {4, 9, 15, 40}, out);
  ASSERT_EQ(out.size(), 1u);
  const Json& j = out[0].j;
  EXPECT_EQ(j["id"], "rows.ragged");
  EXPECT_EQ(j["kind"], "ragged_rows");
  EXPECT_EQ(j["rows"], 4);
  EXPECT_EQ(j["title"], "4 rows have a different number of values than the header");
  EXPECT_EQ(ExampleRows(j), (std::vector<int64_t>{5, 10, 16, 41}));
  EXPECT_EQ(j["impact"], Json::parse(R"({"measure": "Amount", "value": 30.0, "pct": 15.0})"));
  EXPECT_EQ(j["fix"]["recommended"], "keep");
  EXPECT_EQ(j["fix"]["options"][1]["action"], "quarantine");

  out.clear();
  // A single row changes both the noun and the verb of the title, and an empty list raises no
  // issue.
  RaggedRowsIssue(file.Check(), {2}, out);
  EXPECT_EQ(out[0].j["title"], "1 row has a different number of values than the header");
  out.clear();
  RaggedRowsIssue(file.Check(), {}, out);
  EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace ks::files::quality
