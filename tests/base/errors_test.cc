#include "base/errors.h"

#include <gtest/gtest.h>

#include "base/text.h"

namespace ks {
namespace {

void Level3() { throw NotFound("open app.env: no such file"); }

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
      throw 42;
    } catch (...) {
      Wrap("context");
    }
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "context: unknown error");
    EXPECT_FALSE(Is<KindError>(e));
  }
}

}  // namespace
}  // namespace ks
