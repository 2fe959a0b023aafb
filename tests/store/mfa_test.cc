/*
 * Follows a user's two-step sign-in data through its life: a pending secret, enabling with a first
 * step and recovery hashes, signing in, and switching off. The order matters, since EnableMfa has
 * no effect until StartMfa has stored a secret. Sign-in steps may only move upwards and a recovery
 * code works once, and threads race on both rules to show that they hold under concurrent calls.
 */
#include "store/mfa.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "base/errors.h"
#include "store/random.h"
#include "store/store_fixture.h"

namespace ks::store {
namespace {

constexpr char kSecret[] = "JBMRJ6EKCWZR0FQOGWITP2VPTILP1DCI";

// Gives the same distinct hashes on every call, so Hashes(3) equals the first three of Hashes(10).
// The store is handed hashes, not the codes.
std::vector<std::string> Hashes(int n) {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.push_back(Sha256Hex("code-" + std::to_string(i)));
  return out;
}

class MfaStoreTest : public testing::StoreTest {
 protected:
  MfaStoreTest() : ann_(AddUser("ann")) {}
  User ann_;
};

TEST_F(MfaStoreTest, Lifecycle) {
  // An unknown user is an error, while a known user who never enrolled gets an empty record.
  EXPECT_THROW(MfaOf(store(), 999), NotFound);
  MFA mfa = MfaOf(store(), ann_.id);
  EXPECT_FALSE(mfa.enabled);
  EXPECT_TRUE(mfa.secret.empty());

  StartMfa(store(), ann_.id, "AAAABBBBCCCCDDDD");
  StartMfa(store(), ann_.id, kSecret);  // an unconfirmed secret may be replaced
  // Read straight from the column, because MfaOf returns the secret already opened and could not
  // show how it is stored.
  const std::string stored = QueryText("SELECT mfa_secret FROM users WHERE id = ?", ann_.id);
  EXPECT_EQ(stored.find(kSecret), std::string::npos);  // sealed, never in the clear
  mfa = MfaOf(store(), ann_.id);
  EXPECT_EQ(mfa.secret, kSecret);
  EXPECT_FALSE(mfa.enabled);
  EXPECT_FALSE(mfa.enabled_at.has_value());
  EXPECT_TRUE(TwoStepUsers(store()).empty());

  EnableMfa(store(), ann_.id, 1000, Hashes(10));
  mfa = MfaOf(store(), ann_.id);
  EXPECT_TRUE(mfa.enabled);
  EXPECT_EQ(mfa.enabled_at, clock_.Now());
  EXPECT_EQ(mfa.last_step, 1000);
  EXPECT_EQ(mfa.recovery_left, 10);
  EXPECT_EQ(TwoStepUsers(store()), (std::set<int64_t>{ann_.id}));

  // While on, a new enrolment changes nothing.
  UseMfaStep(store(), ann_.id, 1005);
  StartMfa(store(), ann_.id, "AAAABBBBCCCCDDDD");
  mfa = MfaOf(store(), ann_.id);
  EXPECT_EQ(mfa.secret, kSecret);
  EXPECT_TRUE(mfa.enabled);
  EXPECT_EQ(mfa.last_step, 1005);

  // The codes are replaced as a set, not added to: these three hashes are already among the ten
  // stored, and 3 are left, not 13.
  NewRecovery(store(), ann_.id, Hashes(3));
  EXPECT_EQ(MfaOf(store(), ann_.id).recovery_left, 3);

  DisableMfa(store(), ann_.id);
  mfa = MfaOf(store(), ann_.id);
  EXPECT_FALSE(mfa.enabled);
  EXPECT_TRUE(mfa.secret.empty());
  EXPECT_EQ(mfa.last_step, 0);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM mfa_recovery"), 0);
  EXPECT_TRUE(TwoStepUsers(store()).empty());
}

TEST_F(MfaStoreTest, NewEnrolmentStartsFromStepZero) {
  StartMfa(store(), ann_.id, kSecret);
  // A step recorded against a pending secret (it should not happen, but must not carry over).
  store().Write(
      [&](Conn& conn) { conn.Run("UPDATE users SET mfa_last_step = 77 WHERE id = ?", ann_.id); });
  StartMfa(store(), ann_.id, kSecret);
  EXPECT_EQ(MfaOf(store(), ann_.id).last_step, 0);
}

TEST_F(MfaStoreTest, EnableNeedsAStoredSecret) {
  // With no secret this does nothing and raises no error, so a caller learns the outcome from
  // MfaOf.
  EnableMfa(store(), ann_.id, 1000, Hashes(2));
  EXPECT_FALSE(MfaOf(store(), ann_.id).enabled);
  EXPECT_TRUE(TwoStepUsers(store()).empty());
}

TEST_F(MfaStoreTest, FailedEnableChangesNothing) {
  StartMfa(store(), ann_.id, kSecret);
  std::vector<std::string> hashes = Hashes(3);
  hashes.push_back(hashes.front());  // the same code twice
  // The repeated hash makes the call fail. The flag, the step and the codes must change together
  // or not at all, so not even the three distinct hashes may stay.
  EXPECT_ANY_THROW(EnableMfa(store(), ann_.id, 1000, hashes));
  const MFA mfa = MfaOf(store(), ann_.id);
  EXPECT_FALSE(mfa.enabled);
  EXPECT_EQ(mfa.last_step, 0);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM mfa_recovery"), 0);

  EnableMfa(store(), ann_.id, 1000, Hashes(2));
  EXPECT_ANY_THROW(NewRecovery(store(), ann_.id, {"x", "x"}));
  // The two codes from before survive, so removing the old set is undone together with the failed
  // insert.
  EXPECT_EQ(MfaOf(store(), ann_.id).recovery_left, 2);
}

TEST_F(MfaStoreTest, ReplayGuard) {
  StartMfa(store(), ann_.id, kSecret);
  EnableMfa(store(), ann_.id, 1000, Hashes(1));
  // A step is accepted if it is above the last one used. Enabling set that to 1000, so 1000 and
  // 999 are refused, 1001 passes once and is then refused too.
  EXPECT_FALSE(UseMfaStep(store(), ann_.id, 1000));  // the enrolment code cannot sign in
  EXPECT_FALSE(UseMfaStep(store(), ann_.id, 999));
  EXPECT_TRUE(UseMfaStep(store(), ann_.id, 1001));
  EXPECT_FALSE(UseMfaStep(store(), ann_.id, 1001));
  // An unknown user gives false here, where MfaOf throws.
  EXPECT_FALSE(UseMfaStep(store(), 999, 5000));

  // Of many requests racing with the same code, exactly one wins.
  std::atomic<int> wins = 0;
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&] {
      // Comparing and storing the step must be one action. If they were separate, two threads
      // could both read 1001 as the last step and both win with 1002.
      if (UseMfaStep(store(), ann_.id, 1002)) ++wins;
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(wins, 1);
  EXPECT_EQ(MfaOf(store(), ann_.id).last_step, 1002);
}

TEST_F(MfaStoreTest, RecoveryCodesAreSpentOnce) {
  StartMfa(store(), ann_.id, kSecret);
  const std::vector<std::string> hashes = Hashes(10);
  EnableMfa(store(), ann_.id, 1000, hashes);
  const User bob = AddUser("bob");
  EXPECT_FALSE(UseRecoveryCode(store(), bob.id, hashes[0]));  // another user's code
  EXPECT_FALSE(UseRecoveryCode(store(), ann_.id, Sha256Hex("unknown")));

  std::atomic<int> wins = 0;
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&] {
      if (UseRecoveryCode(store(), ann_.id, hashes[3])) ++wins;
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(wins, 1);
  EXPECT_EQ(MfaOf(store(), ann_.id).recovery_left, 9);
  // A spent code keeps its row and gets a used_at, so recovery_left counts the unused rows, 9 of
  // 10 here.
  EXPECT_FALSE(UseRecoveryCode(store(), ann_.id, hashes[3]));
  EXPECT_EQ(QueryText("SELECT used_at FROM mfa_recovery WHERE code_hash = ?", hashes[3]),
            FormatStoredTime(clock_.Now()));
}

TEST_F(MfaStoreTest, SecretSealedWithAnotherKeyDoesNotOpen) {
  StartMfa(store(), ann_.id, kSecret);
  const vault::Vault other = vault::Vault::New(std::string(32, 'o'));
  Reopen(&other);
  // Opening the store with a different key succeeds; the error comes when the sealed secret is
  // read, and it is an error, not garbled text.
  EXPECT_THROW(MfaOf(store(), ann_.id), vault::DecryptError);
  Reopen();  // the store must not outlive `other`
}

TEST_F(MfaStoreTest, NoVault) {
  StartMfa(store(), ann_.id, kSecret);
  store_->Close();
  // A null vault does not stop the store from opening. Just the calls that must seal or open a
  // secret fail, each with its own message.
  store_ = Store::Open(dir_ / "app.db", nullptr, OpenOptions{.clock = &clock_, .password_cost = 4});
  EXPECT_EQ(testing::ErrorOf([&] { MfaOf(store(), ann_.id); }), "store: no vault to open secrets");
  EXPECT_EQ(testing::ErrorOf([&] { StartMfa(store(), ann_.id, kSecret); }),
            "store: no vault to seal secrets");
}

}  // namespace
}  // namespace ks::store
