// File: cli/package_check.h
//
// The check of an unpacked package folder against its signed file list: "MANIFEST.json" with
// its signature "MANIFEST.sig" under the release key, then every file of the folder against
// the list. Server rules drop file-manager litter (".DS_Store", "Thumbs.db", "._" files and
// "__MACOSX/"); desktop rules drop only empty litter outside "__MACOSX/", since a desktop
// installer copies everything it finds. The desktop check also holds the manifest to this
// program: brand, edition, platform, folder name, release line and version.
//
// Thread-safe: pure functions of the folder and their arguments; nothing is written.
//
// Example:
//   const release::Manifest m = CheckPackageDir(folder, key);
//   out << VerifiedLine(m, key);
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "release/key.h"
#include "release/manifest.h"

namespace ks::cli {

// Whether a package path is file-manager litter: its last element (trailing "/" dropped) is
// ".DS_Store" or "Thumbs.db" or begins with "._", or the path begins with "__MACOSX/".
bool IsLeftover(std::string_view path);

// The folder's signed manifest when the folder is exactly as signed with `key`; throws
// InvalidArgument with the reason otherwise (IoError when a listed file cannot be read).
release::Manifest CheckPackageDirMode(const std::filesystem::path& folder,
                                      const release::PublicKey& key, bool desktop_rules);
release::Manifest CheckPackageDir(const std::filesystem::path& folder,
                                  const release::PublicKey& key);

// The desktop package check for a program of `version` on `os` and `arch` ("linux",
// "amd64"); throws InvalidArgument naming the first refusal.
release::Manifest VerifyPackageAt(const std::filesystem::path& folder,
                                  const release::PublicKey& key, std::string_view version,
                                  std::string_view os, std::string_view arch);

// "Verified: <product> <version>, signed with the release key <fingerprint>; all <n> files as
// signed.\n"
std::string VerifiedLine(const release::Manifest& manifest, const release::PublicKey& key);

}  // namespace ks::cli
