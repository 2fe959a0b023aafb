// File: release/signature_check.h
//
// The proof, before an upgrade changes anything, that a server package comes from the
// publisher, is unchanged since it was signed and is meant for this installation: the
// signature over the manifest's exact bytes, then the manifest's brand, edition, release line,
// platform, folder and version, and last every file of the package against the signed list.
// Only the command line, with -allow-unsigned, accepts a package without a proved signature;
// such a package still passes every other check this program can make.
//
// Example:
//   SignatureCheck check({.zip = path, .release_key = key, .version = kVersion, ...});
//   check.CheckSignature(pkg);   // throws InvalidArgument with the operator's whole message
//   if (check.is_unsigned()) ...
//
// Thread safety: one check per upgrade run, used by that run's task only.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "brand/brand.h"
#include "release/key.h"
#include "release/manifest.h"
#include "release/package.h"
#include "release/version.h"

namespace ks::release {

struct SignatureOptions {
  std::filesystem::path zip;             // the package; its base name opens every message
  std::optional<PublicKey> release_key;  // none in a development build
  bool allow_unsigned = false;           // the command line's -allow-unsigned
  bool manager = false;                  // the Manager runs the upgrade
  std::string version;                   // the running program's version
  std::string os;                        // the system and processor the run works for
  std::string arch;
  const brand::Brand* brand = nullptr;  // REQUIRES: set, and outlives the check
  BuildLines lines = ThisBuild();
  std::ostream* out = nullptr;  // REQUIRES: set; progress lines and the banner
};

class SignatureCheck {
 public:
  explicit SignatureCheck(SignatureOptions options) : options_(std::move(options)) {}

  // Nothing when the inspected package may be installed; throws InvalidArgument whose text is
  // the whole message for the operator otherwise. On success keeps the manifest (none for an
  // unsigned package without one) and writes one line to `out`.
  void CheckSignature(const Package& pkg);

  // Writes the banner of a package accepted without a proved signature and marks it unsigned.
  void WarnUnsigned(std::string_view reason);

  // Throws InvalidArgument "this program cannot tell its release line (...)..." when the
  // running version disagrees with the lines the program was built with.
  void CheckLine() const;

  const std::optional<Manifest>& manifest() const { return manifest_; }
  bool is_unsigned() const { return unsigned_; }

 private:
  std::string Name() const;
  std::string KeyText() const;
  // Step 2: a package without MANIFEST.sig. Returns whether the checks go on with a manifest.
  bool Unsigned(const Package& pkg, bool has_manifest);
  // The checks an unsigned package without a manifest can still be held to.
  void CheckWithoutManifest(const Package& pkg) const;
  // Steps 3 and 4: the manifest's bytes, and the signature over them when there is one.
  std::string ManifestBytes(const Package& pkg, bool has_signature);
  void CheckFields(const Package& pkg, const Manifest& manifest) const;
  void CheckFiles(const Package& pkg, const Manifest& manifest) const;

  const SignatureOptions options_;
  std::optional<Manifest> manifest_;
  bool unsigned_ = false;
  bool verified_ = false;
};

}  // namespace ks::release
