/*
 * Runs LoadItem and UndoSourceLoad against an application in a temporary folder and checks both
 * sides of what they write: the source's settings, and the datasets with their side tables. The
 * settings tie the two together: `datasets` names what the source reads, `previous_datasets` what
 * a replace keeps for undo, and `last_load` the kind of load that came last. Within a test the
 * loads build on each other, so their order matters. The last tests need no application and check
 * helper functions on plain values.
 */
#include <absl/strings/str_cat.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "errcodes/error.h"
#include "files/engine/engine.h"
#include "files/store/datasets.h"
#include "imports/source_loads.h"
#include "imports/source_settings.h"
#include "imports/source_writes.h"
#include "plans.h"
#include "store/dictionary.h"
#include "store/sources.h"
#include "support/error_text.h"
#include "support/temp_dir.h"

namespace ks::imports {
namespace {

namespace fstore = ks::files::store;
using testing::Admin;
using testing::SmallPlan;

using ::ks::testing::CodeOf;

// The order of the members matters: the folder must exist before the application opens in it, and
// the application is destroyed before the folder. `app_` refers into `test_app_` and so comes
// last.
class LoadsTest : public ::testing::Test {
 protected:
  LoadsTest() : test_app_((dir_ / "data").string()), app_(*test_app_.app) {}

  // Loads a plan as the admin under the fixed name Sales. The target is the source to replace or
  // append to; tests of a new source pass 0. on_upload follows the mode, so a new source gets
  // "replace".
  AddResult Load(const std::string& mode, int64_t target, const Plan& plan,
                 const std::string& file = "sales.csv") {
    ItemToLoad item{.item_id = 1,
                    .name = "Sales",
                    .mode = mode,
                    .target_source_id = target,
                    .on_upload = mode == "append" ? "append" : "replace",
                    .sheet = "",
                    .visibility = {.min_role = "user"},
                    .file_name = file};
    return LoadItem(app_, Context(), Admin(), item, plan, app_.log());
  }
  store::SourceSettings Settings(int64_t source_id) {
    return store::FindSource(app_.store(), source_id, false).settings;
  }
  fstore::Store& Files() { return app_.files().St(); }
  std::vector<std::vector<nlohmann::json>> Rows(const std::string& sql) {
    return Files().Query(Context(), sql).rows;
  }
  bool DatasetExists(int64_t id) { return fstore::GetDataset(Files(), Context(), id).has_value(); }
  // Every cell of a table as one text, to look for a value anywhere in it.
  std::string AllText(const std::string& table) {
    // Casts each whole row to text and joins the rows, so a search finds a value in whichever
    // column it ended up.
    return Files()
        .Query(Context(),
               "SELECT string_agg(CAST(t AS VARCHAR), '|') FROM " + fstore::Q(table) + " t")
        .rows[0][0]
        .dump();
  }

