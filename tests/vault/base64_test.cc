/*
 * Checks the Base64 pair in both directions against fixed values, then the decoder alone on text
 * it must refuse and on text broken across lines.
 */
#include "vault/base64.h"

#include <gtest/gtest.h>

namespace ks::vault {
namespace {

TEST(Base64, RoundTripsRfc4648Vectors) {
  struct Case {
    std::string_view plain, text;
  };
  // The last pair is the one whose text holds both '+' and '/': bytes fb ff split into the six-bit
  // values 62, 63 and 60.
  for (const Case& c : {Case{"", ""}, Case{"f", "Zg=="}, Case{"fo", "Zm8="}, Case{"foo", "Zm9v"},
                        Case{"foob", "Zm9vYg=="}, Case{"fooba", "Zm9vYmE="},
                        Case{"foobar", "Zm9vYmFy"}, Case{"\xfb\xff", "+/8="}}) {
    EXPECT_EQ(Base64Encode(c.plain), c.text);
    EXPECT_EQ(Base64Decode(c.text), std::string(c.plain)) << c.text;
  }
}

TEST(Base64, DecodeRefusesNonStandardText) {
  for (std::string_view bad : {"Zg", "Zg=", "Zm8", "-_8=", "Zm9v Yg==", "Z===", "Zg==Zg==", "Zm=v",
                               "Zm9v\tYg==", "====", "Zg==="}) {
    EXPECT_FALSE(Base64Decode(bad).has_value()) << bad;
  }
}

TEST(Base64, DecodeSkipsLineBreaks) {
  EXPECT_EQ(Base64Decode("Zm9v\r\nYmFy\n"), "foobar");
  EXPECT_EQ(Base64Decode("Z\nm\r8="), "fo");
}

}  // namespace
}  // namespace ks::vault
