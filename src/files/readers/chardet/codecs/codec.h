// File: codecs/codec.h
//
// The decoder interface shared by every encoding the detector can name.
//
// A Codec turns bytes of one encoding into UTF-8 text appended to a caller's
// std::string (the "builder"). Every operation also accepts a null builder:
// it then only checks the bytes. Codecs are immutable values, made once per
// canonical codec name (see decode.h) and shared by all threads; each call
// starts at the first byte of its data and keeps no state between calls.
//
// Every decoder is strict: the first byte or sequence that cannot be decoded
// ends the call with CodecError::kUndecodable. Text appended before that point
// stays in the builder; callers discard it.

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ks::chardet {

enum class CodecError : uint8_t {
  kNone = 0,
  kUnknownCodec,  // "encprobe: unknown codec": no decoder for the name
  kUndecodable,   // "encprobe: bytes cannot be decoded with this codec"
};

// The fixed message of an error ("" for kNone).
std::string_view ErrorText(CodecError error);

// The outcome of one incremental decoding call. `consumed` has no meaning
// when `error` is set.
struct IncResult {
  size_t consumed = 0;
  CodecError error = CodecError::kNone;
};

enum class CodecKind : uint8_t {
  kSingleByte,
  kUtf8,
  kUtf8Sig,
  kUtfWide,
  kUtf7,
  kHz,
  kIso2022,
  kTrie,
};

class Codec {
 public:
  virtual ~Codec() = default;

  virtual CodecKind kind() const = 0;

  // Decodes all of `data` as complete input: a sequence cut off by the end is
  // an error.
  virtual CodecError DecodeAll(std::string_view data, std::string* out) const = 0;

  // Decodes `data` from its first byte. With `final` false, a sequence that
  // more bytes could complete is left over: decoding stops in front of it and
  // `consumed` is where it begins. With `final` true it is an error.
  virtual IncResult DecodeInc(std::string_view data, bool final,
                              std::string* out) const = 0;

  // After a non-final DecodeInc of the same `data` returned `consumed`
  // without error: is the tail from `consumed` on acceptable at the real end
  // of the input?
  virtual CodecError FlushAfter(std::string_view data, size_t consumed) const {
    return consumed < data.size() ? CodecError::kUndecodable : CodecError::kNone;
  }
};

// Appends the UTF-8 form of `cp` when `out` is given.
// REQUIRES: cp is a Unicode scalar value (no surrogate, at most U+10FFFF).
inline void Put(std::string* out, char32_t cp) {
  if (out == nullptr) return;
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    char buf[2] = {static_cast<char>(0xC0 | (cp >> 6)),
                   static_cast<char>(0x80 | (cp & 0x3F))};
    out->append(buf, 2);
  } else if (cp < 0x10000) {
    char buf[3] = {static_cast<char>(0xE0 | (cp >> 12)),
                   static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
                   static_cast<char>(0x80 | (cp & 0x3F))};
    out->append(buf, 3);
  } else {
    char buf[4] = {static_cast<char>(0xF0 | (cp >> 18)),
                   static_cast<char>(0x80 | ((cp >> 12) & 0x3F)),
                   static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
                   static_cast<char>(0x80 | (cp & 0x3F))};
    out->append(buf, 4);
  }
}

inline constexpr char32_t kReplacementChar = 0xFFFD;

// Writes a surrogate code unit that did not pair. Decoded text must stay
// valid UTF-8 (it goes on to JSON and the database), so the unit is written
// as U+FFFD, as the replacing decoders write any other malformed sequence.
inline void PutSurrogate(std::string* out, uint16_t /*unit*/) {
  Put(out, kReplacementChar);
}

// Writes one UTF-16 code unit: a lone surrogate through PutSurrogate, any
// other unit as its code point.
inline void PutUnit(std::string* out, uint16_t unit) {
  if (unit >= 0xD800 && unit <= 0xDFFF) {
    PutSurrogate(out, unit);
  } else {
    Put(out, unit);
  }
}

}  // namespace ks::chardet
