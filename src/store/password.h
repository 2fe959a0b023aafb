// File: store/password.h
//
// Password hashes: bcrypt ("$2b$") at cost 12. Hashing and checking each take a noticeable
// fraction of a second on purpose. Thread-safe.
//
// bcrypt reads at most 72 bytes of a password; a longer one is refused rather than silently
// cut, so two passwords sharing their first 72 bytes can never both match.
#pragma once

#include <string>
#include <string_view>

#include "base/errors.h"

namespace ks::store {

inline constexpr int kBcryptCost = 12;
inline constexpr size_t kMinPasswordChars = 10;
inline constexpr size_t kMaxPasswordBytes = 72;

// Thrown for a password with fewer than kMinPasswordChars code points:
// "the password must be at least 10 characters".
class PasswordTooShort : public InvalidArgument {
 public:
  PasswordTooShort();
};

// Thrown for a password over 72 bytes: "bcrypt: password length exceeds 72 bytes".
class PasswordTooLong : public InvalidArgument {
 public:
  PasswordTooLong();
};

// Checks the length rules and returns the bcrypt hash text of `password` (not trimmed).
std::string HashPassword(std::string_view password, int cost = kBcryptCost);

// Whether `password` matches `hash`. A password over 72 bytes never matches; a malformed hash
// never matches.
bool CheckPassword(std::string_view password, std::string_view hash);

// A hash at bcrypt cost `cost`, computed once per process and cost, compared against when a
// sign-in names an unknown user so that an unknown name costs as much as a known one: pass the
// cost the store hashes with.
const std::string& DecoyHash(int cost = kBcryptCost);

}  // namespace ks::store
