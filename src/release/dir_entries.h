// File: release/dir_entries.h
//
// The entries of an unpacked package folder, for Manifest::Check. Each file is opened only
// while it is still the plain file that was listed, so a file swapped for a link between the
// listing and the check is refused.
//
// Thread-safe: a pure function of the folder.
#pragma once

#include <filesystem>

#include "release/manifest.h"

namespace ks::release {

// Every plain file below `folder`, by its "/"-separated path relative to it; folders give no
// entry. Throws InvalidArgument "the package is not as it was signed: <path> is a link or
// another kind of entry, not a plain file" for anything else, IoError when the walk fails.
Entries DirEntries(const std::filesystem::path& folder);

}  // namespace ks::release
