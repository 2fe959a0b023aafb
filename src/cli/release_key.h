// File: cli/release_key.h
//
// The release key: the Ed25519 public key built into the program that every package and
// advisory it accepts must be signed with, and the line the `version` command prints about
// it. The key text is a build setting (KS_RELEASE_KEY); a development build carries none.

#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "release/key.h"

namespace ks::cli {

using release::Fingerprint;
using release::ParsePublicKey;
using release::PublicKey;

// The built-in key, or nullopt in a development build. Throws ks::InvalidArgument
// "the release key built into this program is damaged: ..." when the built-in text does not
// parse. `text` defaults to the build's key text.
std::optional<PublicKey> ReleaseKey(std::string_view text);
std::optional<PublicKey> ReleaseKey();
// The build's key text as built in (empty in a development build).
std::string ReleaseKeyText();

// The line under the version line of `version`.
std::string ReleaseKeyLine(std::string_view text);
std::string ReleaseKeyLine();

}  // namespace ks::cli
