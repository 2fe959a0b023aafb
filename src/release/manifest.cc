/*
 * Reads a signed list of files and decides whether its contents are acceptable. Parse takes the
 * first JSON value, fills a Manifest through ReadManifest and ReadFile, then checks the format
 * number and last the rules in Valid. Verify is a separate step over the raw bytes and does not
 * parse them, so the caller must pass the same bytes to both and call Verify first. Faults in
 * either step are thrown as InvalidArgument.
 */
#include "release/manifest.h"

#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>

#include <set>

#include "base/ascii.h"
#include "base/errors.h"
#include "base/text.h"
#include "release/json_fields.h"
#include "release/key.h"
#include "release/paths.h"
#include "vault/base64.h"

namespace ks::release {
namespace {

namespace jf = json_fields;

constexpr int64_t kFormat = 1;
constexpr size_t kSignatureBytes = 64;
constexpr size_t kDigestHexDigits = 64;

File ReadFile(const jf::Json& object) {
  File file;
  // The case numbers below are positions in this list, so the two must change together. A null
  // object calls nothing and yields a File with an empty path, which Valid refuses later.
  jf::ForEachField(object, {"path", "sha256", "size"}, [&](size_t field, const jf::Json& value) {
    switch (field) {
      case 0:
        return jf::ReadText(value, "path", file.path);
      case 1:
        return jf::ReadText(value, "sha256", file.sha256);
      default:
        return jf::ReadInt(value, "size", file.size);
    }
  });
  return file;
}

Manifest ReadManifest(const jf::Json& object) {
  Manifest m;
  jf::ForEachField(object,
                   {"format", "brand", "product", "edition", "version", "platform", "package",
                    "files", "channel"},
                   [&](size_t field, const jf::Json& value) {
                     switch (field) {
                       case 0:
                         return jf::ReadInt(value, "format", m.format);
                       case 1:
                         return jf::ReadText(value, "brand", m.brand);
                       case 2:
                         return jf::ReadText(value, "product", m.product);
                       case 3:
                         return jf::ReadText(value, "edition", m.edition);
                       case 4:
                         return jf::ReadText(value, "version", m.version);
                       case 5:
                         return jf::ReadText(value, "platform", m.platform);
                       case 6:
                         return jf::ReadText(value, "package", m.package);
                       case 7:
                         // Two spellings of the key, such as "files" and "Files", both arrive
                         // here; clearing makes the later list replace the earlier one instead of
                         // adding to it.
                         m.files.clear();
                         return jf::ReadList(value, "files", [&](const jf::Json& element) {
                           m.files.push_back(ReadFile(element));
                         });
                       default:
                         return jf::ReadText(value, "channel", m.channel);
                     }
                   });
  return m;
}

bool IsHexDigest(std::string_view text) {
  if (text.size() != kDigestHexDigits) return false;
  for (char c : text) {
    if (!absl::ascii_isxdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

}  // namespace

bool CleanPath(std::string_view path) {
  if (path.empty() || path == ".") return false;
  // Each file needs a single spelling, because Valid finds repeats and Check finds entries by
  // comparing the strings exactly.
  if (CleanLexically(path) != path) return false;
  // Cleaning can leave ".." at the front, so that is tested separately; a name such as "..notes"
  // passes.
  if (path.front() == '/' || path == ".." || path.starts_with("../")) return false;
  return path.find('\\') == std::string_view::npos;
}

std::optional<std::string> Manifest::Valid() const {
  if (brand.empty() || version.empty() || platform.empty() || package.empty()) {
    return "MANIFEST.json lacks the brand, version, platform or package name";
  }
  if (edition != "desktop" && edition != "server") {
    return absl::StrFormat("MANIFEST.json names the edition %s", Quote(edition));
  }
  if (files.empty()) return "MANIFEST.json lists no files";
  // The views point into `files`, which must not change while the set is in use.
  std::set<std::string_view> seen;
  for (const File& file : files) {
    // A manifest cannot hold its own digest, and the signature is made over the finished manifest,
    // so neither can be listed; Check leaves both out of the added files.
    if (!CleanPath(file.path) || file.path == "MANIFEST.json" || file.path == "MANIFEST.sig") {
      return absl::StrFormat("MANIFEST.json lists the file %s, which cannot be in a package",
                             Quote(file.path));
    }
    if (!seen.insert(file.path).second) {
      return absl::StrFormat("MANIFEST.json lists %s twice", file.path);
    }
    // An omitted digest is empty and fails here, while an omitted size stays 0 and passes. A
    // negative size gets the same message as a bad digest.
    if (!IsHexDigest(file.sha256) || file.size < 0) {
      return absl::StrFormat("MANIFEST.json has no proper SHA-256 for %s", file.path);
    }
  }
  return std::nullopt;
}

Manifest Parse(std::string_view data) {
  Manifest manifest;
  try {
    manifest = ReadManifest(jf::FirstValue(data));
  } catch (const InvalidArgument& e) {
    Errorf<InvalidArgument>("MANIFEST.json cannot be read: %s", e.what());
  }
  // A manifest that names no format keeps the default 0 and is refused here.
  if (manifest.format != kFormat) {
    Errorf<InvalidArgument>("MANIFEST.json is format %d; this program reads format %d",
                            manifest.format, kFormat);
  }
  // This stands outside the try block, so a broken rule is reported in its own words, without the
  // "cannot be read" prefix.
  if (auto fault = manifest.Valid()) throw InvalidArgument(*fault);
  return manifest;
}

std::string Manifest::HashOf(std::string_view path) const {
  for (const File& file : files) {
    // Valid refuses repeated paths, so in a parsed manifest the first match is the only one. The
    // list may write digests in either case, hence the lowering.
    if (file.path == path) return AsciiLower(file.sha256);
  }
  return "";
}

std::string Few(const std::vector<std::string>& names) {
  // Seven names come out as the first five followed by "and 2 more".
  constexpr size_t kShown = 5;
  if (names.size() <= kShown) return absl::StrJoin(names, ", ");
  return absl::StrFormat("%s and %d more",
                         absl::StrJoin(names.begin(), names.begin() + kShown, ", "),
                         names.size() - kShown);
}

void Verify(std::string_view manifest, std::string_view signature, std::span<const uint8_t> key) {
  const auto decoded = vault::Base64Decode(TrimSpace(signature));
  if (!decoded || decoded->size() != kSignatureBytes) {
    throw InvalidArgument("MANIFEST.sig is not a signature");
  }
  // This views the caller's bytes without a copy. Their number is not checked here, because
  // VerifyEd25519 answers false unless it is 32.
  const std::string_view key_bytes(reinterpret_cast<const char*>(key.data()), key.size());
  if (!VerifyEd25519(key_bytes, *decoded, manifest))
    throw InvalidArgument("the signature does not match");
}

}  // namespace ks::release
