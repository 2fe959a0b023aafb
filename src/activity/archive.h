// File: activity/archive.h
//
// Signed activity zips: a self-contained copy of the activity record for a
// span of time (entries with their hashes, questions as a table, model calls,
// privacy flags, a readme) and a manifest of the files' SHA-256 digests with
// this installation's Ed25519 public key, signed with the matching private
// key. VerifyZip examines such a zip: signature, files and the hash chain.
//
// The signing key's 32-byte seed is made on first use, sealed with the vault
// and kept in the setting "activity.signing_key"; it is never written anywhere
// else. Members are written to temporary files beside the zip while their
// digests are taken, so a month's record is never held in memory.
#pragma once

#include <absl/time/time.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "activity/recorder.h"
#include "activity/retention.h"
#include "base/errors.h"

namespace ks::activity {

// The signing key cannot be had: no vault, or the sealed seed does not open.
class SigningKeyError : public FailedPrecondition {
 public:
  using FailedPrecondition::FailedPrecondition;
};

// This installation's 32-byte Ed25519 public key, made on first use.
std::string PublicKey(store::Store& store);
// "XXXX-XXXX-XXXX-XXXX": the first 8 bytes of the key's SHA-256 in upper hex.
std::string Fingerprint(std::string_view public_key);

// Writes the signed zip `name` into the recorder's zip folder (0700) covering
// [from, to), made by `made_by`, and returns its path. On failure no partial
// file stays and the error is thrown.
std::filesystem::path WriteZipFile(Recorder& recorder, const std::string& name, absl::Time from,
                                   absl::Time to, std::string_view made_by);

// Writes the same signed zip into `out` (a download, say). The zip is made in a
// private temporary file in the recorder's folder first, since a zip's central
// directory is written last; that file is gone when this returns or throws.
void WriteZip(Recorder& recorder, std::ostream& out, absl::Time from, absl::Time to,
              std::string_view made_by);

// A signed zip made whole in a private file of the recorder's folder before it is sent
// anywhere, so that a failure to make it can still be answered; the file is removed when the
// last owner lets go. Move-only.
class BuiltZip {
 public:
  explicit BuiltZip(std::filesystem::path path) : path_(std::move(path)) {}
  BuiltZip(BuiltZip&& other) noexcept : path_(std::exchange(other.path_, {})) {}
  BuiltZip& operator=(BuiltZip&&) = delete;
  ~BuiltZip();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;  // empty once moved from
};

// Builds the signed zip of [from, to) by `made_by` into a private file (its name does not end
// in ".zip", so the folder's zip list never shows it). Throws on failure, leaving no file.
BuiltZip BuildDownloadZip(Recorder& recorder, absl::Time from, absl::Time to,
                          std::string_view made_by);

// The zip writer that retention uses: WriteZipFile into `recorder`'s folder.
inline ZipWriter ArchiveWriter(Recorder& recorder) {
  return [&recorder](const std::string& name, absl::Time from, absl::Time to,
                     std::string_view made_by) {
    return WriteZipFile(recorder, name, from, to, made_by);
  };
}

// The verdict on one zip.
struct ZipCheck {
  bool ok = false;
  std::string signature = {};  // "valid", "invalid", "missing"; empty when not reached
  bool this_installation = false;
  std::string key_fingerprint = {};
  std::optional<absl::Time> from = {}, to = {}, made_at = {};
  std::string made_by = {};
  int64_t entries = 0;
  nlohmann::ordered_json files = nlohmann::ordered_json::object();  // name: ok/changed/missing
  std::string chain = {};  // "ok", "incomplete", "unreadable", "broken at entry N"
  std::vector<std::string> problems = {};
};

nlohmann::ordered_json ToJson(const ZipCheck& check);

// Random access to a zip's bytes: copies up to `size` bytes from `offset` into
// `into` and returns how many it copied (0 at the end); throws on a read error.
using ReadAt = std::function<size_t(uint64_t offset, char* into, size_t size)>;

// Examines a zip of `size` bytes read through `read_at` (an upload kept in a
// temporary file, say). Never throws: every finding is in the verdict.
ZipCheck Verify(store::Store& store, const ReadAt& read_at, uint64_t size);

// Examines the zip at `path`. Never throws: every finding is in the verdict.
ZipCheck VerifyZip(store::Store& store, const std::filesystem::path& path);

}  // namespace ks::activity
