#include "answer/text_duration_forms.h"

#include <absl/strings/str_format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <set>
#include <span>

#include "answer/accents.h"
#include "answer/vocab.h"

namespace ks::answer {
namespace {

constexpr int kMinTimes = 3;
constexpr int kMaxFractionDigits = 4;
constexpr int kSecondsPerMinute = 60;
constexpr int kSecondsPerHour = 3600;
// Whole "hh:mm" cells all between 10:00 and 23:59 are a day's timetable (kick-offs, departures)
// far more often than lengths of ten minutes and more.
constexpr int kFirstClockHour = 10;
constexpr int kLastClockHour = 23;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

enum class CellKind {
  kTime,        // "1:56.42", "2:03:12", "0:45"
  kSeconds,     // "57.95": a time under a minute, written without minutes
  kLeftOut,     // "DNF", "—", "+1 lap": no time, kept out of the figure
  kOtherFigure  // a figure of another shape: the column is not surely times
};

struct Cell {
  CellKind kind = CellKind::kOtherFigure;
  int parts = 0;           // fields between colons of a time
  int lead = 0;            // the first field's value
  bool lead_zero = false;  // the first field written with two digits from 0 ("09:30")
  bool fraction = false;   // seconds with a fraction
};

// Reads a run of digits at `at`; returns how many there were.
size_t Digits(std::string_view s, size_t at) {
  size_t end = at;
  while (end < s.size() && IsDigit(s[end])) ++end;
  return end - at;
}

int Number(std::string_view digits) {
  int n = 0;
  for (const char c : digits) n = n * 10 + (c - '0');
  return n;
}

// A time "h:mm:ss(.f)" or "m:ss(.f)", or plain seconds with a fraction; kOtherFigure else.
Cell ReadTime(std::string_view s) {
  Cell cell;
  const size_t lead = Digits(s, 0);
  if (lead == 0 || lead > 3) return cell;
  cell.lead = Number(s.substr(0, lead));
  cell.lead_zero = lead == 2 && s[0] == '0';
  size_t at = lead;
  cell.parts = 1;
  while (at < s.size() && s[at] == ':') {
    // Minutes and seconds after a colon are two digits below 60.
    if (Digits(s, at + 1) != 2 || s[at + 1] > '5' || cell.parts == 3) return Cell{};
    at += 3;
    ++cell.parts;
  }
  if (at < s.size() && s[at] == '.') {
    const size_t fraction = Digits(s, at + 1);
    if (fraction == 0) return Cell{};
    at += 1 + fraction;
    cell.fraction = true;
  }
  if (at != s.size()) return Cell{};
  if (cell.parts == 1) {
    // Seconds alone only with a fraction and under a minute: "12" is a count or a code.
    if (!cell.fraction || lead > 2) return Cell{};
    cell.kind = CellKind::kSeconds;
    return cell;
  }
  cell.kind = CellKind::kTime;
  return cell;
}

Cell ReadCell(std::string_view value) {
  if (std::none_of(value.begin(), value.end(), IsDigit)) return {.kind = CellKind::kLeftOut};
  Cell cell = ReadTime(value);
  if (cell.kind != CellKind::kOtherFigure) return cell;
  // "+1 lap", "2 laps", "Retired lap 5": a count said in words, no time at all.
  const bool has_letter = std::any_of(value.begin(), value.end(), IsLetter);
  const bool time_marks = value.find_first_of(":.") != std::string_view::npos;
  if (has_letter && !time_marks) return {.kind = CellKind::kLeftOut};
  return Cell{};
}

// True when one of the runs of letters in `words` is one of `wanted`.
bool HasAnyWord(std::string_view words, std::span<const std::string_view> wanted) {
  size_t start = 0;
  for (size_t at = 0; at <= words.size(); ++at) {
    if (at < words.size() && IsLetter(words[at])) continue;
    const std::string_view word = words.substr(start, at - start);
    if (std::find(wanted.begin(), wanted.end(), word) != wanted.end()) return true;
    start = at + 1;
  }
  return false;
}

// True when the column's name says its times are times of day or its cells are scores.
bool NamedClockOrScore(std::string_view column_name) {
  static constexpr std::array<std::string_view, 30> kWords = {
      "kick",   "kickoff", "start",   "starts",  "starting", "begins", "departure", "departs",
      "depart", "arrival", "arrives", "arrive",  "utc",      "gmt",    "local",     "clock",
      "opens",  "opening", "closes",  "closing", "sunrise",  "sunset", "timeslot",  "slot",
      "score",  "scores",  "result",  "results", "ratio",    "ratios"};
  // The name's runs of letters, so that "Time (UTC)" and "Kick-off" say their words.
  const std::string words = FoldedLower(Words(column_name));
  return words.find("time of day") != std::string::npos || HasAnyWord(words, kWords);
}

// True when the column's name says its cells are lengths of time, by a word ("Length",
// "Duration", "Running time") or by writing the form of a length ("Length (m:ss)", "min:sec"): such
// a name outweighs cells that alone would read as a clock ("01:32", "12:40"). A clock is named
// "time", never "length", so "Time" alone says nothing either way.
bool NamedLength(std::string_view column_name) {
  static constexpr std::array<std::string_view, 6> kWords = {"length",    "lengths", "duration",
                                                             "durations", "runtime", "runtimes"};
  // "m:ss" is written in "mm:ss" and "h:mm:ss" too.
  static constexpr std::array<std::string_view, 2> kForms = {"m:ss", "min:s"};
  const std::string lower = FoldedLower(std::string(column_name));
  for (const std::string_view form : kForms) {
    if (lower.find(form) != std::string::npos) return true;
  }
  const std::string words = FoldedLower(Words(column_name));
  if (words.find("running time") != std::string::npos) return true;
  return HasAnyWord(words, kWords);
}

// True when whole hours and minutes alone read as a clock: "09:30" is written so only by a
// clock, and a column of 10:00 to 23:59 is a day's timetable more often than a list of times.
bool ReadsAsClock(const std::vector<Cell>& times) {
  bool all_clock_hours = true;
  for (const Cell& cell : times) {
    if (cell.parts != 2 || cell.fraction) return false;
    if (cell.lead_zero) return true;
    all_clock_hours =
        all_clock_hours && cell.lead >= kFirstClockHour && cell.lead <= kLastClockHour;
  }
  return all_clock_hours;
}

}  // namespace

bool IsDurationUnit(std::string_view unit) {
  return unit == kMinutesUnit || unit == kHoursUnit || unit == kMixedTimesUnit;
}

bool TimeFitsUnit(int parts, std::string_view unit) {
  if (unit == kMinutesUnit) return parts == 2;
  if (unit == kHoursUnit) return parts == 3;
  return unit == kMixedTimesUnit;
}

std::string_view TextDurationUnit(const std::vector<std::string>& values,
                                  std::string_view column_name) {
  std::set<std::string_view> times;
  std::set<std::string_view> left_out;
  std::vector<Cell> time_cells;
  bool seconds_alone = false;
  bool fractions = false;
  for (const std::string& raw : values) {
    const std::string_view value = Trimmed(raw);
    if (value.empty()) continue;
    const Cell cell = ReadCell(value);
    switch (cell.kind) {
      case CellKind::kOtherFigure:
        return "";
      case CellKind::kLeftOut:
        left_out.insert(value);
        break;
      case CellKind::kSeconds:
        seconds_alone = true;
        times.insert(value);
        break;
      case CellKind::kTime:
        fractions = fractions || cell.fraction;
        times.insert(value);
        time_cells.push_back(cell);
        break;
    }
  }
  const size_t time_count = times.size();
  if (time_count < kMinTimes || left_out.size() * 2 >= time_count) return "";
  // Seconds alone are a time only beside times written to a fraction ("58.91" by "1:00.12").
  if (time_cells.empty() || (seconds_alone && !fractions)) return "";
  if (NamedClockOrScore(column_name)) return "";
  if (ReadsAsClock(time_cells) && !NamedLength(column_name)) return "";
  const auto with_hours = [](const Cell& cell) { return cell.parts == 3; };
  if (std::none_of(time_cells.begin(), time_cells.end(), with_hours)) return kMinutesUnit;
  if (!seconds_alone && std::all_of(time_cells.begin(), time_cells.end(), with_hours)) {
    return kHoursUnit;
  }
  return kMixedTimesUnit;
}

std::optional<double> TimeSeconds(std::string_view text) {
  const Cell cell = ReadTime(Trimmed(text));
  if (cell.kind != CellKind::kTime) return std::nullopt;
  double seconds = 0;
  double field = 0;
  bool fraction = false;
  double scale = 0.1;
  for (const char c : Trimmed(text)) {
    if (c == ':') {
      seconds = (seconds + field) * kSecondsPerMinute;
      field = 0;
    } else if (c == '.') {
      fraction = true;
    } else if (fraction) {
      field += (c - '0') * scale;
      scale /= 10;
    } else {
      field = field * 10 + (c - '0');
    }
  }
  return seconds + field;
}

std::string_view HoursMinutesSecondsPattern() {
  return "^\\s*([0-9]+):([0-5][0-9]):([0-5][0-9](?:\\.[0-9]+)?)\\s*$";
}

std::string_view MinutesSecondsPattern() { return "^\\s*([0-9]+):([0-5][0-9](?:\\.[0-9]+)?)\\s*$"; }

std::string_view SecondsPattern() { return "^\\s*([0-9]{1,2}\\.[0-9]+)\\s*$"; }

std::string DurationText(double seconds) {
  if (!std::isfinite(seconds)) return seconds != seconds ? "NaN" : (seconds < 0 ? "-∞" : "∞");
  constexpr int64_t kScale = 10000;  // 10^kMaxFractionDigits
  const std::string sign = seconds < 0 ? "-" : "";
  const auto scaled = static_cast<int64_t>(std::llround(std::fabs(seconds) * kScale));
  const int64_t whole = scaled / kScale;
  // ".4200" to ".42"; a fraction of only zeros goes whole.
  std::string fraction = absl::StrFormat(".%0*d", kMaxFractionDigits, scaled % kScale);
  while (fraction.back() == '0') fraction.pop_back();
  if (fraction == ".") fraction.clear();
  const int64_t hours = whole / kSecondsPerHour;
  const int64_t minutes = whole % kSecondsPerHour / kSecondsPerMinute;
  const int64_t secs = whole % kSecondsPerMinute;
  if (hours > 0) return absl::StrFormat("%s%d:%02d:%02d%s", sign, hours, minutes, secs, fraction);
  if (minutes > 0) return absl::StrFormat("%s%d:%02d%s", sign, minutes, secs, fraction);
  return absl::StrFormat("%s%d%s", sign, secs, fraction);
}

}  // namespace ks::answer
