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

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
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
  virtual IncResult DecodeInc(std::string_view data, bool final, std::string* out) const = 0;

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
    char buf[2] = {static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F))};
    out->append(buf, 2);
  } else if (cp < 0x10000) {
    char buf[3] = {static_cast<char>(0xE0 | (cp >> 12)),
                   static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
                   static_cast<char>(0x80 | (cp & 0x3F))};
    out->append(buf, 3);
  } else {
    char buf[4] = {
        static_cast<char>(0xF0 | (cp >> 18)), static_cast<char>(0x80 | ((cp >> 12) & 0x3F)),
        static_cast<char>(0x80 | ((cp >> 6) & 0x3F)), static_cast<char>(0x80 | (cp & 0x3F))};
    out->append(buf, 4);
  }
}

// Writes the UTF-8 form of `cp` at `dst` and returns the byte after it.
// REQUIRES: cp is a Unicode scalar value; dst has room for 4 bytes.
inline char* PutRaw(char* dst, char32_t cp) {
  if (cp < 0x80) {
    *dst++ = static_cast<char>(cp);
  } else if (cp < 0x800) {
    *dst++ = static_cast<char>(0xC0 | (cp >> 6));
    *dst++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *dst++ = static_cast<char>(0xE0 | (cp >> 12));
    *dst++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *dst++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *dst++ = static_cast<char>(0xF0 | (cp >> 18));
    *dst++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *dst++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *dst++ = static_cast<char>(0x80 | (cp & 0x3F));
  }
  return dst;
}

// Appends to a builder (possibly null) through a raw pointer: room is made
// up front (an estimate; it grows when the estimate falls short) and the
// unused rest is cut off when done, so the hot loops of the decoders do not
// grow the string per character.
class RawAppender {
 public:
  RawAppender(std::string* out, size_t expected_bytes) : out_(out) {
    if (out_ == nullptr) return;
    const size_t start = out_->size();
    out_->resize(start + expected_bytes + kMaxCharBytes);
    dst_ = out_->data() + start;
    end_ = out_->data() + out_->size();
  }
  RawAppender(const RawAppender&) = delete;
  RawAppender& operator=(const RawAppender&) = delete;
  ~RawAppender() { Finish(); }

  void Put(char32_t cp) {
    if (dst_ == nullptr) return;
    if (end_ - dst_ < static_cast<ptrdiff_t>(kMaxCharBytes)) Grow(kMaxCharBytes);
    dst_ = PutRaw(dst_, cp);
  }
  void Append(std::string_view bytes) {
    if (dst_ == nullptr) return;
    if (static_cast<size_t>(end_ - dst_) < bytes.size()) Grow(bytes.size());
    std::memcpy(dst_, bytes.data(), bytes.size());
    dst_ += bytes.size();
  }
  // Cuts the builder to what was written; later calls write nothing.
  void Finish() {
    if (out_ == nullptr) return;
    out_->resize(static_cast<size_t>(dst_ - out_->data()));
    out_ = nullptr;
    dst_ = end_ = nullptr;
  }

 private:
  static constexpr size_t kMaxCharBytes = 4;

  void Grow(size_t need) {
    const size_t used = static_cast<size_t>(dst_ - out_->data());
    out_->resize(std::max(out_->size() * 2, used + need + kMaxCharBytes));
    dst_ = out_->data() + used;
    end_ = out_->data() + out_->size();
  }

  std::string* out_;
  char* dst_ = nullptr;
  char* end_ = nullptr;
};

inline constexpr char32_t kReplacementChar = 0xFFFD;

// Writes a surrogate code unit that did not pair. Decoded text must stay
// valid UTF-8 (it goes on to JSON and the database), so the unit is written
// as U+FFFD, as the replacing decoders write any other malformed sequence.
inline void PutSurrogate(std::string* out, uint16_t /*unit*/) { Put(out, kReplacementChar); }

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
