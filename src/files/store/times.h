// File: files/store/times.h
//
// The text form of every time the files database stores: UTC, year-month-day
// "T" hours:minutes:seconds, ".ffffff" only when the time has at least one
// whole microsecond past the second (truncated), then "+00:00". Texts of this
// form sort in time order as plain text.
//
// Example:
//   std::string stamp = NowIso();                 // "2025-03-04T10:11:12.000250+00:00"
//   absl::Time t = ParseIso("2025-03-04T10:11:12Z");
#pragma once

#include <absl/time/time.h>

#include <string>
#include <string_view>

namespace ks::files::store {

std::string NowIso();
std::string IsoTime(absl::Time t);

// Reads date "T" time, with an optional fraction (dot or comma) and an
// optional zone ("Z" or ±hh:mm); no zone reads as UTC. Throws
// InvalidArgument "not a timestamp: %q" for anything else.
absl::Time ParseIso(std::string_view text);

}  // namespace ks::files::store
