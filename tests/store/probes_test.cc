/*
 * Checks two questions put to a database file by its path: whether its schema version calls for an
 * upgrade, and how many sealed secrets it holds. The tests build files at chosen versions, or with
 * only some of the tables, then add rows with plain SQL and probe the path. A missing file is a
 * normal answer for both probes, false or 0.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "store/store.h"
#include "store/test_db.h"
#include "support/temp_dir.h"

namespace ks::store {
namespace {

namespace fs = std::filesystem;
using testing::MakeDatabaseAt;
using testing::OpenPlain;

TEST(UpgradePending, OnlyVersionsOneToThirteen) {
  ks::testing::TempDir dir;
  EXPECT_FALSE(UpgradePending(dir / "missing.db"));

  OpenPlain(dir / "plain.db").Exec("CREATE TABLE t (x)");
  EXPECT_FALSE(UpgradePending(dir / "plain.db"));  // no schema_version

  struct Case {
    int version;
    bool pending;
  };
  // Both edges are covered: 0 and 14 are not pending, 1 and 13 are.
  for (const Case& c :
       {Case{0, false}, Case{1, true}, Case{7, true}, Case{13, true}, Case{14, false}}) {
    const fs::path db = dir / ("v" + std::to_string(c.version) + ".db");
    MakeDatabaseAt(db, c.version);
    EXPECT_EQ(UpgradePending(db), c.pending) << c.version;
  }
  // A file newer than 14 is made by building version 14 and adding a row for 15; it must not be
  // reported as waiting for an upgrade.
  const fs::path newer = dir / "v15.db";
  MakeDatabaseAt(newer, 14);
  OpenPlain(newer).Run("INSERT INTO schema_version (version) VALUES (15)");
  EXPECT_FALSE(UpgradePending(newer));
}

// A file that is no database must throw, or a caller would take it for one that needs no upgrade.
TEST(UpgradePending, OtherFailuresAreReported) {
  ks::testing::TempDir dir;
  std::ofstream(dir / "junk.db") << std::string(4096, 'x');
  EXPECT_ANY_THROW(UpgradePending(dir / "junk.db"));
}

TEST(SealedSecrets, CountsEverythingSealedWithTheKey) {
  ks::testing::TempDir dir;
  EXPECT_EQ(SealedSecrets(dir / "missing.db"), 0);

  const fs::path db = dir / "app.db";
  MakeDatabaseAt(db, 14);
  EXPECT_EQ(SealedSecrets(db), 0);
  // The other rows must not count: a source with an empty secrets object, a revoked key, a key
  // with no sealed text, a user without a sign-in secret and an ordinary setting.
  OpenPlain(db).Exec(R"sql(
    INSERT INTO sources (name, plugin, secrets, created_at, updated_at) VALUES
      ('a', 'postgres', '{"password":"AQ..."}', 't', 't'),
      ('b', 'files', '{}', 't', 't');
    INSERT INTO api_keys (provider, key_sealed, preview, created_at, revoked_at) VALUES
      ('openai', 'Ag...', 'sk-…', 't', NULL),
      ('openai', 'Ag...', 'sk-…', 't', 't'),
      ('claude', '', 'sk-…', 't', NULL);
    INSERT INTO users (username, password_hash, role, created_at, mfa_secret) VALUES
      ('asha', 'h', 'admin', 't', 'AQ...'),
      ('ravi', 'h', 'user', 't', '');
    INSERT INTO settings (key, value, updated_at) VALUES
      ('activity.signing_key', 'AQ...', 't'),
      ('region', 'IN', 't');
  )sql");
  // one source secret, one live key, one sign-in secret, the signing key
  EXPECT_EQ(SealedSecrets(db), 4);
}

TEST(SealedSecrets, OlderFilesCountWhatTheyHave) {
  ks::testing::TempDir dir;
  const fs::path v1 = dir / "v1.db";  // users without two-step columns
  MakeDatabaseAt(v1, 1);
  OpenPlain(v1).Exec(
      "INSERT INTO sources (name, plugin, secrets, created_at, updated_at) "
      "VALUES ('a', 'postgres', '{\"password\":\"x\"}', 't', 't')");
  EXPECT_EQ(SealedSecrets(v1), 1);

  // Tables and columns that a file lacks add nothing and raise no error. Here one of two rows
  // counts, since '{}' holds no secret.
  const fs::path partial = dir / "partial.db";  // sources only
  OpenPlain(partial).Exec(
      "CREATE TABLE sources (secrets TEXT); INSERT INTO sources VALUES ('{\"p\":\"x\"}'), ('{}')");
  EXPECT_EQ(SealedSecrets(partial), 1);
}

}  // namespace
}  // namespace ks::store
