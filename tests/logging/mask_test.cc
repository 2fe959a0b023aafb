#include "logging/mask.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ks::logging {
namespace {

// n mask dots.
std::string MaskDots(int n) {
  std::string out;
  for (int k = 0; k < n; ++k) out += "\u2022";
  return out;
}

struct Case {
  std::string in;
  std::string want;
};

TEST(MaskText, Cases) {
  const std::vector<Case> cases = {
      {"call +44 20 7946 0958", "call +" + MaskDots(14) + "8"},
      {"+12 345", "+12 345"},  // five digits: too few for a telephone number
      {"555-867-5309", "5" + MaskDots(10) + "9"},
      {"(555) 867-5309", "(" + MaskDots(12) + "9"},
      {"020 7946 0958", "0" + MaskDots(11) + "8"},
      {"012 345 678", "012 345 678"},  // nine digits
      {"SSN: 123456789", "SSN: [REDACTED]"},
      {"social security number 123456789", "social security number [REDACTED]"},
      {"case 123-45-6789", "case 1" + MaskDots(9) + "9"},
      {"ssn 123-45-6789", "ssn [REDACTED]"},
      {"GB82 WEST 1234 5698 7654 32", "G" + MaskDots(25) + "2"},
      {"GB82 WEST 1234 5698 7654 33", "GB82 WEST 1234 5698 7654 33"},
      {"mail jo(at)example(dot)com", "mail j" + MaskDots(19) + "m"},
      {"mail jo [at] example [dot] com", "mail j" + MaskDots(23) + "m"},
      {"mail jo%40example.com", "mail j" + MaskDots(14) + "m"},
      {"mail jo&#64;example.com", "mail j" + MaskDots(16) + "m"},
      {"the password is wrong", "the password is wrong"},
      {"the password is swordfish", "the password is [REDACTED]"},
      {"password:", "password:"},
      {"password=", "password="},
      {"password: hunter2", "password: [REDACTED]"},
      {"password=hunter2 ok", "password=[REDACTED] ok"},
      {"password reset", "password reset"},
      {"token: expired", "token: expired"},
      {"pin is 4242", "pin is [REDACTED]"},
      {"api key = abc", "api key = [REDACTED]"},
      {"api key=abc", "api key=[REDACTED]"},
      {"my secret code is xyz", "my secret code is [REDACTED]"},
      {"password plain", "password plain"},  // no separator, no digit
      {"token abcdefgh12", "token [REDACTED]"},
      {"token abcdefghij", "token abcdefghij"},  // long value without a digit
      {"nothing to see here", "nothing to see here"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MaskText(c.in), c.want) << c.in;
  }
}

TEST(MaskText, LineWithManyKinds) {
  EXPECT_EQ(MaskText("from jo@ex.org card 4111 1111 1111 1111 phone 9876543210"),
            "from j" + MaskDots(7) + "g card 4" + MaskDots(17) + "1 phone 9" + MaskDots(8) + "0");
}

TEST(MaskFreeText, RefusesIdentifyingWords) {
  const std::vector<Case> cases = {
      {"Sales for customer ACME-00417 in 2023 over 1500000?",
       "Sales for customer \u2022\u2022\u2022 in 2023 over \u2022\u2022\u2022?"},
      {"orders of customer 10023456", "orders of customer \u2022\u2022\u2022"},
      {"revenue since 2023-01-31 > 500", "revenue since 2023-01-31 > 500"},
      {"(ID7)", "(ID7)"},
      {"ref X12345.", "ref \u2022\u2022\u2022."},
      {"50% of sales", "\u2022\u2022\u2022 of sales"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MaskFreeText(c.in), c.want) << c.in;
  }
}

TEST(MaskFor, ChoosesByKey) {
  EXPECT_EQ(MaskFor("question", "orders of customer 10023456"),
            "orders of customer \u2022\u2022\u2022");
  EXPECT_EQ(MaskFor("note", "orders of customer 10023456"), "orders of customer 10023456");
  EXPECT_EQ(MaskFor("Question", "orders of customer 10023456"), "orders of customer 10023456");
}

TEST(DecodeText, AtMostTwoRounds) {
  EXPECT_EQ(DecodeText("%252540"), "%40");
  EXPECT_EQ(DecodeText("a+b%20c"), "a+b c");
  EXPECT_EQ(DecodeText("100%"), "100%");  // malformed escape: left as it is
  EXPECT_EQ(DecodeText("a &amp; b &lt;x&gt; &#64; &#x40; &eacute; &ampx"),
            "a & b <x> @ @ \u00e9 &x");
}

TEST(KeepWord, Table) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"", true},         {"sales", true},      {"2023", true}, {"123456", true},
      {"1234567", false}, {"2023-01-31", true}, {"AB12", true}, {"AB123", false},
      {"50%", false},     {">=", true},         {"%", true},    {"e.g", false},
      {"don't", true},    {"\u00fcber", true},  {"x@y", false}, {std::string(31, 'a'), false},
  };
  for (const auto& [word, want] : cases) {
    EXPECT_EQ(KeepWord(word), want) << word;
  }
}

TEST(WordOf, TrimsAndLowers) {
  EXPECT_EQ(WordOf("\"Password:\""), "password");
  EXPECT_EQ(WordOf("--flag--"), "--flag--");
  EXPECT_EQ(WordOf("::"), "");
  EXPECT_EQ(WordOf("(\u00c9t\u00e9)"), "\u00e9t\u00e9");
}

TEST(IbanValid, Iso13616) {
  EXPECT_TRUE(IbanValid("GB82 WEST 1234 5698 7654 32"));
  EXPECT_TRUE(IbanValid("gb82west12345698765432"));
  EXPECT_FALSE(IbanValid("GB82 WEST 1234 5698 7654 33"));
  EXPECT_FALSE(IbanValid("GB82 WEST"));                    // too short
  EXPECT_FALSE(IbanValid("GB82-WEST-1234-5698-7654-32"));  // other characters
}

}  // namespace
}  // namespace ks::logging
