// File: cli/install_support.h
//
// Small pieces of the installer: the default install folder, option defaults, the free-space
// figures and the comparison of two folders, and the copy of the program folder.
//
// Thread-safe: no state of their own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace ks::cli {

// "/opt/" joined with the brand's versioned product name.
std::string DefaultPrefix();

// The first text that is not blank once trimmed, trimmed; "" when none is.
std::string FirstNonEmpty(std::initializer_list<std::string_view> texts);

// The text up to its first line feed; all of it when it has none.
std::string_view FirstLineOf(std::string_view text);

// A byte count in GiB with one decimal and " GB" ("0.8 GB", "12.0 GB").
std::string Gb(uint64_t bytes);

// The bytes this user may still write on the volume holding `path`; nullopt when the system
// does not say.
std::optional<uint64_t> FreeBytes(const std::filesystem::path& path);

// `path` when it exists, else its nearest existing parent (the root at the latest).
std::filesystem::path ExistingParent(const std::filesystem::path& path);

// Whether two paths name the same place: each made absolute, links resolved where they can
// be, cleaned, then compared as text or, when both exist, as the same file. Letter case
// counts: the file system tells "Opt" from "opt".
bool Same(const std::filesystem::path& a, const std::filesystem::path& b);

// Copies the folder tree `source` into `target` (made with its parents, 0755). Both are used
// as confined roots, so no path leads outside them; links in the source are skipped. Each file
// is written as "<name>.part" with the source's mode plus owner read, then renamed over
// "<name>"; a failed copy removes its ".part". Files only the target has stay. The first
// failure ends the copy (std::system_error naming the entry).
void CopyTree(const std::filesystem::path& source, const std::filesystem::path& target);

}  // namespace ks::cli
