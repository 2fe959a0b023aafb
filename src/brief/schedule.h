// File: brief/schedule.h
//
// When a live source's brief is due again. A schedule is "hourly", "daily" (06:00) or
// "daily H:MM"; anything else ("off", empty, any other word) has no slots and is never due.
// Slots are read in the given time zone, so daily slots follow the computer's local time.
// Pure functions.
//
// Example:
//   if (Due(source.schedule, state.last_run_at, now, absl::LocalTimeZone())) Refresh(...);
#pragma once

#include <absl/time/time.h>

#include <optional>
#include <string_view>

namespace ks::brief {

// The latest slot of `schedule` at or before `t`; nullopt when the schedule has none.
std::optional<absl::Time> LastSlot(std::string_view schedule, absl::Time t, absl::TimeZone zone);

// The slot after LastSlot: one calendar day later for "daily", one hour for "hourly".
std::optional<absl::Time> NextSlot(std::string_view schedule, absl::Time t, absl::TimeZone zone);

// Whether a source last run at `last_run` is due at `now`: never for a source never run (its
// first refresh comes from its first test) or a schedule without slots; otherwise exactly when
// the last run lies before the latest slot.
bool Due(std::string_view schedule, std::optional<absl::Time> last_run, absl::Time now,
         absl::TimeZone zone);

}  // namespace ks::brief
