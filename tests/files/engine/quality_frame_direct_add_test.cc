// The direct add of a file takes every recommended fix of its quality
// analysis: rows set aside are kept beside the dataset, not in it.
#include <absl/strings/str_cat.h>
#include <absl/strings/str_format.h>
#include <gtest/gtest.h>

#include "files/engine/engine.h"
#include "files/store/datasets.h"
#include "support/temp_dir.h"

namespace ks::files::engine {
namespace {

namespace store = ks::files::store;

TEST(DirectAdd, RecommendedFixesShapeTheLoad) {
  ks::testing::TempDir dir;
  std::shared_ptr<Engine> engine = Engine::Open((dir.path() / "files").string());
  std::string csv = "Region,Product,Amount\n";
  int sum = 0;
  for (int i = 0; i < 24; i++) {
    const char* region = i == 3 ? "  South " : (i % 2 == 0 ? "North" : "South");
    absl::StrAppend(&csv, region, ",P", i % 3, ",", 100 + i, "\n");
    sum += 100 + i;
  }
  absl::StrAppend(&csv, "Total,,", sum, "\n");
  absl::StrAppend(&csv, "Source: the branch ledgers at the month end,,\n");

  const LoadReport report = engine->Load(Context(), csv, "sales.csv", "", {.actor = "ana"});
  EXPECT_EQ(report.rows_loaded, 24);
  EXPECT_EQ(report.rows_set_aside, 2);  // the note, and the total row
  const auto fixes = report.fixes;
  ASSERT_TRUE(fixes.is_array());
  std::vector<std::string> applied;
  for (const auto& fix : fixes)
    applied.push_back(fix["id"].get<std::string>() + ":" + fix["action"].get<std::string>());
  EXPECT_EQ(applied, (std::vector<std::string>{"Region.whitespace:trim", "rows.notes:quarantine"}));
  EXPECT_TRUE(report.score_before.is_object());
  EXPECT_TRUE(report.score_after.is_object());
  EXPECT_TRUE(report.ToJson().contains("score_after"));

  store::Store& st = engine->St();
  const Context ctx;
  EXPECT_EQ(st.Int(ctx, "SELECT COUNT(*) FROM ds_1_sales WHERE region = 'South'"), 12);
  EXPECT_EQ(st.Int(ctx, "SELECT COUNT(*) FROM ds_1_sales WHERE region LIKE '%Source%'"), 0);
  std::vector<store::RowMap> kept = st.QueryJ(ctx, "SELECT * FROM _dq_quarantine_1");
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0]["data_row"], 26);
  EXPECT_EQ(kept[0]["reason"], "a note under the data, not a data row");
  engine->Close();
}

// A version or date the file only bounds ("≤15": 15 or earlier) keeps its row: every row counts,
// and only that cell is left blank.
TEST(DirectAdd, BoundedValuesKeepTheirRows) {
  ks::testing::TempDir dir;
  std::shared_ptr<Engine> engine = Engine::Open((dir.path() / "files").string());
  std::string csv = "id,kind,chrome,since\n";
  // Few enough that the columns stay a number and a date.
  for (int i = 1; i <= 400; i++) {
    const bool bounded = i == 9 || i == 270;
    absl::StrAppend(&csv, "f", i, ",feature,", bounded ? "\u2264" : "", 20 + i, ",",
                    bounded ? "\u2264" : "", "2020-03-", 10 + i % 18, "\n");
  }

  const LoadReport report = engine->Load(Context(), csv, "features.csv", "", {.actor = "ana"});
  EXPECT_EQ(report.rows_loaded, 400);
  EXPECT_EQ(report.rows_set_aside, 0);

  store::Store& st = engine->St();
  const Context ctx;
  EXPECT_EQ(st.Int(ctx, "SELECT COUNT(*) FROM ds_1_features WHERE kind = 'feature'"), 400);
  EXPECT_EQ(st.Int(ctx, "SELECT COUNT(*) FROM ds_1_features WHERE chrome IS NULL"), 2);
  EXPECT_EQ(st.Int(ctx, "SELECT COUNT(*) FROM ds_1_features WHERE since IS NULL"), 2);
  EXPECT_EQ(st.Int(ctx, "SELECT MAX(chrome) FROM ds_1_features"), 420);
  engine->Close();
}

