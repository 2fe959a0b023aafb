/*
 * Exercises coded errors and the functions that search an exception chain for them. Fail builds an
 * error from an identifier and an optional detail; Wrap then nests it under a line of context
 * while it is being handled. FindError, HasCode, Is, RootMessage and FailureText are handed the
 * outermost exception and must still reach what lies beneath. The product name is state shared by
 * the tests, so the one that changes it also puts it back.
 */
#include "errcodes/error.h"

#include <gtest/gtest.h>

#include "base/errors.h"
#include "brand/brand.h"
#include "errcodes/failure_text.h"

namespace ks {
namespace {

TEST(Error, TextIsIdAndDetailElseMeaning) {
  EXPECT_STREQ(Fail("KS3-1001").what(), "KS3-1001: not signed in, or the session has expired");
  Error with_detail = Fail("KS3-3010", "the limit is 50 MB");
  EXPECT_STREQ(with_detail.what(), "KS3-3010: the limit is 50 MB");
  EXPECT_EQ(with_detail.status(), 413);
  EXPECT_EQ(with_detail.meaning(), "the file is larger than allowed");
  EXPECT_TRUE(with_detail.extra().is_object());
  EXPECT_TRUE(with_detail.extra().empty());
}

// A code is known by its identifier: an error made before the product name
// changed still carries its code.
TEST(Error, KeepsItsCodeAcrossARename) {
  Error before = Fail("KS3-1010");
  // The product name outlives this test, so the last line sets it back to the brand's own.
  errcodes::SetProductName("Other");
  EXPECT_TRUE(before.Is("KS3-1010"));
  EXPECT_TRUE(HasCode(before, "KS3-1010"));
  errcodes::SetProductName(brand::Product());
}

TEST(Error, FoundThroughWrapping) {
  try {
    try {
      throw Fail("KS3-2001", "DELETE is not allowed").WithExtra("field", "sql");
    } catch (...) {
      // Wrap throws a new exception around the one being handled, which is why the outer handler
      // sees both texts joined by a colon.
      Wrap("running the query");
    }
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "running the query: KS3-2001: DELETE is not allowed");
    const Error* found = FindError(e);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->status(), 422);
    EXPECT_EQ(found->detail(), "DELETE is not allowed");
    EXPECT_EQ(found->extra().at("field"), "sql");
    EXPECT_TRUE(HasCode(e, "KS3-2001"));
    EXPECT_FALSE(HasCode(e, "KS3-2002"));
  }
}

TEST(Error, PlainErrorHasNoCode) {
  std::runtime_error plain("disk full");
  EXPECT_EQ(FindError(plain), nullptr);
  EXPECT_FALSE(HasCode(plain, "KS3-5001"));
}

TEST(Error, SameCodeMatchesWhateverTheDetail) {
  Error a = Fail("KS3-2001", "one");
  Error b = Fail("KS3-2001", "two");
  EXPECT_EQ(a.code(), b.code());
  EXPECT_TRUE(b.Is("KS3-2001"));
  EXPECT_FALSE(b.Is("KS3-2004"));
}

TEST(Error, CauseIsSeenThroughOnlyWhenGiven) {
  try {
    throw NotFound("not found");
  } catch (...) {
    // Made while a NotFound is being handled, Fail still has no cause.
    Error plain = Fail("KS3-3001");
    EXPECT_EQ(plain.cause(), nullptr);
    EXPECT_FALSE(Is<NotFound>(plain));

    Error caused = Fail("KS3-3001");
    // The cause is attached by hand and adds nothing to what(): the text below is still only the
    // identifier and its meaning.
    caused.WithCause(std::current_exception());
    EXPECT_NE(caused.cause(), nullptr);
    EXPECT_TRUE(Is<NotFound>(caused));
    EXPECT_STREQ(caused.what(), "KS3-3001: no such data source, or you may not see it");
  }
}

TEST(Error, CauseSurvivesThrowAndWrap) {
  try {
    try {
      try {
        throw Timeout("statement timeout");
      } catch (...) {
        // This makes three layers: "answering" wraps KS3-2003, whose cause is the Timeout.
        // RootMessage must cross both kinds of link to reach "statement timeout".
        throw Error(errcodes::Get("KS3-2003")).WithCause(std::current_exception());
      }
    } catch (...) {
      Wrap("answering");
    }
  } catch (const std::exception& e) {
    EXPECT_TRUE(Is<Timeout>(e));
    EXPECT_TRUE(HasCode(e, "KS3-2003"));
    EXPECT_EQ(RootMessage(e), "statement timeout");
  }
}

}  // namespace
}  // namespace ks

namespace ks {
namespace {

TEST(FailureText, CodeAndDetailFromAnywhereInTheChainElseTheErrorsOwnText) {
  EXPECT_EQ(FailureText(Fail("KS3-3010", "the limit is 50 MB")), "KS3-3010: the limit is 50 MB");
  EXPECT_EQ(FailureText(Fail("KS3-1001")), "KS3-1001: not signed in, or the session has expired");
  try {
    try {
      throw Fail("KS3-2001", "DELETE is not allowed");
    } catch (...) {
      Wrap("refreshing the brief");
    }
  } catch (const std::exception& e) {
    // The context added by Wrap is left out here, although what() would show it first.
    EXPECT_EQ(FailureText(e), "KS3-2001: DELETE is not allowed");
  }
  EXPECT_EQ(FailureText(std::runtime_error("disk full")), "disk full");
}

}  // namespace
}  // namespace ks
