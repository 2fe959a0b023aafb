/*
 * Checks the wording of the plugin errors and how callers tell them apart. Texts are compared
 * whole because they are meant to be read by people, and type checks go through Is, which must
 * still work after Wrap has added context.
 */
#include "plugin/errors.h"

#include <gtest/gtest.h>

#include <string>

namespace ks::plugin {
namespace {

TEST(PluginErrors, Texts) {
  struct Case {
    std::string text;
    std::string want;
  };
  // Each what() is copied into a string while its temporary error still exists. An empty field or
  // detail also drops its colon, so Invalid with no field starts straight at the message.
  const Case cases[] = {
      {Invalid("datasets", "no file has been loaded for this source").what(),
       "datasets: no file has been loaded for this source"},
      {Invalid("", "no file has been loaded for this source").what(),
       "no file has been loaded for this source"},
      {Refused("gate", "gate", "only SELECT is allowed").what(), "only SELECT is allowed"},
      {SourceBusyError().what(), "the source is already running as many queries as allowed"},
      {SourceBusyError("try again").what(),
       "the source is already running as many queries as allowed: try again"},
      {NotTestedError().what(), "the source has not been tested yet"},
      {QueryTimeoutError().what(), "the query ran past the time allowed and was stopped"},
      {PersonalColumnError().what(), "this column holds personal data; its values are not shown"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, c.want);
}

TEST(PluginErrors, NotReadOnlyNamesTheProduct) {
  std::string text = NotReadOnlyError().what();
  // Tests the start and the rest separately, leaving the product name between them free to change.
  EXPECT_EQ(text.rfind("the account can change data; ", 0), 0u) << text;
  EXPECT_NE(text.find(" needs a read-only account: use Create a read-only login on the data "
                      "source's page, then test again"),
            std::string::npos)
      << text;
}

TEST(PluginErrors, IsCostOnlyForCostStage) {
  // The stage, the first argument, decides: guard with the same rows rule is not a cost refusal.
  EXPECT_TRUE(Refused("cost", "rows", "too many").IsCost());
  EXPECT_FALSE(Refused("guard", "rows", "too many").IsCost());
  EXPECT_FALSE(Refused("gate", "gate", "no").IsCost());
}

TEST(PluginErrors, SentinelsRecognisedThroughWrapping) {
  try {
    try {
      throw SourceBusyError("earlier queries are still finishing");
    } catch (...) {
      // Called inside the handler because it works on the exception being handled, and throws
      // again for the outer catch.
      Wrap("running query");
    }
  } catch (const std::exception& e) {
    EXPECT_TRUE(Is<SourceBusyError>(e));
    EXPECT_FALSE(Is<QueryTimeoutError>(e));
    // A busy source is also recognised as the broader Unavailable, so callers may handle either.
    EXPECT_TRUE(Is<Unavailable>(e));
    // Skips the FAIL below, which is reached only if nothing was thrown.
    return;
  }
  FAIL() << "nothing thrown";
}

}  // namespace
}  // namespace ks::plugin
