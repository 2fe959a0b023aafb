/*
 * Checks what Store::Open does to a database file: it applies the missing migrations in order,
 * narrows the rights of files and folders to their owner, and refuses data newer than the program.
 * Many tests first build a file at a chosen version with MakeDatabaseAt, alter it through a plain
 * connection, then open it as a store and inspect the result. The last tests cover the rollback of
 * Write and the copy made by Backup.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <future>
#include <vector>

#include "base/errors.h"
#include "store/migrations.h"
#include "store/store.h"
#include "store/test_db.h"
#include "support/memory_log.h"
#include "support/temp_dir.h"

namespace ks::store {
namespace {

namespace fs = std::filesystem;
using testing::MakeDatabaseAt;
using testing::OpenPlain;
using testing::RecordedVersions;

// Has one entry for each migration. A new migration means extending this list, the literal 14 in
// the tests, and the 15 that stands for the next, still unknown version.
constexpr char kAllVersions[] = "1,2,3,4,5,6,7,8,9,10,11,12,13,14";

mode_t ModeOf(const fs::path& path) {
  struct stat st {};
  // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that returns a
  // value. The zeroed struct makes a failed stat give mode 0.
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 0777;
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(StoreOpen, FreshFolderGetsEveryMigrationOwnerOnly) {
  ks::testing::TempDir dir;
  // Neither "data" nor "nested" exists yet, so Open must create both levels, and the narrow rights
  // must apply to both and not just to the innermost.
  const fs::path db = dir / "data/nested/app.db";
  auto store = Store::Open(db, nullptr);
  EXPECT_EQ(store->SchemaVersion(), 14);
  EXPECT_EQ(store->Path(), db);
  EXPECT_EQ(ModeOf(dir / "data"), 0700u);
  EXPECT_EQ(ModeOf(dir / "data/nested"), 0700u);
  EXPECT_EQ(ModeOf(db), 0600u);
  // Checked while the store is open, because SQLite normally deletes the write-ahead log when the
  // last connection closes.
  EXPECT_EQ(ModeOf(db.string() + "-wal"), 0600u);
  store->Close();
  EXPECT_EQ(RecordedVersions(db), kAllVersions);
}

TEST(StoreOpen, ConnectionsUseWalAndForeignKeys) {
  ks::testing::TempDir dir;
  auto store = Store::Open(dir / "app.db", nullptr);
  // WAL mode is remembered in the database file, but the other three settings belong to a
  // connection and are lost with it, so they have to be set whenever one is opened.
  store->Read([](Conn& conn) {
    EXPECT_EQ(conn.QueryText("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(conn.QueryInt("PRAGMA foreign_keys"), 1);
    EXPECT_EQ(conn.QueryInt("PRAGMA synchronous"), 1);  // NORMAL
    EXPECT_EQ(conn.QueryInt("PRAGMA busy_timeout"), 5000);
  });
}

TEST(StoreOpen, SecondOpenAppliesNothing) {
  ks::testing::TempDir dir;
  const fs::path db = dir / "app.db";
  Store::Open(db, nullptr)->Close();
  auto again = Store::Open(db, nullptr);
  EXPECT_EQ(again->SchemaVersion(), 14);
  again->Close();
  // A migration applied or recorded twice would show as a repeated number in this list.
  EXPECT_EQ(RecordedVersions(db), kAllVersions);
}

TEST(StoreOpen, OlderDatabaseIsUpgradedKeepingRows) {
  ks::testing::TempDir dir;
  const fs::path db = dir / "app.db";
  MakeDatabaseAt(db, 1);
  {
    // The block closes the plain connection before the store opens the same file.
    Conn conn = OpenPlain(db);
    // Fills tables that later migrations extend, so the new columns must get values for rows that
    // already exist. Review item 1 points at a feedback row and item 2 does not, which matters for
    // the reporter check below.
    conn.Exec(R"sql(
      INSERT INTO users (id, username, password_hash, role, created_at) VALUES (1, 'asha', 'h', 'user', 't');
      INSERT INTO sources (id, name, plugin, created_at, updated_at) VALUES (1, 'Sales', 'files', 't', 't');
      INSERT INTO conversations (id, user_id, created_at, updated_at) VALUES (1, 1, 't', 't');
      INSERT INTO questions (id, conversation_id, user_id, text, created_at) VALUES (1, 1, 1, 'q', 't');
      INSERT INTO answers (id, question_id, status, created_at) VALUES (1, 1, 'ok', 't');
      INSERT INTO feedback (id, answer_id, user_id, verdict, created_at) VALUES (1, 1, 1, 'down', 't');
      INSERT INTO review_items (id, feedback_id, answer_id, source_id, created_at) VALUES (1, 1, 1, 1, 't');
      INSERT INTO review_items (id, source_id, created_at) VALUES (2, 1, 't');
      INSERT INTO verified_answers (id, source_id, question, sql, verified_at) VALUES (1, 1, 'q', 's', 't');
      INSERT INTO saved_answers (id, user_id, title, question, created_at) VALUES (1, 1, 't', 'q', 't');
      INSERT INTO shares (id, token_hash, kind, item_id, created_at) VALUES (1, 'h', 'answer', 1, 't');
      INSERT INTO boards (id, name, created_at, updated_at) VALUES (1, 'b', 't', 't');
      INSERT INTO board_tiles (id, board_id, title, kind) VALUES (1, 1, 't', 'number');
    )sql");
  }
  auto store = Store::Open(db, nullptr);
  store->Read([](Conn& conn) {
    // Joining the columns with bars checks several in one query. COALESCE is needed for those that
    // may be NULL, since in SQL one NULL makes the whole joined text NULL.
    EXPECT_EQ(conn.QueryText("SELECT question_norm || '|' || COALESCE(answer_id, 'null') || '|' "
                             "|| params || '|' || expert FROM verified_answers"),
              "|null|[]|0");
    EXPECT_EQ(conn.QueryText("SELECT kind || '|' || note || '|' || published || '|' || expert "
                             "FROM review_items WHERE id = 2"),
              "correction||{}|{}");
    EXPECT_EQ(conn.QueryText("SELECT created_at || '|' || page FROM board_tiles"), "|1");
    EXPECT_EQ(conn.QueryText("SELECT updated_at FROM saved_answers"), "");
    EXPECT_EQ(conn.QueryText("SELECT note || '|' || COALESCE(revoked_at, 'null') FROM shares"),
              "|null");
    EXPECT_EQ(conn.QueryText("SELECT made_in || '|' || audience || '|' || settings FROM boards"),
              "pins||{}");
    // Migration 13 fills the reporter from the feedback that raised each item.
    EXPECT_EQ(conn.QueryInt("SELECT user_id FROM review_items WHERE id = 1"), 1);
    // Item 2 has no feedback to take a user from, so its reporter stays NULL, which QueryInt gives
    // as nullopt.
    EXPECT_EQ(conn.QueryInt("SELECT user_id FROM review_items WHERE id = 2"), std::nullopt);
  });
}

TEST(StoreOpen, DismissalsGetWhatWasSeenWhenUpgradedFrom11) {
  ks::testing::TempDir dir;
  const fs::path db = dir / "app.db";
  MakeDatabaseAt(db, 11);
  // Of the two dismissals, k1 still has its insight and "gone" has none, so the upgrade has
  // nothing to copy for the second and leaves its seen text empty.
  OpenPlain(db).Exec(R"sql(
    INSERT INTO users (id, username, password_hash, role, created_at) VALUES (1, 'asha', 'h', 'user', 't');
    INSERT INTO sources (id, name, plugin, created_at, updated_at) VALUES (1, 'Sales', 'files', 't', 't');
    INSERT INTO insights (source_id, kind, key, title, period, created_at, refreshed_at)
      VALUES (1, 'change', 'k1', 'Revenue fell', 'March 2026', 't', 't');
    INSERT INTO insight_dismissals (user_id, source_id, key, at) VALUES (1, 1, 'k1', 't');
    INSERT INTO insight_dismissals (user_id, source_id, key, at) VALUES (1, 1, 'gone', 't');
  )sql");
  auto store = Store::Open(db, nullptr);
  store->Read([](Conn& conn) {
    // The stored text is the period, a bar and the title, built from the insight as it stands at
    // the time of the upgrade.
    EXPECT_EQ(conn.QueryText("SELECT seen FROM insight_dismissals WHERE key = 'k1'"),
              "March 2026|Revenue fell");
    EXPECT_EQ(conn.QueryText("SELECT seen FROM insight_dismissals WHERE key = 'gone'"), "");
  });
}

TEST(StoreOpen, FailedMigrationLeavesNothingOfItselfAndResumesLater) {
  ks::testing::TempDir dir;
  const fs::path db = dir / "app.db";
  MakeDatabaseAt(db, 2);
  // Migration 3 adds columns first and then creates refresh_state, which is
  // in the way, so it fails half-way.
  OpenPlain(db).Exec("CREATE TABLE refresh_state (x INTEGER)");
  try {
    Store::Open(db, nullptr);
    FAIL() << "opened";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()),
              "upgrading " + db.string() + ": migration 3: table refresh_state already exists");
    // The message has gained the path and the migration number, yet the original SqliteError must
    // still be found, so that callers can tell kinds of failure apart.
    EXPECT_TRUE(Is<SqliteError>(e));
  }
  // Migrations 1 and 2 stay recorded, and 3 is missing, so the next open knows to start again at
  // 3.
  EXPECT_EQ(RecordedVersions(db), "1,2");
  {
    Conn conn = OpenPlain(db);
    // question_norm is one of the columns that migration 3 adds before it fails. That it is
    // missing shows the finished half was rolled back too; had it stayed, adding it again on the
    // next open would fail.
    EXPECT_THROW(conn.Exec("SELECT question_norm FROM verified_answers"), SqliteError);
    conn.Exec("DROP TABLE refresh_state");
  }
  auto store = Store::Open(db, nullptr);
  EXPECT_EQ(store->SchemaVersion(), 14);
}

// A statement that ends the whole transaction itself (here a trigger that
// rolls back; a full disk or I/O error does the same) must still be reported
// as the migration's failure, not as a failed rollback.
TEST(StoreOpen, MigrationThatEndsItsOwnTransactionKeepsItsError) {
  ks::testing::TempDir dir;
  const fs::path db = dir / "app.db";
  MakeDatabaseAt(db, 11);
  // The dismissal row is needed for the failure: the trigger runs for each updated row, and on an
  // empty table the update in migration 12 would not set it off.
  OpenPlain(db).Exec(R"sql(
    INSERT INTO users (id, username, password_hash, role, created_at) VALUES (1, 'asha', 'h', 'user', 't');
    INSERT INTO sources (id, name, plugin, created_at, updated_at) VALUES (1, 'Sales', 'files', 't', 't');
    INSERT INTO insight_dismissals (user_id, source_id, key, at) VALUES (1, 1, 'k1', 't');
    CREATE TRIGGER refuse BEFORE UPDATE ON insight_dismissals
      BEGIN SELECT RAISE(ROLLBACK, 'refused by trigger'); END;
  )sql");
  try {
    Store::Open(db, nullptr);
    FAIL() << "opened";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()),
              "upgrading " + db.string() + ": migration 12: refused by trigger");
  }
  EXPECT_EQ(RecordedVersions(db), "1,2,3,4,5,6,7,8,9,10,11");
}

// An existing file with wider rights is made owner-only before the store
// opens it, so the write-ahead log, which takes the file's rights, never
// holds rows readable by others.
TEST(StoreOpen, ExistingWideFileIsOwnerOnlyBeforeItsLogIsMade) {
  ks::testing::TempDir dir;
  const fs::path db = dir / "app.db";
  MakeDatabaseAt(db, 14);
  ASSERT_EQ(::chmod(db.c_str(), 0644), 0);
  auto store = Store::Open(db, nullptr);
  // A write makes sure the log has been created, so there is a file whose rights can be checked.
  store->SetSetting("region", "eu", "system");
  ASSERT_TRUE(fs::exists(fs::path(db.string() + "-wal")));
  EXPECT_EQ(ModeOf(fs::path(db.string() + "-wal")), 0600u);
  EXPECT_EQ(ModeOf(fs::path(db.string() + "-shm")), 0600u);
  EXPECT_EQ(ModeOf(db), 0600u);
}

// Rights left wide by an earlier run, a restore or a hand are narrowed on open: the folder to
// the owner, the file and the journal files that will hold password hashes to owner read and
// write; and the log says which.
TEST(StoreOpen, ExistingWideFolderAndJournalsAreNarrowedAndLogged) {
  ks::testing::TempDir dir;
  const fs::path data = dir / "data";
  const fs::path db = data / "app.db";
  Store::Open(db, nullptr)->Close();
  const fs::path wal = db.string() + "-wal";
  const fs::path shm = db.string() + "-shm";
  // Closing the store normally removes both journal files, so empty ones are made by hand to play
  // the part of leftovers. Opening the stream is enough to create the file.
  std::ofstream(wal).flush();
  std::ofstream(shm).flush();
  const struct {
    fs::path path;
    mode_t wide;
    // The folder keeps the execute bit (0700), which its owner needs to reach the files in it; the
    // files get 0600.
    mode_t want;
  } cases[] = {{data, 0755, 0700}, {db, 0644, 0600}, {wal, 0644, 0600}, {shm, 0664, 0600}};
  for (const auto& c : cases) ASSERT_EQ(::chmod(c.path.c_str(), c.wide), 0) << c.path;

  ks::testing::MemoryLog log;
  auto store = Store::Open(db, nullptr, OpenOptions{.log = log.logger()});
  store->SetSetting("region", "eu", "system");
  for (const auto& c : cases) {
    EXPECT_EQ(ModeOf(c.path), c.want) << c.path;
    // The path is looked for with its JSON key and quotes, so the entry for app.db is not
    // satisfied by the longer names of its journals.
    EXPECT_NE(log.text().find("\"path\":\"" + c.path.string() + "\""), std::string::npos) << c.path;
  }
  // Nothing to narrow the next time: nothing logged.
  store->Close();
  ks::testing::MemoryLog again;
  Store::Open(db, nullptr, OpenOptions{.log = again.logger()})->Close();
  EXPECT_EQ(again.text(), "");
}

// Two processes starting on a fresh data folder at once: each migration is
// applied once, by whichever gets the write lock first, and both open.
TEST(StoreOpen, ConcurrentOpensOfAFreshFileBothSucceed) {
  ks::testing::TempDir dir;
  const fs::path db = dir / "data" / "app.db";
  constexpr int kOpeners = 4;
  std::vector<std::future<int>> openers;
  for (int i = 0; i < kOpeners; ++i) {
    // launch::async forces a thread for each opener. With the default policy the calls could be
    // put off until get() and run one after another, which would test nothing.
    openers.push_back(
        std::async(std::launch::async, [&] { return Store::Open(db, nullptr)->SchemaVersion(); }));
  }
  // get() also rethrows what an opener threw, so an open that failed on a lock would fail the test
  // here.
  for (auto& opener : openers) EXPECT_EQ(opener.get(), 14);
  EXPECT_EQ(RecordedVersions(db), kAllVersions);
}

TEST(StoreOpen, NewerDatabaseIsRefusedUntouched) {
  struct Case {
    std::string name;
    std::vector<std::string> backups;  // entries of the backups folder
    std::string message;               // with $DIR for the data folder
  };
  // A copy counts if its name contains "before-upgrade". In the second case v3.2 comes after v3.1
  // and is chosen, while zz-nightly, though last by name, is passed over. With no such copy the
  // message falls back to general advice.
  const std::vector<Case> cases = {
      {"no copy",
       {"nightly-2026-01-01", "README"},
       "the database is version 15, newer than this program (14): run the newer version or "
       "restore a backup"},
      {"two copies, the last by name wins",
       {"v3.1-before-upgrade-20260101", "v3.2-before-upgrade-20260301", "zz-nightly"},
       "this data was upgraded by a newer version (data version 15, this program 14). Run the "
       "newer version, or go back to the data as it was before that upgrade: ksx restore "
       "\"$DIR/backups/v3.2-before-upgrade-20260301\" (Administration Guide, Backups)"},
  };
  for (const Case& c : cases) {
    ks::testing::TempDir dir;
    const fs::path db = dir / "app.db";
    MakeDatabaseAt(db, 14);
    // One extra row in schema_version is enough to make the file look newer; the tables themselves
    // are those of version 14.
    OpenPlain(db).Run("INSERT INTO schema_version (version) VALUES (15)");
    fs::create_directory(dir / "backups");
    for (const std::string& name : c.backups) fs::create_directory(dir / "backups" / name);
    const std::string before = ReadBytes(db);

    std::string expected = c.message;
    // The temporary folder is not known until the test runs, so the real path is put in place of
    // the marker here.
    if (auto at = expected.find("$DIR"); at != std::string::npos) {
      expected.replace(at, 4, dir.path().string());
    }
    try {
      Store::Open(db, nullptr, {.executable = "ksx"});
      ADD_FAILURE() << c.name << ": opened";
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()), "upgrading " + db.string() + ": " + expected) << c.name;
      EXPECT_TRUE(Is<NewerDataError>(e));
    }
    // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both whole database files on a
    // mismatch.
    EXPECT_TRUE(ReadBytes(db) == before) << c.name << ": the file changed";
    EXPECT_EQ(RecordedVersions(db), std::string(kAllVersions) + ",15");
  }
}

TEST(StoreOpen, NewerDataMessageQuotesThePath) {
  ks::testing::TempDir dir;
  const fs::path db = dir / "app.db";
  MakeDatabaseAt(db, 14);
  OpenPlain(db).Run("INSERT INTO schema_version (version) VALUES (20)");
  // The folder name contains a double quote. The message puts the path in quotes, so the inner one
  // needs a backslash, or the command shown would end too early when pasted into a shell.
  fs::create_directories(dir / "backups" / "a\"b-before-upgrade-1");
  try {
    Store::Open(db, nullptr);
    FAIL();
  } catch (const std::exception& e) {
    ASSERT_TRUE(Is<NewerDataError>(e));
    EXPECT_NE(std::string(e.what()).find("/backups/a\\\"b-before-upgrade-1\" (Administration"),
              std::string::npos)
        << e.what();
  }
}

TEST(StoreOpen, PathWithUriCharactersNamesItsOwnFile) {
  ks::testing::TempDir dir;
  // In an SQLite URI "?" starts the parameters, "#" the fragment, and "%20" means a space. Unless
  // these are escaped, the store would open a file with a different name, which the exists() check
  // would catch.
  for (const fs::path& db : {dir / "odd?name#1%20.db",
                             // a leading "//" is still this machine's root, not a host
                             fs::path("/" + (dir / "doubled.db").string())}) {
    Store::Open(db, nullptr)->Close();
    EXPECT_TRUE(fs::exists(db)) << db;
    EXPECT_EQ(RecordedVersions(db), kAllVersions) << db;
    EXPECT_EQ(SealedSecrets(db), 0) << db;
  }
}

TEST(StoreWrite, RollsBackWhenTheFunctionThrows) {
  ks::testing::TempDir dir;
  auto store = Store::Open(dir / "app.db", nullptr);
  EXPECT_THROW(store->Write([](Conn& conn) {
    conn.Run("INSERT INTO groups (name, created_at) VALUES ('a', 't')");
    throw std::runtime_error("changed my mind");
  }),
               std::runtime_error);
  // A second write after the failed one shows that the store is still usable, and that Write hands
  // back what the function returns.
  const int64_t id = store->Write([](Conn& conn) {
    conn.Run("INSERT INTO groups (name, created_at) VALUES ('b', 't')");
    return conn.LastInsertId();
  });
  store->Read([&](Conn& conn) {
    // One row, not two: the insert of 'a' went with the exception.
    EXPECT_EQ(conn.QueryInt("SELECT COUNT(*) FROM groups"), 1);
    EXPECT_EQ(conn.QueryText("SELECT name FROM groups WHERE id = ?", id), "b");
  });
}

TEST(StoreBackup, CopiesAndRefusesAnExistingTarget) {
  ks::testing::TempDir dir;
  auto store = Store::Open(dir / "data/app.db", nullptr);
  store->SetSetting("region", "IN", "system");

  const fs::path copy = dir / "copy.db";
  // Taken while the store is open. The setting just written may still be in the write-ahead log,
  // so the copy must include more than the main file alone holds.
  store->Backup(copy);
  // The copy holds password hashes and sealed secrets: owner-only, whatever the umask.
  EXPECT_EQ(fs::status(copy).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  auto restored = Store::Open(copy, nullptr);
  EXPECT_EQ(restored->SchemaVersion(), 14);
  EXPECT_EQ(restored->Setting("region", ""), "IN");

  std::ofstream(dir / "taken") << "keep me";
  try {
    store->Backup(dir / "taken");
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()), (dir / "taken").string() + " already exists");
  }
  // The target is refused even though it is not a database, and its content must not be touched
  // before the check.
  EXPECT_EQ(ReadBytes(dir / "taken"), "keep me");

  // A failed copy leaves nothing behind.
  EXPECT_ANY_THROW(store->Backup(dir / "no-such-folder" / "copy.db"));
  // Unlike Store::Open, Backup does not create missing folders: it fails and leaves the path as it
  // was.
  EXPECT_FALSE(fs::exists(dir / "no-such-folder"));
}

}  // namespace
}  // namespace ks::store
