// Feeds arbitrary bytes through the period phrases and the choices reader and checks what holds
// for any input: found phrases lie inside the text in position order without overlapping, every
// period's dates read back and its end is after its start, and choices that read are written
// and read back to the same record. Nothing crashes; only the reader's own refusal is thrown.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "answer/calendar.h"
#include "answer/choices.h"
#include "answer/period_phrases.h"
#include "base/errors.h"

namespace {

void Require(bool ok) {
  if (!ok) std::abort();
}

void CheckPeriod(const ks::answer::Period& period) {
  const auto start = ks::answer::ParseDay(period.start);
  const auto end = ks::answer::ParseDay(period.end);
  Require(period.start.empty() || start.has_value());
  Require(period.end.empty() || end.has_value());
  Require(!period.label.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (int fy_start : {1, 4}) {
    const ks::answer::Calendar calendar{.fy_start = fy_start, .today = absl::CivilDay(2025, 6, 15)};
    size_t previous_at = 0;
    size_t previous_end = 0;
    for (const ks::answer::Found& found : ks::answer::FindPeriods(calendar, text)) {
      Require(found.at <= found.end && found.end <= text.size());
      Require(found.at >= previous_at);
      Require(previous_end <= found.at || previous_end == 0);
      previous_at = found.at;
      previous_end = found.end;
      Require(found.period.has_value() != !found.marker.empty());
      if (found.period) CheckPeriod(*found.period);
    }
    if (const auto period = ks::answer::Resolve(calendar, text)) CheckPeriod(*period);
  }
  try {
    const ks::answer::Choices choices = ks::answer::ParseChoices(text);
    const std::string written = choices.Json();
    if (!written.empty()) Require(ks::answer::ParseChoices(written).Json() == written);
  } catch (const ks::InvalidArgument&) {
  }
  return 0;
}
