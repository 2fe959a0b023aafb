/*
 * Covers how the first administrator is made, found again and reset. Bootstrap creates the account
 * when there are no users and otherwise returns an existing administrator; ResetAdmin gives that
 * account a new password and lets it in again. The fixture's tests check the user, the password
 * file and the audit rows side by side, as one call touches all three. The race test runs
 * Bootstrap in several processes on one database file.
 */
#include "auth/first_admin.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "base/errors.h"
#include "base/files.h"
#include "store/audit.h"
#include "store/mfa.h"
#include "store/sessions.h"
#include "store/store_fixture.h"

namespace ks::auth {
namespace {

namespace fs = std::filesystem;
using store::testing::ErrorOf;

class FirstAdminTest : public store::testing::StoreTest {
 protected:
  fs::path PasswordFile() { return dir_ / "initial-admin-password.txt"; }
  // "actor action target detail ip" of every audit row, in order.
  std::vector<std::string> AuditRows() {
    return store().Read([](store::Conn& conn) {
      std::vector<std::string> rows;
      store::Stmt stmt =
          conn.Prepare("SELECT actor, action, target, detail, ip FROM audit ORDER BY id");
      while (stmt.Step()) {
        // The columns are joined by single spaces, so a row with an empty ip ends in a space, as
        // the row expected in the first test does.
        rows.push_back(stmt.Text(0) + " " + stmt.Text(1) + " " + stmt.Text(2) + " " + stmt.Text(3) +
                       " " + stmt.Text(4));
      }
      return rows;
    });
  }
};

TEST_F(FirstAdminTest, FirstStartOnTheServer) {
  // false selects the server start, which makes a password and writes it to the file; true, the
  // desktop start, does neither.
  const FirstAdmin first = Bootstrap(store(), false, PasswordFile());
  EXPECT_TRUE(first.created);
  ASSERT_TRUE(first.user.has_value());
  EXPECT_EQ(first.user->username, "admin");
  EXPECT_EQ(first.user->display_name, "Administrator");
  EXPECT_EQ(first.user->role, "admin");
  EXPECT_TRUE(first.user->must_change_password);
  EXPECT_FALSE(first.user->audit_access);
  EXPECT_EQ(first.password.size(), 16u);
  EXPECT_EQ(first.password_file, PasswordFile());
  EXPECT_EQ(ReadFile(PasswordFile()), first.password + "\n");
  // The mask leaves only the permission bits, so the file type or other flags cannot upset the
  // comparison.
  EXPECT_EQ(fs::status(PasswordFile()).permissions() & fs::perms::all, fs::perms(0600));
  // Signing in shows that the password returned is the one stored with the account.
  EXPECT_EQ(store::Authenticate(store(), "admin", first.password).id, first.user->id);
  EXPECT_EQ(store::CountUsers(store()), 1);
  EXPECT_EQ(
      AuditRows(),
      (std::vector<std::string>{R"(system user.create admin {"role":"admin","first":true} )"}));
}

TEST_F(FirstAdminTest, ReplacesAWorldReadableFile) {
  // The old file can be read by everyone. Its permissions must not carry over to the one that
  // replaces it.
  WriteFileAtomic(PasswordFile(), "old\n", fs::perms(0644));
  Bootstrap(store(), false, PasswordFile());
  EXPECT_EQ(fs::status(PasswordFile()).permissions() & fs::perms::all, fs::perms(0600));
}

TEST_F(FirstAdminTest, FirstStartOnTheDesktop) {
  const FirstAdmin first = Bootstrap(store(), true, PasswordFile());
  EXPECT_TRUE(first.created);
  EXPECT_FALSE(first.user->must_change_password);
  EXPECT_TRUE(first.password.empty());
  EXPECT_TRUE(first.password_file.empty());
  EXPECT_FALSE(fs::exists(PasswordFile()));
  EXPECT_EQ(AuditRows().size(), 1u);
}

TEST_F(FirstAdminTest, FileThatCannotBeWrittenFailsTheStart) {
  // The folder does not exist, so writing the password fails, and by then the account has been
  // stored.
  EXPECT_ANY_THROW(Bootstrap(store(), false, dir_ / "missing" / "dir" / "pw.txt"));
  // The user is there; the next start finds it and makes no other.
  const FirstAdmin again = Bootstrap(store(), false, PasswordFile());
  EXPECT_FALSE(again.created);
  EXPECT_EQ(again.user->username, "admin");
  EXPECT_EQ(store::CountUsers(store()), 1);
}

TEST_F(FirstAdminTest, LaterStartsFindTheFirstAdministrator) {
  // zed has the lowest id and amy the first name in the alphabet, so neither order alone would
  // pick the user called ADMIN.
  const store::User zed = AddUser("zed", "admin");
  const store::User named = AddUser("ADMIN", "admin");
  AddUser("amy", "admin");
  FirstAdmin again = Bootstrap(store(), false, PasswordFile());
  EXPECT_FALSE(again.created);
  EXPECT_EQ(again.user->id, named.id);  // the one named admin, in any case
  // A password is handed out only by the start that creates the account.
  EXPECT_TRUE(again.password.empty());
  EXPECT_FALSE(fs::exists(PasswordFile()));

  // No one named admin any more: the lowest id, whatever the names' order; switched off counts.
  store::RenameUser(store(), named.id, "boss");
  store::UpdateUser(store(), zed.id, {.role = "admin", .disabled = true});
  EXPECT_EQ(FirstAdministrator(store()).id, zed.id);
}

TEST_F(FirstAdminTest, UsersButNoAdministrator) {
  // With one user present the store is not empty, so Bootstrap does not create an account, and a
  // power_user does not count as an administrator.
  AddUser("ann", "power_user");
  const std::string want = "no administrator exists; start the server once to create one";
  EXPECT_EQ(ErrorOf([&] { Bootstrap(store(), false, PasswordFile()); }), want);
  EXPECT_EQ(ErrorOf([&] { ResetAdmin(store(), "kestrane reset-admin"); }), want);
}

TEST_F(FirstAdminTest, ResetAdminUnlocksTheAccount) {
  Bootstrap(store(), false, PasswordFile());
  const store::User admin = store::UserByName(store(), "admin");
  // From here to the session, the account gets what a reset has to undo: a password of its own, a
  // disabled state, two-step sign-in with two recovery codes, and an open session. The role and
  // the display name must come through unchanged.
  store::SetPassword(store(), admin.id, "chosen-password");
  store::UpdateUser(store(), admin.id, {.display_name = "Boss", .role = "admin", .disabled = true});
  store::StartMfa(store(), admin.id, "JBSWY3DPEHPK3PXPJBSWY3DPEHPK3PXP");
  store::EnableMfa(store(), admin.id, 100, {"h1", "h2"});
  store::NewSession(store(), admin.id, absl::Hours(1), "", "");

  const ResetResult reset = ResetAdmin(store(), "manager");
  EXPECT_EQ(reset.username, "admin");
  EXPECT_EQ(reset.password.size(), 16u);
  const store::User after = store::FindUser(store(), admin.id);
  EXPECT_FALSE(after.disabled);
  EXPECT_TRUE(after.must_change_password);
  EXPECT_EQ(after.role, "admin");
  EXPECT_EQ(after.display_name, "Boss");
  EXPECT_EQ(store::Authenticate(store(), "admin", reset.password).id, admin.id);
  const store::MFA mfa = store::MfaOf(store(), admin.id);
  EXPECT_FALSE(mfa.enabled);
  EXPECT_TRUE(mfa.secret.empty());
  EXPECT_EQ(mfa.recovery_left, 0);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM mfa_recovery"), 0);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM sessions"), 0);
  const std::vector<std::string> rows = AuditRows();
  // One row is from Bootstrap and two are from the reset; the store calls in between write none.
  ASSERT_EQ(rows.size(), 3u);
  // The actor is the text passed to ResetAdmin, and "console" stands where the ip would be.
  EXPECT_EQ(rows[1], "manager mfa.reset admin {} console");
  EXPECT_EQ(rows[2], "manager user.password_reset admin {} console");

