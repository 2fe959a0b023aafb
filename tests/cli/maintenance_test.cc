// reset-admin, restore and the package commands of a development build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "auth/first_admin.h"
#include "backup/lock.h"
#include "backup/restore.h"
#include "backup/stopped.h"
#include "cli/cli_fixture.h"
#include "cli/dispatch.h"
#include "cli/reset_admin_cmd.h"
#include "cli/restore_cmd.h"
#include "store/mfa.h"
#include "store/store.h"
#include "store/users.h"
#include "support/error_text.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "vault/vault.h"

namespace ks::cli {
namespace {

namespace fs = std::filesystem;
using ks::testing::ErrorOf;
using ks::testing::ScopedEnv;
using ks::testing::Tree;

// A stopped data folder whose app.db holds the first administrator.
class DataFolderTest : public ::testing::Test {
 protected:
  // Only a path: nothing here creates the folder, so a test that needs it to exist but be empty
  // has to make it itself.
  fs::path data() const { return tmp_ / "data"; }
  // Builds the folder with the same calls a test later uses to reopen it. The store is handed the
  // address of the vault, so the vault is declared first and outlives it.
  void MakeData(bool with_sealed_secret = false) {
    const vault::Vault vault = vault::Open(data() / "vault.key");
    std::unique_ptr<store::Store> store = store::Store::Open(data() / "app.db", &vault);
    auth::Bootstrap(*store, false, data() / "initial-admin-password.txt");
    if (with_sealed_secret) {
      // Leaves exactly one sealed value, the count that the missing-key test expects in its
      // message.
      store::StartMfa(*store, store::UserByName(*store, "admin").id, "JBSWY3DPEHPK3PXP");
    }
    // Closed before returning, so the command under test opens a database that the fixture no
    // longer holds open.
    store->Close();
  }
  // The user name and password that reset-admin printed.
  std::pair<std::string, std::string> Printed(const std::string& out) const {
    // regex_match needs the whole output to fit, so an extra line or a missing final newline fails
    // too. The groups are the folder, the user name and the password.
    const std::regex line(
        "^Data: (.*)\nNew password for \"(.*)\": (\\S+) \\(must be changed at "
        "next sign-in; the account is switched on\\)\n$");
    std::smatch m;
    EXPECT_TRUE(std::regex_match(out, m, line)) << out;
    // A full match gives four entries: the whole text and three groups. On a mismatch the EXPECT
    // above has already failed the test without stopping it, and the empty pair keeps the code
    // from reading groups that are not there.
    if (m.size() != 4) return {};
    EXPECT_EQ(m[1].str(), data().string());
    return {m[2].str(), m[3].str()};
  }

