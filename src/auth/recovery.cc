#include "auth/recovery.h"

#include <absl/strings/ascii.h>
#include "store/random.h"
#include "base/strings.h"

namespace ks::auth {

using store::RandomBytes;
using store::Sha256Hex;
namespace {

// Fixed for every installation: stored hashes depend on it.
constexpr std::string_view kRecoveryHashPrefix = "ks3-recovery";
static_assert(kRecoveryHashPrefix.size() == 12);

constexpr size_t kCodeChars = 8;
// Bytes at or above this would make the first characters more likely (256 is not a multiple
// of 31), so they are drawn again.
constexpr unsigned kUnbiasedLimit = 256 - 256 % kRecoveryAlphabet.size();

}  // namespace

std::vector<RecoveryCode> NewRecoveryCodes(int n) {
  std::vector<RecoveryCode> codes;
  if (n <= 0) return codes;
  codes.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    std::string code;
    while (code.size() < kCodeChars + 1) {
      for (unsigned char b : RandomBytes(kCodeChars)) {
        if (b >= kUnbiasedLimit) continue;
        if (code.size() == 4) code.push_back('-');
        code.push_back(kRecoveryAlphabet[b % kRecoveryAlphabet.size()]);
        if (code.size() == kCodeChars + 1) break;
      }
    }
    std::string hash = RecoveryHash(code);
    codes.push_back({std::move(code), std::move(hash)});
  }
  return codes;
}

std::string RecoveryHash(std::string_view code) {
  std::string normal;
  for (char c : ToStd(absl::StripAsciiWhitespace(ToAbsl(code)))) {
    if (c != '-' && c != ' ') normal.push_back(absl::ascii_tolower(static_cast<unsigned char>(c)));
  }
  return Sha256Hex(StrCat(kRecoveryHashPrefix, normal));
}

}  // namespace ks::auth
