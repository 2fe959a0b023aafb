// File: logging/word_sets.h
//
// The key sets, word sets and small character tests shared by the masking
// code of this area. Internal to the logging area.
#pragma once

#include <unicode/uchar.h>

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

namespace ks::logging::internal {

// N must equal the number of entries listed: a larger N still compiles and leaves empty views at
// the end, and In would then find the empty word.
template <size_t N>
using Words = std::array<std::string_view, N>;

// Compares exactly, so a caller lower-cases the word first: "Password" is not found, "password"
// is.
template <size_t N>
bool In(const Words<N>& set, std::string_view word) {
  for (std::string_view w : set) {
    if (w == word) return true;
  }
  return false;
}

inline constexpr Words<4> kIdentityKeys = {"user", "actor", "by", "username"};
inline constexpr Words<5> kFreeTextKeys = {"question", "text", "q", "prompt", "questions"};

inline constexpr Words<20> kSecretWords = {
    "password", "passwd",  "passwords", "pass",  "passcode",   "passphrase",  "pwd",
    "pw",       "pin",     "secret",    "token", "credential", "credentials", "creds",
    "apikey",   "api_key", "api-key",   "ssn",   "otp",        "passkey"};
// These words are ordinary on their own; CredentialWords counts one only when the next token is in
// kSecretSuffixes, as in "api key".
inline constexpr Words<11> kSecretPrefixes = {"api",     "private", "secret",   "access",
                                              "auth",    "social",  "security", "secure",
                                              "signing", "master",  "client"};
inline constexpr Words<8> kSecretSuffixes = {"key",      "keys",   "code",   "token",
                                             "security", "secret", "number", "pin"};
inline constexpr Words<24> kLinkWords = {
    "is", "was", "are", "my",           "the",          "our",      "of", "number",
    "no", "num", "nr",  "key",          "code",         "security", "=",  ":",
    "-",  "->",  "=>",  "\xE2\x80\x93", "\xE2\x80\x94", "#",        ":=", "=="};
// After a credential word these show that the text talks about the secret without giving it, as in
// "password is required". "the" and "no" are link words too, and CredentialWords tests links
// first, so here they matter only for the inline form "password=no".
inline constexpr Words<24> kNotSecretWords = {
    "not",   "wrong",   "incorrect", "required", "empty",  "missing", "blank", "too",
    "set",   "invalid", "expired",   "correct",  "needed", "stored",  "kept",  "changed",
    "reset", "the",     "a",         "an",       "no",     "being",   "still", "now"};

inline bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// U+FFFD, which stands for an invalid byte, is not a letter.
inline bool IsLetter(char32_t cp) {
  if (cp < 0x80) return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
  return u_isalpha(static_cast<UChar32>(cp)) != 0;
}

// ASCII digits, and Unicode decimal digits above U+00FF.
inline bool IsDigitChar(char32_t cp) {
  if (cp < 0x100) return cp >= '0' && cp <= '9';
  return u_isdigit(static_cast<UChar32>(cp)) != 0;
}

// `chars` is a set of single bytes, so it should hold ASCII only. The result points into `s`, and
// is empty when all of `s` is trimmed.
inline std::string_view TrimChars(std::string_view s, std::string_view chars) {
  while (!s.empty() && chars.find(s.front()) != std::string_view::npos) s.remove_prefix(1);
  while (!s.empty() && chars.find(s.back()) != std::string_view::npos) s.remove_suffix(1);
  return s;
}

// Half-open byte range [start, end) into the text that was split.
struct Token {
  size_t start;
  size_t end;
};

// The maximal runs of characters other than tab, line feed, form feed,
// carriage return and space.
std::vector<Token> SplitTokens(std::string_view text);

}  // namespace ks::logging::internal
