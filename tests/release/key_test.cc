/*
 * Pins down which texts ParsePublicKey takes as a 32-byte key and how Fingerprint prints one. Both
 * parsing tests run a table and name the failing text through SCOPED_TRACE.
 */
#include "release/key.h"

#include <gtest/gtest.h>
#include <re2/re2.h>

namespace ks::release {
namespace {

// 32 bytes 0x00..0x1f in the standard Base64 forms.
constexpr char kStd[] = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=";
// 32 bytes need 43 Base64 digits; the standard form adds one "=" to reach 44.
constexpr char kRaw[] = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8";

TEST(ParsePublicKey, AcceptsEveryBase64FormOfThirtyTwoBytes) {
  PublicKey want;
  for (int i = 0; i < 32; ++i) want[i] = static_cast<uint8_t>(i);
  // A key whose bytes use "+" and "/" in the standard alphabet, "-" and "_" in URL-safe form.
  PublicKey high;
  // Three bytes 0xfb encode as "+/v7", and the two left over after ten such groups as "+/s".
  high.fill(0xfb);
  const std::pair<std::string, PublicKey> cases[] = {
      {kStd, want},
      {kRaw, want},
      {std::string("  \n") + kStd + "\t\n", want},
      {std::string(" ") + kRaw + "\r\n", want},
      {std::string(kRaw).insert(20, "\n"), want},
      {"+/v7+/v7+/v7+/v7+/v7+/v7+/v7+/v7+/v7+/v7+/s=", high},
      {"+/v7+/v7+/v7+/v7+/v7+/v7+/v7+/v7+/v7+/v7+/s", high},
      {"-_v7-_v7-_v7-_v7-_v7-_v7-_v7-_v7-_v7-_v7-_s=", high},
      {"-_v7-_v7-_v7-_v7-_v7-_v7-_v7-_v7-_v7-_v7-_s", high},
  };
  for (const auto& [text, key] : cases) {
    SCOPED_TRACE(text);
    auto got = ParsePublicKey(text);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, key);
  }
}

TEST(ParsePublicKey, RefusesOtherTexts) {
  // "AAEC" is proper Base64 but holds 3 bytes, so its length alone rules it out.
  for (const char* text : {
           "",
           "AAEC",
           "not base64 at all!",
           // 31 and 33 bytes
           "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHg==",
           "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8g",
           // the two alphabets mixed
           "+_v7-_v7-_v7-_v7-_v7-_v7-_v7-_v7-_v7-_v7-_s=",
       }) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(ParsePublicKey(text).has_value());
  }
}

TEST(ReleaseKeyFingerprint, FourGroupsOfFourUpperCaseDigits) {
  PublicKey key;
  for (int i = 0; i < 32; ++i) key[i] = static_cast<uint8_t>(0xa0 + i);
  std::string f = Fingerprint(key);
  // The first four bytes, a0 to a3, and the last four, bc to bf; the 24 between them do not show.
  EXPECT_EQ(f, "A0A1-A2A3-BCBD-BEBF");
  EXPECT_TRUE(RE2::FullMatch(f, "[0-9A-F]{4}(-[0-9A-F]{4}){3}"));
}

}  // namespace
}  // namespace ks::release
