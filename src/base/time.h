// File: base/time.h
//
// Time stamps as text. Stored stamps use FormatStamp: UTC with a fixed nine-digit fraction, so
// that text order equals time order in the database. Messages and JSON use FormatRFC3339.
#pragma once

#include <absl/time/time.h>

#include <optional>
#include <string>
#include <string_view>

namespace ks {

// "2026-01-02T15:04:05.000000000Z": UTC, always nine fraction digits.
std::string FormatStamp(absl::Time t);

// "2026-01-02T15:04:05Z": UTC, whole seconds (Go's time.RFC3339 of a UTC time).
std::string FormatRFC3339(absl::Time t);

// "2026-01-02T15:04:05.5Z": UTC with the fraction's trailing zeros dropped (Go's RFC3339Nano).
std::string FormatRFC3339Nano(absl::Time t);

// Parses RFC 3339 with or without a fraction, with "Z" or a numeric offset.
// Returns nullopt for anything else.
std::optional<absl::Time> ParseRFC3339(std::string_view text);

}  // namespace ks
