// File: learn/metrics.h
//
// The learning figures of the review page: answers marked wrong, questions answered, the share
// right the first time and the share given by verified answers, for the calendar month of a
// given time against the month before, with the number of review items waiting.
//
// Thread-safe: reads the store only.
//
// Example:
//   Metrics month = MetricsOf(learner, absl::Now(), absl::LocalTimeZone());
//   WriteJson(call, 200, ToJson(month));
#pragma once

#include <absl/time/time.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "learn/learner.h"

namespace ks::learn {

// One figure of this month beside the month before's.
struct Metric {
  double value = 0;
  double previous = 0;
  double change = 0;  // value minus previous, to one decimal
  std::string unit;   // "count" or "percent"
  int64_t count = 0;  // for a share: how many answers have the property
  int64_t of = 0;     // for a share: how many answers it is a share of
};

// {"value", "previous", "change", "unit", "count", "of"}; "count" and "of" left out when 0.
nlohmann::ordered_json ToJson(const Metric& metric);

struct Metrics {
  int64_t waiting = 0;
  std::string period = "this_month";
  std::string from;  // the month's first day, YYYY-MM-DD
  std::string to;    // the next month's first day (not included)
  Metric marked_wrong;
  Metric right_first_time;
  Metric from_verified;
  Metric answered;
  std::vector<std::string> notes;
};

// {"waiting", "period", "from", "to", "marked_wrong", "right_first_time",
// "answered_from_verified", "answered", "notes"}.
nlohmann::ordered_json ToJson(const Metrics& metrics);

// `count` out of `of` as a percentage with one decimal (halves away from zero); 0 when `of`
// is 0.
double Share(int64_t count, int64_t of);

// The figures of the month that holds `now` in `zone`. A failed read of either month's counts
// is thrown; a failed count of waiting items reads as 0.
Metrics MetricsOf(const Learner& learner, absl::Time now, absl::TimeZone zone);

}  // namespace ks::learn
