// The second sign-in step end to end: enrolment, a code per step, the replay guard in the
// database, and recovery codes.
#include <gtest/gtest.h>

#include "auth/recovery.h"
#include "auth/totp.h"
#include "store/mfa.h"
#include "store/store_fixture.h"

namespace ks::auth {
namespace {

class SignInFlowTest : public store::testing::StoreTest {};

TEST_F(SignInFlowTest, EnrolThenSignInOncePerCode) {
  const store::User ann = AddUser("ann");
  const std::string secret = NewTotpSecret();
  store::StartMfa(store(), ann.id, secret);

  // Enrolment checks the first code against step 0.
  const absl::Time enrol_at = clock_.Now();
  const std::string first = TotpCode(store::MfaOf(store(), ann.id).secret, TotpStep(enrol_at));
  const auto [step, ok] = VerifyTotp(secret, first, 0, enrol_at);
  ASSERT_TRUE(ok);
  const std::vector<RecoveryCode> codes = NewRecoveryCodes(10);
  std::vector<std::string> hashes;
  for (const RecoveryCode& code : codes) hashes.push_back(code.hash);
  store::EnableMfa(store(), ann.id, step, hashes);

  // The enrolment code cannot sign in.
  store::MFA mfa = store::MfaOf(store(), ann.id);
  EXPECT_FALSE(VerifyTotp(mfa.secret, first, mfa.last_step, enrol_at).second);

  // The next step's code signs in once.
  clock_.Advance(absl::Seconds(30));
  const std::string next = TotpCode(secret, TotpStep(clock_.Now()));
  const auto [next_step, next_ok] = VerifyTotp(mfa.secret, next, mfa.last_step, clock_.Now());
  ASSERT_TRUE(next_ok);
  EXPECT_TRUE(store::UseMfaStep(store(), ann.id, next_step));
  EXPECT_FALSE(store::UseMfaStep(store(), ann.id, next_step));  // a racing second request
  mfa = store::MfaOf(store(), ann.id);
  EXPECT_FALSE(VerifyTotp(mfa.secret, next, mfa.last_step, clock_.Now()).second);

  // A recovery code, typed in capitals without its hyphen, works once.
  std::string typed = codes[4].code;
  typed.erase(4, 1);
  for (char& c : typed) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  EXPECT_TRUE(SpendRecoveryCode(store(), ann.id, typed));
  EXPECT_FALSE(SpendRecoveryCode(store(), ann.id, codes[4].code));
  EXPECT_FALSE(SpendRecoveryCode(store(), ann.id, "zzzz-zzzz"));
  EXPECT_EQ(store::MfaOf(store(), ann.id).recovery_left, 9);
  // Another user's code does not work here.
  const store::User bob = AddUser("bob");
  EXPECT_FALSE(SpendRecoveryCode(store(), bob.id, codes[5].code));
}

// Codes stored before they were salted still work, once each.
TEST_F(SignInFlowTest, CodesStoredInTheOldFormStillWork) {
  const store::User ann = AddUser("ann");
  store::StartMfa(store(), ann.id, NewTotpSecret());
  store::EnableMfa(store(), ann.id, 1, {RecoveryHash("abcd-efgh"), RecoveryHash("jkmn-pqrs")});
  EXPECT_TRUE(SpendRecoveryCode(store(), ann.id, "ABCDEFGH"));
  EXPECT_FALSE(SpendRecoveryCode(store(), ann.id, "abcd-efgh"));
  EXPECT_EQ(store::MfaOf(store(), ann.id).recovery_left, 1);
}

}  // namespace
}  // namespace ks::auth
