// File: files/readers/xls/codec_source.h
//
// The one seam through which the reader's code page tables are filled: the
// shared codec registry answers for single bytes and byte pairs, and the
// reader builds its own fixed tables from those answers, patched to its
// exact byte rules. Converters are immutable and thread-safe.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

namespace ks::files::readers::xls {

class CodecSource {
 public:
  // The converter that serves the reader's codec name ("cp1252",
  // "mac_greek", "cp932", ...), or nullptr when none serves it.
  static std::unique_ptr<CodecSource> ForCodec(std::string_view codec);

  virtual ~CodecSource() = default;

  // The code point of `bytes` when they decode to exactly one character,
  // all bytes consumed; nullopt otherwise.
  virtual std::optional<char32_t> DecodeOne(std::string_view bytes) const = 0;
};

}  // namespace ks::files::readers::xls
