// File: auth/recovery.h
//
// Single-use recovery codes for two-step sign-in: eight characters from an alphabet without
// look-alikes, shown as "abcd-efgh". Only their hashes are stored; a code typed in capitals,
// with blanks or without its hyphen hashes the same. Thread-safe.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ks::auth {

inline constexpr std::string_view kRecoveryAlphabet = "abcdefghjkmnpqrstuvwxyz23456789";

struct RecoveryCode {
  std::string code;  // shown once, never stored
  std::string hash;  // RecoveryHash(code)
};

// `n` new codes with their hashes. Every character is uniformly drawn from the alphabet.
std::vector<RecoveryCode> NewRecoveryCodes(int n);

// SHA-256 hex of a fixed prefix and the normalised code (trimmed, no "-" or blanks, lower case).
std::string RecoveryHash(std::string_view code);

}  // namespace ks::auth
