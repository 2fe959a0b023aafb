/*
 * Bcrypt hashing through the crypt library. HashPassword tests the text, draws a fresh salt and
 * returns one string that carries method, cost, salt and digest. CheckPassword hands that whole
 * string back to crypt_rn as the setting, so no separate salt has to be kept.
 */
#include "store/password.h"

#include <absl/strings/str_format.h>
#include <crypt.h>

#include <map>
#include <memory>
#include <mutex>

#include "base/errors.h"
#include "base/text.h"
#include "store/random.h"

namespace ks::store {
namespace {

// The minimum is counted in code points but the maximum in bytes: ten two-byte letters count as 10
// here and as 20 against the limit of 72. The loop advances by the size DecodeRune reports, which
// must therefore never be 0.
size_t CodePoints(std::string_view s) {
  size_t count = 0;
  for (size_t i = 0; i < s.size();) {
    size_t size;
    DecodeRune(s.substr(i), &size);
    i += size;
    ++count;
  }
  return count;
}

}  // namespace

PasswordTooShort::PasswordTooShort()
    : InvalidArgument(
          absl::StrFormat("the password must be at least %d characters", kMinPasswordChars)) {}

PasswordTooLong::PasswordTooLong() : InvalidArgument("bcrypt: password length exceeds 72 bytes") {}

std::string HashPassword(std::string_view password, int cost) {
  if (CodePoints(password) < kMinPasswordChars) throw PasswordTooShort();
  if (password.size() > kMaxPasswordBytes) throw PasswordTooLong();
  if (password.find('\0') != std::string_view::npos) {
    // crypt() would stop reading at the NUL and compare only what comes before it.
    throw InvalidArgument("the password must not contain a NUL character");
  }
  const std::string salt_bytes = RandomBytes(16);
  char setting[CRYPT_GENSALT_OUTPUT_SIZE];
  if (crypt_gensalt_rn("$2b$", static_cast<unsigned long>(cost), salt_bytes.data(),
                       static_cast<int>(salt_bytes.size()), setting, sizeof setting) == nullptr) {
    throw ks::Internal("bcrypt: cannot make a salt");
  }
  auto data = std::make_unique<crypt_data>();
  const std::string phrase(password);
  const char* hash = crypt_rn(phrase.c_str(), setting, data.get(), sizeof(crypt_data));
  if (hash == nullptr || hash[0] == '*') throw ks::Internal("bcrypt: hashing failed");
  // hash points into data, so the text is copied into the returned string before data is freed.
  return hash;
}

bool CheckPassword(std::string_view password, std::string_view hash) {
  if (password.size() > kMaxPasswordBytes || password.find('\0') != std::string_view::npos) {
    return false;
  }
  // crypt_rn picks its algorithm from the prefix, so other hash formats have to be turned away
  // first.
  if (!hash.starts_with("$2")) return false;
  auto data = std::make_unique<crypt_data>();
  const std::string phrase(password);
  const std::string setting(hash);
  const char* computed = crypt_rn(phrase.c_str(), setting.c_str(), data.get(), sizeof(crypt_data));
  if (computed == nullptr || computed[0] == '*') return false;
  return ConstantTimeEqual(computed, hash);
}

const std::string& DecoyHash(int cost) {
  static std::mutex mu;
  static auto* hashes = new std::map<int, std::string>;  // guarded by mu; never destroyed
  std::lock_guard lock(mu);
  auto it = hashes->find(cost);
  if (it == hashes->end()) {
    // Any fixed text does: nobody can sign in with it, it only makes the comparison cost the same.
    it = hashes->emplace(cost, HashPassword("decoy-password-1234", cost)).first;
  }
  // The reference outlives the lock because map nodes do not move and no entry is erased or
  // changed.
  return it->second;
}

}  // namespace ks::store
