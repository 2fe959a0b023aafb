#include "logging/personal.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ks::logging {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct DetectCase {
  std::string text;
  std::vector<Found> want;
};

TEST(Detect, FindsEachKindWithItsChecks) {
  const std::vector<DetectCase> cases = {
      {"mail jo@ex.org now", {{"email", 5, 14}}},
      {"4111 1111 1111 1111", {{"card", 0, 19}}},
      {"4111 1111 1111 1112", {}},  // fails the Luhn check
      {"4111-1111-1111-1111", {{"card", 0, 19}}},
      {"ABCPE1234F", {{"pan", 0, 10}}},
      {"ABCDE1234F", {}},  // D is not a holder letter
      {"22AAAAA0000A1Z5", {{"gstin", 0, 15}}},
      {"9876543210", {{"phone", 0, 10}}},
      {"98765 43210", {{"phone", 0, 11}}},
      {"98765-43210", {{"phone", 0, 11}}},
      {"+919876543210", {{"phone", 0, 13}}},
      {"+91 9876543210", {{"phone", 0, 14}}},
      {"09876543210", {{"phone", 0, 11}}},
      {"19876543210", {}},                       // a digit right before the ten
      {"98765432101", {}},                       // a digit right after
      {"5876543210", {}},                        // must begin with 6 to 9
      {"2345 6789 0124", {{"aadhaar", 0, 14}}},  // Verhoeff check digit right
      {"2345 6789 0123", {}},                    // wrong check digit
      {"234567890124", {{"aadhaar", 0, 12}}},
      {"no digits and no at sign", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Detect(c.text), c.want) << c.text;
  }
}

TEST(Detect, EarlierKindsWinAndResultsAreOrdered) {
  // Digits inside an e-mail address are never a phone number.
  EXPECT_THAT(Detect("9876543210@ex.com"), ElementsAre(Found{"email", 0, 17}));
  // The PAN inside a GSTIN is not reported again.
  EXPECT_THAT(Detect("22ABCPE1234F1Z5"), ElementsAre(Found{"gstin", 0, 15}));
  EXPECT_THAT(Detect("call 9876543210 or a@b.io"),
              ElementsAre(Found{"phone", 5, 15}, Found{"email", 19, 25}));
}

TEST(Mask, PartialMaskKeepsShape) {
  EXPECT_EQ(MaskPersonal("4111 1111 1111 1111"),
            "4\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022"
            "\u2022\u2022\u2022\u20221");
  EXPECT_EQ(MaskPersonal("ABCPE1234F"), "A\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022F");
  EXPECT_EQ(MaskPersonal("22AAAAA0000A1Z5"),
            "2\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u20225");
  EXPECT_EQ(MaskPersonal("x a@b.cd y"), "x a\u2022\u2022\u2022\u2022d y");  // six characters
  const std::string plain = "no digits and no at sign";
  EXPECT_EQ(MaskPersonal(plain), plain);
}

TEST(Mask, MaskValueCountsCodePoints) {
  EXPECT_EQ(MaskValue(""), "");
  EXPECT_EQ(MaskValue("a"), "\u2022");
  EXPECT_EQ(MaskValue("ab"), "\u2022\u2022");
  EXPECT_EQ(MaskValue("abc"), "a\u2022c");
  EXPECT_EQ(MaskValue("\u00e9t\u00e9"), "\u00e9\u2022\u00e9");
}

TEST(Mask, IgnoresPlacesThatNoLongerFit) {
  const std::string text = "id 9876543210";
  EXPECT_EQ(Mask(text, {{"phone", 3, 99}}), text);            // beyond the end
  EXPECT_EQ(Mask(text, {{"phone", 5, 5}}), text);             // empty
  EXPECT_EQ(Mask(text, {{"phone", -1, 2}}), text);            // before the start
  EXPECT_EQ(Mask(text, {{"phone", 3, 13}, {"phone", 4, 6}}),  // overlaps the first
            "id 9\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u20220");
  EXPECT_EQ(Mask(text, {}), text);
}

TEST(Found, JsonForm) {
  const Found f{"email", 3, 12};
  const nlohmann::json j = f;
  EXPECT_EQ(j.dump(), R"({"end":12,"kind":"email","start":3})");
  EXPECT_EQ(j.get<Found>(), f);
}

TEST(Checks, LuhnAndVerhoeff) {
  EXPECT_TRUE(Luhn("4111111111111111"));
  EXPECT_FALSE(Luhn("4111111111111112"));
  EXPECT_FALSE(Luhn("411111111111"));  // too few digits
  EXPECT_TRUE(Verhoeff("234567890124"));
  EXPECT_FALSE(Verhoeff("234567890123"));
  EXPECT_FALSE(Verhoeff("23456789012"));
  EXPECT_EQ(Digits("a1-2 b3"), "123");
}

}  // namespace
}  // namespace ks::logging
