// Proving an advisory: the zip read in memory within its own limits, then the signature, the
// manifest's brand and platform, every file against the signed list, and ADVISORY.json.
#include <absl/strings/str_format.h>
#include <absl/strings/str_replace.h>

#include <cstring>

#include "base/strings.h"
#include "inventory/advisory.h"
#include "release/manifest.h"
#include "release/zip.h"

namespace ks::inventory {
namespace {

// A zip of more entries, or unpacking to more, is no advisory (zip bombs stay out of memory).
constexpr size_t kMaxEntries = 64;
// This caps the sum over the files Unpack keeps. Four files of exactly kMaxAdvisoryBytes still
// pass, as the test is "greater than"; one more byte is refused.
constexpr size_t kMaxUnpackedBytes = 4 * kMaxAdvisoryBytes;

// Hands the bytes of a file already in memory to code that wants a Reader. It holds a view, not a
// copy, so the bytes must outlive it.
class BytesReader : public release::Reader {
 public:
  explicit BytesReader(std::string_view bytes) : rest_(bytes) {}
  // Each call takes up to `size` bytes off the front of the rest. At the end it returns 0, which
  // is how ReadEntry too sees the end of a file.
  size_t Read(char* buffer, size_t size) override {
    const size_t n = std::min(size, rest_.size());
    std::memcpy(buffer, rest_.data(), n);
    rest_.remove_prefix(n);
    return n;
  }

