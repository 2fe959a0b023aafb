// File: release/checksum.h
//
// The checksum files that may lie beside a downloaded package ("SHA256SUMS-*.txt", lines of
// a SHA-256 in hex, white space and a file name, optionally marked "*" as read in binary).
//
// Thread-safe: pure functions of the files.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ks::release {

// The first checksum file beside the zip, in name order, that lists the zip's base name;
// empty when none does. Throws InvalidArgument "<zip> does not match its checksum in <file>
// ..." when the zip's SHA-256 differs (letter case aside), IoError when the zip cannot be read.
std::filesystem::path Checksum(const std::filesystem::path& zip);

// The digest `file` lists for exactly `name`; nullopt when it lists none, cannot be opened,
// or has a line over 64 KiB.
std::optional<std::string> SumFor(const std::filesystem::path& file, std::string_view name);

}  // namespace ks::release
