// File: logging/mask.h
//
// Masking of log texts: personal values keep a trace of their shape (first
// and last character, mask dots between), credentials typed into a text become
// "[REDACTED]", and in free text (questions, prompts) every word that could
// identify something becomes "•••".
//
// All functions are pure and safe to call from any thread at once; the
// patterns are compiled on first use and only read afterwards.
//
// Example:
//   MaskText("call +44 20 7946 0958")   // "call +••••••••••••••8"
//   MaskFor("question", "orders of customer 10023456")
//                                       // "orders of customer •••"
#pragma once

#include <string>
#include <string_view>

namespace ks::logging {

// Masks personal values, telephone numbers, identity and bank numbers,
// disguised e-mail addresses and credentials typed into `text`, in that
// order. Text that needs no masking comes back unchanged.
std::string MaskText(std::string_view text);

// The stricter masking of free text: MaskText of the decoded text with its
// secrets redacted (decoding can bring out an escaped one), then every
// word that KeepWord refuses becomes "•••" (punctuation around it stays).
std::string MaskFreeText(std::string_view text);

// MaskFreeText for the keys "question", "text", "q", "prompt" and
// "questions"; MaskText for every other key. Keys compare exactly.
std::string MaskFor(std::string_view key, std::string_view text);

// True for the keys whose text values are never masked ("user", "actor",
// "by", "username").
bool IsIdentityKey(std::string_view key);

// True for the keys masked as free text.
bool IsFreeTextKey(std::string_view key);

// Finds credential words ("password", "api key", "pin is", ...) and replaces
// the value that follows them by "[REDACTED]", keeping the words and signs
// before it. Values such as "wrong" or "expired" are left alone.
std::string CredentialWords(std::string_view text);

// A token with every character that is not a letter, digit, "_" or "-"
// removed from both ends, in lower case.
std::string WordOf(std::string_view token);

// Percent-decodes (at most two rounds, "+" stays) and then decodes HTML
// character references.
std::string DecodeText(std::string_view text);

// Whether a word of free text may be shown: ordinary words, short codes,
// numbers up to six digits, ISO dates and operators are kept.
bool KeepWord(std::string_view word);

// The IBAN check of ISO 13616 (spaces ignored, any case).
bool IbanValid(std::string_view text);

}  // namespace ks::logging
