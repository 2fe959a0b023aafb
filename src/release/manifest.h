// File: release/manifest.h
//
// The signed file list of a release package or a security advisory: `MANIFEST.json`, and
// beside it `MANIFEST.sig`, an Ed25519 signature over the manifest's exact bytes. Callers
// `Verify` the raw bytes of both files first, only then `Parse` the same manifest bytes,
// compare its brand, edition, platform, package and version with what they expect, and last
// `Check` the package's entries against the list. Nothing here keeps state or changes a file.
//
// Example:
//   Verify(manifest_bytes, signature_bytes, release_key);  // throws when not signed with it
//   const Manifest manifest = Parse(manifest_bytes);
//   manifest.Check(DirEntries(folder));
//
// Thread-safe: pure functions and const methods.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "release/reader.h"

namespace ks::release {

// One listed file: its place inside the package folder ("/"-separated), the SHA-256 of its
// content as 64 hexadecimal digits (either case) and its length.
struct File {
  std::string path;
  std::string sha256;
  int64_t size = 0;
};

// One file of a package as a caller presents it for comparison: its size and a way to open
// it (throws IoError when it cannot be opened).
struct Entry {
  int64_t size = 0;
  std::function<std::unique_ptr<Reader>()> open;
};

// Path (relative, "/"-separated) to entry.
using Entries = std::map<std::string, Entry>;

struct Manifest {
  int64_t format = 0;
  std::string brand;
  std::string product;
  std::string edition;   // "desktop" or "server"
  std::string version;   // an advisory's id in an advisory's manifest
  std::string platform;  // "advisory" in an advisory's manifest
  std::string package;   // the name of the package's one top folder
  std::vector<File> files;
  std::string channel;  // the release line it was signed as; may be empty

  // The first fault of the field and file rules, or nullopt when the manifest is valid.
  std::optional<std::string> Valid() const;

  // The listed SHA-256 of exactly `path`, in lower case; empty when the path is not listed.
  std::string HashOf(std::string_view path) const;

  // Compares `entries` with the listed files. Throws InvalidArgument naming every changed,
  // missing and added file together; IoError "<path> cannot be read..." at once when a file of
  // the listed size cannot be opened or read. Files of a different size are not read.
  void Check(const Entries& entries) const;
};

// Reads the bytes of MANIFEST.json strictly (unknown keys refused, keys matched without regard
// to case, only the first JSON value read), requires format 1 and applies `Valid`. Throws
// InvalidArgument with the message of the first fault.
Manifest Parse(std::string_view data);

// Whether a listed path is an acceptable relative path: not empty or ".", already in its
// lexically clean form, not absolute, not climbing out with "..", and without backslashes.
bool CleanPath(std::string_view path);

// Up to five names joined with ", "; from six on the first five and " and N more".
std::string Few(const std::vector<std::string>& names);

// Throws InvalidArgument "MANIFEST.sig is not a signature" when the trimmed signature text is
// not padded standard Base64 of 64 bytes (line breaks inside skipped), and "the signature does
// not match" when `key` is not 32 bytes or the signature does not hold over exactly `manifest`.
void Verify(std::string_view manifest, std::string_view signature, std::span<const uint8_t> key);

}  // namespace ks::release
