// File: certs/der.h
//
// A small, bounded reader of DER (and, for the PFX round guard, BER) values, for the few
// structures the certificate module reads itself before handing anything to OpenSSL: the
// encrypted-key parameters and the iteration counts of a PFX file. Every length is checked
// against the bytes left; nothing here allocates or reads past its input. Internal to src/certs.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace ks::certs::der {

using Bytes = std::span<const unsigned char>;

constexpr int kClassUniversal = 0;
constexpr int kTagInteger = 2;
constexpr int kTagOctetString = 4;
constexpr int kTagNull = 5;
constexpr int kTagOid = 6;
constexpr int kTagSequence = 16;

// One value: its identifier and its content bytes.
struct Value {
  int tag_class = 0;         // 0 universal, 1 application, 2 context-specific, 3 private
  bool constructed = false;  //
  uint32_t tag = 0;          //
  bool indefinite = false;   // BER indefinite length: `content` runs to the end of the input
  Bytes content;
  bool Is(uint32_t universal_tag) const {
    return tag_class == kClassUniversal && tag == universal_tag;
  }
};

// Reads the value at the front of `in` and advances `in` past it; nullopt (with `in`
// unchanged) when the bytes do not hold a whole value. An indefinite length is accepted only
// when `allow_indefinite` (BER); then the value's content is the rest of the input.
std::optional<Value> Read(Bytes& in, bool allow_indefinite = false);

// Reads a value of the universal type `tag` (primitive unless a SEQUENCE); nullopt otherwise.
std::optional<Value> ReadExpected(Bytes& in, uint32_t tag);

// A non-negative or negative INTEGER that fits in 64 bits; nullopt otherwise.
std::optional<int64_t> IntegerValue(const Value& value);

// An OBJECT IDENTIFIER in dotted decimal ("1.2.840.113549.1.5.13"); nullopt when malformed.
std::optional<std::string> OidText(Bytes content);

}  // namespace ks::certs::der
