/*
 * Tests the store at its lowest level: opening and migrating the file, running statements,
 * creating and extending tables, file permissions and closing, together with the time and thread
 * helpers. The fixture opens a new file for each test, and several tests close it and open the
 * same path again to see what a restart keeps or changes. Others go through the connection pool
 * directly, since limits on file access have to hold on each connection and not just on the first.
 */
#include "files/store/store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "files/store/times.h"
#include "support/temp_dir.h"

namespace ks::files::store {
namespace {

using nlohmann::json;
using ::testing::ElementsAre;

class StoreTest : public ::testing::Test {
 protected:
  // The "files" directory is not made here, so opening the store has to create it.
  void SetUp() override { store_ = Store::Open((dir_ / "files" / "files.duckdb").string()); }

  std::vector<std::string> ColumnNames(const std::string& table) {
    std::vector<std::string> names;
    for (const Column& c : store_->TableColumns(ctx_, table)) names.push_back(c.name);
    return names;
  }

  testing::TempDir dir_;
  Context ctx_;
  std::unique_ptr<Store> store_;
};

TEST_F(StoreTest, NewFileHasMetaAndSideTables) {
  Result tables =
      store_->Query(ctx_, "SELECT table_name FROM information_schema.tables ORDER BY table_name");
  std::vector<std::string> names;
  for (const auto& row : tables.rows) names.push_back(row[0].get<std::string>());
  // The list is exact, so a table added to the schema must be added here too, in sorted order.
  EXPECT_THAT(names, ElementsAre("_meta_chat_history", "_meta_conversations", "_meta_dataset_loads",
                                 "_meta_dataset_quality", "_meta_datasets", "_meta_ids",
                                 "_meta_llm_config", "api_keys", "audit_logs", "configuration",
                                 "sessions", "system_health", "users"));
  EXPECT_THAT(
      ColumnNames("_meta_datasets"),
      ElementsAre("id", "table_name", "original_filename", "row_count", "columns_json",
                  "ingested_at", "description", "excluded_row_count", "excluded_totals_json"));
  EXPECT_EQ(store_->Int(
                ctx_, "SELECT COUNT(*) FROM duckdb_sequences() WHERE sequence_name LIKE '_meta_%'"),
            2);
}

TEST_F(StoreTest, OlderFileIsMigratedOnceAndLooseChatRowsGathered) {
  // Takes the file back to an older shape: a column is missing and two messages belong to no
  // conversation.
  store_->Exec(ctx_, "ALTER TABLE _meta_chat_history DROP COLUMN duration_ms");
  store_->Exec(ctx_,
               "INSERT INTO _meta_chat_history (id, conversation_id, dataset_scope, question, "
               "created_at) VALUES "
               "(1, NULL, 'a.csv', 'q1', 'x'), (2, NULL, 'a.csv', 'q2', 'x')");
  std::string path = store_->path();
  store_->CheckpointAndClose();
  store_ = Store::Open(path);
  // The restored column comes last, as ALTER TABLE adds columns at the end.
  EXPECT_EQ(ColumnNames("_meta_chat_history").back(), "duration_ms");
  std::vector<RowMap> conversations = store_->QueryJ(ctx_, "SELECT * FROM _meta_conversations");
  ASSERT_EQ(conversations.size(), 1u);
  EXPECT_EQ(conversations[0]["name"], "Earlier messages");
  EXPECT_TRUE(conversations[0]["user_id"].is_null());
  EXPECT_EQ(store_->Int(ctx_, "SELECT COUNT(*) FROM _meta_chat_history WHERE conversation_id = ?",
                        {conversations[0]["id"]}),
            2);

  std::vector<std::string> before = ColumnNames("_meta_chat_history");
  store_->CheckpointAndClose();
  store_ = Store::Open(path);
  // The second reopening must find nothing left to do: no column added twice and no further
  // "Earlier messages" conversation.
  EXPECT_EQ(ColumnNames("_meta_chat_history"), before);
  EXPECT_EQ(store_->Int(ctx_, "SELECT COUNT(*) FROM _meta_conversations"), 1);
}

// Queries that slip past the gate still cannot reach files on the machine.
TEST_F(StoreTest, NoStatementReachesOtherFiles) {
  // Every connection of the pool, not only the one that opened the file.
  std::vector<Conn> conns;
  // Holding six at once keeps the pool from handing out the same connection again. They are given
  // back before the statements below run.
  for (int i = 0; i < 6; i++) conns.push_back(store_->Connect());
  for (Conn& conn : conns) {
    EXPECT_EQ(conn.QueryOne("SELECT current_setting('enable_external_access') AS v").value()["v"],
              false);
    EXPECT_THROW(conn.Exec("SELECT * FROM read_csv('/etc/passwd')"), DatabaseError);
  }
  conns.clear();
  // Reading, writing and attaching are each tried, and last the setting itself: DuckDB does not
  // let external access be turned on again while the database is running.
  const char* statements[] = {
      "SELECT * FROM read_csv('/etc/passwd')",  "SELECT * FROM read_text('/etc/hostname')",
      "COPY _meta_datasets TO '/tmp/leak.csv'", "ATTACH '/tmp/other.duckdb' AS other",
      "SET enable_external_access = true",
  };
  for (const char* sql : statements) EXPECT_THROW(store_->Exec(ctx_, sql), DatabaseError) << sql;
}

TEST_F(StoreTest, AccessEdgeCases) {
  EXPECT_FALSE(store_->QueryOne(ctx_, "SELECT 1 WHERE false").has_value());
  // A NULL counts as 0, but a missing row is an error, so callers can tell the two apart.
  EXPECT_EQ(store_->Int(ctx_, "SELECT NULL"), 0);
  EXPECT_THROW(store_->Int(ctx_, "SELECT 1 WHERE false"), NotFound);
  // A limit of 0 still reports the column names.
  Result none = store_->QueryLimit(ctx_, 0, "SELECT 1 AS a, 'x' AS b");
  EXPECT_THAT(none.columns, ElementsAre("a", "b"));
  EXPECT_TRUE(none.rows.empty());
  EXPECT_EQ(store_->QueryLimit(ctx_, 3, "SELECT * FROM range(10)").rows.size(), 3u);
  EXPECT_EQ(store_->Query(ctx_, "SELECT ? AS t, ? AS n", {"it's", 5}).rows[0],
            (std::vector<json>{"it's", 5}));
  EXPECT_THROW(store_->Query(ctx_, "SELECT * FROM no_such_table"), DatabaseError);
  // When two columns share a name, the later value wins in the object form.
  EXPECT_THAT(Objects(store_->Query(ctx_, "SELECT 1 AS a, 2 AS a")), ElementsAre(json{{"a", 2}}));
}

TEST_F(StoreTest, ExpandedQueriesRunOneQuery) {
  Conn conn = store_->Connect();
  // The pivoted columns come from the data, and DuckDB turns such a PIVOT into several statements
  // internally. That must pass, while two statements written by the caller, or none, are refused.
  conn.Exec("CREATE TABLE s AS SELECT * FROM (VALUES ('N', 1), ('S', 2)) t(region, amount)");
  bool truncated = false;
  Result pivot =
      conn.QueryExpanded("SELECT * FROM (PIVOT s ON region USING SUM(amount)) p", 10, &truncated);
  EXPECT_EQ(pivot.columns, (std::vector<std::string>{"N", "S"}));
  EXPECT_THROW(conn.QueryExpanded("SELECT 1; SELECT 2", 10, &truncated), DatabaseError);
  EXPECT_THROW(conn.QueryExpanded("", 10, &truncated), DatabaseError);
}

TEST_F(StoreTest, CreateTableMapsTypes) {
  store_->CreateTable(ctx_, "t\"x",
                      {{"a", "integer"}, {"b", "double"}, {"c", "Date"}, {"d", "blob"}});
  std::vector<Column> columns = store_->TableColumns(ctx_, "t\"x");
  // Type names are matched without case, and those not supported become VARCHAR, here "integer"
  // and "blob".
  EXPECT_THAT(columns, ElementsAre(Column{"a", "VARCHAR"}, Column{"b", "DOUBLE"},
                                   Column{"c", "DATE"}, Column{"d", "VARCHAR"}));
  EXPECT_THROW(store_->CreateTable(ctx_, "t\"x", {{"a", "BIGINT"}}), DatabaseError);
  EXPECT_TRUE(store_->TableExists(ctx_, "t\"x"));
  // The lookup respects case, although DuckDB itself treats table names without regard to it.
  EXPECT_FALSE(store_->TableExists(ctx_, "T\"X"));
}

TEST_F(StoreTest, AppendByNameMatchesColumnsByName) {
  // With no rows to add, the table is not even created.
  store_->AppendByName(ctx_, "side", {"a"}, {}, {});
  EXPECT_FALSE(store_->TableExists(ctx_, "side"));

  // The second list names the columns to be made BIGINT. The short row {"y"} is filled up with
  // NULL.
  store_->AppendByName(ctx_, "side", {"a", "b"}, {"b"}, {{"x", 1}, {"y"}});
  // Values follow their column names, not their position: 2 goes to b and "z" to a. The unknown
  // load_id is added at the end, and the earlier rows hold NULL there.
  store_->AppendByName(ctx_, "side", {"load_id", "b", "a"}, {"load_id"}, {{7, 2, "z"}});
  EXPECT_EQ(store_->TableColumns(ctx_, "side"),
            (std::vector<Column>{{"a", "VARCHAR"}, {"b", "BIGINT"}, {"load_id", "BIGINT"}}));
  Result rows = store_->Query(ctx_, "SELECT a, b, load_id FROM side ORDER BY a");
  EXPECT_EQ(rows.rows, (std::vector<std::vector<json>>{
                           {"x", 1, nullptr}, {"y", nullptr, nullptr}, {"z", 2, 7}}));

  // A name holding a double quote is added under that very name and found again.
  store_->AppendByName(ctx_, "side", {"say \"hi\""}, {}, {{"one"}});
  // COUNT skips NULL, so 2 shows that both values landed in one column and no second one was made.
  store_->AppendByName(ctx_, "side", {"say \"hi\""}, {}, {{"two"}});
  EXPECT_EQ(store_->Int(ctx_, "SELECT COUNT(\"say \"\"hi\"\"\") FROM side"), 2);
}

TEST_F(StoreTest, DatabaseAndLogAreTheOwnersOnly) {
  const std::string path = store_->path();
  // A mask of 022 would leave new files readable by others, so the 0600 found below has to come
  // from the store.
  const mode_t umask = ::umask(022);  // DuckDB makes its files through the umask
  // Written through the pool: the log, made anew after the checkpoint, is
  // mended when the connection goes back.
  store_->Exec(ctx_, "CREATE TABLE t (a INTEGER)");
  store_->Checkpoint();
  ::chmod(path.c_str(), 0644);
  // The mode was loosened just before, so this write has to tighten the database file again as
  // well as the new log.
  store_->Exec(ctx_, "INSERT INTO t VALUES (1)");
  for (const std::string& file : {path, path + ".wal"}) {
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0) << file;
    EXPECT_EQ(st.st_mode & 0777, 0600u) << file;
  }
  ::umask(umask);
}

TEST_F(StoreTest, CloseTwiceIsQuiet) {
  store_->CheckpointAndClose();
  // The second close does nothing, while asking for a connection afterwards throws Closed.
  EXPECT_NO_THROW(store_->CheckpointAndClose());
  EXPECT_THROW(store_->Connect(), Closed);
}

TEST_F(StoreTest, OpenFailuresNameThePath) {
  std::string path = (dir_ / "not-a-db").string();
  FILE* f = fopen(path.c_str(), "w");
  // Long enough to be read as a file header, so opening fails on the content and not on a short
  // file.
  fputs("this is not a database file at all, just text that fills the header", f);
  fclose(f);
  try {
    Store::Open(path);
    FAIL() << "opened";
  } catch (const std::exception& e) {
    // The message has to begin with the path, whatever the database says after it.
    EXPECT_EQ(std::string(e.what()).rfind("open " + path + ": ", 0), 0u) << e.what();
  }
}

TEST(StoreTimes, IsoForm) {
  absl::Time second =
      absl::FromCivil(absl::CivilSecond(2025, 3, 4, 10, 11, 12), absl::UTCTimeZone());
  struct Case {
    absl::Duration past;
    const char* want;
  };
  // Anything under a microsecond is dropped, so 999 nanoseconds print no fraction. Otherwise all
  // six digits are written, 250 microseconds as ".000250".
  const Case cases[] = {
      {absl::ZeroDuration(), "2025-03-04T10:11:12+00:00"},
      {absl::Nanoseconds(999), "2025-03-04T10:11:12+00:00"},
      {absl::Microseconds(1), "2025-03-04T10:11:12.000001+00:00"},
      {absl::Microseconds(250), "2025-03-04T10:11:12.000250+00:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(IsoTime(second + c.past), c.want);
  // Holds even when one side has no fraction, because "+" sorts before ".".
  EXPECT_LT(IsoTime(second), IsoTime(second + absl::Microseconds(1)));  // text order is time order
}

TEST(StoreTimes, ParseIso) {
  absl::Time base = absl::FromCivil(absl::CivilSecond(2025, 3, 4, 10, 11, 12), absl::UTCTimeZone());
  struct Case {
    const char* text;
    absl::Time want;
  };
  // Without a zone the time is taken as UTC, and a comma works as the decimal mark. An offset of
  // +05:30 is 330 minutes ahead, so 10:11:12.5 there is 04:41:12.5 UTC.
  const Case cases[] = {
      {"2025-03-04T10:11:12Z", base},
      {"2025-03-04T10:11:12", base},
      {"2025-03-04T10:11:12+00:00", base},
      {"2025-03-04T10:11:12.5+05:30", base + absl::Milliseconds(500) - absl::Minutes(330)},
      {"2025-03-04T10:11:12,25", base + absl::Milliseconds(250)},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseIso(c.text), c.want) << c.text;
  // Refused in turn: a space instead of the T, a date alone, a day that does not exist and a point
  // with no digits after it.
  for (const char* bad :
       {"2025-03-04 10:11:12", "2025-03-04", "2025-02-30T00:00:00", "2025-03-04T10:11:12."}) {
    try {
      ParseIso(bad);
      ADD_FAILURE() << bad;
    } catch (const InvalidArgument& e) {
      EXPECT_EQ(std::string(e.what()), "not a timestamp: \"" + std::string(bad) + "\"");
    }
  }
}

TEST(StoreThreads, ThreadsFor) {
  // From 10 processors on, the listed results are three eighths rounded down, 10 giving 3.75 and
  // so 3. Eight gives 2, less than that share, and a single processor still gets one thread.
  const std::pair<int, int> cases[] = {{1, 1},  {7, 1},  {8, 2},  {10, 3},
                                       {12, 4}, {16, 6}, {24, 9}, {32, 12}};
  for (auto [processors, threads] : cases) EXPECT_EQ(ThreadsFor(processors), threads) << processors;
}

}  // namespace
}  // namespace ks::files::store
