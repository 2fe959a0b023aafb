/*
 * Checks the text ReleaseKeyLine gives for a whole, a damaged and an empty key, and that
 * ReleaseKey itself throws for the damaged one but returns no value for the empty one.
 */
#include "cli/release_key.h"

#include <gtest/gtest.h>

namespace ks::cli {
namespace {

// 32 bytes 0x00..0x1f in standard Base64 (the key's readings are tested in tests/release).
constexpr char kStd[] = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=";

TEST(ReleaseKeyLine, NamesTheKeyTheDamageOrTheDevelopmentBuild) {
  // Only the first four and the last four bytes are shown, as 0001-0203 and 1C1D-1E1F.
  EXPECT_EQ(ReleaseKeyLine(kStd),
            "Release key: 0001-0203-1C1D-1E1F (upgrade accepts only packages signed with it)");
  // Valid Base64, but it decodes to three bytes where a key has 32.
  EXPECT_EQ(ReleaseKeyLine("AAEC"),
            "Release key: the release key built into this program is damaged: not an Ed25519 "
            "public key in base64");
  EXPECT_EQ(ReleaseKeyLine(""),
            "Release key: none (this is a development build; upgrade accepts no packages)");
  EXPECT_THROW(ReleaseKey("AAEC"), std::exception);
  EXPECT_FALSE(ReleaseKey("").has_value());
}

}  // namespace
}  // namespace ks::cli
