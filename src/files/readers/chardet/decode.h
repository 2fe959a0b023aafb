// File: decode.h
//
// Decoding text in any encoding the detector can name.
//
// Decode is strict: it fails on the first byte the encoding cannot decode,
// or on a name without a decoder. DecodeReplace never fails: it replaces what
// does not decode (one byte at a time for single-byte pages, one maximal
// ill-formed sequence for UTF-8, and for every other encoding the whole
// input, which is then read as Windows-1252). The text returned is always
// valid UTF-8.
//
// The name may be any form that CodecLookup accepts: a display name
// ("Windows-1252", "SHIFT_JIS"), an alias ("latin-1") or a codec name
// ("cp1252"). All functions are thread-safe.
//
// Example:
//   Decoded d = Decode(bytes, "Windows-1252");
//   if (!d.ok()) text = DecodeReplace(bytes, "windows-1252");

#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "files/readers/chardet/codecs/codec.h"

namespace ks::chardet {

struct Decoded {
  std::string text;  // empty when `error` is set
  CodecError error = CodecError::kNone;

  bool ok() const { return error == CodecError::kNone; }
  std::string_view message() const { return ErrorText(error); }
};

Decoded Decode(std::string_view data, std::string_view name);

std::string DecodeReplace(std::string_view data, std::string_view name);

// The codec for an encoding name, or nullptr ("encprobe: unknown codec")
// when the name is unknown, names a codec that makes no text (base64, zlib,
// ...) or one without a decoder here (idna, punycode, ...). Codecs live for
// the life of the process.
const Codec* LookupCodec(std::string_view name);

// The cached codec for a canonical codec name, or nullptr.
const Codec* CodecByInfoName(std::string_view name);

// A new codec for a canonical codec name, or nullptr. Loads no table.
std::unique_ptr<Codec> NewCodec(std::string_view name);

}  // namespace ks::chardet
