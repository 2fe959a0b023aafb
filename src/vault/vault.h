// File: vault/vault.h
//
// The vault seals the secrets kept in the application database (source
// passwords, model API keys, two-step sign-in secrets, the activity archive's
// signing key) with one AES-256-GCM key held in the file "vault.key".
//
// A sealed value is standard Base64 text of: one version byte, a fresh 12-byte
// nonce, the ciphertext and the 16-byte tag. Form 1 (version 1) is unbound;
// form 2 (version 2) is bound to a context text, so a value copied to another
// row or field, whose context differs, does not open. The version byte is part
// of the authenticated data, so one form never opens as the other.
//
// A Vault never changes after it is made: any number of threads may seal and
// open with it at once. It has nothing to close.
//
// Example:
//   ks::vault::Vault vault = ks::vault::Open(data_dir / "vault.key");
//   std::string sealed = vault.SealFor(password, context);
//   std::string plain = vault.OpenFor(sealed, context);  // DecryptError if altered
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "base/errors.h"
#include "logging/slog/slog.h"

namespace ks::vault {

inline constexpr size_t kKeySize = 32;
inline constexpr size_t kNonceSize = 12;
inline constexpr size_t kTagSize = 16;
// Version byte + nonce + tag: what a sealed empty secret decodes to.
inline constexpr size_t kOverhead = 1 + kNonceSize + kTagSize;

inline constexpr std::string_view kDecryptMessage =
    "a stored secret could not be decrypted: wrong vault key, or the value was altered";

// The one error for every value that does not open: not Base64, too short,
// wrong form, wrong context, wrong key or altered bytes. Nothing tells which.
class DecryptError : public InvalidArgument {
 public:
  DecryptError() : InvalidArgument(std::string(kDecryptMessage)) {}
};

class Vault {
 public:
  // Makes a vault from raw key bytes. Throws InvalidArgument
  // "vault key must be 32 bytes, got N" for any other length.
  static Vault New(std::string_view key);

  Vault(const Vault&) = default;
  Vault& operator=(const Vault&) = default;
  ~Vault();

  // Seals `secret` in form 1. Throws only when the random source fails.
  std::string Seal(std::string_view secret) const;
  // Seals `secret` in form 2, bound to `context`.
  std::string SealFor(std::string_view secret, std::string_view context) const;

  // Opens a form-1 value. Throws DecryptError on any refusal.
  std::string Open(std::string_view sealed) const;
  // Opens a form-2 value sealed with exactly `context`. Throws DecryptError.
  std::string OpenFor(std::string_view sealed, std::string_view context) const;

 private:
  explicit Vault(const std::array<uint8_t, kKeySize>& key) : key_(key) {}
  std::string SealWith(uint8_t version, std::string_view aad, std::string_view secret) const;
  std::string OpenWith(uint8_t version, std::string_view aad, std::string_view sealed) const;

  std::array<uint8_t, kKeySize> key_;
};

// Reads the key file at `path`, or creates it with 32 fresh random bytes when
// it does not exist (folder 0700, file 0600, created exclusively). When another
// process wins the creation race the file is read again, up to 3 times.
// An existing file or folder that others could use is narrowed to its owner,
// with a warning in `log`.
// Throws InvalidArgument when the file holds other than 32 bytes and
// std::system_error when the file cannot be read, created or written.
Vault Open(const std::filesystem::path& path, const slog::Logger& log = {});

// True when `sealed` decodes from standard Base64 to at least one byte and the
// first byte is 2 (form 2). Needs no key; opens nothing.
bool Bound(std::string_view sealed);

}  // namespace ks::vault
