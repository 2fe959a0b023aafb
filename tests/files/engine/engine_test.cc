/*
 * Drives the engine from the outside: file bytes or a table of rows go in, and the tests read the
 * report, the store and the dataset records to see what stayed. Tests on EngineTest share the
 * fixture's engine_ and ctx_, and the first load in a test makes dataset 1, whose table joins that
 * id and the file name, as in ds_1_numbers for numbers.csv. The busy test opens an engine of its
 * own around HeldLoader, which stops a load halfway so that the state in between can be seen.
 */
#include "files/engine/engine.h"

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
#include <utility>
#include <vector>

#include "files/engine/engine_fixture.h"
#include "files/formats/formats.h"
#include "files/store/datasets.h"
#include "support/temp_dir.h"

namespace ks::files::engine {
namespace {

namespace store = ks::files::store;
namespace core = ks::files::core;

using testing::kSales;
using testing::NumbersCsv;

class EngineTest : public testing::EngineFixture {};

// Names match in either case, and an empty type counts as text. A length or precision in brackets
// matters: DECIMAL(10,2) is still a number, while VARCHAR(10) is no longer text but "other".
TEST(KindOf, TypeNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"TIMESTAMP WITH TIME ZONE", "date"},
      {"TIME", "date"},
      {"date", "date"},
      {"DECIMAL(10,2)", "number"},
      {"UBIGINT", "number"},
      {"INTERVAL", "number"},
      {"real", "number"},
      {"HUGEINT", "number"},
      {"boolean", "bool"},
      {"varchar", "text"},
      {"", "text"},
      {"VARCHAR(10)", "other"},
      {"UUID", "other"},
      {"BLOB", "other"},
  };
  for (auto [type, kind] : cases) EXPECT_EQ(KindOf(type), kind) << type;
}

TEST_F(EngineTest, AppendsUndoAndDrop) {
  LoadCsv("numbers.csv", NumbersCsv(4));
  // Each append must answer with id 1, the dataset it was added to, and not open a new one. The
  // rows come to 4 + 4 * 2 = 12.
  for (int i = 0; i < 4; i++) EXPECT_EQ(LoadCsv("more.csv", NumbersCsv(2), 1).dataset_id, 1);
  EXPECT_EQ(store::TableRowCount(engine_->St(), ctx_, "ds_1_numbers"), 12);
  // Undo takes back the newest append alone, so 12 - 2 = 10 rows stay in the dataset's record.
  engine_->UndoLastLoad(ctx_, 1);
  EXPECT_EQ(store::Int64(*store::GetDataset(engine_->St(), ctx_, 1), "row_count"), 10);
  engine_->Drop(ctx_, 1);
  // Dropping a dataset that is already gone is no error, so a repeated call does no harm.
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
      // The catch takes any exception, so a wrong type shows up as a failed check that names the
      // file instead of ending the test.
      EXPECT_TRUE(Is<UnreadableError>(e)) << file.name << ": " << e.what();
      EXPECT_EQ(std::string(e.what()).rfind("the file could not be read: ", 0), 0u) << e.what();
    }
  }
  // A load that throws must still clear the busy mark, or the engine would look occupied from then
  // on.
  EXPECT_FALSE(engine_->Busy());

  core::Rows rows({"n"});
  rows.AddRow({"one"});
  rows.AddRow({"two"});
  core::ColumnDef def;
  def.original_name = "n";
  def.name = "n";
  def.duck_db_type = "BIGINT";
  // Neither "one" nor "two" fits BIGINT, so no row is left to write. The load then fails as a
  // whole and leaves no table and no dataset record behind.
  EXPECT_THROW(engine_->Ingest(ctx_, rows, {def}, "words.csv", {}), IngestError);
  EXPECT_FALSE(engine_->St().TableExists(ctx_, "ds_1_words"));
  EXPECT_TRUE(store::ListDatasets(engine_->St(), ctx_).empty());
}

TEST_F(EngineTest, LaterAttachmentServesAndDetachRemovesTheLastEntry) {
  std::shared_ptr<Engine> other = Engine::Open((dir_ / "other").string());
  Attach(other);
  // The same engine is attached twice on purpose: each Detach takes away one entry, so after the
  // first one `other` still serves, and after the second the engine attached before it is current
  // again.
  Attach(other);
  Detach(other);
  EXPECT_EQ(Current(), other);
  Detach(other);
  EXPECT_EQ(Current(), engine_);
  other->Close();
}

