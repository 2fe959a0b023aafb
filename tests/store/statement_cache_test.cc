// Statements kept by a connection for reuse: same answers as fresh ones, no stale snapshot,
// nested uses of one text, and statements that outlive their connection.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "store/sqlite.h"
#include "support/temp_dir.h"

namespace ks::store {
namespace {

class StatementCacheTest : public ::testing::Test {
 protected:
  StatementCacheTest() {
    writer_.Exec(
        "PRAGMA journal_mode=WAL; CREATE TABLE t (k TEXT PRIMARY KEY, v INTEGER);"
        "INSERT INTO t VALUES ('a', 1), ('b', 2)");
  }

  Conn Open() { return Conn::Open(FileUri((dir_ / "db").string()), Conn::Mode::kReadWriteCreate); }

  static constexpr const char* kByKey = "SELECT v FROM t WHERE k = ?";

  ks::testing::TempDir dir_;
  Conn writer_ = Open();
};

TEST_F(StatementCacheTest, ReusedStatementsTakeNewBindingsAndSeeNewRows) {
  Conn reader = Open();
  EXPECT_EQ(reader.QueryInt(kByKey, "a"), 1);
  EXPECT_EQ(reader.QueryInt(kByKey, "b"), 2);
  EXPECT_EQ(reader.QueryInt(kByKey, "zzz"), std::nullopt);
  // A kept statement is reset when handed back, so it holds no read snapshot open.
  writer_.Run("UPDATE t SET v = 10 WHERE k = 'a'");
  EXPECT_EQ(reader.QueryInt(kByKey, "a"), 10);
  // Bindings are cleared: an unbound parameter reads as NULL, not the last value.
  Stmt unbound = reader.Prepare(kByKey);
  EXPECT_FALSE(unbound.Step());
}

TEST_F(StatementCacheTest, OneTextMayRunNestedAndAfterAFailure) {
  Conn conn = Open();
  Stmt outer = conn.Prepare("SELECT k FROM t ORDER BY k");
  std::string seen;
  while (outer.Step()) {
    seen += outer.Text(0);
    // The same text while the outer one runs gets a statement of its own.
    Stmt inner = conn.Prepare("SELECT k FROM t ORDER BY k");
    ASSERT_TRUE(inner.Step());
    seen += inner.Text(0);
  }
  EXPECT_EQ(seen, "aaba");
  EXPECT_THROW(conn.Run("INSERT INTO t VALUES (?, ?)", "a", 5), SqliteError);
  EXPECT_EQ(conn.Run("INSERT INTO t VALUES (?, ?)", "c", 3), 1);
  EXPECT_EQ(conn.QueryInt(kByKey, "c"), 3);
}

TEST_F(StatementCacheTest, StatementsMayOutliveTheirConnection) {
  std::optional<Stmt> left;
  {
    Conn conn = Open();
    EXPECT_EQ(conn.QueryInt(kByKey, "a"), 1);  // leaves a kept statement behind
    left.emplace(conn.Prepare("SELECT COUNT(*) FROM t"));
    ASSERT_TRUE(left->Step());
    EXPECT_EQ(left->Int(0), 2);
  }
  left.reset();  // finalized, not handed to the closed connection
}

}  // namespace
}  // namespace ks::store
