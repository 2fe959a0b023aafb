/*
 * Parses the key text fixed at build time and describes the result in one line; the overloads
 * without a parameter pass KS_RELEASE_KEY to those taking text.
 */
#include "cli/release_key.h"

#include "base/errors.h"
#include "base/strings.h"
#include "base/text.h"

#ifndef KS_RELEASE_KEY
#define KS_RELEASE_KEY ""
#endif

namespace ks::cli {

std::optional<PublicKey> ReleaseKey(std::string_view text) {
  // Blank text, even "  \n", means no key, while any other text that fails to parse throws.
  if (TrimAsciiSpace(text).empty()) return std::nullopt;
  auto key = ParsePublicKey(text);
  if (!key) {
    throw InvalidArgument(
        "the release key built into this program is damaged: not an Ed25519 public key in base64");
  }
  return key;
}

std::optional<PublicKey> ReleaseKey() { return ReleaseKey(KS_RELEASE_KEY); }

std::string ReleaseKeyText() { return KS_RELEASE_KEY; }

std::string ReleaseKeyLine(std::string_view text) {
  try {
    auto key = ReleaseKey(text);
    if (!key) {
      return "Release key: none (this is a development build; upgrade accepts no packages)";
    }
    return ks::StrCat("Release key: ", Fingerprint(*key),
                      " (upgrade accepts only packages signed with it)");
  } catch (const InvalidArgument& e) {
    // A damaged key becomes the line's text instead of an exception, so the caller still has
    // something to print.
    return ks::StrCat("Release key: ", e.what());
  }
}

std::string ReleaseKeyLine() { return ReleaseKeyLine(KS_RELEASE_KEY); }

}  // namespace ks::cli
