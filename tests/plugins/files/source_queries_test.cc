#include <absl/strings/str_cat.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "errcodes/error.h"
#include "files/engine/engine.h"
#include "files/engine/engine_fixture.h"
#include "files/store/audit.h"
#include "files/store/datasets.h"
#include "plugins/files/source.h"
#include "support/temp_dir.h"

namespace ks::plugins::files {
namespace {

namespace store = ks::files::store;
using ks::files::engine::Attach;
using ks::files::engine::Detach;
using ks::files::engine::Engine;
using ks::files::engine::LoadReport;

using ks::files::engine::testing::kSales;
using ks::files::engine::testing::NumbersCsv;

class SourceQueryTest : public ks::files::engine::testing::EngineFixture {
 protected:
  // A source over the datasets, tested so that it may run queries.
  std::unique_ptr<plugin::Source> TestedSource(const std::string& datasets,
                                               std::map<std::string, std::string> settings = {}) {
    plugin::Config config;
    config.settings = std::move(settings);
    config.settings["datasets"] = datasets;
    plugin::TestReport report = FilesPlugin().Open(config)->Test(ctx_);
    EXPECT_TRUE(report.ok);
    config.snapshot = report.snapshot;
    return FilesPlugin().Open(config);
  }
};

TEST_F(SourceQueryTest, SmallCsvBecomesADatasetThatAnswersQueries) {
  LoadReport report = LoadCsv("sales.csv", kSales);
  EXPECT_EQ(report.table, "ds_1_sales");
  EXPECT_EQ(report.rows_loaded, 3);
  EXPECT_EQ(report.columns, 3);
  EXPECT_EQ(store::AuditLogs(engine_->St(), ctx_, 10, 0, "ingest", "ana").total, 1);

  plugin::Config config;
  config.settings["datasets"] = "1";
  plugin::TestReport tested = FilesPlugin().Open(config)->Test(ctx_);
  ASSERT_TRUE(tested.ok);
  EXPECT_EQ(tested.checks[0].detail, "sales.csv");
  EXPECT_EQ(tested.checks[1].detail, "3 rows · 3 columns");
  ASSERT_TRUE(tested.snapshot.has_value());
  EXPECT_TRUE(tested.snapshot->read_only);
  EXPECT_EQ(tested.snapshot->catalog.tables[0].name, "ds_1_sales");
  // The snapshot knows how many different values each column holds.
  std::vector<int64_t> distinct;
  std::vector<int64_t> filled;
  for (const plugin::Column& column : tested.snapshot->catalog.tables[0].columns) {
    distinct.push_back(column.distinct_estimate);
    filled.push_back(column.filled_estimate);
  }
  EXPECT_EQ(distinct, (std::vector<int64_t>{2, 3, 3}));
  EXPECT_EQ(filled, (std::vector<int64_t>{3, 3, 3}));
  // A number column carries the span of its values; a text column none.
  const std::vector<plugin::Column>& columns = tested.snapshot->catalog.tables[0].columns;
  EXPECT_FALSE(columns[0].least.has_value());
  EXPECT_EQ(columns[1].least, 5);
  EXPECT_EQ(columns[1].most, 20);

  EXPECT_THROW(FilesPlugin().Open(config)->Query(ctx_, "SELECT 1", {}), plugin::NotTestedError);
  config.snapshot = tested.snapshot;
  auto source = FilesPlugin().Open(config);
  plugin::Result result = source->Query(
      ctx_, "SELECT region, SUM(amount) AS total FROM ds_1_sales GROUP BY 1 ORDER BY 1", {});
  ASSERT_EQ(result.rows.size(), 2u);
  EXPECT_EQ(result.rows[0], (plugin::Row{"North", 15}));
  EXPECT_EQ(result.columns[1].kind, "number");
  EXPECT_FALSE(result.truncated);
  EXPECT_TRUE(source->Query(ctx_, "SELECT * FROM ds_1_sales WHERE amount > 100", {}).rows.empty());
  // DuckDB looks the pivot's values up first, as a statement of its own.
  plugin::Result pivot =
      source->Query(ctx_, "SELECT * FROM (PIVOT ds_1_sales ON region USING SUM(amount)) p", {});
  EXPECT_EQ(pivot.columns.size(), 3u);
  EXPECT_EQ(pivot.rows.size(), 3u);
}

// A heading the loaded name had to tidy ("Team\n(Equipo)" to team_equipo) travels with the
// snapshot, stored and read back, so that questions may name the column as the file headed it.
TEST_F(SourceQueryTest, SnapshotKeepsTheHeadingsTheLoadedNamesTidied) {
  LoadCsv("league.csv", "\"Team\n(Equipo)\",won\nSur,3\nNorte,5\n");
  plugin::Config config;
  config.settings["datasets"] = "1";
  plugin::TestReport tested = FilesPlugin().Open(config)->Test(ctx_);
  ASSERT_TRUE(tested.ok);
  ASSERT_TRUE(tested.snapshot.has_value());
  const plugin::Snapshot stored = plugin::SnapshotFromJson(plugin::ToJson(*tested.snapshot));
  const plugin::Snapshot& fresh = *tested.snapshot;
  for (const plugin::Snapshot* snapshot : {&fresh, &stored}) {
    std::vector<std::string> names;
    std::vector<std::string> headings;
    for (const plugin::Column& column : snapshot->catalog.tables.at(0).columns) {
      names.push_back(column.name);
      headings.push_back(column.heading);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"team_equipo", "won"}));
    EXPECT_EQ(headings, (std::vector<std::string>{"Team\n(Equipo)", ""}));
  }
}

