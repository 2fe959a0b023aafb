/*
 * Makes recovery codes, derives the texts stored for them, and checks and spends a typed code.
 * Typed and generated codes pass through the same normalisation before hashing, so both arrive at
 * the same stored text. Checking reads the salt back out of the stored text, recomputes that text
 * and compares the two; a text without a readable salt is compared with the unsalted hash instead.
 * Spending walks the user's unused hashes and leaves the final decision to the store, which
 * settles races.
 */
#include "auth/recovery.h"

#include <absl/strings/ascii.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "base/errors.h"
#include "base/strings.h"
#include "store/mfa.h"
#include "store/random.h"

namespace ks::auth {

using store::ConstantTimeEqual;
using store::HexLower;
using store::RandomBytes;
using store::Sha256Hex;
namespace {

// Fixed for every installation: hashes stored before salting depend on it.
constexpr std::string_view kRecoveryHashPrefix = "ks3-recovery";
static_assert(kRecoveryHashPrefix.size() == 12);

// Hex digits include neither "s" nor "$", so an unsalted hash can never be taken for the salted
// form.
constexpr std::string_view kSaltedForm = "s1$";
constexpr size_t kSaltBytes = 16;

constexpr size_t kCodeChars = 8;
// Bytes at or above this would make the first characters more likely (256 is not a multiple
// of 31), so they are drawn again.
constexpr unsigned kUnbiasedLimit = 256 - 256 % kRecoveryAlphabet.size();

// Both stored forms hash this result, so changing the rules here would stop codes already stored
// from matching. " ABCD-efgh" becomes "abcdefgh"; a tab inside the code is kept and so prevents a
// match.
std::string Normalise(std::string_view code) {
  std::string normal;
  for (char c : ToStd(absl::StripAsciiWhitespace(ToAbsl(code)))) {
    if (c != '-' && c != ' ') normal.push_back(absl::ascii_tolower(static_cast<unsigned char>(c)));
  }
  return normal;
}

std::string HmacSha256(std::string_view key, std::string_view data) {
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
           reinterpret_cast<const unsigned char*>(data.data()), data.size(), mac,
           &length) == nullptr) {
    throw Internal("recovery codes: HMAC-SHA-256 failed");
  }
  return std::string(reinterpret_cast<const char*>(mac), length);
}

// The salt of a stored text in the salted form, or nothing.
std::optional<std::string> SaltOf(std::string_view stored) {
  if (!stored.starts_with(kSaltedForm)) return std::nullopt;
  const std::string_view rest = stored.substr(kSaltedForm.size());
  const size_t dollar = rest.find('$');
  // Sixteen salt bytes are 32 hex digits. A missing "$" gives npos, which fails this test too.
  if (dollar != 2 * kSaltBytes) return std::nullopt;
  std::string salt;
  for (size_t i = 0; i < dollar; i += 2) {
    const auto nibble = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      // Only lower-case digits count, as HexLower writes them; the match compares the whole text,
      // so another spelling could not match anyway.
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      return -1;
    };
    const int high = nibble(rest[i]);
    const int low = nibble(rest[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    salt.push_back(static_cast<char>(high * 16 + low));
  }
  return salt;
}

}  // namespace

std::vector<RecoveryCode> NewRecoveryCodes(int n) {
  std::vector<RecoveryCode> codes;
  if (n <= 0) return codes;
  const std::string salt = RandomBytes(kSaltBytes);
  codes.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    std::string code;
    // The extra place is for the hyphen. Skipped bytes can leave the code short after one batch,
    // so batches are drawn until it is full.
    while (code.size() < kCodeChars + 1) {
      for (unsigned char b : RandomBytes(kCodeChars)) {
        // With 31 characters the limit is 248, so bytes 248 to 255 are skipped and each character
        // is left with exactly eight byte values.
        if (b >= kUnbiasedLimit) continue;
        if (code.size() == 4) code.push_back('-');
        code.push_back(kRecoveryAlphabet[b % kRecoveryAlphabet.size()]);
        if (code.size() == kCodeChars + 1) break;
      }
    }
    // The hash must be made before the next line moves the code away.
    std::string hash = SaltedRecoveryHash(code, salt);
    codes.push_back({std::move(code), std::move(hash)});
  }
  return codes;
}

std::string SaltedRecoveryHash(std::string_view code, std::string_view salt) {
  return StrCat(kSaltedForm, HexLower(salt), "$", HexLower(HmacSha256(salt, Normalise(code))));
}

std::string RecoveryHash(std::string_view code) {
  return Sha256Hex(StrCat(kRecoveryHashPrefix, Normalise(code)));
}

bool RecoveryCodeMatches(std::string_view code, std::string_view stored) {
  if (const std::optional<std::string> salt = SaltOf(stored)) {
    return ConstantTimeEqual(SaltedRecoveryHash(code, *salt), stored);
  }
  return ConstantTimeEqual(RecoveryHash(code), stored);
}

bool SpendRecoveryCode(store::Store& store, int64_t user_id, std::string_view code) {
  for (const std::string& stored : store::UnusedRecoveryHashes(store, user_id)) {
    // The store's answer is returned as it is: false here means the matching code was already
    // spent, and no other hash is tried.
    if (RecoveryCodeMatches(code, stored)) return store::UseRecoveryCode(store, user_id, stored);
  }
  return false;
}

}  // namespace ks::auth
