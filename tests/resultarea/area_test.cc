/*
 * Exercises a store that keeps query results per session, as files on disk, and runs further SQL
 * over them. Most tests follow one path: Put stores a result and returns a record, whose id then
 * goes to Get, Query or Drop under the same session. They check both what the calls return and
 * which files and folders exist under the temporary "results" folder. Time comes from a fake
 * clock, so expiry and order of use are set by Advance, not by waiting. The plain tests cover
 * helper functions for column types, names, kinds, session keys and the gate's size; the last test
 * uses real threads and real time limits.
 */
#include "resultarea/area.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "base/clock.h"
#include "base/errors.h"
#include "plugin/errors.h"
#include "resultarea/internal.h"
#include "support/error_text.h"
#include "support/temp_dir.h"

namespace ks::resultarea {
namespace {

namespace fs = std::filesystem;
using ::ks::testing::CodeOf;
using nlohmann::json;

// Rows run from 1 to count, so sums and row texts can be worked out by hand: Numbers(5) has n =
// 1..5, which sum to 15, and its last label is "row 5". The database types are given here, so Get
// can be checked for handing them back.
plugin::Result Numbers(int count) {
  plugin::Result result;
  result.columns = {{"n", "BIGINT", "number"}, {"label", "VARCHAR", "text"}};
  result.sql = "SELECT n, label FROM t";
  for (int n = 1; n <= count; ++n) result.rows.push_back({n, "row " + std::to_string(n)});
  return result;
}

// A test's area is a local variable, so it is gone before the fixture's folder and clock are
// destroyed. Tests move clock_ after opening an area and expect the area to notice, so both must
// share this one clock.
class AreaTest : public ::testing::Test {
 protected:
  // The 60 minutes are how long an unused result lasts before Sweep drops it. A max_bytes of 0
  // sets no size limit: Sweep with it removes results by age alone.
  std::unique_ptr<Area> OpenArea(int64_t max_bytes = 0) {
    return Area::Open((dir_ / "results").string(), absl::Minutes(60), max_bytes, clock_);
  }
  testing::TempDir dir_;
  FakeClock clock_;
  Context ctx_ = Context().WithUser("7");
};

TEST_F(AreaTest, StoresAndReadsBack) {
  auto area = OpenArea();
  Stored kept = area->Put(ctx_, "s1", 42, Numbers(25));
  EXPECT_EQ(kept.table, "ds_1_result");
  EXPECT_EQ(kept.rows, 25);
  EXPECT_EQ(kept.source_id, 42);
  EXPECT_EQ(kept.id.size(), 17u);
  EXPECT_TRUE(fs::exists(dir_ / "results" / "s1" / "ds_1_result.json"));

  // For Get, a limit of 0 or below returns all 25 rows; only a positive limit cuts the result.
  for (auto [limit, want] : std::vector<std::pair<int64_t, size_t>>{{0, 25}, {10, 10}, {-1, 25}}) {
    auto [record, result] = area->Get(ctx_, "s1", kept.id, limit);
    EXPECT_EQ(result.rows.size(), want) << limit;
    EXPECT_EQ(result.columns[0].db_type, "BIGINT");
    EXPECT_EQ(result.sql, "SELECT n, label FROM t");
  }
  auto [record, result] = area->Get(ctx_, "s1", kept.id, 1);
  EXPECT_EQ(result.rows[0], (plugin::Row{1, "row 1"}));
}

TEST_F(AreaTest, TableNumbersAreNeverReused) {
  auto area = OpenArea();
  plugin::Result no_columns;
  // The refused Put still uses up number 1, so the next result is ds_2_result. The count also runs
  // on across sessions: s2 gets ds_3_result, not a ds_1_result of its own.
  EXPECT_THROW(area->Put(ctx_, "s1", 1, no_columns), InvalidArgument);
  EXPECT_EQ(area->Put(ctx_, "s1", 1, Numbers(1)).table, "ds_2_result");
  EXPECT_EQ(area->Put(ctx_, "s2", 1, Numbers(1)).table, "ds_3_result");
  try {
    area->Put(ctx_, "", 1, Numbers(1));
    ADD_FAILURE();
  } catch (const InvalidArgument& e) {
    EXPECT_STREQ(e.what(), "resultarea: no session");
  }
}

TEST(ResultColumns, TypesFollowTheValues) {
  struct Case {
    const char* name;
    std::string kind;
    std::vector<json> values;
    std::string want;
  };
  // Nulls have no say in the type, so 1, null, -5 is still BIGINT, while a column of nulls alone
  // falls back to VARCHAR. The same date text becomes TIMESTAMP under kind "date" and VARCHAR
  // under kind "text", and one unreadable date turns the whole column to text. The last number is
  // 2^64 - 1, above the largest BIGINT of 2^63 - 1, so it is kept as text.
  const std::vector<Case> cases = {
      {"all null", "text", {json(), json()}, "VARCHAR"},
      {"whole numbers", "number", {1, json(), -5}, "BIGINT"},
      {"whole and fractional", "number", {1, 2.5}, "DOUBLE"},
      {"numbers and texts", "text", {1, "a"}, "VARCHAR"},
      {"booleans", "bool", {true, false}, "BOOLEAN"},
      {"dates of kind date", "date", {"2024-01-31", "2024-02-01T10:00:00Z"}, "TIMESTAMP"},
      {"one unreadable date", "date", {"2024-01-31", "soon"}, "VARCHAR"},
      {"dates of kind text", "text", {"2024-01-31"}, "VARCHAR"},
      {"beyond a signed 64-bit integer", "number", {json(18446744073709551615ull)}, "VARCHAR"},
  };
  for (const Case& c : cases) {
    plugin::Result result;
    // The database type is left empty, so the answer has to come from the kind and the values.
    result.columns = {{"c", "", c.kind}};
    for (const json& value : c.values) result.rows.push_back({value});
    EXPECT_EQ(internal::TypeName(internal::ColumnTypes(result)[0]), c.want) << c.name;
  }
}

TEST(ResultColumns, NamesAreMadeUnique) {
  EXPECT_EQ(internal::UniqueNames({{"", "", ""}, {"", "", ""}}),
            (std::vector<std::string>{"column_1", "column_2"}));
  // Names are compared without regard to case, since SQL would take Total and TOTAL for the same
  // column. The first keeps its name; the later one gets the suffix but keeps its own spelling.
  EXPECT_EQ(internal::UniqueNames({{"Total", "", ""}, {"TOTAL", "", ""}, {"x", "", ""}}),
            (std::vector<std::string>{"Total", "TOTAL_2", "x"}));
}

TEST_F(AreaTest, MixedColumnKeepsItsNumbersAsText) {
  auto area = OpenArea();
  plugin::Result result;
  result.columns = {{"Region", "", "text"}, {"region", "", "text"}};
  // Each column mixes a number with a text, so both are stored as VARCHAR. The second holds "a"
  // and "2.5", and as text "2.5" sorts first, which gives the order expected below.
  result.rows = {{1, "a"}, {"b", 2.5}};
  Stored kept = area->Put(ctx_, "s1", 1, result);
  plugin::Result read =
      area->Query(ctx_, "s1", kept.id, "SELECT \"region_2\" FROM ds_1_result ORDER BY 1", 0);
  EXPECT_EQ(read.rows, (std::vector<plugin::Row>{{"2.5"}, {"a"}}));
  // The renaming to region_2 holds only for SQL over the table; Get returns the column name as it
  // was given.
  EXPECT_EQ(area->Get(ctx_, "s1", kept.id, 0).second.columns[1].name, "region");
}

TEST_F(AreaTest, FurtherQueriesStayOnTheirOwnTable) {
  auto area = OpenArea();
  Stored first = area->Put(ctx_, "s1", 1, Numbers(5));
  // This second result makes ds_2_result a real table of the same session, so the refusal below
  // can't be put down to an unknown session.
  area->Put(ctx_, "s1", 1, Numbers(5));
  plugin::Result sum =
      area->Query(ctx_, "s1", first.id, "SELECT sum(n) AS total FROM ds_1_result", 0);
  EXPECT_EQ(sum.rows, (std::vector<plugin::Row>{{15}}));
  EXPECT_EQ(sum.estimated_rows, -1);
  // Another result's table, a statement that writes, and a function that reads a file: each must
  // be refused at the "gate" stage, not fail later as a database error.
  for (const char* sql : {"SELECT * FROM ds_2_result", "DELETE FROM ds_1_result",
                          "SELECT * FROM read_csv('/etc/passwd')"}) {
    try {
      area->Query(ctx_, "s1", first.id, sql, 0);
      ADD_FAILURE() << sql;
    } catch (const plugin::Refused& refused) {
      EXPECT_EQ(refused.stage(), "gate") << sql;
    }
  }
}

TEST_F(AreaTest, FurtherQueryWithoutACapStopsAtTheDefaultRowCap) {
  auto area = OpenArea();
  Stored kept = area->Put(ctx_, "s1", 1, Numbers(plugin::kDefaultMaxRows + 10));
  // A limit of 0 means the default cap for Query, whereas for Get it means all rows. The ten extra
  // rows make the cut visible, and truncated must report it.
  plugin::Result all = area->Query(ctx_, "s1", kept.id, "SELECT n FROM ds_1_result", 0);
  EXPECT_EQ(all.rows.size(), static_cast<size_t>(plugin::kDefaultMaxRows));
  EXPECT_TRUE(all.truncated);
  plugin::Result three = area->Query(ctx_, "s1", kept.id, "SELECT n FROM ds_1_result", 3);
  EXPECT_EQ(three.rows.size(), 3u);
  EXPECT_TRUE(three.truncated);
}

TEST_F(AreaTest, FurtherQueriesPastTheByteCapAreRefused) {
  auto area = OpenArea();
  Stored kept = area->Put(ctx_, "s1", 1, Numbers(60));
  struct Case {
    std::string sql;
    std::string want;
  };
  // 1048576 bytes is exactly 1 MB and passes; one byte more is refused even in a single row.
  // Without a LIMIT the 60 stored rows make 60 values of 1 MB each, so each value fits but the
  // total passes 50 MB.
  const std::vector<Case> cases = {
      {"SELECT repeat('x', 1048576) FROM ds_1_result LIMIT 3", ::ks::testing::kNoError},
      {"SELECT repeat('x', 1048577) FROM ds_1_result LIMIT 1",
       "KS3-2002 a value in the result is larger than 1 MB"},
      {"SELECT repeat('x', 1048576) FROM ds_1_result", "KS3-2002 the result is larger than 50 MB"},
  };
  for (const Case& c : cases) {
    // CodeOf turns the outcome into text, with kNoError when nothing is thrown, so passing and
    // failing cases share one comparison.
    EXPECT_EQ(CodeOf([&] { area->Query(ctx_, "s1", kept.id, c.sql, 0); }), c.want) << c.sql;
  }
}

TEST_F(AreaTest, UnknownResultsAreNoLongerKept) {
  auto area = OpenArea();
  Stored kept = area->Put(ctx_, "s1", 1, Numbers(1));
  // The first pair is a real id asked for under another session, the second an id that was not
  // handed out. Both give the same message, so a caller can't learn that an id exists elsewhere.
  for (auto [session, id] : std::vector<std::pair<std::string, std::string>>{
           {"s2", kept.id}, {"s1", "r0000000000000000"}}) {
    try {
      area->Get(ctx_, session, id, 0);
      ADD_FAILURE();
    } catch (const NotFound& e) {
      EXPECT_EQ(e.what(), kNotKept);
    }
  }
  area->Drop("s1", kept.id);
  EXPECT_THROW(area->Get(ctx_, "s1", kept.id, 0), NotFound);
  // The first result was dropped, so a new one is needed for Close to have something to remove.
  Stored again = area->Put(ctx_, "s1", 1, Numbers(1));
  area->Close();
  EXPECT_THROW(area->Get(ctx_, "s1", again.id, 0), NotFound);
  EXPECT_FALSE(fs::exists(dir_ / "results" / "s1"));
}

// Kept rows wait on disk, not in memory: memory must not grow with every answer kept.
TEST_F(AreaTest, RowsWaitOnDiskUntilRead) {
  auto area = OpenArea();
  Stored first = area->Put(ctx_, "s1", 1, Numbers(3));
  Stored second = area->Put(ctx_, "s1", 1, Numbers(2));
  const fs::path session = dir_ / "results" / "s1";
  // perms::all masks off the special bits, leaving the nine permission bits. The folder is open to
  // its owner alone, and the row file below can be read and written by its owner alone.
  EXPECT_EQ(fs::status(session).permissions() & fs::perms::all, fs::perms::owner_all);
  const fs::path first_rows = session / (first.table + ".json");
  EXPECT_EQ(fs::status(first_rows).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  // A result whose file went is no longer kept; the others are read from theirs.
  fs::remove(first_rows);
  try {
    area->Get(ctx_, "s1", first.id, 0);
    ADD_FAILURE();
  } catch (const NotFound& e) {
    EXPECT_EQ(e.what(), kNotKept);
  }
  // Query needs the row file as much as Get does, so it must report the same NotFound and not a
  // database error about a table.
  EXPECT_THROW(area->Query(ctx_, "s1", first.id, "SELECT * FROM " + first.table, 0), NotFound);
  EXPECT_EQ(area->Get(ctx_, "s1", second.id, 0).second.rows.size(), 2u);

  area->Drop("s1", second.id);
  EXPECT_FALSE(fs::exists(session / (second.table + ".json")));
}

TEST_F(AreaTest, RecordsWaitOnDiskBesideTheirRows) {
  auto area = OpenArea();
  plugin::Result result = Numbers(4);
  // The SQL is over 2000 characters long so that any shortening on the way to disk and back would
  // show.
  result.sql = "SELECT n, label FROM t WHERE label <> '" + std::string(2000, 'x') + "'";
  result.truncated = true;
  Stored kept = area->Put(ctx_, "s1", 42, result);
  const fs::path record = dir_ / "results" / "s1" / (kept.table + ".record");
  ASSERT_TRUE(fs::exists(record));
  EXPECT_EQ(fs::status(record).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  // What the disk keeps comes back whole, through a read and through the list.
  auto [read, rows] = area->Get(ctx_, "s1", kept.id, 0);
  std::vector<Stored> listed = area->List("s1");
  ASSERT_EQ(listed.size(), 1u);
  // Get and List must give the same record, and both are held against the one Put returned.
  for (const Stored& stored : {read, listed[0]}) {
    EXPECT_EQ(ToJson(stored)["sql"], result.sql);
    EXPECT_EQ(ToJson(stored)["columns"], ToJson(kept)["columns"]);
    EXPECT_EQ(ToJson(stored)["created_at"], ToJson(kept)["created_at"]);
    EXPECT_EQ(stored.source_id, 42);
    EXPECT_EQ(stored.rows, 4);
    EXPECT_TRUE(stored.truncated);
  }
  EXPECT_EQ(rows.sql, result.sql);
  EXPECT_TRUE(rows.truncated);

  area->Drop("s1", kept.id);
  EXPECT_FALSE(fs::exists(record));
  EXPECT_TRUE(area->List("s1").empty());
}

TEST_F(AreaTest, OpenClearsWhatAnEarlierRunLeft) {
  const fs::path results = dir_ / "results";
  fs::create_directories(results / "oldsession");
  std::ofstream(results / "oldsession" / "ds_1_result.json") << "[]";
  std::ofstream(results / "older.duckdb") << "x";
  std::ofstream(results / "older.duckdb.wal") << "x";
  // Only session folders and old database files are cleared; an unrelated file in the same folder
  // must survive Open.
  std::ofstream(results / "notes.txt") << "x";
  auto area = OpenArea();
  EXPECT_FALSE(fs::exists(results / "oldsession"));
  EXPECT_FALSE(fs::exists(results / "older.duckdb"));
  EXPECT_FALSE(fs::exists(results / "older.duckdb.wal"));
  EXPECT_TRUE(fs::exists(results / "notes.txt"));
}

TEST_F(AreaTest, SessionKeysThatCannotNameAFolderAreRefused) {
  auto area = OpenArea();
  // A session key is used as a folder name, so a key that is empty, stands for a folder itself or
  // holds either kind of slash can't be accepted. "../s1" would land beside the results folder,
  // which the check after the loop looks for.
  for (const std::string key : {"", ".", "..", "../s1", "a/b", "a\\b"}) {
    EXPECT_THROW(area->Put(ctx_, key, 1, Numbers(1)), InvalidArgument) << key;
  }
  EXPECT_FALSE(fs::exists(dir_ / "s1"));
}

TEST_F(AreaTest, SweepExpiresUnusedResultsAndTheirSessions) {
  auto area = OpenArea();
  Stored old = area->Put(ctx_, "s1", 1, Numbers(1));
  clock_.Advance(absl::Minutes(50));
  Stored fresh = area->Put(ctx_, "s2", 1, Numbers(1));
  // s1 is now 50 + 11 = 61 minutes old, past the 60 allowed, while s2 is only 11 minutes old. With
  // its one result gone, the folder of s1 must go too.
  clock_.Advance(absl::Minutes(11));
  area->Sweep();
  EXPECT_THROW(area->Get(ctx_, "s1", old.id, 0), NotFound);
  EXPECT_FALSE(fs::exists(dir_ / "results" / "s1"));
  EXPECT_EQ(area->Get(ctx_, "s2", fresh.id, 0).second.rows.size(), 1u);
  EXPECT_EQ(area->List("s2").size(), 1u);
  EXPECT_TRUE(area->List("s1").empty());
}

TEST_F(AreaTest, SizeCapRemovesTheSessionsUsedLongestAgo) {
  auto probe = OpenArea();
  probe->Put(ctx_, "probe", 1, Numbers(10));
  // The size of one row file is measured, not written down, so the test holds when the file format
  // changes.
  const int64_t one =
      static_cast<int64_t>(fs::file_size(dir_ / "results" / "probe" / "ds_1_result.json"));
  // The probe is closed before the second area opens the same folder, because opening clears what
  // it finds there.
  probe.reset();

  // The cap is two and a half row files: three sessions don't fit, so the one used longest ago, a,
  // has to go, and b and c can stay.
  auto area = OpenArea(one * 2 + one / 2);
  Stored a = area->Put(ctx_, "a", 1, Numbers(10));
  // Each session needs its own time of last use; with equal times there would be no oldest one to
  // pick.
  clock_.Advance(absl::Seconds(1));
  Stored b = area->Put(ctx_, "b", 1, Numbers(10));
  clock_.Advance(absl::Seconds(1));
  Stored c = area->Put(ctx_, "c", 1, Numbers(10));
  area->Sweep();
  EXPECT_THROW(area->Get(ctx_, "a", a.id, 0), NotFound);
  EXPECT_NO_THROW(area->Get(ctx_, "b", b.id, 0));
  EXPECT_NO_THROW(area->Get(ctx_, "c", c.id, 0));
}

TEST(SessionKeys, AreStableHexAndHideTheToken) {
  const std::string key = SessionKey("token-abc");
  EXPECT_EQ(key.size(), 32u);
  EXPECT_EQ(key, SessionKey("token-abc"));
  // The tokens differ only in their last character, so the whole token must count towards the key.
  EXPECT_NE(key, SessionKey("token-abd"));
  EXPECT_EQ(key.find("token"), std::string::npos);
}

TEST(Gate, CapacityGrowsWithProcessors) {
  // One slot for each eight processors, rounded down, but at least two: 23 / 8 gives 2, 24 / 8
  // gives 3, and 1 processor still gets 2.
  for (auto [processors, want] :
       std::vector<std::pair<unsigned, int>>{{1, 2}, {16, 2}, {23, 2}, {24, 3}, {32, 4}, {64, 8}}) {
    EXPECT_EQ(GateCapacity(processors), want) << processors;
  }
}

TEST(ResultKinds, FollowTypeNames) {
  // Type names match in either case, and a suffix such as (12,2) doesn't matter. INTERVAL counts
  // as a number.
  for (auto [type, kind] :
       std::vector<std::pair<const char*, const char*>>{{"DATE", "date"},
                                                        {"timestamp with time zone", "date"},
                                                        {"BOOLEAN", "bool"},
                                                        {"BIGINT", "number"},
                                                        {"DECIMAL(12,2)", "number"},
                                                        {"INTERVAL", "number"},
                                                        {"DOUBLE", "number"},
                                                        {"VARCHAR", "text"}}) {
    EXPECT_EQ(internal::KindOf(type), kind) << type;
  }
}

}  // namespace
}  // namespace ks::resultarea

namespace ks::resultarea {
namespace {

// One person's long further query holds their gate slot: their next one waits and is refused
// as busy, another person's runs, and the long one is stopped at its time limit.
TEST_F(AreaTest, GateKeepsOnePersonFromTakingEverySlot) {
  auto area = OpenArea();
  Stored kept = area->Put(ctx_, "s1", 1, Numbers(3000));
  // Four copies of 3000 rows make 3000^4, about 8.1 * 10^13, combinations to count, so the query
  // can't finish before its time limit.
  const std::string slow =
      "SELECT count(*) FROM ds_1_result a, ds_1_result b, ds_1_result c, ds_1_result d";
  // One person may hold every slot but one.
  const int per_person = std::max(internal::ProcessGateCapacity() - 1, 1);
  // The limit must outlast the time this person's next query waits before it is refused; if slots
  // came free sooner, that query would run.
  const Context alice = Context().WithUser("1").WithTimeout(absl::Milliseconds(6500));
  // Sized before the threads start, so each writes its own element without a lock and nothing
  // moves the array meanwhile.
  std::vector<std::exception_ptr> outcomes(per_person);
  std::vector<std::thread> long_queries;
  for (int index = 0; index < per_person; ++index) {
    // index is captured by value because the loop goes on changing it while the threads run.
    long_queries.emplace_back([&, index] {
      try {
        area->Query(alice, "s1", kept.id, slow, 0);
      } catch (...) {
        // An exception that left the thread's function would end the whole process, so it is
        // carried over to the main thread.
        outcomes[index] = std::current_exception();
      }
    });
  }
  // Wait until the long queries hold their slots (a loaded machine starts threads late).
  while (internal::ProcessGateFree() > internal::ProcessGateCapacity() - per_person) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  try {
    area->Query(Context().WithUser("1"), "s1", kept.id, "SELECT 1 FROM ds_1_result", 0);
    ADD_FAILURE() << "a person took every slot";
  } catch (const plugin::SourceBusyError& e) {
    EXPECT_NE(std::string(e.what()).find("earlier queries that ran past their time limit"),
              std::string::npos);
  }
  // The long queries leave one slot free, and a different person can take it at once.
  EXPECT_EQ(area->Query(Context().WithUser("2"), "s1", kept.id, "SELECT n FROM ds_1_result", 2)
                .rows.size(),
            2u);
  // The outcomes may be read only after the joins, as the threads write them until they end.
  for (std::thread& query : long_queries) query.join();
  for (const std::exception_ptr& outcome : outcomes) {
    // A null outcome means the query ended normally; rethrowing null is undefined, so the test
    // stops here first.
    ASSERT_TRUE(outcome);
    EXPECT_THROW(std::rethrow_exception(outcome), plugin::QueryTimeoutError);
  }
}

}  // namespace
}  // namespace ks::resultarea
