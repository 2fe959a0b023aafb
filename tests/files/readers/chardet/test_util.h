// Small helpers shared by the decoder tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "files/readers/chardet/codecs/codec.h"
#include "files/readers/chardet/decode.h"

namespace ks::chardet::testing {

// "82 A0 41" -> the three bytes.
inline std::string Hex(std::string_view hex) {
  std::string out;
  int nibbles = 0;
  int value = 0;
  for (char c : hex) {
    int v = -1;
    if (c >= '0' && c <= '9') v = c - '0';
    if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    if (v < 0) continue;
    value = value * 16 + v;
    if (++nibbles == 2) {
      out.push_back(static_cast<char>(value));
      nibbles = 0;
      value = 0;
    }
  }
  return out;
}

// Code points -> UTF-8.
inline std::string U(std::initializer_list<char32_t> cps) {
  std::string out;
  for (char32_t cp : cps) Put(&out, cp);
  return out;
}

// One row of a whole-input decoding table.
struct DecodeCase {
  std::string_view name;
  std::string in;
  std::string want;  // "" = the input must be refused
};

// Decodes every row with Decode and checks the text, or the refusal.
inline void ExpectDecodes(std::initializer_list<DecodeCase> cases) {
  for (const DecodeCase& c : cases) {
    const Decoded d = Decode(c.in, c.name);
    if (c.want.empty()) {
      EXPECT_FALSE(d.ok()) << c.name << " " << c.in;
    } else {
      EXPECT_TRUE(d.ok()) << c.name << " " << c.in;
      EXPECT_EQ(d.text, c.want) << c.name;
    }
  }
}

struct IncOutcome {
  size_t consumed = 0;
  bool ok = false;
  std::string text;
};

// Runs DecodeInc of the named codec.
inline IncOutcome Inc(std::string_view name, std::string_view data, bool final) {
  const Codec* codec = LookupCodec(name);
  if (codec == nullptr) return {};
  IncOutcome outcome;
  const IncResult r = codec->DecodeInc(data, final, &outcome.text);
  outcome.consumed = r.consumed;
  outcome.ok = r.error == CodecError::kNone;
  return outcome;
}

inline bool Flush(std::string_view name, std::string_view data, size_t consumed) {
  return LookupCodec(name)->FlushAfter(data, consumed) == CodecError::kNone;
}

}  // namespace ks::chardet::testing
