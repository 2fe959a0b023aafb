// File: release/fixtures.h
//
// What the release tests build their packages from: a throwaway Ed25519 key that signs through
// tools/sign-tool, zips written with libzip, zips whose headers are written by hand (to state
// sizes and checksums the content does not have), a manifest for a set of files, and a test
// brand. Nothing here is used outside tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "brand/brand.h"
#include "release/key.h"

namespace ks::release::testing {

// The brand the packages are made for.
const brand::Brand& TestBrand();

std::string ReadFile(const std::filesystem::path& path);
// Writes `bytes` to `path`, making its folder first.
void WriteFile(const std::filesystem::path& path, std::string_view bytes);

// Runs a shell command; returns its standard output, failing the test when it exits non-zero.
std::string Run(const std::string& command);

// A new key, made with tools/sign-tool in `folder`.
class SigningKey {
 public:
  explicit SigningKey(const std::filesystem::path& folder);
  const PublicKey& public_key() const { return public_key_; }
  // The MANIFEST.sig text sign-tool writes for exactly `bytes` (Base64, line break at the end).
  std::string Sign(std::string_view bytes) const;

 private:
  std::filesystem::path folder_;
  std::filesystem::path private_key_;
  PublicKey public_key_{};
};

// One entry written with libzip. A name ending in "/" is a folder; `unix_mode`, when set, is
// stored as the entry's Unix mode (type bits included, so S_IFLNK | 0777 makes a link).
struct ZipItem {
  std::string name;
  std::string content;
  std::optional<uint32_t> unix_mode;
};
void WriteZip(const std::filesystem::path& path, const std::vector<ZipItem>& items);

// One entry whose headers are written by hand: `data` is stored as is (deflated when
// `deflated`), and the headers state `stated_size` and `crc` whatever the data holds.
struct RawItem {
  std::string name;
  std::string data;
  bool deflated = false;
  uint32_t stated_size = 0;
  uint32_t crc = 0;
};
std::string RawZip(const std::vector<RawItem>& items);

// Raw deflate of `count` zero bytes, made in pieces so that it never holds them all.
std::string DeflatedZeros(uint64_t count);
uint32_t Crc32(std::string_view bytes);
std::string Sha256Hex(std::string_view bytes);
std::string Upper(std::string text);

// The fields of a manifest; `files` is filled from the package's files when empty.
struct ManifestFields {
  int64_t format = 1;
  std::string brand = "kestrane";
  std::string edition = "server";
  std::string version = "3.0.0-intl-rc.9";
  std::string platform = "linux-x64";
  std::string package = "Kestrane3-server-3.0.0-intl-rc.9-linux-x64";
  std::string channel = "intl";
};
// MANIFEST.json listing `files` (path to content) in their map order.
std::string ManifestJson(const ManifestFields& fields,
                         const std::map<std::string, std::string>& files);

// The files of a valid server package for the test brand on Linux.
std::map<std::string, std::string> ServerFiles();

// A package zip: `files` inside the folder `folder` (at the root when empty), signed with
// `key` when given (MANIFEST.json and MANIFEST.sig added), else with only the manifest when
// `with_manifest`. `extra` entries are added after the package's own, unlisted.
struct PackageSpec {
  std::string folder = "Kestrane3-server-3.0.0-intl-rc.9-linux-x64";
  std::map<std::string, std::string> files = ServerFiles();
  ManifestFields manifest;
  bool with_manifest = true;
  std::vector<ZipItem> extra;
  // The MANIFEST.sig text in place of the key's signature.
  std::optional<std::string> signature;
  // Applied to the entries (MANIFEST.json and MANIFEST.sig among them) after signing: a text
  // replaces or adds the entry, nullopt removes it.
  std::map<std::string, std::optional<std::string>> after_signing;
};
void WritePackage(const std::filesystem::path& zip, const PackageSpec& spec, const SigningKey* key);

}  // namespace ks::release::testing