  ::ks::testing::TempDir dir_;
  testing::TestApp test_app_;
  app::App& app_;
};

TEST_F(LoadsTest, NewSourceKeepsSetAsideRowsAndChangesWithTheLoadId) {
  // The plan gives three loaded rows and two that are kept apart: one set aside by a decision and
  // one rejected by the loader. The two counts are separate.
  AddResult added = Load("new", 0, SmallPlan());
  EXPECT_EQ(added.mode, "new");
  EXPECT_EQ(added.rows_loaded, 3);
  EXPECT_EQ(added.rows_rejected, 1);
  EXPECT_EQ(added.set_aside, 1);
  EXPECT_EQ(added.personal, std::vector<std::string>{"Phone"});
  EXPECT_EQ(added.status, "healthy");
  store::SourceSettings settings = Settings(added.source_id);
  // Compares the whole map, so a leftover pending mark or any undo setting on a fresh source would
  // fail here.
  EXPECT_EQ(settings, (store::SourceSettings{{"datasets", std::to_string(added.dataset_id)},
                                             {"filename", "sales.csv"},
                                             {"on_upload", "replace"}}));

  // The id under which the load was recorded. Each row of both side tables must carry it, which
  // ties the row to its load.
  const int64_t load_id = Files().Int(
      Context(), "SELECT id FROM _meta_dataset_loads WHERE dataset_id = ?", {added.dataset_id});
  const std::string quarantine = plugins::files::SetAsideTable(added.dataset_id);
  const std::string changes = plugins::files::ChangesTable(added.dataset_id);
  // The decision's row first, then the loader's; the file's own load_id column is renamed, the
  // dropped Email is not a column, the protected Phone is masked.
  auto set_aside =
      Rows(absl::StrCat("SELECT data_row, reason, load_id, \"Region\", \"Phone\", "
                        "\"load_id_2\" FROM ",
                        quarantine, " ORDER BY rowid"));
  ASSERT_EQ(set_aside.size(), 2u);
  // Data row 2 was set aside by a decision, so its reason is the decision's text. The file's own
  // load_id value, "b", sits beside the real load id without clashing.
  EXPECT_EQ(set_aside[0], (std::vector<nlohmann::json>{2, "Amount is not a number", load_id,
                                                       "South", "XXXXXX3211", "b"}));
  EXPECT_EQ(set_aside[1][0], 4);
  EXPECT_EQ(set_aside[1].size(), 6u);
  // Leaves out position 1, the reason: for a row the loader rejected, that text is the loader's
  // own.
  EXPECT_EQ((std::vector<nlohmann::json>{set_aside[1][2], set_aside[1][3], set_aside[1][4],
                                         set_aside[1][5]}),
            (std::vector<nlohmann::json>{load_id, "East", "XXXXXX3213", "d"}));
  // Old and new Phone read the same because both are masked; the row is still there to show that
  // the value was changed. Region is not protected and shows the leading space that was trimmed.
  EXPECT_EQ(Rows(absl::StrCat("SELECT data_row, column_name, old_value, new_value, load_id FROM ",
                              changes, " ORDER BY rowid")),
            (std::vector<std::vector<nlohmann::json>>{
                {3, "Region", " north", "north", load_id},
                {4, "Phone", "XXXXXX3213", "XXXXXX3213", load_id}}));
  // A dropped column must leave no trace: neither its name nor its values may turn up in the side
  // tables or in the data itself.
  for (const std::string& table : {quarantine, changes, added.table}) {
    std::vector<fstore::Column> columns = Files().TableColumns(Context(), table);
    for (const fstore::Column& column : columns) EXPECT_NE(column.name, "Email") << table;
    EXPECT_EQ(AllText(table).find("example.com"), std::string::npos) << table;
  }
  // Personal columns are recorded per source, as table name, a dot and the column name.
  EXPECT_TRUE(store::PersonalColumns(app_.store(), added.source_id).count(added.table + ".Phone"));
}

TEST_F(LoadsTest, ReplaceThenUndoThenAppendThenUndo) {
  AddResult first = Load("new", 0, testing::PlainPlan(4));
  // An entry tied to the first table by name. A replace brings a new table, so the entry has to be
  // moved with it, and moved back by the undo.
  store::PutDictEntry(app_.store(), {.source_id = first.source_id,
                                     .table_ref = first.table,
                                     .column = "Region",
                                     .meaning = "sales area"});

  AddResult replaced = Load("replace", first.source_id, SmallPlan(), "sales2.csv");
  store::SourceSettings settings = Settings(first.source_id);
  EXPECT_EQ(settings["datasets"], std::to_string(replaced.dataset_id));
  EXPECT_EQ(settings["previous_datasets"], std::to_string(first.dataset_id));
  EXPECT_EQ(settings["previous_filename"], "sales.csv");
  EXPECT_EQ(settings["filename"], "sales2.csv");
  EXPECT_EQ(settings["last_load"], "replace");
  // The old dataset is no longer read but must stay, as it is what the undo returns to.
  EXPECT_TRUE(DatasetExists(first.dataset_id));
  std::vector<store::DictEntry> dict = store::Dictionary(app_.store(), first.source_id);
  ASSERT_FALSE(dict.empty());
  EXPECT_EQ(dict[0].table_ref, replaced.table);  // the dictionary follows the data

  EXPECT_EQ(UndoSourceLoad(app_, Context(), Admin(), first.source_id, app_.log()), "replace");
  settings = Settings(first.source_id);
  // The undo restores the settings exactly: the `previous_` keys and last_load are gone again, not
  // just emptied.
  EXPECT_EQ(settings, (store::SourceSettings{{"datasets", std::to_string(first.dataset_id)},
                                             {"filename", "sales.csv"},
                                             {"on_upload", "replace"}}));
  // The undone dataset goes together with its side table, so nothing is left that no source names.
  EXPECT_FALSE(DatasetExists(replaced.dataset_id));
  EXPECT_FALSE(Files().TableExists(Context(), plugins::files::SetAsideTable(replaced.dataset_id)));
  EXPECT_EQ(store::Dictionary(app_.store(), first.source_id)[0].table_ref, first.table);
  // The restored settings hold no last_load, so a second undo has nothing to go back to.
  EXPECT_EQ(CodeOf([&] { UndoSourceLoad(app_, Context(), Admin(), first.source_id, app_.log()); }),
            "KS3-5002 there is nothing to undo: no file was replaced or added to since this was "
            "kept");

  // An append adds to the dataset in place and makes no new one: 4 + 3 = 7 rows, and 4 again after
  // its undo.
  AddResult appended = Load("append", first.source_id, testing::PlainPlan(3));
  EXPECT_EQ(appended.dataset_id, first.dataset_id);
  EXPECT_EQ(Settings(first.source_id)["last_load"], "append");
  EXPECT_EQ(fstore::TableRowCount(Files(), Context(), first.table), 7);
  EXPECT_EQ(UndoSourceLoad(app_, Context(), Admin(), first.source_id, app_.log()), "append");
  EXPECT_EQ(fstore::TableRowCount(Files(), Context(), first.table), 4);
  // Unlike the undo of a replace, the undo of an append leaves last_load in place. The next undo
  // therefore gets as far as the dataset's own loads, finds just the first one and is refused with
  // another text.
  EXPECT_EQ(Settings(first.source_id)["last_load"], "append");
  EXPECT_EQ(CodeOf([&] { UndoSourceLoad(app_, Context(), Admin(), first.source_id, app_.log()); }),
            "KS3-5002 This is the dataset's first upload. To undo it, delete the dataset");
}

TEST_F(LoadsTest, SecondReplaceDeletesTheOriginalAndAppendEndsTheReplaceUndo) {
  AddResult first = Load("new", 0, testing::PlainPlan(2));
  AddResult second = Load("replace", first.source_id, testing::PlainPlan(3));
  AddResult third = Load("replace", first.source_id, testing::PlainPlan(4));
  // One step of undo is kept. The third load makes the second dataset the previous one, so the
  // first is named nowhere and is deleted.
  EXPECT_EQ(Settings(first.source_id)["previous_datasets"], std::to_string(second.dataset_id));
  EXPECT_FALSE(DatasetExists(first.dataset_id));
  EXPECT_TRUE(DatasetExists(second.dataset_id));

  // After an append, undo means taking back the append. The dataset kept for the earlier replace
  // has lost its use, so its settings and its data both go; the current table holds 4 + 1 = 5
  // rows.
  Load("append", first.source_id, testing::PlainPlan(1));
  store::SourceSettings settings = Settings(first.source_id);
  EXPECT_EQ(settings.count("previous_datasets"), 0u);
  EXPECT_EQ(settings.count("previous_filename"), 0u);
  EXPECT_EQ(settings["last_load"], "append");
  EXPECT_FALSE(DatasetExists(second.dataset_id));
  EXPECT_EQ(fstore::TableRowCount(Files(), Context(), third.table), 5);
}

TEST_F(LoadsTest, UndoOfAReplaceWhoseEarlierDataIsGoneChangesNothing) {
  AddResult first = Load("new", 0, testing::PlainPlan(2));
  AddResult second = Load("replace", first.source_id, testing::PlainPlan(3));
  // Removes the kept dataset directly, while the source's settings still name it in
  // `previous_datasets`.
  app_.files().Drop(Context(), first.dataset_id);
  // Taken after the drop, so it shows what the refused undo itself would change. The refusal must
  // come before the current dataset is touched, or the source would be left with no data at all.
  const store::SourceSettings before = Settings(first.source_id);
  EXPECT_EQ(CodeOf([&] { UndoSourceLoad(app_, Context(), Admin(), first.source_id, app_.log()); }),
            "KS3-5002 there is nothing to undo: the data it held before is no longer kept");
  EXPECT_EQ(Settings(first.source_id), before);
  EXPECT_TRUE(DatasetExists(second.dataset_id));
}

TEST_F(LoadsTest, RefusalsChangeNothing) {
  AddResult first = Load("new", 0, testing::PlainPlan(2));
  // Counted once here and compared at the end, so a dataset left behind by any of the refused
  // loads is noticed.
  const int64_t datasets = static_cast<int64_t>(fstore::ListDatasets(Files(), Context()).size());
  // Names are compared without regard to case or outer spaces, so this one clashes with Sales. The
  // message still quotes it as it was typed.
  ItemToLoad taken{.item_id = 9, .name = "  SALES ", .mode = "new", .file_name = "b.csv"};
  EXPECT_EQ(
      CodeOf([&] { LoadItem(app_, Context(), Admin(), taken, testing::PlainPlan(1), app_.log()); }),
      "KS3-3007 “  SALES ” is taken. Choose another name in chat.");
  EXPECT_EQ(CodeOf([&] { Load("sideways", first.source_id, testing::PlainPlan(1)); }),
            "KS3-5002 unknown mode sideways");
  EXPECT_EQ(CodeOf([&] { Load("append", 999, testing::PlainPlan(1)); }), "KS3-3001");
  store::User viewer = Admin();
  viewer.role = "user";
  // Makes the source visible to admins alone. The viewer's undo then gets the same code as a
  // source id that does not exist, so the answer does not tell that the source is there.
  store::Source hidden = store::FindSource(app_.store(), first.source_id, false);
  store::SourceSave form{.name = hidden.name,
                         .settings = hidden.settings,
                         .enabled = true,
                         .visibility = {.min_role = "admin"}};
  store::UpdateSource(app_.store(), hidden.id, form);
  EXPECT_EQ(CodeOf([&] { UndoSourceLoad(app_, Context(), viewer, hidden.id, app_.log()); }),
            "KS3-3001");

  Plan wider = testing::PlainPlan(1);
  // Column 1 is Amount. Its new type and the five extra columns make six differences; the message
  // spells out four and counts the other two.
  wider.cols[1].duck_db_type = "DOUBLE";
  for (const char* extra : {"A", "B", "C", "D", "E"}) {
    wider.cols.push_back({.original_name = extra, .name = extra, .duck_db_type = "VARCHAR"});
  }
  EXPECT_EQ(CodeOf([&] { Load("append", first.source_id, wider); }),
            "KS3-3014 Amount is double, was bigint; new column A; new column B; new column C; "
            "and 2 more. Choose Replace data instead.");
  Plan broken = testing::PlainPlan(2);
  // The type still matches the table, so this append gets past the column check and fails on the
  // values themselves. Just the eight characters of the code are compared, not the text after it.
  broken.rows.Set(0, "Amount", "x");
  broken.rows.Set(1, "Amount", "y");
  EXPECT_EQ(CodeOf([&] { Load("append", first.source_id, broken); }).substr(0, 8), "KS3-3009");
  // Neither an undo entry nor a pending mark may outlast a failed append; a mark left here would
  // make the source look as if a load were still under way.
  EXPECT_EQ(Settings(first.source_id).count("last_load"), 0u);
  EXPECT_EQ(Settings(first.source_id).count(std::string(kPendingLoad)), 0u);
  EXPECT_EQ(static_cast<int64_t>(fstore::ListDatasets(Files(), Context()).size()), datasets);
}

TEST_F(LoadsTest, ConcurrentReplacesOfOneSourceLoseNoDataset) {
  AddResult first = Load("new", 0, testing::PlainPlan(2));
  std::vector<std::thread> replaces;
  for (int index = 0; index < 4; index++) {
    // Each replace reads the settings, writes a dataset and rewrites the settings. If two did this
    // at once, both could take the same dataset as the previous one, and one new dataset would end
    // up named by nobody.
    replaces.emplace_back([&] { Load("replace", first.source_id, testing::PlainPlan(3)); });
  }
  for (std::thread& replace : replaces) replace.join();
  // Every dataset left is one the source reads or keeps for undo; none is lost between them.
  store::SourceSettings settings = Settings(first.source_id);
  std::vector<int64_t> named = DatasetIds(settings["datasets"]);
  for (int64_t id : DatasetIds(settings["previous_datasets"])) named.push_back(id);
  std::vector<int64_t> present;
  for (const fstore::RowMap& row : fstore::ListDatasets(Files(), Context())) {
    present.push_back(fstore::Int64(row, "id"));
  }
  std::sort(named.begin(), named.end());
  std::sort(present.begin(), present.end());
  // Sorted lists must match exactly, which catches a dataset nobody names as well as a name whose
  // dataset is gone. Of five datasets made, two remain: the current one and the one before it.
  EXPECT_EQ(present, named);
  EXPECT_EQ(named.size(), 2u);
}

TEST(SourceSettings, DatasetIdsSkipWhatDoesNotRead) {
  EXPECT_EQ(DatasetIds(""), std::vector<int64_t>{});
  // Spaces around a number are fine. Text that is no number, zero, negative numbers and the empty
  // part after the last comma are skipped without an error.
  EXPECT_EQ(DatasetIds(" 3, x,0,-2, 7 ,"), (std::vector<int64_t>{3, 7}));
}

TEST(SourceSettings, APendingAppendSettlesByTheLoadHistory) {
  const store::SourceSettings before = {
      {"datasets", "4"}, {"last_load", "replace"}, {"previous_datasets", "2"}};
  const store::SourceSettings after = AfterAppend(before, "append");
  // Marks the new settings as pending and stores the old ones inside the mark, so that either
  // outcome can be restored from this one map.
  const store::SourceSettings marked = WithPending(after, {4, 10, before});
  std::optional<PendingLoad> pending = PendingOf(marked);
  ASSERT_TRUE(pending);
  // The mark recorded 10. If the history still stands at 10 the append never took effect and the
  // old settings return; 11 means that it did, and the new ones stay without the mark.
  EXPECT_EQ(Settled(marked, *pending, 10), before);
  EXPECT_EQ(Settled(marked, *pending, 11), after);
  EXPECT_FALSE(PendingOf(after));
}

TEST(SideTables, FileColumnsNamedLikeFixedOnesAreRenamed) {
  // Names clash regardless of case, with the fixed columns and with each other, and keep their own
  // spelling. Load_ID finds both load_id and load_id_2 taken and becomes Load_ID_3; the file's
  // real load_id_2 then has to become load_id_2_2.
  EXPECT_EQ(plugins::files::SetAsideColumnNames(
                {"Region", "load_id", "Load_ID", "REASON", "region", "load_id_2"}),
            (std::vector<std::string>{"Region", "load_id_2", "Load_ID_3", "REASON_2", "region_2",
                                      "load_id_2_2"}));
}

}  // namespace
}  // namespace ks::imports
