/*
 * Sends a real SIGTERM to the test process to check that an InterruptContext cancels its context,
 * records the signal and leaves the signals unblocked when it ends. The last test checks the one
 * form a sign-in link may have.
 */
#include "cli/signals.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "cli/dispatch.h"

namespace ks::cli {
namespace {

// With a null new set, pthread_sigmask changes nothing and only reports the calling thread's mask.
bool Blocked(int sig) {
  sigset_t current;
  pthread_sigmask(SIG_BLOCK, nullptr, &current);
  return sigismember(&current, sig) == 1;
}

TEST(InterruptContext, TerminationRequestCancelsTheContext) {
  ASSERT_FALSE(Blocked(SIGTERM));
  {
    InterruptContext interrupt;
    EXPECT_FALSE(interrupt.context().Canceled());
    EXPECT_TRUE(Blocked(SIGTERM));
    // If SIGTERM were not blocked here, its default action would end the test process.
    ASSERT_EQ(kill(getpid(), SIGTERM), 0);
    // Cancelling need not happen at once, so this polls for up to 500 times 10 ms, five seconds,
    // and stops early on success.
    for (int i = 0; i < 500 && !interrupt.context().Canceled(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(interrupt.context().Canceled());
    EXPECT_EQ(interrupt.received(), SIGTERM);
  }
  EXPECT_FALSE(Blocked(SIGTERM));
  EXPECT_FALSE(Blocked(SIGINT));
}

TEST(InterruptContext, EndsQuietlyWithoutASignal) {
  InterruptContext interrupt;
  EXPECT_FALSE(interrupt.context().Canceled());
  EXPECT_EQ(interrupt.received(), 0);
}

TEST(IsSignInLink, OnlyTheExactForm) {
  const std::string code(64, 'a');
  EXPECT_TRUE(IsSignInLink("/api/auth/link?code=" + code));
  EXPECT_TRUE(IsSignInLink(
      "/api/auth/link?code=0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"));
  // Together these fix the rule: exactly 64 lower-case hex digits after a path with no host, and
  // nothing behind them, not even a newline.
  for (const std::string& bad :
       {"/api/auth/link?code=" + std::string(63, 'a'),
        "/api/auth/link?code=" + std::string(65, 'a'),
        "/api/auth/link?code=" + std::string(64, 'A'),
        "/api/auth/link?code=" + std::string(63, 'a') + "g", "http://x/api/auth/link?code=" + code,
        "/api/auth/link?code=" + code + "\n", std::string()}) {
    EXPECT_FALSE(IsSignInLink(bad)) << bad;
  }
}

}  // namespace
}  // namespace ks::cli
