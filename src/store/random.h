// File: store/random.h
//
// Secure random values and the token forms sign-in uses: 32 random bytes written as 64 lowercase
// hexadecimal digits, and the SHA-256 hex digest under which a token is stored or looked up, so
// that no stored copy lets anyone sign in. Thread-safe.
#pragma once

#include <string>
#include <string_view>

namespace ks::store {

// `n` bytes from the system's secure random source; throws when it fails.
std::string RandomBytes(size_t n);

// Lowercase hexadecimal form of `bytes`, high nibble first.
std::string HexLower(std::string_view bytes);

// 32 random bytes as 64 lowercase hexadecimal digits.
std::string NewToken();

// SHA-256 of `text` as 64 lowercase hexadecimal digits.
std::string Sha256Hex(std::string_view text);

// The stored form of a token (its SHA-256 hex digest).
inline std::string HashToken(std::string_view token) { return Sha256Hex(token); }

// Compares two texts in time that depends only on their lengths.
bool ConstantTimeEqual(std::string_view a, std::string_view b);

}  // namespace ks::store
