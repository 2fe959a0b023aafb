/*
 * Reads the manifest and its signature, verifies the raw manifest bytes before parsing them, then
 * compares the folder's entries with the parsed list. CheckPackageDirMode does this for both rule
 * sets, and VerifyPackageAt goes on from the manifest it returns to the brand, edition, platform,
 * folder name and version. The first refusal throws, so later steps can rely on what earlier ones
 * settled.
 */
#include "cli/package_check.h"

#include <absl/strings/str_format.h>

#include <system_error>

#include "base/errors.h"
#include "base/files.h"
#include "brand/brand.h"
#include "release/dir_entries.h"
#include "release/package.h"
#include "release/version.h"

namespace ks::cli {
namespace {

namespace fs = std::filesystem;

constexpr const char* kManifestName = "MANIFEST.json";
constexpr const char* kSignatureName = "MANIFEST.sig";
constexpr const char* kMacFolder = "__MACOSX";

// The file's bytes, or nullopt when it cannot be read (missing, a folder, no access).
std::optional<std::string> ReadSmall(const fs::path& path, size_t limit) {
  // Only KindError turns into nullopt; other exceptions pass through. A file over `limit`
  // therefore reaches the caller looking the same as a missing one.
  try {
    return ReadFile(path, limit);
  } catch (const KindError&) {  // missing, unreadable or too large: not a package file
    return std::nullopt;
  }
}

// Entries left in the map are judged by the manifest check that follows. Under desktop rules an
// empty "._a" is dropped, but a "._a" of 12 bytes stays and must be in the signed list.
void DropLitter(release::Entries& entries, bool desktop_rules) {
  for (auto it = entries.begin(); it != entries.end();) {
    const bool drop =
        IsLeftover(it->first) &&
        (!desktop_rules || (it->second.size == 0 && !it->first.starts_with("__MACOSX/")));
    // erase returns the next valid iterator; advancing the erased one would be undefined
    // behaviour.
    it = drop ? entries.erase(it) : std::next(it);
  }
}

std::string FolderName(const fs::path& folder) {
  fs::path cleaned = folder.lexically_normal();
  // A trailing slash survives normalization and leaves the filename empty: "/tmp/pkg/" needs
  // parent_path to become "/tmp/pkg" and yield "pkg".
  if (!cleaned.has_filename()) cleaned = cleaned.parent_path();
  return cleaned.filename().string();
}

}  // namespace

bool IsLeftover(std::string_view path) {
  // Tested before the slashes are trimmed: "__MACOSX/" would become "__MACOSX", which none of the
  // last-element tests match.
  if (path.starts_with("__MACOSX/")) return true;
  while (path.ends_with('/')) path.remove_suffix(1);
  const size_t slash = path.rfind('/');
  const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  return last == ".DS_Store" || last == "Thumbs.db" || last.starts_with("._");
}

release::Manifest CheckPackageDirMode(const fs::path& folder, const release::PublicKey& key,
                                      bool desktop_rules) {
  const std::optional<std::string> manifest_bytes =
      ReadSmall(folder / kManifestName, release::kManifestLimit);
  if (!manifest_bytes) {
    Errorf<InvalidArgument>("%s has no %s: it is not a signed package", folder.string(),
                            kManifestName);
  }
  const std::optional<std::string> signature =
      ReadSmall(folder / kSignatureName, release::kSignatureLimit);
  if (!signature) {
    Errorf<InvalidArgument>("%s has no %s: the package is not signed", folder.string(),
                            kSignatureName);
  }
  try {
    // The signature covers the exact bytes read, so this runs on the unparsed text, and Parse sees
    // only bytes that passed.
    release::Verify(*manifest_bytes, *signature, key);
  } catch (const InvalidArgument&) {  // rethrown, naming the key
    Wrap(absl::StrFormat("the signature does not match the release key %s",
                         release::Fingerprint(key)));
  }
  release::Manifest manifest = release::Parse(*manifest_bytes);
  release::Entries entries = release::DirEntries(folder);
  DropLitter(entries, desktop_rules);
  std::error_code ec;
  // Looks on disk because the entries have already been filtered. symlink_status does not follow
  // links, so even a dangling link of this name is refused.
  if (desktop_rules && fs::exists(fs::symlink_status(folder / kMacFolder, ec))) {
    Errorf<InvalidArgument>(
        "the package is not as it was signed: not in the signed list (added): %s", kMacFolder);
  }
  try {
    manifest.Check(entries);
  } catch (const InvalidArgument&) {  // rethrown, saying what the list means
    Wrap("the package is not as it was signed");
  }
  return manifest;
}

release::Manifest CheckPackageDir(const fs::path& folder, const release::PublicKey& key) {
  return CheckPackageDirMode(folder, key, /*desktop_rules=*/false);
}

release::Manifest VerifyPackageAt(const fs::path& folder, const release::PublicKey& key,
                                  std::string_view version, std::string_view os,
                                  std::string_view arch) {
  release::Manifest m = CheckPackageDirMode(folder, key, /*desktop_rules=*/true);
  const brand::Brand& b = brand::Current();
  if (m.brand != b.id) {
    Errorf<InvalidArgument>("the package is signed as another brand's (%s), not %s's", m.brand,
                            b.product);
  }
  if (m.edition != "desktop") {
    Errorf<InvalidArgument>(
        "the package is signed as the %s edition's; the installers install the desktop edition",
        m.edition);
  }
  const std::string needed = release::Platform(os, arch);
  // On darwin any "macos-" platform fits whatever `arch` says; elsewhere the name must equal
  // `needed` exactly.
  const bool platform_fits =
      m.platform == needed || (os == "darwin" && m.platform.starts_with("macos-"));
  if (!platform_fits) {
    Errorf<InvalidArgument>(
        "the package is signed as the %s package; this computer needs the %s one", m.platform,
        needed);
  }
  // A renamed folder is refused even when its files all match; FolderName lets the caller pass the
  // path with or without a trailing slash.
  if (const std::string name = FolderName(folder); name != m.package) {
    Errorf<InvalidArgument>(
        "the package's folder is %s, but it was signed as %s: it was changed after it was signed",
        name, m.package);
  }
  try {
    // Runs before the channel test so that an unusable program version is blamed on the program,
    // not on the package.
    release::CheckProgram(version);
  } catch (const InvalidArgument& e) {
    Errorf<InvalidArgument>("this program cannot tell its release line (%s): it was built wrongly",
                            e.what());
  }
  try {
    release::Accepts(release::ChannelFor(version), m.channel, m.version);
  } catch (const InvalidArgument& e) {
    Errorf<InvalidArgument>("the package is refused: %s", e.what());
  }
  int order = 0;
  try {
    order = release::CompareVersions(m.version, version);
  } catch (const InvalidArgument& e) {
    Errorf<InvalidArgument>("cannot tell whether %s is newer than this program's %s: %s", m.version,
                            version, e.what());
  }
  // Equal versions give 0 and pass, so the same version can be installed again; 3.1.0 over 3.2.0
  // gives a negative order and is refused.
  if (order < 0) {
    Errorf<InvalidArgument>(
        "the package is %s, older than the installed %s: an installer does not go back to an "
        "older version",
        m.version, version);
  }
  return m;
}

std::string VerifiedLine(const release::Manifest& manifest, const release::PublicKey& key) {
  // Checks nothing itself, so call it only with a manifest that a check returned. The count is
  // that of the signed list, not of the folder's entries.
  return absl::StrFormat(
      "Verified: %s %s, signed with the release key %s; all %d files as signed.\n",
      brand::Current().product, manifest.version, release::Fingerprint(key), manifest.files.size());
}

}  // namespace ks::cli
