// File: codecs/utf.h
//
// Decoders of the Unicode transformation formats: UTF-8 with and without the
// signature EF BB BF, UTF-16 and UTF-32 in either byte order or with a
// byte-order mark, and UTF-7. All are strict; only plain UTF-8 has a
// replacing form (Utf8Replace). Stateless values, safe from any thread.

#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "files/readers/chardet/codecs/codec.h"

namespace ks::chardet {

// The result of checking one UTF-8 sequence.
struct Utf8Seq {
  size_t length = 0;  // bytes the sequence (or its malformed prefix) spans
  bool valid = false;
  bool truncated = false;  // the data ended inside an otherwise good prefix
};

// Checks the sequence that starts at data[pos].
// REQUIRES: pos < data.size() and data[pos] is 0x80 or above.
Utf8Seq Utf8Check(std::string_view data, size_t pos);

// Strict UTF-8; `final` as in Codec::DecodeInc.
IncResult Utf8Decode(std::string_view data, bool final, std::string* out);

// Lenient UTF-8: every maximal ill-formed subsequence becomes one U+FFFD.
void Utf8Replace(std::string_view data, std::string* out);

class Utf8Codec final : public Codec {
 public:
  CodecKind kind() const override { return CodecKind::kUtf8; }
  CodecError DecodeAll(std::string_view data, std::string* out) const override;
  IncResult DecodeInc(std::string_view data, bool final, std::string* out) const override;
};

// UTF-8 whose leading signature, if any, is dropped once.
class Utf8SigCodec final : public Codec {
 public:
  CodecKind kind() const override { return CodecKind::kUtf8Sig; }
  // Data that is only the first one or two bytes of the signature fails.
  CodecError DecodeAll(std::string_view data, std::string* out) const override;
  // Data shorter than 3 bytes that is a prefix of the signature gives a
  // count of 0 and no error, whatever `final` is.
  IncResult DecodeInc(std::string_view data, bool final, std::string* out) const override;
  CodecError FlushAfter(std::string_view data, size_t consumed) const override;
};

// UTF-16 (`width` 2) or UTF-32 (`width` 4). With `bom` the byte order comes
// from a leading byte-order mark (little-endian without one) and `big` is
// not used.
class UtfWideCodec final : public Codec {
 public:
  UtfWideCodec(int width, bool big, bool bom) : width_(width), big_(big), bom_(bom) {}

  CodecKind kind() const override { return CodecKind::kUtfWide; }
  CodecError DecodeAll(std::string_view data, std::string* out) const override;
  // The mark variants demand the mark here: without one, data holding a
  // whole code unit fails (and writes nothing).
  IncResult DecodeInc(std::string_view data, bool final, std::string* out) const override;

  int width() const { return width_; }
  bool big() const { return big_; }
  bool bom() const { return bom_; }

 private:
  struct Order {
    bool big = false;
    size_t mark_len = 0;
    bool marked = false;
  };
  Order Sniff(std::string_view data) const;
  IncResult Run(std::string_view data, bool big, bool final, std::string* out) const;

  int width_;
  bool big_;
  bool bom_;
};

class Utf7Codec final : public Codec {
 public:
  CodecKind kind() const override { return CodecKind::kUtf7; }
  CodecError DecodeAll(std::string_view data, std::string* out) const override;
  // A failed call writes nothing. With `final` false, an open base64 section
  // at the end is left over from its '+'.
  IncResult DecodeInc(std::string_view data, bool final, std::string* out) const override;
  // Decodes the tail as final input and reports that result.
  CodecError FlushAfter(std::string_view data, size_t consumed) const override;
};

}  // namespace ks::chardet
