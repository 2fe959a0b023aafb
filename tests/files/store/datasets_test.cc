/*
 * Checks how datasets are named, recorded, appended to, undone, repaired, described and deleted.
 * The fixture's helpers play the part of an upload: one makes a table with its first load, the
 * other takes a copy of the table, adds rows and records the load with that copy's name. Undo
 * depends on those copies, so most tests build a short history of loads and then look at the
 * recorded row count, the real table and the copies left behind. Dataset ids start at 1 in each
 * fresh file, which is why table names such as ds_1_a can be written out.
 */
#include "files/store/datasets.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace ks::files::store {
namespace {

using nlohmann::json;
using ::testing::ElementsAre;

TEST(SafeTableName, Names) {
  struct Case {
    const char* file;
    int64_t id;
    const char* want;
  };
  // The last extension goes, letters become lower case, and each run of other characters turns
  // into one underscore, trimmed at the ends. A leading dot or a dot before a slash starts no
  // extension, and a name with nothing left becomes "dataset". Long names are cut after the
  // trimming, so the last case may end in an underscore.
  const Case cases[] = {
      {"Sales Report (Q1).xlsx", 7, "ds_7_sales_report_q1"},
      {".csv", 2, "ds_2_csv"},
      {"!!!.csv", 3, "ds_3_dataset"},
      {"dir.v2/data", 4, "ds_4_dir_v2_data"},
      {"a__b--c.tar.gz", 5, "ds_5_a_b_c_tar"},
      {"ÄÖ.csv", 6, "ds_6_dataset"},
      {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.csv", 8,
       "ds_8_aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
      {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa bbb.csv", 9,
       "ds_9_aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa_"},
  };
  for (const Case& c : cases) EXPECT_EQ(SafeTableName(c.file, c.id), c.want) << c.file;
}

TEST(RowReaders, StrAndInt64) {
  // Int64 drops the fraction of 2.9 and gives 0 for text, even "7", and for null. Str gives empty
  // text for a missing key or null, and other values in their JSON form.
  RowMap row = {{"f", 2.9}, {"t", "7"}, {"n", nullptr}, {"i", 42}, {"b", true}};
  EXPECT_EQ(Int64(row, "f"), 2);
  EXPECT_EQ(Int64(row, "t"), 0);
  EXPECT_EQ(Int64(row, "n"), 0);
  EXPECT_EQ(Int64(row, "i"), 42);
  EXPECT_EQ(Str(row, "absent"), "");
  EXPECT_EQ(Str(row, "n"), "");
  EXPECT_EQ(Str(row, "i"), "42");
  EXPECT_EQ(Str(row, "b"), "true");
  // Column text that does not parse counts as no columns instead of throwing.
  EXPECT_TRUE(DatasetColumns({{"columns_json", "not json"}}).empty());
  EXPECT_EQ(DatasetColumns({{"columns_json", R"([{"name": "a", "type": "BIGINT"}])"}}).size(), 1u);
}

TEST(UndoKeep, FromEnvironment) {
  // Unset, empty or non-numeric values fall back to 3. Reading skips leading blanks and stops at
  // the first character that is no digit, so " 2abc" is 2, and anything below 1 is raised to 1.
  const std::pair<const char*, int> cases[] = {{nullptr, 3}, {"", 3},  {"x", 3}, {"5", 5},
                                               {" 2abc", 2}, {"0", 1}, {"-4", 1}};
  for (auto [value, want] : cases) {
    testing::ScopedEnv env("LUMEVALE_UNDO_KEEP", value);
    EXPECT_EQ(UndoKeep(), want) << (value ? value : "(unset)");
  }
}

class DatasetsTest : public ::testing::Test {
 protected:
  void SetUp() override { store_ = Store::Open((dir_ / "files.duckdb").string()); }

  // A new dataset of `rows` rows, recorded as its first load.
  int64_t Create(const std::string& file, int rows) {
    // The lock is taken before the id is drawn, and all steps share one transaction, so the table,
    // its rows and its records appear together or not at all.
    auto write = store_->Lock();
    Conn conn = store_->Connect();
    Transaction tx(conn);
    int64_t id = NextDatasetId(conn);
    std::string table = SafeTableName(file, id);
    CreateTable(conn, table, {{"n", "BIGINT"}});
    conn.Exec("INSERT INTO " + Q(table) + " SELECT range FROM range(?)", {rows});
    RegisterDataset(conn, {.id = id,
                           .table_name = table,
                           .original_filename = file,
                           .row_count = rows,
                           .columns_json = R"([{"name": "n", "type": "BIGINT"}])"});
    // The empty copy name marks a load with no earlier state to return to, so undo refuses it.
    RecordLoad(conn, id, file, rows, "", "tester");
    tx.Commit();
    return id;
  }

  void Append(int64_t id, int rows) {
    auto write = store_->Lock();
    Conn conn = store_->Connect();
    Transaction tx(conn);
    std::string table = Str(
        *conn.QueryOne("SELECT table_name FROM _meta_datasets WHERE id = ?", {id}), "table_name");
    // The copy has to be taken before the insert, since undo restores the table from it. For a
    // table of 10 rows and an append of 1, the copy holds the 10.
    std::string copy = SnapshotForAppend(conn, id, table);
    conn.Exec("INSERT INTO " + Q(table) + " SELECT range FROM range(?)", {rows});
    AddRowCount(conn, id, rows);
    RecordLoad(conn, id, "more.csv", rows, copy, "");
    tx.Commit();
  }

  // Reads the recorded count, not the table itself; tests that care about both also run COUNT(*).
  int64_t Rows(int64_t id) { return Int64(*GetDataset(*store_, ctx_, id), "row_count"); }

  std::vector<std::string> Copies() {
    std::vector<std::string> names;
    for (const auto& row : store_
                               ->Query(ctx_,
                                       "SELECT table_name FROM information_schema.tables WHERE "
                                       "table_name LIKE '_dq_snap_%' "
                                       "ORDER BY table_name")
                               .rows) {
      names.push_back(row[0].get<std::string>());
    }
    return names;
  }

  // Really undoes the load when that is allowed, so call it where a refusal is expected. Errors
  // other than UndoError pass through.
  std::string UndoRefusal(int64_t id) {
    try {
      UndoLastLoad(*store_, ctx_, id);
    } catch (const UndoError& e) {
      return e.Msg();
    }
    return "(undone)";
  }

  testing::TempDir dir_;
  Context ctx_;
  std::unique_ptr<Store> store_;
};

TEST_F(DatasetsTest, FourAppendsKeepThreeCopiesAndUndoWalksBack) {
  int64_t id = Create("sales.csv", 10);
  // The first load is version 1 with 10 rows; versions 2 to 5 bring it to 11, 13, 16 and 20. A
  // copy is named after the dataset and the version it precedes, and with three kept the one for
  // version 2 is dropped.
  for (int rows : {1, 2, 3, 4}) Append(id, rows);
  EXPECT_EQ(Rows(id), 20);
  EXPECT_THAT(Copies(), ElementsAre("_dq_snap_1_3", "_dq_snap_1_4", "_dq_snap_1_5"));

  RowMap undone = UndoLastLoad(*store_, ctx_, id);
  EXPECT_EQ(undone["version"], 5);
  EXPECT_EQ(undone["rows_removed"], 4);
  EXPECT_EQ(undone["row_count"], 16);
  EXPECT_EQ(Rows(id), 16);
  EXPECT_EQ(store_->Int(ctx_, "SELECT COUNT(*) FROM ds_1_sales"), 16);
  // These go back from 16 to 13 and then to 11. Version 2 is now the latest load, but its copy is
  // gone, so the next undo is refused and the count stays at 11.
  UndoLastLoad(*store_, ctx_, id);
  UndoLastLoad(*store_, ctx_, id);
  EXPECT_EQ(Rows(id), 11);
  EXPECT_EQ(UndoRefusal(id), "Only the last 3 uploads can be undone, and this one is older");
  EXPECT_EQ(Rows(id), 11);
  EXPECT_TRUE(Copies().empty());
}

TEST_F(DatasetsTest, UndoRefusals) {
  EXPECT_EQ(UndoRefusal(99), "That dataset no longer exists");
  int64_t first_only = Create("a.csv", 3);
  EXPECT_EQ(UndoRefusal(first_only),
            "This is the dataset's first upload. To undo it, delete the dataset");
  {
    auto write = store_->Lock();
    Conn conn = store_->Connect();
    // Registered without a recorded load, like a dataset that predates the load history. The id
    // drawn is 2, which the table name and the check below rely on.
    RegisterDataset(conn, {.id = NextDatasetId(conn),
                           .table_name = "ds_2_b",
                           .original_filename = "b.csv",
                           .columns_json = "[]"});
  }
  EXPECT_EQ(UndoRefusal(2),
            "This dataset has no recorded uploads to undo -- it was loaded before undo existed");
}

TEST_F(DatasetsTest, KeepOfOneDropsTheOlderCopy) {
  testing::ScopedEnv env("LUMEVALE_UNDO_KEEP", "1");
  int64_t id = Create("a.csv", 1);
  Append(id, 1);
  Append(id, 1);
  // Loading version 3 dropped the copy for version 2. One undo therefore works, and the second
  // finds nothing to restore.
  EXPECT_THAT(Copies(), ElementsAre("_dq_snap_1_3"));
  UndoLastLoad(*store_, ctx_, id);
  EXPECT_EQ(UndoRefusal(id), "Only the last 1 uploads can be undone, and this one is older");
}

TEST_F(DatasetsTest, AppendAfterUndoTakesTheNextVersion) {
  int64_t id = Create("a.csv", 1);
  Append(id, 1);
  UndoLastLoad(*store_, ctx_, id);
  Append(id, 1);
  // The undone load was version 2 and its number is not used again, so the new copy carries a 3.
  // Two loads remain, versions 1 and 3.
  EXPECT_THAT(Copies(), ElementsAre("_dq_snap_1_3"));
  std::map<int64_t, LoadSummary> summaries = LoadSummaries(*store_, ctx_);
  EXPECT_EQ(summaries[id].loads, 2);
  EXPECT_TRUE(summaries[id].can_undo);
  EXPECT_EQ(summaries[id].last["version"], 3);
}

TEST_F(DatasetsTest, UndoClearsOnlyTheLoadsSideRows) {
  int64_t id = Create("a.csv", 1);
  Append(id, 2);
  int64_t load_id = Int64(ListLoads(*store_, ctx_, id).front(), "id");
  // One row belongs to the append and one to another load, so undo must filter by load_id rather
  // than empty the table.
  store_->AppendByName(ctx_, "_dq_quarantine_1", {"load_id", "v"}, {"load_id"},
                       {{load_id, "x"}, {load_id - 1, "y"}});
  // This side table has no load_id column. Undo must leave it alone and not fail on the missing
  // column.
  store_->AppendByName(ctx_, "_dq_changes_1", {"v"}, {}, {{"no load id"}});
  store_->Exec(ctx_,
               "INSERT INTO _meta_dataset_quality (id, dataset_id, created_at, report_json, "
               "load_id) VALUES (1, 1, "
               "'x', '{}', ?), (2, 1, 'x', '{}', NULL)",
               {load_id});
  UndoLastLoad(*store_, ctx_, id);
  EXPECT_EQ(store_->Int(ctx_, "SELECT COUNT(*) FROM _dq_quarantine_1"), 1);
  EXPECT_EQ(store_->Int(ctx_, "SELECT COUNT(*) FROM _dq_changes_1"), 1);
  EXPECT_EQ(store_->Int(ctx_, "SELECT COUNT(*) FROM _meta_dataset_quality"), 1);
}

TEST_F(DatasetsTest, DeleteRemovesEverythingAndIdsAreNeverReused) {
  Create("a.csv", 1);
  int64_t id = Create("b.csv", 2);
  Append(id, 1);
  store_->AppendByName(ctx_, "_dq_quarantine_2", {"v"}, {}, {{"x"}});
  EXPECT_TRUE(DeleteDataset(*store_, ctx_, id));
  EXPECT_FALSE(DeleteDataset(*store_, ctx_, id));
  EXPECT_FALSE(DeleteDataset(*store_, ctx_, 77));
  // The id in each name is 2: the table, its side table and the copy taken before its version 2
  // all have to go.
  for (const char* table : {"ds_2_b", "_dq_quarantine_2", "_dq_snap_2_2"}) {
    EXPECT_FALSE(store_->TableExists(ctx_, table)) << table;
  }
  EXPECT_EQ(store_->Int(ctx_, "SELECT COUNT(*) FROM _meta_dataset_loads WHERE dataset_id = 2"), 0);

  // The newest dataset was dropped: the next file still gets a fresh id.
  std::string path = store_->path();
  store_->CheckpointAndClose();
  store_ = Store::Open(path);
  // Dataset 1 is the highest left, so an id worked out from the remaining rows would be 2. Getting
  // 3 shows that the counter is kept in the file and survives a reopen.
  EXPECT_EQ(Create("c.csv", 1), 3);
}

TEST_F(DatasetsTest, RepairKeepsUnreadableColumnsAsText) {
  store_->Exec(ctx_, "CREATE TABLE ds_1_t (good VARCHAR, bad VARCHAR)");
  store_->Exec(
      ctx_, "INSERT INTO ds_1_t VALUES ('2024-01-15', '2024-01-15'), ('', 'soon'), (NULL, NULL)");
  {
    auto write = store_->Lock();
    Conn conn = store_->Connect();
    RegisterDataset(
        conn,
        {.id = 1,
         .table_name = "ds_1_t",
         .original_filename = "t.csv",
         .row_count = 3,
         .columns_json = R"([{"name": "good", "type": "DATE"}, {"name": "bad", "type": "DATE"}])"});
  }
  // The empty text and the NULL do not stop "good" from becoming a DATE, but "soon" cannot be read
  // as one. That column keeps its text, and its recorded type is corrected to VARCHAR instead.
  EXPECT_THAT(RepairTextDateColumns(*store_, ctx_), ElementsAre("ds_1_t.good"));
  EXPECT_THAT(store_->TableColumns(ctx_, "ds_1_t"),
              ElementsAre(Column{"good", "DATE"}, Column{"bad", "VARCHAR"}));
  EXPECT_EQ(store_->Int(ctx_, "SELECT COUNT(*) FROM ds_1_t WHERE bad = 'soon'"), 1);
  std::vector<json> columns = DatasetColumns(*GetDataset(*store_, ctx_, 1));
  EXPECT_EQ(columns[0]["type"], "DATE");
  EXPECT_EQ(columns[1]["type"], "VARCHAR");
  // A second run finds the table and the record in agreement and changes nothing.
  EXPECT_TRUE(RepairTextDateColumns(*store_, ctx_).empty());
}

TEST_F(DatasetsTest, DescriptionsAndUsage) {
  int64_t id = Create("Sales.csv", 1);
  EXPECT_TRUE(UpdateDatasetDescriptions(*store_, ctx_, id, "  Monthly sales ", {{"n", " count "}}));
  RowMap row = *GetDataset(*store_, ctx_, id);
  EXPECT_EQ(row["description"], "Monthly sales");
  EXPECT_EQ(DatasetColumns(row)[0]["description"], "count");
  // Blank text clears a description: null in the dataset's row, and no key at all in the column's
  // entry.
  EXPECT_TRUE(UpdateDatasetDescriptions(*store_, ctx_, id, "  ", {{"n", ""}}));
  row = *GetDataset(*store_, ctx_, id);
  EXPECT_TRUE(row["description"].is_null());
  EXPECT_FALSE(DatasetColumns(row)[0].contains("description"));
  EXPECT_FALSE(UpdateDatasetDescriptions(*store_, ctx_, 50, std::nullopt, {}));

  store_->Exec(ctx_,
               "INSERT INTO _meta_chat_history (id, conversation_id, dataset_scope, question, "
               "sql_generated, "
               "created_at) VALUES (1, 1, 'x', 'how many', 'SELECT * FROM ds_1_sales', 'x'), (2, "
               "2, 'Sales.csv', "
               "'by month', NULL, 'x'), (3, 2, 'other', 'unrelated', NULL, 'x')");
  RowMap usage = DatasetUsage(*store_, ctx_, id);
  // Message 1 counts because its SQL names the table, message 2 because its scope is the file
  // name. The third matches neither.
  EXPECT_EQ(usage["messages"], 2);
  EXPECT_EQ(usage["conversations"], 2);
  EXPECT_EQ(usage["sample_questions"].size(), 2u);
  EXPECT_EQ(DatasetUsage(*store_, ctx_, 9)["found"], false);
  ASSERT_TRUE(FindDatasetWithMatchingSchema(*store_, ctx_, {{"n", "BIGINT"}}).has_value());
  // Column names are compared with their case, so "N" does not match "n".
  EXPECT_FALSE(FindDatasetWithMatchingSchema(*store_, ctx_, {{"N", "BIGINT"}}).has_value());
}

// A failure part-way through a deletion leaves the dataset whole.
TEST_F(DatasetsTest, FailedDeleteChangesNothing) {
  int64_t id = Create("a.csv", 4);
  Append(id, 1);
  // An object of another kind under the side table's name makes its drop fail.
  store_->Exec(ctx_, "CREATE VIEW _dq_quarantine_1 AS SELECT 1 AS x");
  EXPECT_THROW(DeleteDataset(*store_, ctx_, id), DatabaseError);
  EXPECT_TRUE(store_->TableExists(ctx_, "ds_1_a"));
  EXPECT_TRUE(store_->TableExists(ctx_, "_dq_snap_1_2"));
  EXPECT_EQ(Rows(id), 5);
  EXPECT_EQ(ListLoads(*store_, ctx_, id).size(), 2u);
}

// A load whose pruning fails is not recorded at all, rows included.
TEST_F(DatasetsTest, FailedPruningUndoesTheWholeLoad) {
  testing::ScopedEnv env("LUMEVALE_UNDO_KEEP", "1");
  int64_t id = Create("a.csv", 4);
  Append(id, 1);
  // The copy that the next load has to prune is replaced by a view, on which DROP TABLE fails.
  store_->Exec(ctx_, "DROP TABLE _dq_snap_1_2; CREATE VIEW _dq_snap_1_2 AS SELECT 1 AS n");
  EXPECT_THROW(Append(id, 3), DatabaseError);
  EXPECT_EQ(Rows(id), 5);
  EXPECT_EQ(store_->Int(ctx_, "SELECT COUNT(*) FROM ds_1_a"), 5);
  EXPECT_EQ(ListLoads(*store_, ctx_, id).size(), 2u);
  // The copy made for the refused load is rolled back too, along with its 3 rows and its record.
  EXPECT_FALSE(store_->TableExists(ctx_, "_dq_snap_1_3"));
}

}  // namespace
}  // namespace ks::files::store
