// File: cli/release_key.h
//
// The release key: the Ed25519 public key built into the program that every package and
// advisory it accepts must be signed with, and the line the `version` command prints about
// it. The key text is a build setting (KS_RELEASE_KEY); a development build carries none.

#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ks::cli {

using PublicKey = std::array<uint8_t, 32>;

// Reads an Ed25519 public key written in Base64: the trimmed text is decoded with the
// standard, unpadded standard, URL-safe and unpadded URL-safe alphabets in turn, and the
// first decoding of exactly 32 bytes is the key. nullopt otherwise.
std::optional<PublicKey> ParsePublicKey(std::string_view text);

// "ABCD-EF01-...": the first eight and last eight upper-case hex digits of the key in four
// groups of four.
std::string Fingerprint(const PublicKey& key);

// The built-in key, or nullopt in a development build. Throws ks::InvalidArgument
// "the release key built into this program is damaged: ..." when the built-in text does not
// parse. `text` defaults to the build's key text.
std::optional<PublicKey> ReleaseKey(std::string_view text);
std::optional<PublicKey> ReleaseKey();

// The line under the version line of `version`.
std::string ReleaseKeyLine(std::string_view text);
std::string ReleaseKeyLine();

}  // namespace ks::cli
