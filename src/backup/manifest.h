// File: backup/manifest.h
//
// manifest.json: what a backup folder says about itself (when, why and by which version it
// was taken, what it holds and how to restore it by hand). It is written last, so a folder
// with a readable manifest was completed.
//
// Thread-safe: pure functions.
#pragma once

#include <absl/time/time.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "brand/brand.h"

namespace ks::backup {

// Rows counted in the copied databases.
struct Counts {
  int64_t users = 0;
  int64_t sources = 0;
  int64_t datasets = 0;
  int64_t dataset_rows = 0;

  bool operator==(const Counts&) const = default;
};

nlohmann::ordered_json ToJson(const Counts& counts);

struct Manifest {
  absl::Time created_at = absl::UnixEpoch();
  std::string reason;  // "schedule", "manual", "upgrade" or "restore"
  std::string version;
  backup::Counts counts;
  std::vector<std::string> files;  // of "app.db", "vault.key", "files.duckdb", in that order
  std::string restore;             // RestoreText
};

// The file's text: indent 2, no trailing newline, "<", ">" and "&" escaped, `created_at` in
// UTC with the fraction to the nanosecond and its trailing zeros dropped.
std::string EncodeManifest(const Manifest& manifest);

// Reads a manifest. Missing keys give empty values and unknown keys are ignored; nothing when
// the text is not a JSON object or a key holds the wrong type.
std::optional<Manifest> DecodeManifest(std::string_view text);

// The instructions for a restore by hand, in the words of `brand`.
std::string RestoreText(const brand::Brand& brand);

}  // namespace ks::backup
