/*
 * Turns a schedule text and a moment into slots, the moments at which a refresh falls due.
 * LastSlot does the reading: it normalises the text, picks hourly or daily and finds the latest
 * slot at or before the moment. NextSlot steps on from that slot, and Due compares it with the
 * last run, so the three share one reading of a schedule. Slots are built from civil time in the
 * caller's zone and nothing is kept between calls.
 */
#include "brief/schedule.h"

#include <absl/strings/ascii.h>
#include <absl/strings/str_split.h>

#include <string>
#include <vector>

#include "base/strings.h"
#include "base/text.h"

namespace ks::brief {
namespace {

constexpr int kDefaultDailyHour = 6;

struct TimeOfDay {
  int hour = kDefaultDailyHour;
  int minute = 0;
};

// Guards std::stoi, which by itself would take a sign or leading space and throws on text without
// a number. Empty text fails too, so ":30" has no readable hour.
bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!absl::ascii_isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// "H:MM" or "HH:MM" with the hour 0-23 and the minute 00-59; anything else is nullopt.
std::optional<TimeOfDay> ReadTimeOfDay(std::string_view text) {
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view hour = text.substr(0, colon);
  const std::string_view minute = text.substr(colon + 1);
  // The minute needs both digits: "7:05" passes, "7:5" does not. A second colon lands in the
  // minute part, so "6:30:00" fails on its length.
  if (hour.size() > 2 || minute.size() != 2 || !AllDigits(hour) || !AllDigits(minute)) {
    return std::nullopt;
  }
  const int h = std::stoi(std::string(hour));
  const int m = std::stoi(std::string(minute));
  if (h > 23 || m > 59) return std::nullopt;
  return TimeOfDay{h, m};
}

// The time of day of a "daily" schedule: 06:00 unless it is exactly "daily" and a readable time.
TimeOfDay DailyTime(std::string_view schedule) {
  const std::vector<absl::string_view> words =
      absl::StrSplit(ToAbsl(schedule), absl::ByAnyChar(" \t\n\r\f\v"), absl::SkipEmpty());
  // The word "daily" counts as one of the two, so "daily 7:30" gives 07:30, while "daily at 7:30"
  // has three words and gives 06:00. An unreadable time such as "daily 25:00" also gives 06:00.
  if (words.size() != 2) return {};
  return ReadTimeOfDay(ToStd(words[1])).value_or(TimeOfDay{});
}

std::string Normalised(std::string_view schedule) {
  std::string text(TrimSpace(schedule));
  absl::AsciiStrToLower(&text);
  return text;
}

// A prefix test: "daily7:30" counts as daily too, but as a single word it runs at 06:00.
bool IsDaily(const std::string& schedule) {
  return schedule.size() >= 5 && schedule.compare(0, 5, "daily") == 0;
}

}  // namespace

std::optional<absl::Time> LastSlot(std::string_view schedule, absl::Time t, absl::TimeZone zone) {
  const std::string text = Normalised(schedule);
  const absl::CivilSecond local = absl::ToCivilSecond(t, zone);
  // CivilHour drops minutes and seconds, so 14:35 local time gives 14:00.
  if (text == "hourly") return absl::FromCivil(absl::CivilHour(local), zone);
  if (!IsDaily(text)) return std::nullopt;
  const TimeOfDay at = DailyTime(text);
  const absl::CivilDay day(local);
  absl::Time slot = absl::FromCivil(
      absl::CivilSecond(day.year(), day.month(), day.day(), at.hour, at.minute, 0), zone);
  // Today's slot is still ahead, so yesterday's is the latest. With "daily 7:30" at 07:10 on the
  // 1st, the slot is 07:30 on the last day of the month before; at exactly 07:30 today's slot
  // stands.
  if (slot > t) {
    const absl::CivilDay before = day - 1;
    slot = absl::FromCivil(
        absl::CivilSecond(before.year(), before.month(), before.day(), at.hour, at.minute, 0),
        zone);
  }
  return slot;
}

std::optional<absl::Time> NextSlot(std::string_view schedule, absl::Time t, absl::TimeZone zone) {
  const std::optional<absl::Time> last = LastSlot(schedule, t, zone);
  if (!last) return std::nullopt;
  if (Normalised(schedule) == "hourly") return *last + absl::Hours(1);
  // One calendar day on: the same local time tomorrow, whatever a clock change did.
  const absl::CivilSecond slot = absl::ToCivilSecond(*last, zone);
  const absl::CivilDay next_day = absl::CivilDay(slot) + 1;
  return absl::FromCivil(absl::CivilSecond(next_day.year(), next_day.month(), next_day.day(),
                                           slot.hour(), slot.minute(), 0),
                         zone);
}

bool Due(std::string_view schedule, std::optional<absl::Time> last_run, absl::Time now,
         absl::TimeZone zone) {
  if (!last_run) return false;
  const std::optional<absl::Time> slot = LastSlot(schedule, now, zone);
  // Strictly before: a run at the slot itself covers it. Just the latest slot counts, so a
  // computer that was off for three days owes one refresh, not three.
  return slot && *last_run < *slot;
}

}  // namespace ks::brief
