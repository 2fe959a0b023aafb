/*
 * Tests the loader that turns text cells into typed columns, mostly by calling it on a bare store
 * without an engine. A row goes in whole or is refused whole with its reasons, and a load that
 * writes no row at all is an IngestError. Several tests end by counting staging tables, since
 * neither a good load nor a failed one may leave any behind. The last test goes through the
 * engine, to see that refused rows are kept beside the dataset and go away with it.
 */
#include "files/engine/typed_load.h"

#include <absl/strings/str_cat.h>
#include <gtest/gtest.h>

#include "files/engine/engine.h"
#include "files/store/datasets.h"
#include "support/temp_dir.h"

namespace ks::files::engine {
namespace {

namespace core = ks::files::core;
namespace store = ks::files::store;
using nlohmann::json;

core::ColumnDef Def(std::string name, std::string type) {
  core::ColumnDef def;
  // Assigns from right to left: the text is moved into name and then copied from there, so
  // original_name does not read a moved-from string.
  def.original_name = def.name = std::move(name);
  def.duck_db_type = std::move(type);
  return def;
}

core::Rows Rows(std::vector<std::string> cols, const std::vector<std::vector<std::string>>& data) {
  core::Rows rows(std::move(cols));
  for (const auto& row : data) {
    rows.data.push_back({});
    core::Rows::Row out = rows.data[rows.Len() - 1];
    // The table holds views, so each cell's text is handed to Keep for the table to hold. Views
    // into `data` would dangle once the caller's temporary lists are gone.
    for (size_t i = 0; i < row.size(); i++) out[i] = rows.Keep(row[i]);
  }
  return rows;
}

class TypedLoadTest : public ::testing::Test {
 protected:
  void SetUp() override { st_ = store::Store::Open((dir_.path() / "files.duckdb").string()); }
  void TearDown() override { st_->CheckpointAndClose(); }

  IngestResult Load(const core::Rows& rows, const std::vector<core::ColumnDef>& defs,
                    IngestOptions options = {}) {
    return loader_->Ingest(ctx_, *st_, rows, defs, "data.csv", options);
  }
  // Tables whose name says they were left behind by a load.
  int64_t StagingTables() {
    // An underscore in LIKE stands for any one character, so each is escaped to match only itself.
    return st_->Int(ctx_,
                    "SELECT COUNT(*) FROM information_schema.tables WHERE table_name LIKE "
                    "'\\_ks\\_incoming\\_%' ESCAPE '\\'");
  }

