#include "plugins/files/engine.h"

#include <absl/strings/str_cat.h>
#include <absl/strings/str_format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "files/formats/formats.h"
#include "files/store/audit.h"
#include "files/store/datasets.h"
#include "plugins/files/source.h"
#include "support/temp_dir.h"

namespace ks::plugins::files {
namespace {

namespace store = ks::files::store;
namespace core = ks::files::core;
using nlohmann::json;

std::string NumbersCsv(int rows) {
  std::string csv = "n,label\n";
  for (int i = 1; i <= rows; i++) absl::StrAppend(&csv, i, ",row ", i, "\n");
  return csv;
}

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_ = Engine::Open((dir_ / "files").string());
    Attach(engine_);
  }
  void TearDown() override {
    Detach(engine_);
    engine_->Close();
  }

  LoadReport LoadCsv(const std::string& name, const std::string& csv, int64_t append_to = 0) {
    return engine_->Load(ctx_, csv, name, "",
                         {.actor = "ana", .description = "", .append_to = append_to});
  }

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

  testing::TempDir dir_;
  Context ctx_;
  std::shared_ptr<Engine> engine_;
};

const char kSales[] =
    "Region,Amount,Customer Email\n"
    "North,10,a@example.com\n"
    "South,20,b@example.com\n"
    "North,5,c@example.com\n";

