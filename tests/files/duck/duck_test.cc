/*
 * Exercises the thin layer over DuckDB's C interface: file permissions and options on opening,
 * reading text out of result chunks, the owning handles for statements, and type names. Apart from
 * the permission test, databases are opened with an empty path, which DuckDB keeps in memory. A
 * database is declared before its connection and results, so they are destroyed first.
 */
#include "files/duck/duck.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "support/temp_dir.h"

namespace ks::files::duck {
namespace {

namespace fs = std::filesystem;

// The permission bits of a file, or -1 when it is missing.
int ModeOf(const fs::path& path) {
  // The struct keyword is needed because a function has the same name.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return -1;
  // Masks off the file type but keeps the set-id and sticky bits, so a comparison with 0600 also
  // fails on a stray one of those.
  return static_cast<int>(st.st_mode & 07777);
}

// Sets the process umask for a test's lifetime: DuckDB creates its files
// through it, so the test does not depend on the one it was started with.
class Umask {
 public:
  // The call returns the mask it replaces, which the destructor puts back. The mask belongs to the
  // whole process, so other threads creating files meanwhile would be affected.
  explicit Umask(mode_t mask) : old_(::umask(mask)) {}
  ~Umask() { ::umask(old_); }

 private:
  mode_t old_;
};

TEST(Database, FilesAreTheOwnersOnly) {
  // Under 022 a file created with mode 0666 comes out as 0644, so finding 0600 shows that the mode
  // was tightened and not inherited from the mask.
  const Umask umask(022);
  testing::TempDir dir;
  const std::string path = (dir / "f.duckdb").string();
  {
    Database db(path);
    EXPECT_EQ(ModeOf(path), 0600);
    Connection conn(db);
    // The log is made at the first write and again after every checkpoint.
    for (const char* sql : {"CREATE TABLE t (a INT)", "CHECKPOINT", "INSERT INTO t VALUES (1)"}) {
      Exec(conn.get(), sql);
      EXPECT_FALSE(KeepOwnerOnly(path)) << sql;
      EXPECT_EQ(ModeOf(path), 0600) << sql;
      const int wal = ModeOf(path + ".wal");
      // The log may be absent, for instance just after a checkpoint, hence -1 is accepted here.
      EXPECT_TRUE(wal == 0600 || wal == -1) << sql << ": " << std::oct << wal;
    }
    // The insert has no checkpoint after it and the database is still open, so the log must exist
    // now and -1 no longer passes.
    EXPECT_EQ(ModeOf(path + ".wal"), 0600);
  }
  // Files left readable by others by an earlier run are mended on opening.
  fs::permissions(path, fs::perms(0644));
  {
    Database reopened(path);
    EXPECT_EQ(ModeOf(path), 0600);
  }
  // A missing file gives the same false result as one whose mode is in order.
  EXPECT_FALSE(KeepOwnerOnly((dir / "missing.duckdb").string()));
}

TEST(Database, AppliesTheGivenOptionsAndRefusesUnknownOnes) {
  Database db("", {{"threads", "1"}, {"enable_external_access", "false"}});
  Connection conn(db);
  EXPECT_EQ(QueryText(conn.get(), "SELECT current_setting('threads')"), "1");
  EXPECT_EQ(QueryText(conn.get(), "SELECT current_setting('enable_external_access')"), "false");
  // This setting was not passed in above, so it shows what a database has without being asked.
  EXPECT_EQ(QueryText(conn.get(), "SELECT current_setting('autoload_known_extensions')"), "false");
  EXPECT_THROW(Database("", {{"no_such_option", "1"}}), std::runtime_error);
}

TEST(ChunkText, ReadsTextAndNull) {
  Database db("");
  Connection conn(db);
  Result result;
  Query(conn.get(),
        "SELECT * FROM (VALUES ('a long enough text to leave the inline form'), "
        "(NULL), ('')) t(v)",
        result);
  Chunk chunk(duckdb_fetch_chunk(*result.get()));
  ASSERT_NE(chunk.get(), nullptr);
  ASSERT_EQ(duckdb_data_chunk_get_size(chunk.get()), 3u);
  EXPECT_EQ(ChunkText(chunk.get(), 0, 0), "a long enough text to leave the inline form");
  // NULL and the empty string both read as "", so a caller cannot tell them apart by this text.
  EXPECT_EQ(ChunkText(chunk.get(), 0, 1), "");
  EXPECT_EQ(ChunkText(chunk.get(), 0, 2), "");
}

TEST(ExtractedStatements, OwnsTheSplitAndItsPreparedStatements) {
  Database db("");
  Connection conn(db);
  ExtractedStatements extracted;
  ASSERT_EQ(duckdb_extract_statements(conn.get(), "SELECT 1; SELECT 2", extracted.out()), 2u);
  PreparedStatement second;
  // Statement indexes start at zero, so 1 is "SELECT 2".
  ASSERT_EQ(duckdb_prepare_extracted_statement(conn.get(), extracted.get(), 1, second.out()),
            DuckDBSuccess);
  EXPECT_EQ(duckdb_prepared_statement_type(second.get()), DUCKDB_STATEMENT_TYPE_SELECT);
  PreparedStatement failed;  // destroyed also when preparing fails
  EXPECT_NE(duckdb_prepare(conn.get(), "SELEC 1", failed.out()), DuckDBSuccess);
}

TEST(ScalarTypeName, NamesPlainTypesAndLeavesTheRestToTheCaller) {
  struct Case {
    duckdb_type id;
    // No value means that the type is left for the caller to name.
    std::optional<std::string> name;
  };
  const Case cases[] = {
      {DUCKDB_TYPE_BOOLEAN, "BOOLEAN"},
      {DUCKDB_TYPE_UHUGEINT, "UHUGEINT"},
      {DUCKDB_TYPE_VARCHAR, "VARCHAR"},
      {DUCKDB_TYPE_TIMESTAMP, "TIMESTAMP"},
      {DUCKDB_TYPE_UUID, "UUID"},
      {DUCKDB_TYPE_TIMESTAMP_TZ, std::nullopt},
      {DUCKDB_TYPE_TIMESTAMP_NS, std::nullopt},
  };
  for (const Case& c : cases) {
    LogicalType type(duckdb_create_logical_type(c.id));
    EXPECT_EQ(ScalarTypeName(type.get()), c.name) << c.id;
  }
  // Width and scale are part of a decimal type, so it needs its own constructor call, and both
  // must appear in the name.
  LogicalType decimal(duckdb_create_decimal_type(18, 2));
  EXPECT_EQ(ScalarTypeName(decimal.get()), "DECIMAL(18,2)");
}

}  // namespace
}  // namespace ks::files::duck
