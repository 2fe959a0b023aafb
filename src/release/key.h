// File: release/key.h
//
// The release key: the publisher's Ed25519 public key that every package and advisory the
// program accepts must be signed with. This header reads the key from its text form, shows it
// to people as a short fingerprint, and verifies plain Ed25519 signatures (RFC 8032: no
// pre-hashing, no context) with any 32-byte public key.
//
// Thread-safe: pure functions.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ks::release {

using PublicKey = std::array<uint8_t, 32>;

// Reads an Ed25519 public key written in Base64: the trimmed text is decoded as padded
// standard, unpadded standard, padded URL-safe and unpadded URL-safe Base64 in turn, and the
// first decoding to exactly 32 bytes is the key. nullopt otherwise (the callers' message is
// "not an Ed25519 public key in base64").
std::optional<PublicKey> ParsePublicKey(std::string_view text);

// "ABCD-EF01-...": the first eight and last eight upper-case hex digits of the key in four
// groups of four.
std::string Fingerprint(const PublicKey& key);

// Whether `signature` is a valid Ed25519 signature of exactly `message` under `public_key`.
// A key or signature of the wrong length is simply not valid.
bool VerifyEd25519(std::string_view public_key, std::string_view signature,
                   std::string_view message);

}  // namespace ks::release
