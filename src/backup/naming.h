// File: backup/naming.h
//
// How backup folders, staging folders and restore copies are named. A name carries the local
// date and time at which it was taken, to the second ("20261216-045727"), so that names sort
// in time order; manifests carry the exact instant in UTC.
//
// Thread-safe: pure functions (the brand is read-only once loaded).
#pragma once

#include <absl/time/time.h>

#include <optional>
#include <string>
#include <string_view>

namespace ks::backup {

// The stamp's length: eight digits, a hyphen, six digits.
inline constexpr size_t kStampSize = 15;

// Named backups and the folders that are never listed as backups.
inline constexpr std::string_view kBeforeUpgrade = "before-upgrade-";
inline constexpr std::string_view kBeforeRestore = "before-restore";
inline constexpr std::string_view kAsidePrefix = "before-restore-";
inline constexpr std::string_view kStagePrefix = ".restoring-";

// The files of a backup folder.
inline constexpr std::string_view kAppDb = "app.db";
inline constexpr std::string_view kVaultKey = "vault.key";
inline constexpr std::string_view kFilesDb = "files.duckdb";
inline constexpr std::string_view kManifest = "manifest.json";

// 1 January of the year 1, 00:00:00 UTC: the time of a backup or restore copy whose time could
// not be learnt.
absl::Time ZeroTime();

// `t` in UTC in RFC 3339 form, the fraction to the nanosecond with its trailing zeros dropped
// (none when it is zero), the year always four digits (ZeroTime is "0001-01-01T00:00:00Z").
std::string TimeText(absl::Time t);

// The brand's backup prefix ("kestrane3-backup-" in the default brand).
std::string Prefix();

// `t` in `zone` as "YYYYMMDD-hhmmss".
std::string Stamp(absl::Time t, absl::TimeZone zone);

// Reads exactly a stamp as a time in `zone`; nothing for any other text.
std::optional<absl::Time> ParseStamp(std::string_view text, absl::TimeZone zone);

// The folder name of a backup: prefix, stamp, and "-" + `named` when `named` is not empty
// ("before-restore", "before-upgrade-3.1.0").
std::string Name(std::string_view stamp, std::string_view named = {});

}  // namespace ks::backup
