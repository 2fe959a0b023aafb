#include "cli/release_key.h"

#include <absl/strings/str_format.h>

#include <vector>

#include "base/errors.h"
#include "base/strings.h"
#include "base/text.h"

#ifndef KS_RELEASE_KEY
#define KS_RELEASE_KEY ""
#endif

namespace ks::cli {
namespace {

constexpr size_t kKeyBytes = 32;

// Strict Base64 in one alphabet: padded texts must be padded to a multiple of four, unpadded
// ones must carry no "=".
std::optional<std::vector<uint8_t>> Decode(std::string_view text, bool url_safe, bool padded) {
  auto value = [url_safe](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == (url_safe ? '-' : '+')) return 62;
    if (c == (url_safe ? '_' : '/')) return 63;
    return -1;
  };
  if (padded) {
    if (text.size() % 4 != 0) return std::nullopt;
    size_t pad = 0;
    while (pad < 2 && pad < text.size() && text[text.size() - 1 - pad] == '=') ++pad;
    text.remove_suffix(pad);
  }
  if (text.size() % 4 == 1) return std::nullopt;
  std::vector<uint8_t> out;
  uint32_t acc = 0;
  int bits = 0;
  for (char c : text) {
    int v = value(c);
    if (v < 0) return std::nullopt;
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<uint8_t>((acc >> bits) & 0xff));
    }
  }
  // Leftover bits must be zero, as a strict decoder requires.
  if (bits > 0 && (acc & ((1u << bits) - 1)) != 0) return std::nullopt;
  return out;
}

}  // namespace

std::optional<PublicKey> ParsePublicKey(std::string_view text) {
  text = TrimAsciiSpace(text);
  const std::pair<bool, bool> alphabets[] = {
      {false, true}, {false, false}, {true, true}, {true, false}};
  for (const auto& [url_safe, padded] : alphabets) {
    auto bytes = Decode(text, url_safe, padded);
    if (bytes && bytes->size() == kKeyBytes) {
      PublicKey key;
      std::copy(bytes->begin(), bytes->end(), key.begin());
      return key;
    }
  }
  return std::nullopt;
}

std::string Fingerprint(const PublicKey& key) {
  std::string hex;
  for (uint8_t b : key) hex += absl::StrFormat("%02X", b);
  return ks::StrCat(hex.substr(0, 4), "-", hex.substr(4, 4), "-", hex.substr(hex.size() - 8, 4),
                    "-", hex.substr(hex.size() - 4));
}

std::optional<PublicKey> ReleaseKey(std::string_view text) {
  if (TrimAsciiSpace(text).empty()) return std::nullopt;
  auto key = ParsePublicKey(text);
  if (!key) {
    throw InvalidArgument(
        "the release key built into this program is damaged: not an Ed25519 public key in base64");
  }
  return key;
}

std::optional<PublicKey> ReleaseKey() { return ReleaseKey(KS_RELEASE_KEY); }

std::string ReleaseKeyLine(std::string_view text) {
  try {
    auto key = ReleaseKey(text);
    if (!key) {
      return "Release key: none (this is a development build; upgrade accepts no packages)";
    }
    return ks::StrCat("Release key: ", Fingerprint(*key),
                      " (upgrade accepts only packages signed with it)");
  } catch (const InvalidArgument& e) {
    return ks::StrCat("Release key: ", e.what());
  }
}

std::string ReleaseKeyLine() { return ReleaseKeyLine(KS_RELEASE_KEY); }

}  // namespace ks::cli
