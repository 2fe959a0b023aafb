#include "files/core/text_forms.h"

#include <gtest/gtest.h>

#include <limits>

namespace ks::files::core {
namespace {

TEST(LowerText, FinalSigmaAndDottedCapitalI) {
  struct Case {
    std::string_view in, want;
  } cases[] = {
      {"HELLO", "hello"}, {"ΟΔΟΣ", "οδος"},  // final sigma at the end
      {"ΣΑ", "σα"},       {"Α.Σ.", "α.ς."}, {"ΑΣΑ", "ασα"}, {"İstanbul", "i\u0307stanbul"},
      {"\xFF", "\uFFFD"}, {"ÀÉ", "àé"},
  };
  for (const Case& c : cases) EXPECT_EQ(LowerText(c.in), c.want) << c.in;
  EXPECT_EQ(LowerText("ΟΔΟΣ"), "ο\u03B4ο\u03C2");
}

TEST(Casefold, FullFolding) {
  EXPECT_EQ(Casefold("Straße"), "strasse");
  EXPECT_EQ(Casefold("ABC"), "abc");
  EXPECT_EQ(Casefold("\uFB01le"), "file");
  EXPECT_EQ(Casefold("\u212A"), "k");
  EXPECT_EQ(Casefold("ΣΑΣ"), "σασ");
}

TEST(Thousands, CommaGroups) {
  struct Case {
    int64_t n;
    std::string_view want;
  } cases[] = {{0, "0"},
               {999, "999"},
               {1000, "1,000"},
               {1234567, "1,234,567"},
               {-1234, "-1,234"},
               {-100, "-100"},
               {std::numeric_limits<int64_t>::min(), "-9,223,372,036,854,775,808"}};
  for (const Case& c : cases) EXPECT_EQ(Thousands(c.n), c.want) << c.n;
}

TEST(QuoteText, EscapesOnlyFiveCharacters) {
  EXPECT_EQ(QuoteText(";"), "';'");
  EXPECT_EQ(QuoteText("it's"), "'it\\'s'");
  EXPECT_EQ(QuoteText("\t"), "'\\t'");
  EXPECT_EQ(QuoteText("\\"), "'\\\\'");
  EXPECT_EQ(QuoteText("é\x01"), "'é\x01'");
}

TEST(RoundTripFloat, ShortestForms) {
  struct Case {
    double x;
    std::string_view want;
  } cases[] = {
      {1.0, "1.0"},
      {0.1, "0.1"},
      {1.5, "1.5"},
      {100.0, "100.0"},
      {123456.789, "123456.789"},
      {1e15, "1000000000000000.0"},
      {1e16, "1e+16"},
      {1.5e16, "1.5e+16"},
      {0.0001, "0.0001"},
      {0.00001, "1e-05"},
      {0.000123, "0.000123"},
      {1.23e-5, "1.23e-05"},
      {1e100, "1e+100"},
      {5e-324, "5e-324"},
      {-2.5, "-2.5"},
      {1.0 / 3, "0.3333333333333333"},
      {0.1 + 0.2, "0.30000000000000004"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
      {std::numeric_limits<double>::quiet_NaN(), "nan"},
  };
  for (const Case& c : cases) EXPECT_EQ(RoundTripFloat(c.x), c.want) << c.want;
}

}  // namespace
}  // namespace ks::files::core
