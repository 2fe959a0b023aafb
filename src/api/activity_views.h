// File: api/activity_views.h
//
// What the activity record's pages share: the reading of a date in a query, and the memory of
// when a person's opening of a view was last audited, so that a page that polls is audited
// once an hour rather than on every request. The memory lives as long as the process and is
// safe on any thread.
#pragma once

#include <absl/time/time.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace ks::api {

// Midnight UTC of a "YYYY-MM-DD" date; nothing for anything else (30 February included).
std::optional<absl::Time> ParseDay(std::string_view text);

// Whether `user`'s opening of `view` (of application object `generation`) is to be audited
// at `now`: true, and remembered, unless one was audited less than an hour before. Two
// openings at the same moment may both be audited.
bool OpeningDue(uint64_t generation, std::string_view user, std::string_view view, absl::Time now);

}  // namespace ks::api