  // Without two-step sign-in there is no mfa.reset entry.
  ResetAdmin(store(), "kestrane reset-admin");
  EXPECT_EQ(AuditRows().back(), "kestrane reset-admin user.password_reset admin {} console");
  EXPECT_EQ(AuditRows().size(), 4u);
}

TEST_F(FirstAdminTest, ResetLeavesATwoStepStateThatDoesNotOpen) {
  Bootstrap(store(), true, PasswordFile());
  const store::User admin = store::UserByName(store(), "admin");
  store::StartMfa(store(), admin.id, "JBSWY3DPEHPK3PXPJBSWY3DPEHPK3PXP");
  const std::string sealed = QueryText("SELECT mfa_secret FROM users");
  // The secret was sealed under the fixture's key, so a store opened with this vault cannot open
  // it.
  const vault::Vault other = vault::Vault::New(std::string(32, 'o'));
  Reopen(&other);
  ResetAdmin(store(), "manager");
  // The reset goes through, but it leaves the sealed secret as it was and writes no mfa.reset row.
  EXPECT_EQ(QueryText("SELECT mfa_secret FROM users"), sealed);
  EXPECT_EQ(AuditRows().back(), "manager user.password_reset admin {} console");
  // other ends with this test body, before the fixture is taken down, so the store is opened again
  // without it.
  Reopen();
}