// A cell that lists figures one a line is text, not one long number: the
// column stays text and every row of the file is loaded.
TEST_F(EngineTest, CellsListingFiguresOnSeveralLinesKeepTheirRows) {
  const std::string csv =
      "Item,Batches,Stock\n"
      "Bolts,1822,40\n"
      "Nuts,\"1720\n1728\",15\n"
      "Washers,,90\n"
      "Rivets,1844,12\n"
      "Screws,\"1901\n1915\n1930\",7\n";
  const LoadReport report = LoadCsv("stock.csv", csv);
  EXPECT_EQ(report.rows_loaded, 5);
  EXPECT_EQ(report.rows_rejected, 0);
  store::Store& st = engine_->St();
  EXPECT_EQ(
      st.QueryOne(ctx_, "SELECT batches FROM ds_1_stock WHERE item = 'Nuts'").value()["batches"],
      "1720\n1728");
  // 40 + 15 + 90 + 12 + 7 = 164: a row lost or split at a quoted line break would change the sum.
  EXPECT_EQ(st.Int(ctx_, "SELECT SUM(stock) FROM ds_1_stock"), 164);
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
    // Both waits test a flag under the mutex, so the order of the calls does not matter: a Release
    // that comes before Ingest lets the load pass at once. The flags are not set back, so one
    // loader holds one load.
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
    // Both kinds of waiter share one condition variable, hence notify_all: waking a single thread
    // could pick the wrong one.
    cv_.notify_all();
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool entered_ = false;
  bool released_ = false;
};

TEST(EngineBusy, BusyWhileALoadIsUnderWay) {
  ks::testing::TempDir dir;
  auto loader = std::make_unique<HeldLoader>();
  // The plain pointer has to be taken before the move. The engine owns the loader from then on, so
  // `held` is good only as long as the engine lives.
  HeldLoader* held = loader.get();
  std::shared_ptr<Engine> engine = Engine::Open(dir.path().string(), {}, std::move(loader));
  EXPECT_FALSE(engine->Busy());
  std::thread load([&] { engine->Load(Context(), kSales, "sales.csv", "", {}); });
  // Without this wait the check below could run before the new thread has reached the loader, and
  // would pass or fail by chance.
  held->AwaitEntered();
  EXPECT_TRUE(engine->Busy());
  // Release has to come before join, since the load ends only once it is let go. The check above
  // is an EXPECT and not an ASSERT for the same reason: leaving early would destroy a thread that
  // is still joinable, which ends the program.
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
    // Rows 3, 10, 17 up to 4994 are blank in every column, 714 of the 5000. The blank in column d
    // is a space, which must end up as NULL just like an empty cell.
    bool blank = r % 7 == 3;
    std::string i = blank ? "" : std::to_string(r);
    std::string d = blank ? " " : absl::StrCat(r, ".5");
    std::string b = blank ? "" : (r % 2 == 0 ? "yes" : "no");
    std::string day = blank ? "" : absl::StrFormat("2024-%02d-%02d", 1 + r % 12, 1 + r % 28);
    std::string t = blank ? "" : absl::StrCat("text ", r);
    rows.AddRow({i, d, b, day, t});
  }
  std::vector<core::ColumnDef> defs;
  // Only the first entry names std::pair: it settles the element type of the list, which bare
  // braces alone could not.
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
  // Compares columns within one row, so values that slipped to a neighbouring row would be
  // noticed. Blank rows compare as NULL and are not counted, which leaves 5000 - 714 = 4286.
  EXPECT_EQ(st.Int(ctx_, "SELECT COUNT(*) FROM ds_1_typed WHERE d = i + 0.5 AND t = 'text ' || i"),
            kRows - blanks);
  EXPECT_EQ(st.Int(ctx_, "SELECT COUNT(*) FROM ds_1_typed WHERE b = (i % 2 = 0)"), kRows - blanks);
  // Row 4097 is not blank (4097 % 7 = 2); its month is 1 + 4097 % 12 = 6 and its day 1 + 4097 % 28
  // = 10.
  EXPECT_EQ(st.QueryOne(ctx_, "SELECT day FROM ds_1_typed WHERE i = 4097").value()["day"],
            "2024-06-10");
}

TEST_F(EngineTest, PreviewOfWorkbookNamesItsFirstSheet) {
  ks::files::formats::RegisterFileFormats();
  std::ifstream in(std::string(KS_FIXTURES_DIR) + "/xls/biff8.xls", std::ios::binary);
  // The extra brackets around the first iterator keep this line from being read as a function
  // declaration.
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Preview preview = engine_->PreviewFile(bytes, "book.xls", "");
  ASSERT_FALSE(preview.sheets.empty());
  EXPECT_EQ(preview.sheet, preview.sheets[0]["name"]);
  EXPECT_FALSE(preview.sheet.empty());
}

}  // namespace
}  // namespace ks::files::engine
