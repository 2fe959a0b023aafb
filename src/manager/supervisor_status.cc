// The Supervisor's records as JSON, the kept form of an output line, and durations as the
// crash-loop sentence writes them.
#include <absl/strings/ascii.h>
#include <absl/strings/match.h>
#include <absl/strings/str_format.h>

#include <cmath>

#include "base/ascii.h"
#include "base/text.h"
#include "base/time.h"
#include "manager/supervisor.h"

namespace ks::manager {
namespace {

// Gives the supervisor's state its outward forms: JSON records, readable durations and output
// lines fit to keep. Status nests the JSON of the last Exit inside its own, and both write times
// through one formatter. The duration and tail helpers depend on nothing but their arguments, so
// they need no lock.
constexpr size_t kTailLineBytes = 600;

std::string TimeText(absl::Time t) { return FormatRFC3339Nano(t); }

// A number of `unit`s with the fraction's trailing zeros dropped: 1.5, 250.
std::string Trimmed(double value) {
  // Nine decimals reach down to a nanosecond when the unit is seconds. The stripping stops at the
  // point, so a whole number keeps its own zeros: 250 becomes "250.000000000", then "250.", then
  // "250".
  std::string text = absl::StrFormat("%.9f", value);
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

}  // namespace

nlohmann::ordered_json Exit::ToJson() const {
  return {{"at", TimeText(at)},
          {"code", code},
          {"message", message},
          {"expected", expected},
          {"ran_seconds", ran_seconds}};
}

nlohmann::ordered_json Status::ToJson() const {
  nlohmann::ordered_json out;
  out["state"] = state;
  if (pid != 0) out["pid"] = pid;
  if (started_at != absl::InfinitePast()) out["started_at"] = TimeText(started_at);
  if (ready_at != absl::InfinitePast()) out["ready_at"] = TimeText(ready_at);
  out["failures"] = failures;
  out["fast_failures"] = fast_failures;
  if (next_start != absl::InfinitePast()) out["next_start"] = TimeText(next_start);
  if (last_exit) out["last_exit"] = last_exit->ToJson();
  if (!message.empty()) out["message"] = message;
  return out;
}

std::string DurationText(absl::Duration d) {
  if (d == absl::ZeroDuration()) return "0s";
  std::string sign = d < absl::ZeroDuration() ? "-" : "";
  d = absl::AbsDuration(d);
  if (d < absl::Microseconds(1)) return sign + absl::StrFormat("%dns", absl::ToInt64Nanoseconds(d));
  if (d < absl::Milliseconds(1)) return sign + Trimmed(absl::ToDoubleMicroseconds(d)) + "µs";
  if (d < absl::Seconds(1)) return sign + Trimmed(absl::ToDoubleMilliseconds(d)) + "ms";
  // IDivDuration leaves the remainder in d for the next unit: 90 s gives 0 hours, 1 minute and 30
  // s, so "1m30s". Once hours are written, minutes follow even at zero: one hour is "1h0m0s".
  int64_t hours = absl::IDivDuration(d, absl::Hours(1), &d);
  int64_t minutes = absl::IDivDuration(d, absl::Minutes(1), &d);
  std::string out = sign;
  if (hours > 0) out += absl::StrFormat("%dh", hours);
  if (hours > 0 || minutes > 0) out += absl::StrFormat("%dm", minutes);
  return out + Trimmed(absl::ToDoubleSeconds(d)) + "s";
}

std::optional<std::string> TailLine(std::string_view line) {
  // The whole line is searched before the cut, so the word also drops a line when it stands past
  // the 600th byte.
  if (absl::StrContains(AsciiLower(line), "password")) return std::nullopt;
  // Repair comes before measuring because replacing bytes can change the length. The "…" comes on
  // top of the 600.
  std::string valid = ToValidUtf8(line);
  if (valid.size() <= kTailLineBytes) return valid;
  return std::string(CutUtf8(valid, kTailLineBytes)) + "…";
}

}  // namespace ks::manager
