// The direct add of a file takes every recommended fix of its quality
// analysis: rows set aside are kept beside the dataset, not in it.
#include <absl/strings/str_cat.h>
#include <gtest/gtest.h>

#include "files/store/datasets.h"
#include "plugins/files/engine.h"
#include "support/temp_dir.h"

namespace ks::plugins::files {
namespace {

namespace store = ks::files::store;

TEST(DirectAdd, RecommendedFixesShapeTheLoad) {
  testing::TempDir dir;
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

}  // namespace
}  // namespace ks::plugins::files
