// File: files/readers/xls/system_codecs.h
//
// The one seam through which the reader's code page tables are filled from a
// converter library (glibc iconv, or ICU for the few code pages glibc lacks).
// The reader builds its own fixed tables from these answers and then patches
// them to its exact byte rules, so a later switch to the shared codec
// registry only touches this file. Thread-compatible: one converter per
// caller.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

namespace ks::xls {

class SystemConverter {
 public:
  // Opens the converter that serves the reader's codec name ("cp1252",
  // "mac_greek", "cp932", ...). Returns nullptr when none serves it.
  static std::unique_ptr<SystemConverter> ForCodec(std::string_view codec);

  virtual ~SystemConverter() = default;

  // The code point of `bytes` when they decode to exactly one character,
  // all bytes consumed; nullopt otherwise.
  virtual std::optional<char32_t> DecodeOne(std::string_view bytes) = 0;
};

}  // namespace ks::xls
