// File: release/package.h
//
// A server package: one zip, its entries at the root or inside one top folder named after
// the package ("<prefix>-server-<version>-<platform>"). `Inspect` reads only the zip's table
// of entries and refuses anything that cannot be a server package for this computer (too
// many or too large entries, links, names that climb out, another edition, brand or system)
// before any entry is read; the small files are then read within fixed limits.
//
// Example:
//   Package pkg = Inspect(Zip::Open(path), path, brand::Current(), "linux", "amd64");
//   std::string notes = ReleaseNotes(pkg);
//
// Thread safety: a Package is used by one thread at a time; the free functions are pure.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "brand/brand.h"
#include "release/patch.h"
#include "release/zip.h"

namespace ks::release {

// The platform name of this build ("linux-x64" on Linux on x86-64), and the operating system
// and processor names it is made from.
std::string_view ThisOs();
std::string_view ThisArch();

// The platform name of an operating system ("darwin", "linux", "windows") and a processor
// ("amd64", "arm64"), such as "linux-x64"; empty for any other pair.
std::string Platform(std::string_view os, std::string_view arch);

// The result of inspecting a package. It keeps the zip open.
struct Package {
  std::unique_ptr<Zip> zip;
  std::string name;      // the top folder's name, else the zip's base name without extension
  bool top = false;      // the zip holds exactly one top folder
  std::string platform;  // the platform name `name` ends with, or empty
  std::optional<ZipEntry> program;
  std::map<std::string, ZipEntry> files;  // cleaned path inside the top folder to entry
  std::vector<std::string> odd;           // raw names of entries that do not belong
};

// Inspects the table of `zip`, the package at `zip_path`, for a computer of `os` and `arch`.
// Throws InvalidArgument with the whole refusal, naming the zip file.
Package Inspect(std::unique_ptr<Zip> zip, const std::filesystem::path& zip_path,
                const brand::Brand& brand, std::string_view os, std::string_view arch);

// Whether an entry name points outside the package's folder: a leading "/" or "\", a drive
// ("C:"), or a ".." part.
bool Escapes(std::string_view name);

// The version a package name carries ("<prefix>-server-<version>-<platform>"), or empty when
// the platform is empty or the name does not begin with the prefix and "-server-".
std::string PackageVersion(std::string_view name, std::string_view prefix,
                           std::string_view platform);

// The entry's whole content. Throws InvalidArgument "<name> is too big" past `limit` bytes (by
// its stated size or by what it yields) and IoError when it cannot be read.
std::string ReadAll(const Zip& zip, const ZipEntry& entry, int64_t limit);

// The byte limits of the package's small files.
inline constexpr int64_t kManifestLimit = 4 << 20;
inline constexpr int64_t kSignatureLimit = 4096;
inline constexpr int64_t kNotesLimit = 64 << 10;
inline constexpr int64_t kPatchLimit = 256 << 10;

// RELEASE-NOTES.txt, else RELEASE-NOTES.md, trimmed; one too big or unreadable is passed
// over. Empty when neither reads.
std::string ReleaseNotes(const Package& pkg);

// The package's PATCH.json; nullopt when it has none. Throws InvalidArgument when it cannot be
// read or does not parse.
std::optional<Patch> PatchNotes(const Package& pkg);

}  // namespace ks::release