// Processes starting together on a fresh data folder: one makes the administrator, the others
// find it and go on.
TEST(FirstAdminRace, EveryStarterFindsTheOneAdministrator) {
  constexpr int kRounds = 10;
  constexpr int kStarters = 3;
  constexpr int kCreated = 10;  // a starter's exit code when it made the account
  // Made before the fork, so the children all work with the same key.
  const vault::Vault vault = vault::Vault::New(std::string(32, 'k'));
  for (int round = 0; round < kRounds; ++round) {
    ks::testing::TempDir dir;
    // The pipe serves as a starting gate: read blocks until every copy of the write end is closed.
    // That is why each child first closes its own copy; otherwise it would wait for itself and
    // never start.
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    std::vector<pid_t> starters;
    for (int n = 0; n < kStarters; ++n) {
      const pid_t pid = ::fork();
      if (pid == 0) {
        ::close(gate[1]);
        char byte;
        (void)::read(gate[0], &byte, 1);  // all start together when the gate closes
        // An exception or a wrong user leaves this at 1, which the parent rejects. The child
        // leaves through _exit, so it does not run the destructor of dir and delete the folder the
        // others are using.
        int code = 1;
        try {
          auto store =
              store::Store::Open(dir / "app.db", &vault, store::OpenOptions{.password_cost = 4});
          // Each starter has its own password file, so the database is the only thing they compete
          // for.
          const FirstAdmin first =
              Bootstrap(*store, false, dir / ("password-" + std::to_string(n)));
          if (first.user && first.user->username == "admin") code = first.created ? kCreated : 0;
        } catch (...) {
        }
        ::_exit(code);
      }
      starters.push_back(pid);
    }
    ::close(gate[0]);
    ::close(gate[1]);
    int created = 0;
    for (pid_t pid : starters) {
      int status = 0;
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      // A child ended by a signal has no exit code to judge, so that fails here.
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_TRUE(WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == kCreated)
          << "round " << round << " exit " << WEXITSTATUS(status);
      created += WEXITSTATUS(status) == kCreated ? 1 : 0;
    }
    // Exit codes of 10, 0 and 0 add up to 1; two accounts made, or none, would give another sum.
    EXPECT_EQ(created, 1) << "round " << round;
  }
}

TEST(RandomPassword, LettersAndDigitsOnly) {
  // The password is random, so one draw could miss a wrong character by luck; 200 draws make that
  // unlikely.
  for (int i = 0; i < 200; ++i) {
    const std::string password = RandomPassword();
    ASSERT_EQ(password.size(), 16u);
    EXPECT_EQ(password.find_first_not_of(
                  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"),
              std::string::npos)
        << password;
  }
}

}  // namespace
}  // namespace ks::auth