// A short table closing with a row whose figures add up the others, under a name of its own,
// keeps that row loaded; the snapshot, stored and read back, says which cell labels it, so that
// questions do not count it as one more district. An ordinary last row marks nothing.
TEST_F(SourceQueryTest, SnapshotKeepsTheLabelOfARowThatAddsUpTheOthers) {
  const std::string districts =
      "No,District,Area,Population\n1,Ashby,410,12100\n2,Brook,385,9800\n3,Carrow,502,15250\n"
      "4,Dunmore,298,7400\n5,Eskdale,605,20450\n";
  EXPECT_EQ(LoadCsv("region.csv", districts + ",Riverland,2200,65000\n").rows_loaded, 6);
  LoadCsv("towns.csv", districts + "6,Fenwick,350,8000\n");
  plugin::Config config;
  config.settings["datasets"] = "1,2";
  plugin::TestReport tested = FilesPlugin().Open(config)->Test(ctx_);
  ASSERT_TRUE(tested.ok);
  ASSERT_TRUE(tested.snapshot.has_value());
  const plugin::Snapshot stored = plugin::SnapshotFromJson(plugin::ToJson(*tested.snapshot));
  const plugin::Snapshot& fresh = *tested.snapshot;
  for (const plugin::Snapshot* snapshot : {&fresh, &stored}) {
    ASSERT_EQ(snapshot->catalog.tables.size(), 2u);
    std::vector<std::vector<std::string>> region;
    for (const plugin::Column& column : snapshot->catalog.tables[0].columns) {
      region.push_back(column.total_row_labels);
    }
    EXPECT_EQ(region, (std::vector<std::vector<std::string>>{{}, {"Riverland"}, {}, {}}));
    for (const plugin::Column& column : snapshot->catalog.tables[1].columns) {
      EXPECT_TRUE(column.total_row_labels.empty()) << column.name;
    }
  }
}

