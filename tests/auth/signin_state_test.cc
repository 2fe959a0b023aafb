/*
 * Drives the in-memory state behind sign-in through its edges: one-time codes, keys bound to
 * sessions, failure counts per address and per account, and the pending second step. Time comes
 * from a fake clock handed to the object under test, so a test steps exactly onto a limit or one
 * nanosecond past it. Most tests follow one object through a sequence, where each check depends on
 * the calls before it. The last test shares two objects between threads and runs without the fake
 * clock.
 */
#include "auth/signin_state.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace ks::auth {
namespace {

TEST(SignInCodes, WorkOnceWithinLifetime) {
  FakeClock clock;
  SignInCodes codes(absl::Minutes(2), clock);
  const std::string code = codes.New(7);
  EXPECT_EQ(codes.Take(code), 7);
  EXPECT_EQ(codes.Take(code), std::nullopt);
  // The lifetime runs from each New, not from the start of the test: this code is made at minute 0
  // and taken at minute 2, the next is made at minute 2 and tried one nanosecond after minute 4.
  const std::string at_limit = codes.New(8);
  clock.Advance(absl::Minutes(2));
  EXPECT_EQ(codes.Take(at_limit), 8);  // valid at the expiry instant
  const std::string late = codes.New(9);
  clock.Advance(absl::Minutes(2) + absl::Nanoseconds(1));
  EXPECT_EQ(codes.Take(late), std::nullopt);
  EXPECT_EQ(codes.Take("unknown"), std::nullopt);
}

TEST(TabKeys, BindCheckDrop) {
  TabKeys keys;
  EXPECT_FALSE(keys.Check("session", "anything"));
  const std::string key = keys.Bind("session");
  EXPECT_EQ(key.size(), 64u);
  EXPECT_TRUE(keys.Check("session", key));
  std::string upper = key;
  // The key is compared exactly, so a change of case alone is refused.
  for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  EXPECT_FALSE(keys.Check("session", upper));
  EXPECT_FALSE(keys.Check("session", ""));
  EXPECT_EQ(keys.Bind("other", key), key);  // carried over to a new session
  EXPECT_EQ(keys.Of("other"), key);
  keys.Drop("session");
  EXPECT_EQ(keys.Of("session"), std::nullopt);
}

TEST(Throttle, WindowsAndLimits) {
  FakeClock clock;
  Throttle throttle(clock);
  // Failures fall at minutes 0, 1, 2 and 3. The fifth, at minute 4, reaches the address limit.
  for (int i = 0; i < 4; ++i) {
    throttle.Fail("10.0.0.1");
    clock.Advance(absl::Minutes(1));
  }
  EXPECT_FALSE(throttle.Blocked("10.0.0.1"));
  throttle.Fail("10.0.0.1");
  EXPECT_TRUE(throttle.Blocked("10.0.0.1"));
  // The oldest failure is 15 minutes old 11 minutes later: four left.
  clock.Advance(absl::Minutes(11));
  EXPECT_FALSE(throttle.Blocked("10.0.0.1"));
  // At minute 20 the newest failure, from minute 4, is 16 minutes old. The key then has nothing
  // left to count and is gone from the table, with no new failure needed to remove it.
  clock.Advance(absl::Minutes(5));
  EXPECT_FALSE(throttle.Blocked("10.0.0.1"));
  EXPECT_EQ(throttle.KeyCount(), 0u);

  // Accounts are blocked at ten failures, twice the address limit. Blanks around the name and its
  // case do not matter, so nine for one spelling and one for another add up.
  for (int i = 0; i < 9; ++i) throttle.FailAccount("Ann ");
  EXPECT_FALSE(throttle.AccountBlocked("ann"));
  throttle.FailAccount("ANN");
  EXPECT_TRUE(throttle.AccountBlocked("ann"));
  // The same text is used as an address here. The account: prefix of AccountKey keeps the two
  // counts apart.
  throttle.Fail("ann");
  throttle.Clear("ann");
  EXPECT_TRUE(throttle.AccountBlocked("ann"));  // clearing the address leaves the account
  throttle.ClearAccount(" Ann");
  EXPECT_FALSE(throttle.AccountBlocked("ann"));
  EXPECT_EQ(AccountKey("\u00a0ANN\t"), "account:ann");
}

TEST(CanonicalAddress, OneSpellingPerAddress) {
  // Mapped IPv4 addresses become dotted ones in either notation: 0a00:0001 is the bytes 10, 0, 0
  // and 1.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"2001:DB8::1", "2001:db8::1"},
      {"2001:db8:0:0::1", "2001:db8::1"},
      {"2001:0db8:0000:0000:0000:0000:0000:0001", "2001:db8::1"},
      {"::ffff:10.0.0.1", "10.0.0.1"},
      {"::FFFF:0a00:0001", "10.0.0.1"},
      {"10.0.0.1", "10.0.0.1"},
      {"::1", "::1"},
      {"fe80::1%eth0", "fe80::1%eth0"},  // not an address inet_pton reads: kept as it is
      {"", ""},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(CanonicalAddress(in), want) << in;
}

TEST(Throttle, SpellingsOfOneAddressCountTogether) {
  FakeClock clock;
  Throttle throttle(clock);
  // Four spellings give four failures on one key, so the fifth below blocks it. Counted apart,
  // none would get past one.
  for (const char* spelling :
       {"2001:DB8::1", "2001:db8:0:0::1", "2001:0db8::0001", "2001:db8::1"}) {
    throttle.Fail(spelling);
  }
  EXPECT_FALSE(throttle.Blocked("2001:db8::1"));
  throttle.Fail("2001:DB8:0::1");
  EXPECT_TRUE(throttle.Blocked("2001:0DB8::1"));
  EXPECT_EQ(throttle.KeyCount(), 1u);
  throttle.Clear("2001:db8:0:0:0:0:0:1");
  EXPECT_FALSE(throttle.Blocked("2001:db8::1"));
}

// The table is bounded: past the bound, the key whose last failure is oldest goes, so a key
// that keeps failing stays blocked while a flood of new keys passes through.
TEST(Throttle, DropsTheStalestKeyPastItsBound) {
  FakeClock clock;
  Throttle throttle(clock, /*max_keys=*/3);
  for (int i = 0; i < 5; ++i) throttle.Fail("10.0.0.1");
  clock.Advance(absl::Seconds(1));
  throttle.Fail("10.0.0.2");
  throttle.Fail("10.0.0.3");
  throttle.Fail("10.0.0.1");  // now the most recent
  for (int i = 0; i < 1000; ++i) {
    throttle.FailAccount("random-" + std::to_string(i));
    throttle.Fail("10.0.0.1");
  }
  EXPECT_EQ(throttle.KeyCount(), 3u);
  EXPECT_TRUE(throttle.Blocked("10.0.0.1"));
  EXPECT_FALSE(throttle.Blocked("10.0.0.2"));
  EXPECT_FALSE(throttle.AccountBlocked("random-0"));
  // However many failures one key has, it holds only what the limits need and still clears.
  clock.Advance(Throttle::kWindow);
  EXPECT_FALSE(throttle.Blocked("10.0.0.1"));
}

TEST(Throttle, ForgetsKeysNobodyChecksAgain) {
  FakeClock clock;
  Throttle throttle(clock);
  for (int i = 0; i < 1000; ++i) throttle.FailAccount("random-" + std::to_string(i));
  EXPECT_EQ(throttle.KeyCount(), 1000u);
  clock.Advance(absl::Minutes(16));
  throttle.Fail("10.0.0.2");  // any new failure sweeps what has left the window
  EXPECT_EQ(throttle.KeyCount(), 1u);
}

TEST(MfaSteps, LifetimeAndTries) {
  FakeClock clock;
  MfaSteps steps(clock);
  const std::string token = steps.New(3, "/");
  // Peek does not use the token up, unlike Take on a sign-in code. Only the fifth Fail, Done or
  // the end of the five minutes removes it.
  for (int i = 0; i < 3; ++i) {
    const auto step = steps.Peek(token);
    ASSERT_TRUE(step.has_value());
    EXPECT_EQ(step->user_id, 3);
    EXPECT_EQ(step->next, "/");
  }
  for (int i = 0; i < 4; ++i) steps.Fail(token);
  EXPECT_TRUE(steps.Peek(token).has_value());
  steps.Fail(token);
  EXPECT_FALSE(steps.Peek(token).has_value());

  const std::string expiring = steps.New(4, "/boards");
  clock.Advance(absl::Minutes(5));
  EXPECT_TRUE(steps.Peek(expiring).has_value());
  clock.Advance(absl::Nanoseconds(1));
  EXPECT_FALSE(steps.Peek(expiring).has_value());
  const std::string done = steps.New(5, "/");
  steps.Done(done);
  EXPECT_FALSE(steps.Peek(done).has_value());
}

TEST(SignInState, ConcurrentUse) {
  SignInCodes codes(absl::Minutes(2));
  Throttle throttle;
  std::vector<std::thread> threads;
  std::atomic<int> taken{0};
  // Each thread takes back the code it has just made, so 8 times 200 gives 1600. A lost code or
  // one handed to two threads would lower the count.
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        const std::string code = codes.New(t);
        if (codes.Take(code) == t) ++taken;
        throttle.Fail("addr" + std::to_string(i % 7));
        throttle.Blocked("addr" + std::to_string(i % 5));
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(taken.load(), 1600);
}

}  // namespace
}  // namespace ks::auth
