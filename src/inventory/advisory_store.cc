// The store that keeps one advisory: every file of its folder and loaded.json, put in place by
// two renames.
#include <absl/strings/str_format.h>
#include <stdlib.h>

#include <filesystem>
#include <mutex>

#include "base/files.h"
#include "base/json.h"
#include "base/time.h"
#include "inventory/advisory.h"
#include "inventory/json_read.h"

namespace ks::inventory {
namespace {

namespace fs = std::filesystem;

// Keeps one proven advisory on disk and proves it again on each load. Save checks the upload,
// compares its date with the kept one, writes a complete new folder beside the store and swaps it
// in. Load and Save hold the same mutex, so within the process no reader meets the moment between
// the two renames. The files listed here are needed for the proof; loaded.json only says who kept
// the advisory and when, and its loss does not stop a load.
constexpr std::string_view kKeptFiles[] = {"ADVISORY.json", "MANIFEST.json", "MANIFEST.sig"};

// Uploads of the same store at once would each keep their own; one at a time, the newer wins.
std::mutex& StoreMutex() {
  static std::mutex mu;
  return mu;
}

// Removes the temporary folder on every way out.
struct TempFolder {
  fs::path path;
  // An empty path means there is nothing to remove. Errors go into ec because a destructor must
  // not throw while another exception is under way.
  ~TempFolder() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
};

fs::path MakeTempFolder(const fs::path& parent) {
  // mkdtemp overwrites the X characters in place, hence the writable string. The folder is made in
  // the store's parent so that the later rename stays on one file system.
  std::string pattern = (parent / ".advisory-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw IoError(
        absl::StrFormat("cannot make a folder in %s: %s", parent.string(), std::strerror(errno)));
  }
  return pattern;
}

// Reports failure as IoError, the type Swap catches to put the old folder back.
void Rename(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::rename(from, to, ec);
  if (ec)
    throw IoError(
        absl::StrFormat("cannot rename %s to %s: %s", from.string(), to.string(), ec.message()));
}

// The caller must hold StoreMutex. One missing file counts as nothing kept, and this is settled
// before the key is asked for, so a build without a key still gets nullopt from an empty store.
std::optional<LoadedAdvisory> LoadLocked(const AdvisoryStore& store) {
  AdvisoryFiles files;
  for (std::string_view name : kKeptFiles) {
    try {
      files.emplace(name, ReadFile(fs::path(store.dir) / name, kMaxAdvisoryBytes));
    } catch (const NotFound&) {
      return std::nullopt;
    }
  }
  if (!store.key) {
    throw FailedPrecondition(
        "this build cannot verify advisories: no release key is built into this program (a "
        "development build)");
  }
  LoadedAdvisory loaded{.fingerprint = release::Fingerprint(*store.key)};
  try {
    loaded.advisory = VerifyFiles(files, *store.key, store.brand);
  } catch (const InvalidArgument&) {
    Wrap(absl::StrFormat("the advisory kept in %s no longer checks", store.dir));
  }
  // If this fails, loaded_at stays at the Unix epoch or the value already read, and loaded_by
  // stays empty.
  try {
    const Json meta = ParseOrderedJson(ReadFile(fs::path(store.dir) / "loaded.json", 64 << 10));
    if (auto at = ParseRFC3339(TextOf(meta, "loaded_at"))) loaded.loaded_at = *at;
    loaded.loaded_by = TextOf(meta, "loaded_by");
  } catch (const std::exception&) {  // who kept it when is shown only when it reads
  }
  return loaded;
}

void WriteKept(const fs::path& folder, const AdvisoryFiles& files, std::string_view user,
               absl::Time now) {
  for (const auto& [name, bytes] : files) WriteFileAtomic(folder / name, bytes, kOwnerReadWrite);
  const Json meta = {{"loaded_at", FormatRFC3339(now)}, {"loaded_by", user}};
  // Qualified because the ToJson overloads of this namespace hide the one in ks.
  WriteFileAtomic(folder / "loaded.json", ks::ToJson(meta), kOwnerReadWrite);
}

// Puts `fresh` in place of the store folder; a failure puts the old folder back.
void Swap(const fs::path& fresh, const fs::path& dir) {
  const fs::path old = dir.string() + ".old";
  std::error_code ec;
  fs::remove_all(old, ec);
  const bool had = fs::exists(dir, ec);
  // A folder cannot be renamed onto one that has files in it, so the current one has to move away
  // first.
  if (had) Rename(dir, old);
  try {
    Rename(fresh, dir);
  } catch (const IoError&) {
    // Uses the form that does not throw, so that the caller gets the first failure.
    if (had) fs::rename(old, dir, ec);
    throw;
  }
  fs::remove_all(old, ec);
}

}  // namespace

std::optional<LoadedAdvisory> AdvisoryStore::Load() const {
  std::lock_guard lock(StoreMutex());
  return LoadLocked(*this);
}

std::pair<LoadedAdvisory, std::optional<LoadedAdvisory>> AdvisoryStore::Save(std::string_view data,
                                                                             std::string_view user,
                                                                             absl::Time now) const {
  // Proved before the lock is taken: a refused upload changes nothing on disk and holds up nobody.
  auto [advisory, files] = VerifyAdvisory(data, key, brand);
  std::lock_guard lock(StoreMutex());
  std::optional<LoadedAdvisory> previous;
  try {
    // Calls LoadLocked and not Load, which would lock the same mutex a second time.
    previous = LoadLocked(*this);
  } catch (const std::exception&) {  // a kept advisory that no longer checks counts as none
  }
  if (previous) {
    const auto kept_at = AdvisoryTime(previous->advisory.published);
    const auto new_at = AdvisoryTime(advisory.published);
    // Only a strictly earlier date is refused: with 2025-03-01 kept, 2025-02-28 throws, while
    // another advisory of 2025-03-01 replaces it.
    if (kept_at && new_at && *new_at < *kept_at) {
      throw OlderAdvisory(absl::StrFormat(
          "older advisory: %s was published %s, before the advisory loaded now (%s, %s); the "
          "newest is kept",
          advisory.id, advisory.published, previous->advisory.id, previous->advisory.published));
    }
  }
  const fs::path dir(this->dir);
  MakeOwnerOnlyDirs(dir.parent_path());
  TempFolder temp{MakeTempFolder(dir.parent_path())};
  WriteKept(temp.path, files, user, now);
  Swap(temp.path, dir);
  // The folder now lives under the store's name, so the temporary path is dropped and the
  // destructor has nothing to do.
  temp.path.clear();
  LoadedAdvisory kept{.advisory = std::move(advisory),
                      .fingerprint = release::Fingerprint(*key),
                      .loaded_at = now,
                      .loaded_by = std::string(user)};
  return {std::move(kept), std::move(previous)};
}

}  // namespace ks::inventory