  ks::testing::TempDir tmp_;
  ScopedEnv no_new_key_{"KS_ALLOW_NEW_VAULT_KEY", nullptr};
};

// Signs in with the password read from the output, through a freshly opened store, so a password
// that was printed but never saved would fail here.
TEST_F(DataFolderTest, ResetAdminPrintsAPasswordThatSignsIn) {
  MakeData();
  std::ostringstream out;
  RunResetAdmin(data(), out);
  const auto [user, password] = Printed(out.str());
  EXPECT_EQ(user, "admin");
  const vault::Vault vault = vault::Open(data() / "vault.key");
  std::unique_ptr<store::Store> store = store::Store::Open(data() / "app.db", &vault);
  const store::User signed_in = store::Authenticate(*store, "admin", password);
  EXPECT_TRUE(signed_in.must_change_password);
  store->Close();
}

TEST_F(DataFolderTest, ResetAdminWithoutDataCreatesNothing) {
  fs::create_directories(data());
  EXPECT_EQ(ErrorOf([&] {
              std::ostringstream out;
              RunResetAdmin(data(), out);
            }),
            "no Kestrane data in " + data().string() +
                " (set KS_DATA_DIR, or -config for a server's settings file)");
  // The refusal has to come before any key or database is created; otherwise a mistyped folder
  // would end up looking like a real one.
  EXPECT_TRUE(fs::is_empty(data()));
}

TEST_F(DataFolderTest, ResetAdminRefusesAMissingKeyWhileSecretsAreSealed) {
  MakeData(/*with_sealed_secret=*/true);
  fs::remove(data() / "vault.key");
  // Counting the sealed values reads the database, which leaves SQLite's journal files of a
  // WAL database behind; they hold no data of ours.
  const auto data_files = [this] {
    auto tree = Tree(data());
    tree.erase("app.db-shm");
    tree.erase("app.db-wal");
    return tree;
  };
  // Taken after the key was removed, so equal trees at the end show that the refusal neither made
  // a new key nor left other files behind.
  const auto before = data_files();
  const std::string error = ErrorOf([&] {
    std::ostringstream out;
    RunResetAdmin(data(), out);
  });
  EXPECT_NE(error.find("the vault key is missing, but the database holds 1 secret(s)"),
            std::string::npos)
      << error;
  EXPECT_FALSE(fs::exists(data() / "vault.key"));
  EXPECT_EQ(data_files(), before);
}

// Counterpart of the test above: the key is missing here too, but no sealed value depends on it,
// so a new one loses nothing.
TEST_F(DataFolderTest, ResetAdminMakesANewKeyWhenNothingIsSealed) {
  MakeData();
  fs::remove(data() / "vault.key");
  std::ostringstream out;
  RunResetAdmin(data(), out);
  EXPECT_EQ(Printed(out.str()).first, "admin");
  EXPECT_TRUE(fs::exists(data() / "vault.key"));
}

TEST_F(DataFolderTest, ResetAdminFindsTheDataFolderOfTheSettingsFile) {
  MakeData();
  const fs::path config = tmp_ / "server.env";
  std::ofstream(config) << "KS_DATA_DIR=" << data().string() << "\n";
  // With the variable out of the way, the folder can only come from the settings file.
  ScopedEnv no_dir("KS_DATA_DIR", nullptr);
  RecordingConsole console;
  ASSERT_EQ(cli::Run({"reset-admin", "-config", config.string()}, console), 0) << console.err.str();
  EXPECT_EQ(Printed(console.out.str()).first, "admin");
}

TEST_F(DataFolderTest, RestoreResolvesABareNameUnderBackups) {
  MakeData();
  settings::Settings cfg;
  cfg.data_dir = data().string();
  cfg.backup_keep = 5;
  const backup::Info made = backup::BackUpStopped(Context(), cfg, "3.0.0", "manual", "");

  EXPECT_EQ(ResolveBackup(made.name, data()), data() / "backups" / made.name);
  // A full path elsewhere is used as given (links resolved).
  EXPECT_EQ(ResolveBackup(made.path, tmp_ / "elsewhere"), fs::canonical(made.path));
  // A name that matches nothing comes back unchanged instead of throwing, so a later step has to
  // report it.
  EXPECT_EQ(ResolveBackup("no-such-backup", data()), fs::path("no-such-backup"));

  std::ostringstream out;
  RunRestore(made.name, data(), out);
  const std::string text = out.str();
  // rfind from position 0 can only match at the start, so this is a prefix test. The name of the
  // folder holding the old data lies between this prefix and the ending checked below, and is left
  // open.
  EXPECT_EQ(text.rfind("Restored " + (data() / "backups" / made.name).string() + " into " +
                           data().string() + ".\nWhat the data folder held before is in ",
                       0),
            0u)
      << text;
  EXPECT_TRUE(text.ends_with(" (delete it once all is well).\nStart Kestrane again.\n")) << text;
}

TEST_F(DataFolderTest, RestoreIsRefusedWhileAProgramRunsOnTheFolder) {
  MakeData();
  settings::Settings cfg;
  cfg.data_dir = data().string();
  cfg.backup_keep = 5;
  const backup::Info made = backup::BackUpStopped(Context(), cfg, "3.0.0", "manual", "");
  // The lock is taken after the backup is made and before the tree is recorded, so whatever
  // locking leaves in the folder is in both trees. It stays held until the test ends.
  const auto held = backup::LockDataFolder(data());
  ASSERT_TRUE(held.has_value());
  const auto before = Tree(data());
  std::ostringstream out;
  EXPECT_THROW(RunRestore(made.name, data(), out), backup::InUseError);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(Tree(data()), before);
}

TEST(MaintenanceCommands, UsageAndDevelopmentBuildAnswers) {
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string out;
    std::string err;
  };
  // Each row gives the exit code and the exact text of both streams; errors go to the second one,
  // prefixed with the command's name. The word count is checked before the key: "verify a b" gets
  // the usage line even though this build has no key. Without a key, verify explains and returns
  // 0, while verify-package returns 1, so a script relying on it cannot take an unchecked package
  // for a good one.
  const Case cases[] = {
      {{"restore"},
       1,
       "",
       "restore: usage: Kestrane restore <backup folder> [-config settings file]   (the folders "
       "are in backups/ in the data folder)\n"},
      {{"verify"},
       0,
       "This is a development build: it has no release key, so no package can be verified.\n",
       ""},
      {{"verify", "a", "b"}, 1, "", "verify: usage: Kestrane verify [package folder]\n"},
      {{"verify-package", "folder"},
       1,
       "",
       "verify-package: this program has no release key built in (a development build), so it "
       "cannot check the new package\n"},
      {{"verify-package"},
       1,
       "",
       "verify-package: usage: Kestrane verify-package <unpacked package folder>\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    // A new console for each case, so that output from one row does not run into the next.
    RecordingConsole console;
    EXPECT_EQ(cli::Run(c.args, console), c.code);
    EXPECT_EQ(console.out.str(), c.out);
    EXPECT_EQ(console.err.str(), c.err);
  }
}

}  // namespace
}  // namespace ks::cli
