// File: codecs/trie.h
//
// The table-driven decoders of the sixteen East Asian multibyte encodings
// (Shift_JIS, EUC-JP, Big5, GB and Korean families). Each walks a byte trie
// from the table file (cjk_file.h): node 0 is the root, a child entry moves
// one byte deeper, any other non-zero entry ends a character. GB18030 adds
// its four-byte codes (ranges of linear indexes) and EUC-KR its eight-byte
// Hangul composition.
//
// Trie record layout (kind 1): uint8 1, uint32 node count N, N x 256 uint32
// entries, string pool, uint32 run count R, R x (uint32 lin, cp, n) sorted by
// lin, uint8 jamo flag, and when it is 1: 256 int32 cho, jung and jong.
//
// Tables load on the first decoding call and are kept; thread-safe.

#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/readers/chardet/codecs/codec.h"

namespace ks::chardet {

struct Gb4Run {
  uint32_t lin = 0;  // first linear index of the run
  uint32_t cp = 0;   // code point of that index
  uint32_t n = 0;    // length of the run
};

struct TrieTable {
  std::vector<uint32_t> nodes;  // node k is nodes[k * 256 .. k * 256 + 255]
  std::vector<std::string> strs;
  std::vector<Gb4Run> gb4;
  std::array<int32_t, 256> cho{};
  std::array<int32_t, 256> jung{};
  std::array<int32_t, 256> jong{};

  // The code point of a GB18030 four-byte code, or nullopt.
  std::optional<char32_t> Gb18030Four(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) const;
};

// The parsed table of a trie record, loaded once per name.
// Throws ks::Internal ("encprobe: bad trie record NAME") for a missing
// or damaged record.
const TrieTable& LoadTrie(std::string_view name);

// The sixteen names that have trie records.
bool IsTrieCodec(std::string_view name);

class TrieCodec final : public Codec {
 public:
  explicit TrieCodec(std::string name) : name_(std::move(name)) {}

  CodecKind kind() const override { return CodecKind::kTrie; }
  CodecError DecodeAll(std::string_view data, std::string* out) const override;
  IncResult DecodeInc(std::string_view data, bool final, std::string* out) const override;

  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

}  // namespace ks::chardet
