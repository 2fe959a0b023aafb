// The pool's count of changes per table: what grows it (any row change, committed or rolled
// back, also by a cascade) and what leaves it as it was (reads, changes to other tables).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "store/pool.h"
#include "store/sqlite.h"
#include "support/temp_dir.h"

namespace ks::store {
namespace {

// Gives the test a small database in a temporary directory, where deleting a parent row takes its
// child rows along. The setup's own inserts come before the test body, so the counts are compared
// with a reading taken beforehand, not with zero.
class PoolChangesTest : public ::testing::Test {
 protected:
  PoolChangesTest() : pool_(FileUri((dir_ / "db").string()), 2) {
    Pool::Lease conn = pool_.Acquire();
    conn->Exec(
        "CREATE TABLE parent (id INTEGER PRIMARY KEY, name TEXT);"
        "CREATE TABLE child (id INTEGER PRIMARY KEY,"
        " parent_id INTEGER REFERENCES parent(id) ON DELETE CASCADE, v TEXT);"
        "CREATE TABLE other (id INTEGER PRIMARY KEY, v TEXT);"
        "INSERT INTO parent VALUES (1, 'a');"
        "INSERT INTO child VALUES (1, 1, 'x');");
  }

  // Must stay declared before pool_: the pool's path is built from it, and reverse destruction
  // ends the pool before the directory object.
  ks::testing::TempDir dir_;
  Pool pool_;
};

TEST_F(PoolChangesTest, RowChangesGrowTheCountOfTheirTablesOnly) {
  struct Case {
    std::string what;
    std::function<void(Conn&)> run;
    bool child_changes;
    bool other_changes = false;
  };
  // The cases share one database and run in this order, so a case has to leave the parent row with
  // id 1 in place for the inserts after it.
  const std::vector<Case> cases = {
      {"an insert", [](Conn& c) { c.Run("INSERT INTO child (parent_id, v) VALUES (1, 'y')"); },
       true},
      {"an update", [](Conn& c) { c.Run("UPDATE child SET v = 'z' WHERE id = 1"); }, true},
      {"a delete without WHERE",
       [](Conn& c) { c.Exec("INSERT INTO child (parent_id) VALUES (1); DELETE FROM child"); },
       true},
      {"a rolled back insert",
       [](Conn& c) { c.Exec("BEGIN; INSERT INTO child (parent_id, v) VALUES (1, 'r'); ROLLBACK"); },
       true},
      {"a transaction left open (rolled back on return)",
       [](Conn& c) { c.Exec("BEGIN; INSERT INTO child (parent_id, v) VALUES (1, 'o')"); }, true},
      {"a cascade from the parent",
       [](Conn& c) {
         c.Exec(
             "PRAGMA foreign_keys=ON; INSERT INTO child (parent_id) VALUES (1);"
             "DELETE FROM parent WHERE id = 1; INSERT INTO parent VALUES (1, 'a')");
       },
       true},
      {"an update that matches no row",
       [](Conn& c) { c.Run("UPDATE child SET v = 'n' WHERE id = 99"); }, false},
      {"a read", [](Conn& c) { c.QueryInt("SELECT COUNT(*) FROM child"); }, false},
      {"another table's insert", [](Conn& c) { c.Run("INSERT INTO other (v) VALUES ('o')"); },
       false, true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    const uint64_t before = pool_.ChangesTo({"child"});
    const uint64_t other_before = pool_.ChangesTo({"other"});
    {
      Pool::Lease conn = pool_.Acquire();
      test.run(*conn);
      // Counted only once the connection is handed back, after its transaction ended.
      EXPECT_EQ(pool_.ChangesTo({"child"}), before);
    }
    // Tests whether the count moved, not by how much, since a case may change several rows.
    EXPECT_EQ(pool_.ChangesTo({"child"}) != before, test.child_changes);
    EXPECT_EQ(pool_.ChangesTo({"other"}) != other_before, test.other_changes);
    // Several tables give the sum of their counts; no table, or a name the database lacks, gives 0
    // and no error.
    EXPECT_EQ(pool_.ChangesTo({"child", "other"}),
              pool_.ChangesTo({"child"}) + pool_.ChangesTo({"other"}));
  }
  EXPECT_EQ(pool_.ChangesTo({}), 0u);
  EXPECT_EQ(pool_.ChangesTo({"nowhere"}), 0u);
}

}  // namespace
}  // namespace ks::store
