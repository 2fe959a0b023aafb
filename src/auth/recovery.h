// File: auth/recovery.h
//
// Single-use recovery codes for two-step sign-in: eight characters from an alphabet without
// look-alikes, shown as "abcd-efgh". Only their hashes are stored: an HMAC-SHA-256 keyed by a
// random salt that a user's codes share, so that guessing codes against a copied database
// takes a separate search for every user. Codes stored before salting (a plain SHA-256) are
// still accepted. A code typed in capitals, with blanks or without its hyphen matches the same.
// Thread-safe.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/store.h"

namespace ks::auth {

inline constexpr std::string_view kRecoveryAlphabet = "abcdefghjkmnpqrstuvwxyz23456789";

struct RecoveryCode {
  std::string code;  // shown once, never stored
  std::string hash;  // the stored form, SaltedRecoveryHash(code, salt)
};

// `n` new codes with their stored forms, all under one fresh salt (a user's codes are always
// made and replaced together). Every character is uniformly drawn from the alphabet.
std::vector<RecoveryCode> NewRecoveryCodes(int n);

// The stored form of `code` under `salt`: "s1$", the salt in hex, "$", and the HMAC-SHA-256
// of the normalised code keyed by the salt, in hex.
std::string SaltedRecoveryHash(std::string_view code, std::string_view salt);

// The form stored before salting: SHA-256 hex of a fixed prefix and the normalised code
// (trimmed, no "-" or blanks, lower case).
std::string RecoveryHash(std::string_view code);

// Whether `code` is the code `stored` was made from, in either stored form. Constant-time in
// the comparison; a stored text of neither form never matches.
bool RecoveryCodeMatches(std::string_view code, std::string_view stored);

// Spends the user's unused recovery code that `code` matches; false when none matches or a
// racing request spent it first (exactly one of two racing requests wins).
bool SpendRecoveryCode(store::Store& store, int64_t user_id, std::string_view code);

}  // namespace ks::auth
