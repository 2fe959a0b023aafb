// File: vault/base64.h
//
// Standard Base64 (RFC 4648 alphabet, "=" padding) as sealed values use it.
// Decoding is strict about the alphabet and the padding, but skips line feeds
// and carriage returns anywhere in the text, so a value that was wrapped by a
// mail client or an editor still reads. URL-safe letters ("-", "_") and
// unpadded text do not decode.
//
// Thread-safe: pure functions.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ks::vault {

// Returns the padded standard Base64 text of `bytes`.
std::string Base64Encode(std::string_view bytes);

// Returns the decoded bytes, or nothing when `text` is not valid standard
// Base64 (after dropping '\r' and '\n').
std::optional<std::string> Base64Decode(std::string_view text);

}  // namespace ks::vault