 private:
  std::string_view rest_;
};

[[noreturn]] void Refuse(const std::string& why) { throw InvalidArgument(why); }

// Counts the bytes that really come out, whatever size the zip declares for the entry.
std::string ReadEntry(const release::Zip& zip, const release::ZipEntry& entry,
                      std::string_view base) {
  auto reader = zip.OpenEntry(entry);
  std::string out;
  char block[64 << 10];
  try {
    // The test lets a file of exactly the limit go round once more to find its end. A longer one
    // stops the loop after overshooting by at most one 64 KiB block, and is refused below.
    while (out.size() <= kMaxAdvisoryBytes) {
      const size_t n = reader->Read(block, sizeof block);
      if (n == 0) break;
      out.append(block, n);
    }
  } catch (const IoError& e) {
    Refuse(absl::StrFormat("%s cannot be read (the zip is damaged): %s", base, e.what()));
  }
  if (out.size() > kMaxAdvisoryBytes) Refuse(absl::StrFormat("%s is too large", base));
  return out;
}

struct Unpacked {
  AdvisoryFiles files;
  std::optional<std::string> folder;  // the folder of the last file kept
};

// Flattens the zip into files keyed by base name, refusing any layout but a flat one. Nothing is
// proved here: the signature is checked later, in VerifyFiles.
Unpacked Unpack(std::string_view data) {
  std::unique_ptr<release::Zip> zip;
  std::vector<release::ZipEntry> entries;
  try {
    zip = release::Zip::FromBytes(std::string(data));
    entries = zip->Entries();
  } catch (const IoError&) {
    Refuse("it is not a zip file (an advisory is a .zip with ADVISORY.json inside)");
  }
  if (entries.size() > kMaxEntries)
    Refuse("it holds too many files: an advisory holds ADVISORY.json and its signature only");
  Unpacked out;
  bool kept_any = false;
  size_t unpacked = 0;
  for (const release::ZipEntry& entry : entries) {
    if (entry.folder) continue;
    // Some zips separate folders with backslashes. Turning them into "/" first lets the depth,
    // folder and leading-slash tests below see a single form.
    const std::string name = absl::StrReplaceAll(entry.name, {{"\\", "/"}});
    const size_t slash = name.rfind('/');
    const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    // Side files that macOS adds are skipped before the layout tests, since
    // "__MACOSX/x/._ADVISORY.json" has two slashes and would be refused. They still count towards
    // kMaxEntries.
    if (name.starts_with("__MACOSX/") || base.starts_with("._")) continue;
    // "x/ADVISORY.json" has depth 1 and passes; "x/y/ADVISORY.json" has depth 2 and is refused.
    // Two dots are refused anywhere in the name, even inside a word.
    const size_t depth = static_cast<size_t>(std::count(name.begin(), name.end(), '/'));
    if (depth > 1 || name.ends_with('/') || name.find("..") != std::string::npos || !entry.plain ||
        name.starts_with('/')) {
      Refuse(absl::StrFormat("it holds %s: an advisory holds ADVISORY.json and its signature only",
                             entry.name));
    }
    std::optional<std::string> folder;
    if (slash != std::string::npos) folder = name.substr(0, slash);
    if (kept_any && out.folder && folder != out.folder)
      Refuse("it holds more than one folder: an advisory is one folder");
    // An entry that declares too large a size is refused before it is unpacked; ReadEntry then
    // holds the real bytes to the same limit.
    if (entry.size < 0 || static_cast<size_t>(entry.size) > kMaxAdvisoryBytes)
      Refuse(absl::StrFormat("%s is too large", base));
    std::string bytes = ReadEntry(*zip, entry, base);
    unpacked += bytes.size();
    if (unpacked > kMaxUnpackedBytes) Refuse(absl::StrFormat("%s is too large", base));
    // Without this, emplace would keep the first file of that name and silently drop the second.
    if (out.files.contains(base)) Refuse(absl::StrFormat("it holds %s twice", base));
    out.files.emplace(base, std::move(bytes));
    out.folder = folder;
    kept_any = true;
  }
  return out;
}

}  // namespace

// The order matters: the signature is proved over the manifest's raw bytes first, then the
// manifest is parsed, the files are checked against it, and only then is ADVISORY.json parsed.
Advisory VerifyFiles(const AdvisoryFiles& files, const release::PublicKey& key,
                     std::string_view brand) {
  const auto advisory = files.find("ADVISORY.json");
  if (advisory == files.end()) Refuse("it has no ADVISORY.json: is it an advisory?");
  const auto manifest_file = files.find("MANIFEST.json");
  const auto signature = files.find("MANIFEST.sig");
  if (manifest_file == files.end() || signature == files.end()) {
    Refuse(
        "it is not signed (no MANIFEST.json and MANIFEST.sig): only advisories signed with the "
        "release key are taken");
  }
  try {
    release::Verify(manifest_file->second, signature->second, key);
  } catch (const InvalidArgument& e) {
    Refuse(
        absl::StrFormat("its signature is not valid for the release key built into this program "
                        "(%s): %s. It was changed "
                        "after it was signed, or is not the publisher's",
                        release::Fingerprint(key), e.what()));
  }
  const release::Manifest manifest = release::Parse(manifest_file->second);
  // The same key may sign packages too, so a valid signature alone does not make this an advisory;
  // the signed platform word does.
  if (manifest.platform != "advisory") {
    Refuse(
        absl::StrFormat("it is signed as a package (%s), not as an advisory", manifest.platform));
  }
  if (manifest.brand != brand)
    Refuse(absl::StrFormat("it is an advisory for another product (%s)", manifest.brand));
  release::Entries entries;
  for (const auto& [name, bytes] : files) {
    // The manifest and its signature are the proof itself, so they are not offered as files to be
    // checked. Any other file is, ADVISORY.json included.
    if (name == "MANIFEST.json" || name == "MANIFEST.sig") continue;
    // The capture is a reference to the map's own string, so `files` must stay unchanged while
    // Check runs.
    entries[name] = {.size = static_cast<int64_t>(bytes.size()),
                     .open = [&bytes = bytes] { return std::make_unique<BytesReader>(bytes); }};
  }
  try {
    manifest.Check(entries);
  } catch (const InvalidArgument& e) {
    Refuse(absl::StrFormat("its files are not as signed: %s", e.what()));
  }
  Advisory a = ParseAdvisory(advisory->second);
  // The manifest's version holds the advisory's id. As the manifest's brand already equals the
  // caller's, this ties the advisory's brand to the caller's as well.
  if (a.brand != manifest.brand || a.id != manifest.version) {
    Refuse("ADVISORY.json does not match its signed manifest (brand or id)");
  }
  return a;
}

// Runs the cheap tests first: a missing key or an oversized input is refused before the zip is
// opened.
std::pair<Advisory, AdvisoryFiles> VerifyAdvisory(std::string_view data,
                                                  const std::optional<release::PublicKey>& key,
                                                  std::string_view brand) {
  if (!key) {
    Refuse(
        "this build cannot verify advisories: no release key is built into this program (a "
        "development build)");
  }
  if (data.size() > kMaxAdvisoryBytes) {
    Refuse(
        absl::StrFormat("it is larger than %d MB: an advisory is small; is it the right file?", 4));
  }
  Unpacked unpacked = Unpack(data);
  Advisory a = VerifyFiles(unpacked.files, *key, brand);
  // The signed list sees base names only, so the folder is compared separately. For id "7" a
  // folder "x-advisory-7" passes and "x-advisory-8" does not. Files at the top level have no
  // folder to compare.
  if (unpacked.folder && !unpacked.folder->ends_with("-advisory-" + a.id)) {
    Refuse(
        absl::StrFormat("its folder %s is not named for the advisory %s", *unpacked.folder, a.id));
  }
  return {std::move(a), std::move(unpacked.files)};
}

}  // namespace ks::inventory
