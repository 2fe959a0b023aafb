// File: codecs/iso2022.h
//
// Decoders of the escape-based East Asian encodings: the seven ISO-2022
// variants ("iso2022_jp", "iso2022_jp_1", "iso2022_jp_2", "iso2022_jp_2004",
// "iso2022_jp_3", "iso2022_jp_ext", "iso2022_kr") and HZ ("hz"). They keep a
// small state (designations and shift, or HZ's GB mode) for the length of
// one call only: every call starts with ASCII in G0, G1 and G2.
//
// Their character sets come from records of the table file (cjk_file.h):
//   ISO-2022 (kind 2): uint8 2, uint8 set count, per set uint8 key, uint8
//     width (1 or 2) and 96 or 96 x 256 uint32 entries; uint8 G2 table count,
//     per table uint8 key and 256 uint32 entries; string pool.
//   HZ (kind 3): uint8 3, 32768 uint32 entries (first byte x 256 + second),
//     string pool.
// A set's key is the final byte of its designation, plus 0x80 for a two-byte
// set; ASCII ('B') is never stored and always allowed. Tables load once on
// first use; thread-safe.

#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/readers/chardet/codecs/codec.h"

namespace ks::chardet {

// Configuration bits of an ISO-2022 variant.
inline constexpr int kCfgNoShift = 1;    // SI and SO are plain controls
inline constexpr int kCfgUseG2 = 2;      // ESC . F and ESC N are recognised
inline constexpr int kCfgJisPrefix = 4;  // ESC & @ may precede ESC $ B

// The configuration of an ISO-2022 variant, or nullopt for any other name.
std::optional<int> Iso2022Config(std::string_view name);

struct IsoCharset {
  int width = 1;
  std::vector<uint32_t> entries;  // 96 (width 1) or 96 x 256 (width 2)
};

struct IsoTables {
  std::vector<IsoCharset> sets;
  std::array<int16_t, 256> set_by_key;  // index into `sets`, -1 when absent
  std::vector<std::array<uint32_t, 256>> g2;
  std::array<int16_t, 256> g2_by_key;  // index into `g2`, -1 when absent
  std::vector<std::string> strs;

  const IsoCharset* Set(uint8_t key) const {
    return set_by_key[key] < 0 ? nullptr : &sets[static_cast<size_t>(set_by_key[key])];
  }
};

// Throws ks::Internal ("encprobe: bad iso2022 record NAME") for a
// missing or damaged record.
const IsoTables& LoadIso(std::string_view name);

class Iso2022Codec final : public Codec {
 public:
  Iso2022Codec(std::string name, int cfg) : name_(std::move(name)), cfg_(cfg) {}

  CodecKind kind() const override { return CodecKind::kIso2022; }
  CodecError DecodeAll(std::string_view data, std::string* out) const override;
  IncResult DecodeInc(std::string_view data, bool final, std::string* out) const override;

  const std::string& name() const { return name_; }
  int cfg() const { return cfg_; }

 private:
  enum class EscStatus { kOk, kIncomplete, kUndecodable };
  struct EscResult {
    EscStatus status = EscStatus::kOk;
    size_t length = 0;
  };
  // `data` starts at an ESC; on success sets one of `designations`.
  EscResult ProcessEsc(const IsoTables& tables, std::array<uint8_t, 3>& designations,
                       std::string_view data) const;

  std::string name_;
  int cfg_;
};

struct HzTables {
  std::vector<uint32_t> entries;  // 32768
  std::vector<std::string> strs;
};

// Throws ks::Internal ("encprobe: bad hz record") when damaged.
const HzTables& LoadHz();

class HzCodec final : public Codec {
 public:
  CodecKind kind() const override { return CodecKind::kHz; }
  CodecError DecodeAll(std::string_view data, std::string* out) const override;
  IncResult DecodeInc(std::string_view data, bool final, std::string* out) const override;
};

}  // namespace ks::chardet