// Rows set aside in the middle of the file, a row the load refuses and a grand total at the
// end are left out of the rows loaded where they lie: every other row keeps its place, values
// and blanks, and the rows kept beside the dataset keep their numbers among the data rows.
TEST(DirectAdd, RowsLeftOutInTheMiddleKeepTheOthersInOrder) {
  ks::testing::TempDir dir;
  std::shared_ptr<Engine> engine = Engine::Open((dir.path() / "files").string());
  auto bad_units = [](int i) { return i == 7 || i == 83; };
  constexpr int kTooLarge = 60;  // its id does not fit a whole-number column
  std::string csv = "label,id,amount,day,paid,region,units\n";
  int total = 0;
  double amounts = 0;
  for (int i = 1; i <= 120; i++) {
    if (i == 41) csv += "\n";
    absl::StrAppend(&csv, "r", i, ",", i == kTooLarge ? "99999999999999999999" : absl::StrCat(i),
                    ",", i % 10 == 4 ? "" : absl::StrCat(i, ".25"), ",2024-03-", 10 + i % 18, ",",
                    i % 3 == 0 ? "yes" : "no", ",",
                    i % 5 == 0 ? "" : (i % 2 == 0 ? "North" : "South"), ",",
                    bad_units(i) ? "12x" : absl::StrCat(i * 2), "\n");
    if (!bad_units(i)) total += i * 2;
    if (i % 10 != 4) amounts += i + 0.25;
  }
  // A total in two columns, so that it is found beside the far larger sum of the ids.
  absl::StrAppend(&csv, "Total,,", absl::StrFormat("%.2f", amounts), ",,,,", total, "\n");

  const LoadReport report = engine->Load(Context(), csv, "mixed.csv", "", {.actor = "ana"});
  EXPECT_EQ(report.rows_loaded, 117);
  EXPECT_EQ(report.rows_rejected, 1);
  EXPECT_EQ(report.rows_set_aside, 3);  // the two bad quantities and the total row

  store::Store& st = engine->St();
  const Context ctx;
  std::vector<store::RowMap> loaded =
      st.QueryJ(ctx,
                "SELECT label, id, amount, CAST(day AS VARCHAR) AS day, paid, region, units FROM "
                "ds_1_mixed ORDER BY rowid");
  std::vector<int> expected;
  for (int i = 1; i <= 120; i++) {
    if (!bad_units(i) && i != kTooLarge) expected.push_back(i);
  }
  ASSERT_EQ(loaded.size(), expected.size());
  for (size_t r = 0; r < loaded.size(); r++) {
    const int i = expected[r];
    SCOPED_TRACE(i);
    EXPECT_EQ(loaded[r]["label"], absl::StrCat("r", i));
    EXPECT_EQ(loaded[r]["id"], i);
    if (i % 10 == 4) {
      EXPECT_TRUE(loaded[r]["amount"].is_null());
    } else {
      EXPECT_DOUBLE_EQ(loaded[r]["amount"].get<double>(), i + 0.25);
    }
    EXPECT_EQ(loaded[r]["day"], absl::StrCat("2024-03-", 10 + i % 18));
    EXPECT_EQ(loaded[r]["paid"], i % 3 == 0);
    if (i % 5 == 0) {
      EXPECT_TRUE(loaded[r]["region"].is_null());
    } else {
      EXPECT_EQ(loaded[r]["region"], i % 2 == 0 ? "North" : "South");
    }
    EXPECT_EQ(loaded[r]["units"], i * 2);
  }

  std::vector<store::RowMap> kept =
      st.QueryJ(ctx, "SELECT data_row, label, units FROM _dq_quarantine_1 ORDER BY data_row");
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[0]["data_row"], 7);
  EXPECT_EQ(kept[0]["units"], "12x");
  EXPECT_EQ(kept[1]["label"], "r60");
  EXPECT_EQ(kept[1]["data_row"], 60);  // a blank line is no data row
  EXPECT_EQ(kept[2]["label"], "r83");
  EXPECT_EQ(kept[2]["data_row"], 83);
  store::RowMap dataset = *store::GetDataset(st, ctx, report.dataset_id);
  EXPECT_EQ(store::Int64(dataset, "excluded_row_count"), 1);
  engine->Close();
}

}  // namespace
}  // namespace ks::files::engine