TEST_F(EngineTest, SmallCsvBecomesADatasetThatAnswersQueries) {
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

TEST_F(EngineTest, QueriesOutsideTheSourceAreRefusedAtTheGate) {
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
TEST_F(EngineTest, PlanCheckSeesThroughAView) {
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

TEST_F(EngineTest, RowLimitsAndTruncation) {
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

TEST_F(EngineTest, SlowQueryStopsAtTheTimeLimit) {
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

TEST_F(EngineTest, Sampling) {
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

TEST_F(EngineTest, TestAfterTheTableWasDropped) {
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

TEST_F(EngineTest, AppendsUndoAndDrop) {
  LoadCsv("numbers.csv", NumbersCsv(4));
  for (int i = 0; i < 4; i++) EXPECT_EQ(LoadCsv("more.csv", NumbersCsv(2), 1).dataset_id, 1);
  EXPECT_EQ(store::TableRowCount(engine_->St(), ctx_, "ds_1_numbers"), 12);
  engine_->UndoLastLoad(ctx_, 1);
  EXPECT_EQ(store::Int64(*store::GetDataset(engine_->St(), ctx_, 1), "row_count"), 10);
  engine_->Drop(ctx_, 1);
  EXPECT_NO_THROW(engine_->Drop(ctx_, 1));
  EXPECT_FALSE(engine_->St().TableExists(ctx_, "ds_1_numbers"));
}

TEST_F(EngineTest, UnreadableFiles) {
  const struct {
    std::string name, body;
  } files[] = {
      {"broken.xlsx", "this is no workbook"},
      // The tokenizer's own refusal is the file's fault, not the server's.
      {"long.csv", "a,b\n1," + std::string(140000, 'x') + "\n"},
  };
  for (const auto& file : files) {
    try {
      LoadCsv(file.name, file.body);
      ADD_FAILURE() << file.name;
    } catch (const std::exception& e) {
      EXPECT_TRUE(Is<UnreadableError>(e)) << file.name << ": " << e.what();
      EXPECT_EQ(std::string(e.what()).rfind("the file could not be read: ", 0), 0u) << e.what();
    }
  }
  EXPECT_FALSE(engine_->Busy());

  core::Rows rows({"n"});
  rows.AddRow({"one"});
  rows.AddRow({"two"});
  core::ColumnDef def;
  def.original_name = "n";
  def.name = "n";
  def.duck_db_type = "BIGINT";
  EXPECT_THROW(engine_->Ingest(ctx_, rows, {def}, "words.csv", {}), IngestError);
  EXPECT_FALSE(engine_->St().TableExists(ctx_, "ds_1_words"));
  EXPECT_TRUE(store::ListDatasets(engine_->St(), ctx_).empty());
}

TEST_F(EngineTest, LaterAttachmentServesAndDetachRemovesTheLastEntry) {
  std::shared_ptr<Engine> other = Engine::Open((dir_ / "other").string());
  Attach(other);
  Attach(other);
  Detach(other);
  EXPECT_EQ(Current(), other);
  Detach(other);
  EXPECT_EQ(Current(), engine_);
  other->Close();
}

TEST_F(EngineTest, PreviewOfCsv) {
  Preview preview = engine_->PreviewFile(kSales, "sales.csv", "");
  EXPECT_TRUE(preview.sheets.empty());
  EXPECT_EQ(preview.sheet, "");
  EXPECT_EQ(preview.rows, 3);
  ASSERT_EQ(preview.columns.size(), 3u);
  EXPECT_EQ(preview.columns[1].kind, "number");
  EXPECT_EQ(preview.first_rows.size(), 3u);
}

// A loader that waits until released, so a test can look at a load under way.
class HeldLoader : public TypedLoader {
 public:
  IngestResult Ingest(const Context&, store::Store&, const core::Rows& rows,
                      const std::vector<core::ColumnDef>&, const std::string&,
                      const IngestOptions&) override {
    std::unique_lock lock(mu_);
    entered_ = true;
    cv_.notify_all();
    cv_.wait(lock, [&] { return released_; });
    IngestResult result;
    result.rows_ingested = static_cast<int64_t>(rows.Len());
    return result;
  }
  void AwaitEntered() {
    std::unique_lock lock(mu_);
    cv_.wait(lock, [&] { return entered_; });
  }
  void Release() {
    std::lock_guard lock(mu_);
    released_ = true;
    cv_.notify_all();
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool entered_ = false;
  bool released_ = false;
};

TEST(EngineBusy, BusyWhileALoadIsUnderWay) {
  testing::TempDir dir;
  auto loader = std::make_unique<HeldLoader>();
  HeldLoader* held = loader.get();
  std::shared_ptr<Engine> engine = Engine::Open(dir.path().string(), {}, std::move(loader));
  EXPECT_FALSE(engine->Busy());
  std::thread load([&] { engine->Load(Context(), kSales, "sales.csv", "", {}); });
  held->AwaitEntered();
  EXPECT_TRUE(engine->Busy());
  held->Release();
  load.join();
  EXPECT_FALSE(engine->Busy());
  engine->Close();
}

// Typed cells, blanks among them, across several chunks of rows.
TEST_F(EngineTest, TypedLoadKeepsEveryValueAndBlank) {
  constexpr int kRows = 5000;
  core::Rows rows({"i", "d", "b", "day", "t"});
  for (int r = 0; r < kRows; r++) {
    bool blank = r % 7 == 3;
    std::string i = blank ? "" : std::to_string(r);
    std::string d = blank ? " " : absl::StrCat(r, ".5");
    std::string b = blank ? "" : (r % 2 == 0 ? "yes" : "no");
    std::string day = blank ? "" : absl::StrFormat("2024-%02d-%02d", 1 + r % 12, 1 + r % 28);
    std::string t = blank ? "" : absl::StrCat("text ", r);
    rows.AddRow({i, d, b, day, t});
  }
  std::vector<core::ColumnDef> defs;
  for (auto [name, type] : {std::pair{"i", "BIGINT"},
                            {"d", "DOUBLE"},
                            {"b", "BOOLEAN"},
                            {"day", "DATE"},
                            {"t", "VARCHAR"}}) {
    core::ColumnDef def;
    def.original_name = def.name = name;
    def.duck_db_type = type;
    defs.push_back(def);
  }
  IngestResult result = engine_->Ingest(ctx_, rows, defs, "typed.csv", {});
  EXPECT_EQ(result.rows_ingested, kRows);
  int blanks = 0;
  int64_t sum = 0;
  for (int r = 0; r < kRows; r++) {
    if (r % 7 == 3) {
      blanks++;
    } else {
      sum += r;
    }
  }
  store::Store& st = engine_->St();
  for (const char* column : {"i", "d", "b", "day", "t"}) {
    EXPECT_EQ(st.Int(ctx_, absl::StrCat("SELECT COUNT(*) FROM ds_1_typed WHERE \"", column,
                                        "\" IS NULL")),
              blanks)
        << column;
  }
  EXPECT_EQ(st.Int(ctx_, "SELECT SUM(i) FROM ds_1_typed"), sum);
  EXPECT_EQ(st.Int(ctx_, "SELECT COUNT(*) FROM ds_1_typed WHERE d = i + 0.5 AND t = 'text ' || i"),
            kRows - blanks);
  EXPECT_EQ(st.Int(ctx_, "SELECT COUNT(*) FROM ds_1_typed WHERE b = (i % 2 = 0)"), kRows - blanks);
  EXPECT_EQ(st.QueryOne(ctx_, "SELECT day FROM ds_1_typed WHERE i = 4097").value()["day"],
            "2024-06-10");
}

TEST_F(EngineTest, PreviewOfWorkbookNamesItsFirstSheet) {
  ks::files::formats::RegisterFileFormats();
  std::ifstream in(std::string(KS_FIXTURES_DIR) + "/xls/biff8.xls", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Preview preview = engine_->PreviewFile(bytes, "book.xls", "");
  ASSERT_FALSE(preview.sheets.empty());
  EXPECT_EQ(preview.sheet, preview.sheets[0]["name"]);
  EXPECT_FALSE(preview.sheet.empty());
}

}  // namespace
}  // namespace ks::plugins::files