TEST_F(SourceQueryTest, QueriesOutsideTheSourceAreRefusedAtTheGate) {
  LoadCsv("sales.csv", kSales);
  LoadCsv("other.csv", kSales);
  auto source = TestedSource("1");
  const char* refused[] = {
      "SELECT * FROM ds_2_other",
      "SELECT * FROM read_csv('/etc/passwd')",
      "DELETE FROM ds_1_sales",
      "SELECT * FROM _meta_datasets",
  };
  for (const char* sql : refused) {
    try {
      source->Query(ctx_, sql, {});
      ADD_FAILURE() << sql;
    } catch (const plugin::Refused& e) {
      EXPECT_EQ(e.stage(), "gate") << sql;
      EXPECT_EQ(e.rule(), "gate");
    }
  }
  EXPECT_EQ(store::TableRowCount(engine_->St(), ctx_, "ds_1_sales"), 3);
}

// Behind the gate, the bound plan may read nothing but the source's tables.
TEST_F(SourceQueryTest, PlanCheckSeesThroughAView) {
  LoadCsv("sales.csv", kSales);
  engine_->St().Exec(ctx_, "CREATE VIEW ds_2_keys AS SELECT * FROM api_keys");
  {
    auto write = engine_->St().Lock();
    store::Conn conn = engine_->St().Connect();
    store::DatasetRecord record;
    record.id = store::NextDatasetId(conn);
    record.table_name = "ds_2_keys";
    record.original_filename = "keys.csv";
    record.columns_json = "[]";
    store::RegisterDataset(conn, record);
  }
  auto source = TestedSource("2");
  try {
    source->Query(ctx_, "SELECT * FROM ds_2_keys", {});
    ADD_FAILURE() << "ran";
  } catch (const plugin::Refused& e) {
    EXPECT_EQ(e.stage(), "gate");
    EXPECT_NE(std::string(e.what()).find("api_keys"), std::string::npos) << e.what();
  }
}

TEST_F(SourceQueryTest, RowLimitsAndTruncation) {
  LoadCsv("numbers.csv", NumbersCsv(12));
  auto source = TestedSource("1", {{"max_rows", "5"}});
  plugin::Result cut = source->Query(ctx_, "SELECT n FROM ds_1_numbers ORDER BY n", {});
  EXPECT_EQ(cut.rows.size(), 5u);
  EXPECT_TRUE(cut.truncated);
  EXPECT_THAT(cut.notes, ::testing::ElementsAre("Only the first 5 rows are shown."));
  plugin::Result exact = source->Query(ctx_, "SELECT n FROM ds_1_numbers ORDER BY n LIMIT 5", {});
  EXPECT_FALSE(exact.truncated);
  EXPECT_TRUE(exact.notes.empty());
  EXPECT_EQ(source->Query(ctx_, "SELECT n FROM ds_1_numbers", {.max_rows = 3}).rows.size(), 3u);
  EXPECT_EQ(source->Query(ctx_, "SELECT n FROM ds_1_numbers", {.max_rows = 100}).rows.size(), 5u);
}

TEST_F(SourceQueryTest, TheByteCapStopsTheReadOfHugeValues) {
  LoadCsv("numbers.csv", NumbersCsv(200));
  auto source = TestedSource("1");
  struct Case {
    std::string sql;
    std::string detail;
  };
  const Case cases[] = {
      {"SELECT repeat('x', 2000000) AS v FROM ds_1_numbers LIMIT 5",
       "a value in the result is larger than 1 MB"},
      // 200 rows of 600,000 characters: each value is allowed, their sum is not.
      {"SELECT repeat('x', 600000) AS v FROM ds_1_numbers", "the result is larger than 50 MB"},
  };
  for (const Case& c : cases) {
    try {
      source->Query(ctx_, c.sql, {});
      ADD_FAILURE() << "no refusal for " << c.sql;
    } catch (const Error& e) {
      EXPECT_EQ(e.id(), "KS3-2002") << c.sql;
      EXPECT_EQ(e.detail(), c.detail) << c.sql;
    }
  }
  // Under the cap, the same values are answered.
  EXPECT_EQ(source->Query(ctx_, "SELECT repeat('x', 600000) AS v FROM ds_1_numbers LIMIT 5", {})
                .rows.size(),
            5u);
}

