#include "store/password.h"

#include <crypt.h>

#include <memory>

#include <absl/strings/str_format.h>
#include "base/errors.h"
#include "store/random.h"
#include "base/text.h"

namespace ks::store {
namespace {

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

PasswordTooLong::PasswordTooLong()
    : InvalidArgument("bcrypt: password length exceeds 72 bytes") {}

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
  return hash;
}

bool CheckPassword(std::string_view password, std::string_view hash) {
  if (password.size() > kMaxPasswordBytes || password.find('\0') != std::string_view::npos) {
    return false;
  }
  if (!hash.starts_with("$2")) return false;
  auto data = std::make_unique<crypt_data>();
  const std::string phrase(password);
  const std::string setting(hash);
  const char* computed = crypt_rn(phrase.c_str(), setting.c_str(), data.get(), sizeof(crypt_data));
  if (computed == nullptr || computed[0] == '*') return false;
  return ConstantTimeEqual(computed, hash);
}

const std::string& DecoyHash() {
  // Any fixed text does: nobody can sign in with it, it only makes the comparison cost the same.
  static const std::string kHash = HashPassword("decoy-password-1234");
  return kHash;
}

}  // namespace ks::store
