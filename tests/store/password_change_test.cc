// A password change and the end of the user's sessions happen together or not at all, also
// when the process dies half-way.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "store/password.h"
#include "store/sessions.h"
#include "store/users.h"
#include "store_fixture.h"

namespace ks::store {
namespace {

using testing::StoreTest;

class PasswordChangeTest : public StoreTest {};

TEST_F(PasswordChangeTest, AFailedEndOfSessionsKeepsTheOldPassword) {
  const User ann = AddUser("ann");
  const std::string token = NewSession(store(), ann.id, absl::Hours(8), "", "");
  store().Write([](Conn& conn) {
    conn.Exec(
        "CREATE TRIGGER keep_sessions BEFORE DELETE ON sessions "
        "BEGIN SELECT RAISE(ABORT, 'sessions are kept'); END");
  });
  EXPECT_ANY_THROW(SetPassword(store(), ann.id, "password-2"));
  EXPECT_EQ(Authenticate(store(), "ann", "password-1").id, ann.id);
  EXPECT_THROW(Authenticate(store(), "ann", "password-2"), WrongLogin);
  EXPECT_EQ(SessionUser(store(), token).id, ann.id);
}

// Runs SetPassword in a child process that opens the store itself; returns the child's id.
pid_t StartPasswordChange(const std::filesystem::path& db, const vault::Vault& vault,
                          int64_t user_id) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  int code = 0;
  try {
    std::unique_ptr<Store> child = Store::Open(db, &vault, OpenOptions{.password_cost = 4});
    SetPassword(*child, user_id, "password-new");
  } catch (...) {
    code = 1;
  }
  ::_exit(code);
}

int WaitFor(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

// Kill -9 lands at spread-out moments of the change; whatever was written, the new password
// never works alongside a session from before it.
TEST_F(PasswordChangeTest, KilledMidwayNeverLeavesOldSessionsUnderTheNewPassword) {
  const std::filesystem::path db = store().Path();
  const int64_t ann = AddUser("ann").id;
  auto prepare = [&] {
    store().Write([&](Conn& conn) {
      conn.Run("UPDATE users SET password_hash = ? WHERE id = ?", HashPassword("password-old", 4),
               ann);
    });
    NewSession(store(), ann, absl::Hours(8), "", "");
    store().Close();
  };

  // One change run to its end tells how long a change takes here.
  prepare();
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(WaitFor(StartPasswordChange(db, vault_, ann)), 0);
  const auto whole = std::chrono::steady_clock::now() - started;
  Reopen();

  constexpr int kRounds = 50;
  int changed = 0;
  for (int round = 0; round < kRounds; ++round) {
    prepare();
    const pid_t pid = StartPasswordChange(db, vault_, ann);
    std::this_thread::sleep_for(whole * round / kRounds);
    ::kill(pid, SIGKILL);
    WaitFor(pid);
    Reopen();
    const std::string hash = QueryText("SELECT password_hash FROM users WHERE id = ?", ann);
    const int64_t sessions = QueryInt("SELECT COUNT(*) FROM sessions WHERE user_id = ?", ann);
    if (CheckPassword("password-new", hash)) {
      ++changed;
      EXPECT_EQ(sessions, 0) << "round " << round;
    } else {
      EXPECT_TRUE(CheckPassword("password-old", hash)) << "round " << round;
      EXPECT_GE(sessions, 1) << "round " << round;
    }
    store().Write([&](Conn& conn) { conn.Run("DELETE FROM sessions WHERE user_id = ?", ann); });
  }
  RecordProperty("rounds_changed", changed);
}

}  // namespace
}  // namespace ks::store