  // Members are destroyed in reverse order, so the loader and the store are gone before the
  // directory that holds the database file.
  ks::testing::TempDir dir_;
  Context ctx_;
  std::unique_ptr<store::Store> st_;
  std::unique_ptr<TypedLoader> loader_ = NewAppenderLoader();
};

TEST_F(TypedLoadTest, EachCellCastOrRefusedWithItsReason) {
  struct Case {
    std::string type;
    std::string cell;
    std::string reason;  // "" when the row loads
  };
  // Blanks around a cell are trimmed, and 12.0 counts as whole because nothing is lost. The lowest
  // 64-bit value is refused as well, so the accepted range ends above it.
  const Case cases[] = {
      {"BIGINT", " 12.0 ", ""},
      {"BIGINT", "12.5", "n: '12.5' is not a whole number"},
      {"BIGINT", "1e20", "n: '1e20' is too large for a whole-number column"},
      {"BIGINT", "-9223372036854775808",
       "n: '-9223372036854775808' is too large for a whole-number column"},
      {"BIGINT", "abc", "n: 'abc' is not a valid number"},
      {"DOUBLE", "1,234.5", ""},
      {"DOUBLE", "x", "n: 'x' is not a valid number"},
      {"BOOLEAN", "Yes", ""},
      {"BOOLEAN", "maybe", "n: 'maybe' is not a recognized boolean"},
      {"DATE", "2024-02-30", "n: '2024-02-30' is not a recognized date"},
      {"TIMESTAMP", " kept as text ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type + " " + c.cell);
    // The blank second row loads in every case. Without it, a refused cell would leave nothing to
    // write and the load would throw instead of reporting the row.
    core::Rows rows = Rows({"n"}, {{c.cell}, {""}});
    IngestResult r = Load(rows, {Def("n", c.type)});
    EXPECT_EQ(r.rows_ingested, c.reason.empty() ? 2 : 1);
    if (c.reason.empty()) continue;
    ASSERT_EQ(r.rejected.size(), 1u);
    // With no row numbers given, rows are counted from 1.
    EXPECT_EQ(r.rejected[0].row, 1);
    EXPECT_EQ(r.rejected[0].reasons, std::vector<std::string>{c.reason});
    EXPECT_EQ(r.rejected[0].values["n"], c.cell);
  }
  // A type other than the five is a text column, while the record keeps the type.
  std::optional<store::RowMap> last = store::GetDataset(*st_, ctx_, 11);
  // Each of the 11 cases made a dataset of its own, so the TIMESTAMP case is number 11. A new case
  // moves this id and the table name below.
  ASSERT_TRUE(last);
  EXPECT_EQ(store::DatasetColumns(*last)[0]["type"], "TIMESTAMP");
  EXPECT_EQ(st_->QueryOne(ctx_, "SELECT n FROM ds_11_data WHERE n IS NOT NULL").value()["n"],
            "kept as text");
  EXPECT_EQ(StagingTables(), 0);
}

TEST_F(TypedLoadTest, BlankTokensRequiredColumnsAndEveryReasonOfARow) {
  core::ColumnDef amount = Def("amount", "DOUBLE");
  amount.null_tokens = {"n/a", " none "};
  core::ColumnDef id = Def("id", "BIGINT");
  id.nullable = false;
  core::Rows rows =
      Rows({"id", "amount"}, {{"1", "N/A"}, {"2", "none"}, {"", "n/a"}, {"x", "y"}, {"5", "5"}});
  // Source numbers with a gap, as a file with a skipped line would give. A refused row is reported
  // under its number here: {"x", "y"} is row 6.
  rows.num = std::vector<int64_t>{2, 3, 5, 6, 7};
  IngestResult r = Load(rows, {id, amount});
  // Row 2 loads because "N/A" matches the token "n/a" in any case, and row 7 has plain values. The
  // other three are refused.
  EXPECT_EQ(r.rows_ingested, 2);
  EXPECT_EQ(r.rows_rejected, 3);
  EXPECT_EQ(r.total_rows, 5);
  ASSERT_EQ(r.rejected.size(), 3u);
  EXPECT_EQ(r.rejected[0].row, 3);  // "none" is no token: tokens are not trimmed
  EXPECT_EQ(r.rejected[1].reasons, std::vector<std::string>{"id: missing required value"});
  EXPECT_EQ(r.rejected[2].reasons, (std::vector<std::string>{"id: 'x' is not a valid number",
                                                             "amount: 'y' is not a valid number"}));
  // There is one error per bad cell, not per row: 1 + 1 + 2 = 4. Their row_index is the position
  // in the table from 0, so both errors of {"x", "y"} carry 3 and not its source number 6.
  ASSERT_EQ(r.errors.size(), 4u);
  EXPECT_EQ(r.errors[2].row_index, 3);
  EXPECT_EQ(r.errors[3].row_index, 3);
  EXPECT_EQ(st_->Int(ctx_, "SELECT COUNT(*) FROM ds_1_data WHERE amount IS NULL"), 1);
}

TEST_F(TypedLoadTest, NoRowWrittenIsAnIngestErrorWithTheRows) {
  // No blank tokens are set here, so "n/a" is just a bad number. The message groups equal reasons
  // and puts the most frequent first.
  core::Rows rows = Rows({"amount"}, {{"n/a"}, {"x"}, {"n/a"}});
  try {
    Load(rows, {Def("amount", "DOUBLE")});
    ADD_FAILURE();
  } catch (const IngestError& e) {
    EXPECT_EQ(e.Msg(),
              "No rows could be ingested -- all 3 rows failed type validation. Most common: "
              "amount: 'n/a' is not a valid number (2 rows); amount: 'x' is not a valid number "
              "(1 rows). Check the column types and the blank-value settings on the upload "
              "screen.");
    EXPECT_EQ(e.rejected().size(), 3u);
  }
  try {
    // A table without rows fails in the same way, but with no reasons to count the "Most common"
    // part is left out.
    Load(Rows({"amount"}, {}), {Def("amount", "DOUBLE")});
    ADD_FAILURE();
  } catch (const IngestError& e) {
    EXPECT_EQ(e.Msg(),
              "No rows could be ingested -- all 0 rows failed type validation. Check the column "
              "types and the blank-value settings on the upload screen.");
  }
  EXPECT_EQ(StagingTables(), 0);
  EXPECT_TRUE(store::ListDatasets(*st_, ctx_).empty());
}

TEST_F(TypedLoadTest, AppendMatchesColumnsByNameAndRefusesAMismatch) {
  Load(Rows({"n", "label"}, {{"1", "one"}}), {Def("n", "BIGINT"), Def("label", "VARCHAR")});
  // The same columns in another order land under their own names.
  IngestResult r = Load(Rows({"label", "n"}, {{"two", "2"}, {"three", "x"}}),
                        {Def("label", "VARCHAR"), Def("n", "BIGINT")}, {.append_to = 1});
  EXPECT_TRUE(r.appended);
  // "three" is refused for its "x", and that does not stop the rest of the append: the record
  // grows from 1 row to 2.
  EXPECT_EQ(r.rows_ingested, 1);
  EXPECT_FALSE(r.snapshot.empty());
  EXPECT_EQ(st_->Int(ctx_, "SELECT n FROM ds_1_data WHERE label = 'two'"), 2);
  EXPECT_EQ(store::Int64(*store::GetDataset(*st_, ctx_, 1), "row_count"), 2);

  // Names missing from the file are listed before names the dataset lacks, and both are told in
  // one message.
  const std::pair<std::vector<std::string>, std::string> mismatches[] = {
      {{"n"}, "the file has no column label"},
      {{"n", "label", "extra"}, "dataset 1 has no column extra"},
      {{"n", "name"}, "the file has no column label; dataset 1 has no column name"},
  };
  for (const auto& [names, detail] : mismatches) {
    std::vector<core::ColumnDef> defs;
    for (const std::string& name : names) defs.push_back(Def(name, "VARCHAR"));
    try {
      Load(Rows(names, {{"1"}}), defs, {.append_to = 1});
      ADD_FAILURE();
    } catch (const IngestError& e) {
      EXPECT_EQ(e.Msg(),
                "The file's columns do not match the dataset it is added to: " + detail + ".");
    }
  }
  try {
    Load(Rows({"n"}, {{"1"}}), {Def("n", "BIGINT")}, {.append_to = 9});
    ADD_FAILURE();
  } catch (const IngestError& e) {
    EXPECT_EQ(e.Msg(), "Dataset 9 not found");
  }
  // Still the two rows from before: none of the refused appends wrote anything.
  EXPECT_EQ(st_->Int(ctx_, "SELECT COUNT(*) FROM ds_1_data"), 2);
  EXPECT_EQ(StagingTables(), 0);
}

TEST_F(TypedLoadTest, SameTargetNameTwiceMakesOneColumn) {
  core::ColumnDef first = Def("a", "VARCHAR");
  core::ColumnDef second = Def("b", "BIGINT");
  // Only the target name changes; original_name stays "b", so two source columns now aim at one
  // table column.
  second.name = "a";
  IngestResult r = Load(Rows({"a", "b"}, {{"x", "1"}, {"y", "z"}}), {first, second});
  // The later definition wins: "z" is refused as a number and the stored value is 1, not "x". The
  // dataset's record still lists both definitions.
  EXPECT_EQ(r.rows_ingested, 1);
  EXPECT_EQ(st_->Int(ctx_, "SELECT a FROM ds_1_data"), 1);
  EXPECT_EQ(store::DatasetColumns(*store::GetDataset(*st_, ctx_, 1)).size(), 2u);
}

// The loaded amounts give 10 + 20 = 30 and the excluded ones 30 + 1000 + 123456 = 124486, so the
// total before the exclusion is 124516. Excluded rows only add to the record; they are not written
// to the table.
TEST_F(TypedLoadTest, ExcludedRowsRecordTheirCountAndTotals) {
  core::Rows rows = Rows({"amount", "qty", "name"}, {{"10", "1", "a"}, {"20", "2", "b"}});
  IngestOptions options;
  options.excluded = Rows({"amount", "qty", "name"},
                          {{"30", "0", "Total"}, {"1,000", "", ""}, {"₹1,23,456", "", ""}});
  Load(rows, {Def("amount", "DOUBLE"), Def("qty", "BIGINT"), Def("name", "VARCHAR")}, options);
  store::RowMap d = *store::GetDataset(*st_, ctx_, 1);
  EXPECT_EQ(store::Int64(d, "excluded_row_count"), 3);
  // Grouped amounts read as total-row detection reads them, Indian grouping
  // and currency signs included; qty's excluded sum is 0: no entry.
  EXPECT_EQ(json::parse(store::Str(d, "excluded_totals_json")),
            json::parse(R"({"amount": {"before": 124516.0, "after": 30.0, "removed": 124486.0}})"));
}

// Records what a load reports.
class RecordedProgress : public core::Progress {
 public:
  void LockIn() override { calls.push_back("lock in"); }
  void Stage(std::string_view name, int64_t total) override {
    calls.push_back(absl::StrCat("stage ", std::string(name), " ", total));
  }
  void Update(int64_t done, std::string_view note) override {
    calls.push_back(absl::StrCat(done, " ", std::string(note)));
  }
  // One list for all three kinds of call, so a single comparison checks the order as well as the
  // content.
  std::vector<std::string> calls;
};

TEST_F(TypedLoadTest, ReportsProgressEveryFiveThousandRows) {
  core::Rows rows({"n"});
  for (int i = 0; i < 12000; i++) rows.AddRow({i == 3 ? "x" : std::to_string(i)});
  RecordedProgress progress;
  IngestOptions options;
  options.progress = &progress;
  Load(rows, {Def("n", "BIGINT")}, options);
  // Updates come at 5000 and 10000 rows and once more at the end, where the note drops "so far".
  // The one refused row is counted from the first update on. "lock in" has to come last, after the
  // save stage is announced.
  EXPECT_EQ(progress.calls,
            (std::vector<std::string>{"stage convert 12000", "5000 1 rejected so far",
                                      "10000 1 rejected so far", "12000 1 rejected",
                                      "stage save -1", "lock in"}));
}

// The engine's direct add: total rows left out, refused rows kept for download.
TEST(DirectAdd, TotalRowsLeftOutAndRefusedRowsKept) {
  ks::testing::TempDir dir;
  std::shared_ptr<Engine> engine = Engine::Open((dir.path() / "files").string());
  std::string csv = "region,amount\n";
  for (int i = 0; i < 24; i++) absl::StrAppend(&csv, "r", i, ",100\n");
  absl::StrAppend(&csv, "Total,2400\n");
  // 24 rows of 100 add up to the 2400 of the last row, so it is taken as a total and set aside.
  LoadReport report = engine->Load(Context(), csv, "sales.csv", "", {});
  EXPECT_EQ(report.rows_loaded, 24);
  EXPECT_EQ(report.rows_set_aside, 1);
  store::RowMap d = *store::GetDataset(engine->St(), Context(), report.dataset_id);
  EXPECT_EQ(store::Int64(d, "excluded_row_count"), 1);

  // A whole number beyond 64 bits is guessed whole but does not fit.
  report = engine->Load(Context(), "n,label\n1,a\n99999999999999999999,b\n3,c\n", "n.csv", "", {});
  EXPECT_EQ(report.rows_loaded, 2);
  EXPECT_EQ(report.rows_rejected, 1);
  std::vector<store::RowMap> kept = engine->St().QueryJ(
      Context(), absl::StrCat("SELECT * FROM _dq_quarantine_", report.dataset_id));
  ASSERT_EQ(kept.size(), 1u);
  // Data rows count from 1 without the header, so this is the third line of the file.
  EXPECT_EQ(kept[0]["data_row"], 2);
  EXPECT_EQ(kept[0]["reason"], "n: '99999999999999999999' is too large for a whole-number column");
  EXPECT_EQ(kept[0]["source_file"], "n.csv");
  // The cell is kept as the text it came in, since no 64-bit column could hold it.
  EXPECT_EQ(kept[0]["n"], "99999999999999999999");
  EXPECT_EQ(kept[0]["label"], "b");
  // Ties the kept row to the load that refused it.
  EXPECT_EQ(kept[0]["load_id"],
            store::ListLoads(engine->St(), Context(), report.dataset_id)[0]["id"]);
  // Deleting the dataset deletes the rows it set aside.
  engine->Drop(Context(), report.dataset_id);
  EXPECT_FALSE(
      engine->St().TableExists(Context(), absl::StrCat("_dq_quarantine_", report.dataset_id)));
  engine->Close();
}

}  // namespace
}  // namespace ks::files::engine
