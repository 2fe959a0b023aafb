// File: release/extract.h
//
// Unpacking the one program file of a package, reading which system and processor a program
// file is built for, and giving the new program the old one's owner.
//
// Thread-safe: each call works on its own files.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "release/zip.h"

namespace ks::release {

// Unpacks `entry` into `folder` as `file_name` (created or emptied, owner-only permissions),
// flushed to the disk, and returns its path. The entry is held to its stated size and CRC-32.
// Throws InvalidArgument for an entry name with a NUL, a backslash or a drive, or a file name
// that is not a plain name; IoError when unpacking fails, after removing the partial file.
std::filesystem::path Extract(const Zip& zip, const ZipEntry& entry,
                              const std::filesystem::path& folder, std::string_view file_name);

// The operating system ("darwin", "linux", "windows") and processor text ("amd64", "arm64",
// empty for another; a universal macOS program's processors joined by "+") of a program file.
struct BinaryKind {
  std::string os;
  std::string arch;
};
// Throws InvalidArgument "it is not a program for macOS, Linux or Windows" for any other file,
// IoError when it cannot be read.
BinaryKind BinaryPlatform(const std::filesystem::path& path);

// Gives `file` the owner and group of `like` (the program it replaces), so that a service
// account that ran the old program can run the new one. Throws IoError when it cannot.
void MatchOwner(const std::filesystem::path& file, const std::filesystem::path& like);

}  // namespace ks::release
