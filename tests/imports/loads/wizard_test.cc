// The wizard end to end: a file added as a new source, replaced, appended to and undone.
#include <absl/strings/str_cat.h>
#include <gtest/gtest.h>

#include "base/files.h"
#include "errcodes/error.h"
#include "files/duck/duck.h"
#include "files/engine/engine.h"
#include "files/formats/formats.h"
#include "files/store/datasets.h"
#include "imports/manager.h"
#include "imports/source_settings.h"
#include "plans.h"
#include "plugins/files/side_tables.h"
#include "store/sources.h"
#include "store/users.h"
#include "support/error_text.h"
#include "support/temp_dir.h"

namespace ks::imports {
namespace {

namespace fstore = ks::files::store;

using ::ks::testing::CodeOf;

std::string Csv(int first, int count) {
  std::string text = "Region,Amount,Email\n";
  for (int row = first; row < first + count; row++) {
    text += (row % 2 == 0 ? "North," : "South,") + std::to_string(row * 10) + ",person" +
            std::to_string(row) + "@example.com\n";
  }
  return text;
}

class WizardTest : public ::testing::Test {
 protected:
  // The initialiser list follows the order of the members: dir_ must exist before test_app_ opens
  // its data under it, and app_ refers to the application test_app_ owns. The body then registers
  // the file formats and creates the admin whom the wizard calls act for.
  WizardTest() : test_app_((dir_ / "data").string()), app_(*test_app_.app) {
    files::formats::RegisterFileFormats();
    user_ = store::CreateUser(
        app_.store(), store::NewUser{.username = "ann", .password = "password-1", .role = "admin"});
  }
  Manager& Wizard() { return ManagerOf(app_); }

  // Uploads the file, decides every waiting issue by its recommendation but drops the personal
  // column, and adds it in `mode`.
  AddResult AddFile(const std::string& name, const std::string& text, const std::string& mode,
                    int64_t target) {
    Session session = Wizard().Create(ctx_, user_, {Upload{.name = name, .raw = text}}, target);
    const int64_t item = session.state.items[0].id;
    Wizard().UpdateItem(ctx_, user_, session.id, item,
                        {.name = "Sales", .mode = mode, .on_upload = "replace"});
    // Puts the target and mode straight into the stored state through a JSON round trip. The calls
    // below pass the session's id and not the local `session`, so the change has to be saved
    // before the item is viewed; the local copy keeps its old values.
    if (target != 0) {
      store::ImportSession row = store::GetImportSession(app_.store(), session.id);
      State state = StateFromJson(row.state);
      state.items[0].target_source_id = target;
      state.items[0].mode = mode;
      row.state = ToJson(state).dump();
      store::SaveImportSession(app_.store(), row);
    }
    ItemView view = Wizard().Item(ctx_, user_, session.id, item);
    // The drops are decided one at a time before the rest are settled by recommendation. They have
    // to outlast the all_recommended call, or addresses would reach the tables and the last check
    // of the undo test would fail.
    for (const IssueState& issue : view.issues) {
      if (issue.issue->kind == "personal_data" && issue.issue->OptionFor("drop") != nullptr) {
        Wizard().Decide(ctx_, user_, session.id, item,
                        {.issue = issue.issue->id, .action = "drop"});
      }
    }
    Wizard().Decide(ctx_, user_, session.id, item, {.all_recommended = true});
    AddOutcome outcome = Wizard().Add(ctx_, user_, session.id, {});
    // The failure comes back as a stored exception. Throwing it again here makes a test report the
    // real cause and not an empty `added` list.
    if (outcome.error) std::rethrow_exception(outcome.error);
    EXPECT_EQ(outcome.session.status, "added");
    EXPECT_EQ(outcome.added.size(), 1u);
    // The size check above does not stop the function, so at() is used: an empty list throws
    // instead of reading past the end.
    return outcome.added.at(0);
  }
  fstore::Store& Files() { return app_.files().St(); }
  int64_t Rows(const std::string& table) { return fstore::TableRowCount(Files(), ctx_, table); }
  store::SourceSettings Settings(int64_t id) {
    return store::FindSource(app_.store(), id, false).settings;
  }
  // Searches every table DuckDB lists, so side tables and bookkeeping tables count as well as the
  // loaded data. Casting the alias `t` turns a whole row into one string, which covers all columns
  // without naming them. string_agg gives NULL for a table with no rows, and COALESCE turns that
  // into an empty string so get<std::string>() still works.
  bool AnywhereInFiles(const std::string& text) {
    for (const fstore::RowMap& table :
         Files().QueryJ(ctx_, "SELECT table_name FROM duckdb_tables()")) {
      const std::string name = fstore::Str(table, "table_name");
      const std::string all = Files()
                                  .Query(ctx_,
                                         "SELECT COALESCE(string_agg(CAST(t AS VARCHAR), "
                                         "'|'), '') FROM " +
                                             fstore::Q(name) + " t")
                                  .rows[0][0]
                                  .get<std::string>();
      if (all.find(text) != std::string::npos) return true;
    }
    return false;
  }

