/*
 * Checks that adding context to an exception with Wrap joins the messages while the original error
 * can still be found by its kind. Three nested functions throw and wrap in turn to build a chain,
 * and the tests query it with Is, As and RootMessage.
 */
#include "base/errors.h"

#include <gtest/gtest.h>

#include "base/text.h"

namespace ks {
namespace {

void Level3() { throw NotFound("open app.env: no such file"); }

// Wrap, called inside a catch block, takes the current exception as its cause and throws a new
// one, so this function never returns normally.
void Level2() {
  try {
    Level3();
  } catch (...) {
    Wrap("reading settings");
  }
}

void Level1() {
  try {
    Level2();
  } catch (...) {
    Wrap("starting");
  }
}

TEST(Errors, WrapKeepsKindThroughLevelsAndJoinsText) {
  try {
    try {
      Level1();
    } catch (...) {
      Wrap("serve");
    }
    FAIL() << "no exception";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "serve: starting: reading settings: open app.env: no such file");
    EXPECT_TRUE(Is<NotFound>(e));
    EXPECT_TRUE(Is<KindError>(e));
    EXPECT_FALSE(Is<Timeout>(e));
    // As gives the original exception with its own short text, not the joined one.
    ASSERT_NE(As<NotFound>(e), nullptr);
    EXPECT_STREQ(As<NotFound>(e)->what(), "open app.env: no such file");
    EXPECT_EQ(RootMessage(e), "open app.env: no such file");
  }
}

TEST(Errors, ErrorfFormatsAndWrapsForeignExceptions) {
  try {
    Errorf<InvalidArgument>("bad value %s at %d", Quote("x"), 3);
  } catch (const InvalidArgument& e) {
    EXPECT_STREQ(e.what(), "bad value \"x\" at 3");
  }
  try {
    try {
      // Not a standard exception, so it has no message to join; the text becomes "unknown error"
      // and no kind is made up for it.
      throw 42;
    } catch (...) {
      Wrap("context");
    }
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "context: unknown error");
    EXPECT_FALSE(Is<KindError>(e));
  }
}

TEST(Errors, WrapOutsideACatchBlockNestsTheGivenCause) {
  try {
    Wrap("user 7", NotFound("not found"));
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "user 7: not found");
    EXPECT_TRUE(Is<NotFound>(e));
    EXPECT_EQ(RootMessage(e), "not found");
  }
  // A cause already wrapped keeps its whole chain.
  std::exception_ptr cause;
  try {
    Level2();
  } catch (...) {
    // Keeps the exception alive after the catch block ends, so it can be wrapped later.
    cause = std::current_exception();
  }
  try {
    Wrap("starting", cause);
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "starting: reading settings: open app.env: no such file");
    EXPECT_TRUE(Is<NotFound>(e));
  }
}

// Every error class of the program is one of the kinds, so callers can test it through wrapping.
TEST(Errors, NewKindsAreKindErrors) {
  EXPECT_TRUE(Is<KindError>(FailedPrecondition("x")));
  EXPECT_TRUE(Is<KindError>(IoError("x")));
  EXPECT_TRUE(Is<KindError>(Internal("x")));
  // The kinds are distinct: sharing a base class must not make one match another.
  EXPECT_FALSE(Is<IoError>(Internal("x")));
}

}  // namespace
}  // namespace ks