TEST_F(SourceQueryTest, SlowQueryStopsAtTheTimeLimit) {
  LoadCsv("big.csv", NumbersCsv(5000));
  auto source = TestedSource("1", {{"query_timeout_seconds", "1"}});
  absl::Time start = absl::Now();
  EXPECT_THROW(
      source->Query(
          ctx_,
          "SELECT COUNT(*) FROM ds_1_big a, ds_1_big b, ds_1_big c WHERE a.n + b.n + c.n = -1", {}),
      plugin::QueryTimeoutError);
  EXPECT_LT(absl::Now() - start, absl::Seconds(20));
}

TEST_F(SourceQueryTest, Sampling) {
  LoadCsv("sales.csv", kSales);
  auto source = TestedSource("1");
  EXPECT_EQ(source->Sample(ctx_, "DS_1_SALES", "region", 10),
            (std::vector<std::string>{"North", "South"}));
  EXPECT_EQ(source->Sample(ctx_, "ds_1_sales", "region", 1), (std::vector<std::string>{"North"}));
  EXPECT_EQ(source->Sample(ctx_, "ds_1_sales", "amount", 0).size(), 3u);
  try {
    source->Sample(ctx_, "ds_1_sales", "Region", 5);
    ADD_FAILURE();
  } catch (const NotFound& e) {
    EXPECT_STREQ(e.what(), "no column \"Region\" in ds_1_sales");
  }
  try {
    source->Sample(ctx_, "ds_9_x", "region", 5);
    ADD_FAILURE();
  } catch (const NotFound& e) {
    EXPECT_STREQ(e.what(), "ds_9_x is not part of this source");
  }
  EXPECT_THROW(source->Sample(ctx_, "ds_1_sales", "customer_email", 5),
               plugin::PersonalColumnError);
  EXPECT_TRUE(source->Introspect(ctx_).tables[0].columns[2].personal);
}

TEST_F(SourceQueryTest, TestAfterTheTableWasDropped) {
  LoadCsv("sales.csv", kSales);
  engine_->St().Exec(ctx_, "DROP TABLE ds_1_sales");
  plugin::Config config;
  config.settings["datasets"] = "1";
  auto source = FilesPlugin().Open(config);
  plugin::TestReport report = source->Test(ctx_);
  EXPECT_FALSE(report.ok);
  EXPECT_EQ(report.checks[0].detail, "The loaded data is missing: ds_1_sales");
  EXPECT_EQ(report.checks[1].status, "skip");
  EXPECT_FALSE(report.snapshot.has_value());
  EXPECT_EQ(source->GetHealth(ctx_).detail, "the loaded data is missing; replace the file");
  config.settings["datasets"] = "1,4";
  EXPECT_EQ(FilesPlugin().Open(config)->Test(ctx_).checks[0].detail,
            "dataset 4 is no longer loaded; replace the file");
}

// A date column carries the years of its first and last day, which tell whether a day said
// without its year is of one year only; a number column keeps its span and no years.
TEST_F(SourceQueryTest, DateColumnCarriesItsFirstAndLastYear) {
  LoadCsv("games.csv",
          "Played,Attendance\n"
          "2011-10-03,30100\n"
          "2012-11-12,32000\n"
          "2012-10-10,30500\n");
  plugin::Config config;
  config.settings["datasets"] = "1";
  plugin::TestReport tested = FilesPlugin().Open(config)->Test(ctx_);
  ASSERT_TRUE(tested.ok);
  ASSERT_TRUE(tested.snapshot.has_value());
  const std::vector<plugin::Column>& columns = tested.snapshot->catalog.tables[0].columns;
  ASSERT_EQ(columns.size(), 2u);
  EXPECT_EQ(columns[0].kind, "date");
  EXPECT_EQ(columns[0].first_year, 2011);
  EXPECT_EQ(columns[0].last_year, 2012);
  EXPECT_FALSE(columns[0].least.has_value());
  EXPECT_EQ(columns[1].least, 30100);
  EXPECT_FALSE(columns[1].first_year.has_value());
}

}  // namespace
}  // namespace ks::plugins::files