  ::ks::testing::TempDir dir_;
  // Declared after dir_ and so destroyed before it: the application closes while its directory
  // still exists.
  testing::TestApp test_app_;
  app::App& app_;
  store::User user_;
  Context ctx_;
};

// One source goes through four steps. A replace loads a second dataset and remembers the first in
// previous_datasets, so its undo can point back to the first and remove the second. An append adds
// to the first dataset's own table, taking it from 30 rows to 35, and its undo must take out just
// those 5.
TEST_F(WizardTest, AddReplaceUndoAppendUndo) {
  AddResult added = AddFile("sales.csv", Csv(0, 30), "new", 0);
  EXPECT_EQ(added.mode, "new");
  EXPECT_EQ(added.rows_loaded, 30);
  EXPECT_EQ(added.status, "healthy");
  EXPECT_EQ(Settings(added.source_id)["datasets"], std::to_string(added.dataset_id));

  AddResult replaced = AddFile("sales2.csv", Csv(100, 40), "replace", added.source_id);
  EXPECT_EQ(replaced.source_id, added.source_id);
  EXPECT_NE(replaced.dataset_id, added.dataset_id);
  EXPECT_EQ(Settings(added.source_id)["previous_datasets"], std::to_string(added.dataset_id));
  EXPECT_EQ(Wizard().UndoLastLoad(ctx_, user_, added.source_id), "replace");
  EXPECT_EQ(Settings(added.source_id)["datasets"], std::to_string(added.dataset_id));
  EXPECT_FALSE(fstore::GetDataset(Files(), ctx_, replaced.dataset_id));

  AddResult appended = AddFile("more.csv", Csv(200, 5), "append", added.source_id);
  EXPECT_EQ(appended.dataset_id, added.dataset_id);
  EXPECT_EQ(Rows(added.table), 35);
  // Read before the undo, while the append is the newest load of this dataset. The undo keeps the
  // load's record and marks it with undone_at, so the row is looked up again by this id.
  const int64_t append_load = Files().Int(
      ctx_, "SELECT MAX(id) FROM _meta_dataset_loads WHERE dataset_id = ?", {added.dataset_id});
  EXPECT_EQ(Wizard().UndoLastLoad(ctx_, user_, added.source_id), "append");
  EXPECT_EQ(Rows(added.table), 30);
  EXPECT_EQ(Files().Int(ctx_,
                        "SELECT COUNT(*) FROM _meta_dataset_loads WHERE id = ? AND "
                        "undone_at IS NOT NULL",
                        {append_load}),
            1);
  // By now three files with addresses have been loaded and two loads undone; none may have left an
  // address behind in any table.
  EXPECT_FALSE(AnywhereInFiles("@example.com"));
}

// Headers that tidy to one name: each column keeps its values under a name of
// its own, on the direct road and through the wizard alike.
TEST_F(WizardTest, HeadersThatTidyAlikeKeepEveryColumn) {
  const std::string csv =
      "Amount (USD),Amount USD,amount_usd,region\n"
      "1,10,100,North\n"
      "2,20,200,South\n";
  // The same table as Parquet, through the columnar reader.
  const std::string parquet_path = (dir_ / "folded.parquet").string();
  {
    // A scratch database apart from the application's, used just to write the Parquet file. The
    // block closes it before the file is read back. The quoted aliases keep the brackets and
    // spaces in the headers, so this file has the same name clash as the CSV.
    files::duck::Database db("");
    files::duck::Connection conn(db);
    files::duck::Exec(conn.get(),
                      "COPY (SELECT * FROM (VALUES (1, 10, 100, 'North'), (2, 20, 200, 'South')) "
                      "t(\"Amount (USD)\", \"Amount USD\", amount_usd, region)) TO " +
                          fstore::Literal(parquet_path) + " (FORMAT parquet)");
  }
  const std::string parquet = ReadFile(parquet_path);

  struct Loaded {
    std::string road;
    std::string table;
    int64_t dataset_id;
  };
  std::vector<Loaded> loaded;
  for (const auto& [name, bytes] : {std::pair{"folded.csv", csv}, {"folded.parquet", parquet}}) {
    files::engine::LoadReport report = app_.files().Load(ctx_, bytes, name, "", {.actor = "ann"});
    EXPECT_EQ(report.columns, 4) << name;
    loaded.push_back({absl::StrCat("direct ", name), report.table, report.dataset_id});
  }
  AddResult added = AddFile("wizard.csv", csv, "new", 0);
  loaded.push_back({"wizard", added.table, added.dataset_id});

  // All three amount headers tidy to amount_usd. The first in file order keeps the plain name and
  // later ones take _2 and _3, so even the header already spelled amount_usd ends up as
  // amount_usd_3.
  const std::vector<std::string> want = {"amount_usd", "amount_usd_2", "amount_usd_3", "region"};
  for (const Loaded& load : loaded) {
    std::vector<std::string> columns;
    for (const fstore::Column& column : Files().TableColumns(ctx_, load.table)) {
      columns.push_back(column.name);
    }
    EXPECT_EQ(columns, want) << load.road;
    // The dataset's own record of its columns has to match the real table in both names and order,
    // as the two are stored separately.
    std::vector<std::string> recorded;
    const auto dataset = fstore::GetDataset(Files(), ctx_, load.dataset_id);
    ASSERT_TRUE(dataset) << load.road;
    for (const auto& column : nlohmann::json::parse(fstore::Str(*dataset, "columns_json"))) {
      recorded.push_back(column["name"].get<std::string>());
    }
    EXPECT_EQ(recorded, want) << load.road;
    // The columns add up to 3, 30 and 300, so the total is 333. A column that was lost, or loaded
    // twice in place of another, would give a different sum.
    EXPECT_EQ(Files().Int(ctx_,
                          "SELECT SUM(amount_usd) + SUM(amount_usd_2) + SUM(amount_usd_3) "
                          "FROM " +
                              fstore::Q(load.table)),
              333)
        << load.road;
  }
}

// Add is called with different choices of items on one session. With no items named it covers all
// that remain, and a single undecided one stops the whole call; naming a decided item loads it
// alone and leaves the session open for the other.
TEST_F(WizardTest, AnUndecidedItemStopsTheAddBeforeAnythingIsLoaded) {
  Session session = Wizard().Create(
      ctx_, user_,
      {Upload{.name = "a.csv", .raw = Csv(0, 25)}, Upload{.name = "b.csv", .raw = Csv(50, 25)}}, 0);
  const int64_t first = session.state.items[0].id;
  const int64_t second = session.state.items[1].id;
  Wizard().Decide(ctx_, user_, session.id, first, {.all_recommended = true});
  ItemView view = Wizard().Item(ctx_, user_, session.id, second);
  // Collects the ids in the order the view lists them, because the error's `issues` list is
  // compared element by element further down.
  std::vector<std::string> waiting;
  for (const IssueState& issue : view.issues) {
    if (issue.tag == "needs") waiting.push_back(issue.issue->id);
  }
  ASSERT_FALSE(waiting.empty()) << "the personal column should wait for a decision";
  try {
    Wizard().Add(ctx_, user_, session.id, {});
    ADD_FAILURE() << "the add went through";
  } catch (const Error& e) {
    EXPECT_EQ(e.id(), "KS3-3013");
    // The message has a singular form: one waiting issue reads "1 thing still to decide", two read
    // "2 things still to decide".
    EXPECT_EQ(e.detail(), view.item.name + ": " +
                              (waiting.size() == 1 ? std::string("1 thing")
                                                   : std::to_string(waiting.size()) + " things") +
                              " still to decide");
    EXPECT_EQ(e.extra()["item"], second);
    EXPECT_EQ(e.extra()["issues"], nlohmann::json(waiting));
  }
  // The first file was fully decided, yet it must not be loaded either: the check covers all items
  // before any load starts.
  EXPECT_TRUE(store::Sources(app_.store()).empty());
  EXPECT_TRUE(fstore::ListDatasets(Files(), ctx_).empty());

  Wizard().Decide(ctx_, user_, session.id, second, {.all_recommended = true});
  AddOutcome outcome = Wizard().Add(ctx_, user_, session.id, {.items = {first}});
  ASSERT_FALSE(outcome.error);
  EXPECT_EQ(outcome.session.status, "open");
  // The first item is already in and no item has the number 99, so nothing is left to load. The
  // call reports that instead of succeeding with an empty result.
  EXPECT_EQ(CodeOf([&] {
              Wizard().Add(ctx_, user_, session.id, {.items = {first, 99}});
            }),
            "KS3-5002 nothing to add");
  // One result is expected, not two: the item added earlier is passed over and just the second is
  // loaded. As the last one, it also closes the session.
  outcome = Wizard().Add(ctx_, user_, session.id, {});
  ASSERT_FALSE(outcome.error);
  EXPECT_EQ(outcome.added.size(), 1u);
  EXPECT_EQ(outcome.session.status, "added");
  EXPECT_EQ(outcome.session.state.step, "done");
  EXPECT_EQ(CodeOf([&] { Wizard().Add(ctx_, user_, session.id, {}); }),
            "KS3-3012 This import has already been added.");
}

TEST_F(WizardTest, ScreensAndDecisionsThroughTheSession) {
  Session session = Wizard().Create(
      ctx_, user_,
      {Upload{.name = "a.csv", .raw = Csv(0, 25)}, Upload{.name = "b.csv", .raw = Csv(50, 25)}}, 0);
  const int64_t first = session.state.items[0].id;
  const int64_t second = session.state.items[1].id;
  ItemView view = Wizard().Item(ctx_, user_, session.id, first);
  ASSERT_FALSE(view.issues.empty());
  const std::string issue = view.issues[0].issue->id;
  Json screen = Wizard().Screen(ctx_, user_, session.id, first, issue, {});
  EXPECT_EQ(screen["issue"]["id"], issue);
  EXPECT_TRUE(screen["evidence"]["bars"].is_array());
  // An unknown issue and an unknown item give the same answer as an import that is no longer
  // there, so a screen opened from an old link gets one message.
  EXPECT_EQ(CodeOf([&] { Wizard().Screen(ctx_, user_, session.id, first, "nope", {}); }),
            "KS3-3012 Upload the file again to start a new import.");
  EXPECT_EQ(CodeOf([&] { Wizard().Screen(ctx_, user_, session.id, 99, issue, {}); }),
            "KS3-3012 Upload the file again to start a new import.");

  // Looking at items and screens leaves the step at "choose"; the first decision moves it to
  // "check".
  EXPECT_EQ(Wizard().Get(ctx_, user_, session.id).state.step, "choose");
  ItemView decided = Wizard().Decide(ctx_, user_, session.id, first, {.all_recommended = true});
  EXPECT_EQ(decided.session, session.id);
  ASSERT_TRUE(decided.file);
  EXPECT_EQ(decided.file->name, "a.csv");
  Session stored = Wizard().Get(ctx_, user_, session.id);
  EXPECT_EQ(stored.state.step, "check");
  // The count of open issues is kept in the stored session too, and must agree with the one Decide
  // returned.
  EXPECT_EQ(stored.state.items[0].needs_open, decided.counts.needs_open);
  EXPECT_EQ(CodeOf([&] {
              Wizard().Decide(ctx_, user_, session.id, first, {.issue = "nope", .action = "x"});
            }),
            "KS3-5002 no such issue in this file: nope");

  AddOutcome outcome = Wizard().Add(ctx_, user_, session.id, {.items = {first}});
  ASSERT_FALSE(outcome.error);
  // Adding an item freezes its decisions. The session itself stays open, so the other file can
  // still be decided.
  EXPECT_EQ(
      CodeOf([&] { Wizard().Decide(ctx_, user_, session.id, first, {.all_recommended = true}); }),
      "KS3-5002 this file has already been added");
  EXPECT_NO_THROW(Wizard().Decide(ctx_, user_, session.id, second, {.all_recommended = true}));
}

}  // namespace
}  // namespace ks::imports
