// File: registry.h
//
// The registry of the 86 encodings the detector can answer with, and the
// name lookups that turn any name a user, a file or a data table may use
// for an encoding into a registry name (LookupEncoding) or a canonical codec
// name (CodecLookup).
//
// The tables are built on first use and then only read. LookupEncoding keeps
// a bounded cache of the names asked for. Everything here is thread-safe.
//
// Example:
//   LookupEncoding("Windows-1252")  // "cp1252"
//   LookupEncoding("latin")         // "iso8859-1"
//   CodecLookup("SHIFT_JIS").name   // "shift_jis"

#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ks::chardet {

// Era bits: exactly one is set per entry; the lowest ranks prevalence.
inline constexpr int kEraCurrent = 1;
inline constexpr int kEraIso = 2;
inline constexpr int kEraMac = 4;
inline constexpr int kEraRare = 8;
inline constexpr int kEraDos = 16;
inline constexpr int kEraEbcdic = 32;

struct EncodingInfo {
  std::string_view name;  // registry name, lower case ("cp1252", "utf-8")
  int era = 0;
  bool multibyte = false;                   // the CJK encodings
  std::vector<std::string_view> languages;  // two-letter codes, in order
  std::vector<std::string_view> aliases;    // matched without regard to case
};

// The 86 entries in candidate order.
const std::vector<EncodingInfo>& Registry();

// The entry of a registry name, or nullptr.
const EncodingInfo* RegistryByName(std::string_view name);

// The registry name for any known name of an encoding, or "" when none.
// Cached: a name is resolved once (the cache is bounded; see registry.cc).
std::string LookupEncoding(std::string_view name);
std::string LookupEncodingUncached(std::string_view name);

struct CodecName {
  std::string name;         // canonical codec name ("cp1252", "utf-8-sig")
  bool text_codec = false;  // false for codecs that do not make text (base64...)
  bool found = false;
};

// Resolves a name through the codec alias table. A name with a NUL byte is
// never found.
CodecName CodecLookup(std::string_view name);

// "ISO-8859-1" -> "iso_8859_1": ASCII letters, digits and '.' kept (letters
// lower-cased), every run of other bytes between them one '_'.
std::string NormalizeCodecName(std::string_view name);

// Unicode simple lower-casing of UTF-8 text, with U+0130 written as
// U+0069 U+0307. Bytes that are not valid UTF-8 are kept as they are.
std::string LowerCodecName(std::string_view name);

// True when the named codec decodes `data`; a sequence cut off by the end of
// the data is not an error. False for a name without a codec.
bool DecodesWithoutError(std::string_view data, std::string_view name);

// As DecodesWithoutError, but a sequence cut off by the end is an error.
bool DecodesCompletely(std::string_view data, std::string_view name);

// Per byte value, for each of the 52 encodings that have one: 1 when the
// byte decodes to a capital letter, 2 to another letter or a non-spacing
// mark, 0 otherwise. nullptr for other names.
const std::array<uint8_t, 256>* LetterCaseTable(std::string_view name);

}  // namespace ks::chardet
