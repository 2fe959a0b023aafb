/*
 * Checks the database schema in two ways. One test compares a text dump of a new store with a
 * golden file, so a change to a table, index or trigger shows up as a difference. The others fill
 * a store with linked rows and try the rules themselves: which rows are refused, what a delete
 * takes along or empties, whether ids return, and what the generated columns read. Those tests go
 * through the fixture's Exec and Int, which run plain SQL on the store.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "store/store.h"
#include "support/temp_dir.h"

namespace ks::store {
namespace {

namespace fs = std::filesystem;

// KS_FIXTURES_DIR comes from the build. The golden test reads this file and, when asked to update,
// also writes it.
const fs::path kGolden = fs::path(KS_FIXTURES_DIR) / "store/schema.golden";

// Every schema object with its SQL, and every table's columns in order as
// SQLite reads them (name, type, not null, default, key position, hidden =
// 2 for a virtual generated column), in a stable order.
std::string DumpSchema(Store& store) {
  return store.Read([](Conn& conn) {
    std::string out;
    // Sorting by table first keeps a table next to its indexes and triggers, and the order does
    // not depend on when they were created. Indexes that SQLite makes itself have NULL as their
    // SQL, which COALESCE turns into an empty text that the loop skips.
    Stmt stmt = conn.Prepare(
        "SELECT type, name, tbl_name, COALESCE(sql, '') FROM sqlite_master "
        "ORDER BY tbl_name, type DESC, name");
    while (stmt.Step()) {
      out += stmt.Text(0) + " " + stmt.Text(1) + " on " + stmt.Text(2) + "\n";
      if (!stmt.Text(3).empty()) out += stmt.Text(3) + "\n";
      if (stmt.Text(0) == "table") {
        // table_xinfo also lists generated columns, which plain table_info leaves out. The name is
        // bound as a parameter, so it needs no quoting.
        Stmt columns = conn.Prepare(
            "SELECT name, type, \"notnull\", COALESCE(dflt_value, '-'), pk, hidden "
            "FROM pragma_table_xinfo(?) ORDER BY cid");
        columns.Bind(1, stmt.Text(1));
        while (columns.Step()) {
          out += "  | " + columns.Text(0) + " | " + columns.Text(1) + " | " + columns.Text(2) +
                 " | " + columns.Text(3) + " | " + columns.Text(4) + " | " + columns.Text(5) + "\n";
        }
      }
      out += "\n";
    }
    return out;
  });
}

TEST(Schema, EqualsTheGoldenDump) {
  ks::testing::TempDir dir;
  auto store = Store::Open(dir / "app.db", nullptr);
  const std::string dump = DumpSchema(*store);
  // Setting the variable to any value, even an empty one, rewrites the file first, so the
  // comparison below then reads back what was just written.
  if (std::getenv("KS_UPDATE_GOLDEN") != nullptr) {
    // The temporary stream is closed at the end of this statement, so the dump is on disk before
    // the file is opened for reading.
    std::ofstream(kGolden) << dump;
  }
  std::ifstream in(kGolden);
  ASSERT_TRUE(in) << "missing " << kGolden;
  std::stringstream golden;
  golden << in.rdbuf();
  EXPECT_EQ(dump, golden.str()) << "rerun with KS_UPDATE_GOLDEN=1 after a deliberate change";
}

// Starts each test with a small web of rows under fixed ids. User 2 owns most of it, so deleting
// that user reaches many tables. Question 1 belongs to a conversation and question 2 to none, and
// user 1 has saved an answer to question 2, which user 2 asked. The delete tests rely on these
// links for their expected numbers.
class SchemaRules : public ::testing::Test {
 protected:
  void SetUp() override {
    store_ = Store::Open(dir_ / "app.db", nullptr);
    Exec(R"sql(
      INSERT INTO users (id, username, password_hash, role, created_at) VALUES
        (1, 'Asha', 'h', 'admin', 't'), (2, 'ravi', 'h', 'user', 't');
      INSERT INTO groups (id, name, created_at) VALUES (1, 'Sales', 't');
      INSERT INTO group_members (group_id, user_id) VALUES (1, 2);
      INSERT INTO sessions (token_hash, user_id, created_at, expires_at, last_seen_at)
        VALUES ('s', 2, 't', 't', 't');
      INSERT INTO sources (id, name, plugin, created_by, created_at, updated_at)
        VALUES (1, 'Sales', 'files', 2, 't', 't');
      INSERT INTO source_groups (source_id, group_id) VALUES (1, 1);
      INSERT INTO dictionary (id, source_id, table_ref, column_name, draft_by, updated_at)
        VALUES (1, 1, 'main.orders', '', 2, 't'), (2, 1, 'main.orders', 'amount', 2, 't');
      INSERT INTO measures (source_id, name, expression, created_by, created_at, updated_at)
        VALUES (1, 'Revenue', 'sum(a)', 2, 't', 't'), (1, 'revenue', 'sum(b)', 2, 't', 't');
      INSERT INTO conversations (id, user_id, created_at, updated_at) VALUES (1, 2, 't', 't');
      INSERT INTO questions (id, conversation_id, user_id, source_id, text, created_at)
        VALUES (1, 1, 2, 1, 'q', 't'), (2, NULL, 2, 1, 'loose', 't');
      INSERT INTO answers (id, question_id, source_id, status, created_at)
        VALUES (1, 1, 1, 'ok', 't'), (2, 2, 1, 'ok', 't');
      INSERT INTO saved_answers (id, user_id, answer_id, source_id, title, question, created_at)
        VALUES (1, 1, 2, 1, 't', 'q', 't');
      INSERT INTO exec_briefs (id, owner_id, title, created_at, updated_at) VALUES (1, 2, 'b', 't', 't');
      INSERT INTO exec_brief_findings (brief_id, source_id) VALUES (1, 1);
      INSERT INTO activity (id, at, user_id, username, kind, hash) VALUES (1, 't', 2, 'ravi', 'view', 'h');
    )sql");
  }

  // An SqliteError from the statement passes through to the caller; RefusedRows depends on that.
  void Exec(std::string_view sql) {
    store_->Read([&](Conn& conn) { conn.Exec(sql); });
  }
  // A NULL result comes back as nullopt, which the delete tests use to tell an emptied reference
  // from a number.
  std::optional<int64_t> Int(std::string_view sql) {
    return store_->Read([&](Conn& conn) { return conn.QueryInt(sql); });
  }

  // Declared before store_ so that the store is destroyed first and its directory afterwards.
  ks::testing::TempDir dir_;
  std::unique_ptr<Store> store_;
};

TEST_F(SchemaRules, RefusedRows) {
  struct Case {
    std::string_view sql;
    std::string_view error_part;
  };
  // The error must name the kind of constraint, so a row refused for another reason does not pass.
  // Names of users, groups and sources clash regardless of case: 'asha' meets the 'Asha' of the
  // setup. The two shares differ in kind and item but repeat one token hash. The session names
  // user 99, who does not exist; SQLite enforces such references only where foreign keys are
  // switched on.
  for (const Case& c : {
           Case{"INSERT INTO users (username, password_hash, role, created_at) "
                "VALUES ('asha', 'h', 'user', 't')",
                "UNIQUE"},
           Case{"INSERT INTO groups (name, created_at) VALUES ('SALES', 't')", "UNIQUE"},
           Case{"INSERT INTO sources (name, plugin, created_at, updated_at) "
                "VALUES ('sales', 'files', 't', 't')",
                "UNIQUE"},
           Case{"INSERT INTO users (username, password_hash, role, created_at) "
                "VALUES ('x', 'h', 'root', 't')",
                "CHECK"},
           Case{"INSERT INTO sources (name, plugin, status, created_at, updated_at) "
                "VALUES ('x', 'files', 'broken', 't', 't')",
                "CHECK"},
           Case{"INSERT INTO dictionary (source_id, table_ref, column_name, updated_at) "
                "VALUES (1, 'main.orders', 'amount', 't')",
                "UNIQUE"},
           Case{"INSERT INTO answers (question_id, created_at) VALUES (1, 't')", "NOT NULL"},
           Case{"INSERT INTO feedback (answer_id, created_at) VALUES (1, 't')", "NOT NULL"},
           Case{"INSERT INTO shares (token_hash, kind, item_id, created_at) VALUES ('x', 'answer', "
                "1, 't'),"
                " ('x', 'board', 2, 't')",
                "UNIQUE"},
           Case{"INSERT INTO sessions (token_hash, user_id, created_at, expires_at, last_seen_at) "
                "VALUES ('t', 99, 't', 't', 't')",
                "FOREIGN KEY"},
       }) {
    try {
      Exec(c.sql);
      // Records the failure and goes on, so the remaining cases still run.
      ADD_FAILURE() << "accepted: " << c.sql;
    } catch (const SqliteError& e) {
      EXPECT_NE(std::string(e.what()).find(c.error_part), std::string::npos)
          << c.sql << " -> " << e.what();
    }
  }
  EXPECT_EQ(Int("SELECT COUNT(*) FROM measures"), 2);  // names differing in case may both exist
}

// What belongs to the user goes, while shared things stay and lose the reference. Question 1
// disappears with its conversation; question 2 remains with an empty user_id. The brief takes its
// finding along, a cascade of two steps. The activity row loses the id but keeps the name 'ravi'
// as text.
TEST_F(SchemaRules, DeletingAUserCascadesOrEmptiesReferences) {
  Exec("DELETE FROM users WHERE id = 2");
  struct Case {
    std::string_view sql;
    std::optional<int64_t> want;
  };
  for (const Case& c : {
           Case{"SELECT COUNT(*) FROM sessions", 0},
           Case{"SELECT COUNT(*) FROM group_members", 0},
           Case{"SELECT COUNT(*) FROM conversations", 0},
           Case{"SELECT COUNT(*) FROM questions", 1},  // the loose question stays
           Case{"SELECT user_id FROM questions", std::nullopt},
           Case{"SELECT COUNT(*) FROM exec_briefs", 0},
           Case{"SELECT COUNT(*) FROM exec_brief_findings", 0},
           Case{"SELECT created_by FROM sources", std::nullopt},
           Case{"SELECT COUNT(*) FROM dictionary WHERE draft_by IS NOT NULL", 0},
           Case{"SELECT COUNT(*) FROM measures WHERE created_by IS NOT NULL", 0},
           Case{"SELECT user_id FROM activity", std::nullopt},
           Case{"SELECT COUNT(*) FROM activity WHERE username = 'ravi'", 1},
       }) {
    EXPECT_EQ(Int(c.sql), c.want) << c.sql;
  }
}

// Settings made for the source go with it, and so does the saved answer, although it belongs to a
// user who remains. The two questions, their answers and the brief's finding are history that
// stays, with source_id set to NULL.
TEST_F(SchemaRules, DeletingASourceCascadesOrEmptiesReferences) {
  Exec("DELETE FROM sources WHERE id = 1");
  struct Case {
    std::string_view sql;
    std::optional<int64_t> want;
  };
  for (const Case& c : {
           Case{"SELECT COUNT(*) FROM source_groups", 0},
           Case{"SELECT COUNT(*) FROM dictionary", 0},
           Case{"SELECT COUNT(*) FROM measures", 0},
           Case{"SELECT COUNT(*) FROM saved_answers", 0},
           Case{"SELECT COUNT(*) FROM questions WHERE source_id IS NULL", 2},
           Case{"SELECT COUNT(*) FROM answers WHERE source_id IS NULL", 2},
           Case{"SELECT COUNT(*) FROM exec_brief_findings WHERE source_id IS NULL", 1},
       }) {
    EXPECT_EQ(Int(c.sql), c.want) << c.sql;
  }
}

TEST_F(SchemaRules, DeletedNewestIdsAreNeverHandedOutAgain) {
  // The order matters: deleting user 2 also removes the conversation with question 1, which the
  // answers round inserts into, and deleting the source removes the saved answer. Either one done
  // earlier would leave a later round without the rows it needs.
  for (std::string_view table : {"answers", "saved_answers", "exec_briefs", "users", "sources"}) {
    const int64_t newest = *Int("SELECT MAX(id) FROM " + std::string(table));
    Exec("DELETE FROM " + std::string(table) + " WHERE id = " + std::to_string(newest));
    int64_t next = 0;
    if (table == "answers") {
      Exec("INSERT INTO answers (question_id, status, created_at) VALUES (1, 'ok', 't')");
    } else if (table == "saved_answers") {
      Exec(
          "INSERT INTO saved_answers (user_id, title, question, created_at) VALUES (1, 't', 'q', "
          "'t')");
    } else if (table == "exec_briefs") {
      Exec(
          "INSERT INTO exec_briefs (owner_id, title, created_at, updated_at) VALUES (1, 'b', 't', "
          "'t')");
    } else if (table == "users") {
      Exec(
          "INSERT INTO users (username, password_hash, role, created_at) VALUES ('new', 'h', "
          "'user', 't')");
    } else {
      Exec(
          "INSERT INTO sources (name, plugin, created_at, updated_at) VALUES ('n', 'files', 't', "
          "'t')");
    }
    next = *Int("SELECT MAX(id) FROM " + std::string(table));
    // A plain integer key would take the highest remaining id plus one, so after deleting user 2
    // the next user would be 2 again. Here it must be higher than any id used before.
    EXPECT_GT(next, newest) << table;
  }
  // The rule holds for an emptied table too: with no row left, the next board still gets 2 and not
  // 1. The same is tried for shares below.
  Exec("INSERT INTO boards (name, created_at, updated_at) VALUES ('b', 't', 't')");
  Exec("DELETE FROM boards");
  Exec("INSERT INTO boards (name, created_at, updated_at) VALUES ('c', 't', 't')");
  EXPECT_EQ(Int("SELECT id FROM boards"), 2);
  Exec("INSERT INTO shares (token_hash, kind, item_id, created_at) VALUES ('a', 'board', 2, 't')");
  Exec("DELETE FROM shares");
  Exec("INSERT INTO shares (token_hash, kind, item_id, created_at) VALUES ('b', 'board', 2, 't')");
  EXPECT_EQ(Int("SELECT id FROM shares"), 2);
}

TEST_F(SchemaRules, SavedViewRefIsUniqueOnlyWhilePublished) {
  Exec(
      "INSERT INTO saved_views (source_id, name, ref, sql, created_at) VALUES (1, 'a', 'v', 's', "
      "'t')");
  EXPECT_THROW(Exec("INSERT INTO saved_views (source_id, name, ref, sql, created_at) "
                    "VALUES (1, 'b', 'v', 's', 't')"),
               SqliteError);
  // The setup adds no saved views, so this retires the one just inserted. That frees the reference
  // 'v' for the next insert, and both rows remain.
  Exec("UPDATE saved_views SET status = 'retired'");
  Exec(
      "INSERT INTO saved_views (source_id, name, ref, sql, created_at) VALUES (1, 'b', 'v', 's', "
      "'t')");
  EXPECT_EQ(Int("SELECT COUNT(*) FROM saved_views"), 2);
}

// The generated columns are computed from the JSON in detail. A missing key gives NULL in the
// first four columns and 0 in the rest. Lists turn into numbers: two entries in ai_calls give
// ai_calls_n 2, and values_found is 1 for a list with an entry and 0 for an empty one. In the last
// case values_checked is 1 although result_values_checked is false, so the column must not be read
// as that flag's value.
TEST_F(SchemaRules, ActivityGeneratedColumnsReadTheDetail) {
  struct Case {
    std::string_view detail;
    std::string_view want;  // answered_by|q_status|answer_id|q_source_id|ai_calls_n|sent_bytes|
                            // sent_to_cloud|values_checked|values_found
  };
  for (const Case& c : {
           Case{"{}", "null|null|null|null|0|0|0|0|0"},
           Case{R"({"answered_by":"reader","status":"ok","answer_id":7,"source_id":3,)"
                R"("ai_calls":[1,2],"sent_bytes":120,"sent_to_cloud":1,)"
                R"("result_values_checked":true,"result_values_in_request":["x"]})",
                "reader|ok|7|3|2|120|1|1|1"},
           Case{R"({"result_values_checked":false,"result_values_in_request":[]})",
                "null|null|null|null|0|0|0|1|0"},
       }) {
    // Leaves the new row as the only one, so the query below can do without a WHERE.
    Exec("DELETE FROM activity");
    store_->Read([&](Conn& conn) {
      conn.Run("INSERT INTO activity (at, kind, detail, hash) VALUES ('t', 'question', ?, 'h')",
               c.detail);
      // In SQL, joining NULL to a text makes the whole result NULL, so the columns that may be
      // empty are wrapped in COALESCE.
      EXPECT_EQ(conn.QueryText(
                    "SELECT COALESCE(answered_by, 'null') || '|' || COALESCE(q_status, 'null') "
                    "|| '|' || COALESCE(answer_id, 'null') || '|' || COALESCE(q_source_id, 'null') "
                    "|| '|' || ai_calls_n || '|' || sent_bytes || '|' || sent_to_cloud || '|' || "
                    "values_checked || '|' || values_found FROM activity"),
                c.want)
          << c.detail;
    });
  }
}

}  // namespace
}  // namespace ks::store
