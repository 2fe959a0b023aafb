// File: llm/redact.h
//
// Removal of an API key from everything the model module hands back. Providers echo what they
// were sent, in the clear and encoded, so RedactText masks every trace of the key: any 8
// consecutive characters of it in any letter case, any 8 consecutive bytes of it written in
// hexadecimal, percent or \u00XX form, and any 11 consecutive characters of its Base64 forms
// (standard or URL-safe, at any alignment). All forms are found in one pass over the text.
// Every function here is pure and safe for concurrent use.
//
// Example:
//   RedactText("bad key sk-abcdefghij", "sk-abcdefghij")  // "bad key ••••"
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace ks::llm {

// The mask in error texts: four U+2022.
inline constexpr std::string_view kKeyMask = "••••";
// The mask in recorded request and reply bytes.
inline constexpr std::string_view kKeyRemoved = "[API key removed]";

// `text` with every trace of `key` replaced by kKeyMask; each run of touching or overlapping
// traces becomes one mask. A key shorter than 8 bytes is only masked where it stands whole.
std::string RedactText(std::string_view text, std::string_view key);

// Every whole, non-overlapping occurrence of `key` (letters A-Z in any case) replaced by `mask`.
std::string ReplaceFold(std::string_view text, std::string_view key, std::string_view mask);

// Every exact occurrence of `key` replaced by kKeyRemoved; empty input or key: unchanged.
std::string RedactBytes(std::string_view bytes, std::string_view key);

// An error whose text holds no trace of `key`. When the text holds none, `error` itself;
// otherwise a new error with the masked text, of the first kind the old one was among
// llm::Unavailable, ks::Timeout and ks::Canceled (else llm::ModelError). The rest of the
// wrapped chain is dropped, since its texts may hold the key.
std::exception_ptr Redact(std::exception_ptr error, std::string_view key);

}  // namespace ks::llm
