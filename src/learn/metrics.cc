/*
 * Builds the learning figures of a month and their JSON form. MetricsOf reads the store's counts
 * for the month holding the given time and for the one before, then hands both to CountFigure for
 * plain counts and to ShareFigure for percentages. Both end in Figure, so the change is worked out
 * in one place. Nothing is kept between calls.
 */
#include "learn/metrics.h"

#include <absl/time/civil_time.h>

#include <cmath>

#include "store/learning_counts.h"
#include "store/review.h"

namespace ks::learn {
namespace {

constexpr std::string_view kRightFirstTimeNote =
    "Right first time: answers to new questions that nobody marked wrong (a Yes, or no "
    "feedback).";

// Rounded to one decimal, halves away from zero.
double OneDecimal(double tenths) { return std::round(tenths) / 10; }

// OneDecimal takes tenths, hence the factor 10: 66.7 against 50.0 gives 167 tenths and a change of
// 16.7, free of floating-point residue.
Metric Figure(double value, double previous, std::string unit) {
  return {.value = value,
          .previous = previous,
          .change = OneDecimal((value - previous) * 10),
          .unit = std::move(unit)};
}

Metric CountFigure(int64_t value, int64_t previous) {
  return Figure(static_cast<double>(value), static_cast<double>(previous), "count");
}

// The change is in percentage points between two already rounded shares, not relative growth.
// `count` and `of` describe the current month only.
Metric ShareFigure(int64_t count, int64_t previous_count, const store::LearningCounts& month,
                   const store::LearningCounts& before) {
  Metric metric =
      Figure(Share(count, month.answered), Share(previous_count, before.answered), "percent");
  metric.count = count;
  metric.of = month.answered;
  return metric;
}

std::string DateOf(absl::CivilMonth month) { return absl::FormatCivilTime(absl::CivilDay(month)); }

}  // namespace

nlohmann::ordered_json ToJson(const Metric& metric) {
  nlohmann::ordered_json json = {{"value", metric.value},
                                 {"previous", metric.previous},
                                 {"change", metric.change},
                                 {"unit", metric.unit}};
  // A share of 0 out of 5 carries "of" but no "count", so a reader must take a missing field as 0.
  if (metric.count != 0) json["count"] = metric.count;
  if (metric.of != 0) json["of"] = metric.of;
  return json;
}

nlohmann::ordered_json ToJson(const Metrics& metrics) {
  return {{"waiting", metrics.waiting},
          {"period", metrics.period},
          {"from", metrics.from},
          {"to", metrics.to},
          {"marked_wrong", ToJson(metrics.marked_wrong)},
          {"right_first_time", ToJson(metrics.right_first_time)},
          {"answered_from_verified", ToJson(metrics.from_verified)},
          {"answered", ToJson(metrics.answered)},
          {"notes", metrics.notes}};
}

// The factor 1000 gives tenths of a percent: 2 of 3 is 666.67, rounded to 667, so 66.7.
double Share(int64_t count, int64_t of) {
  if (of <= 0) return 0;
  return OneDecimal(static_cast<double>(count) * 1000 / static_cast<double>(of));
}

Metrics MetricsOf(const Learner& learner, absl::Time now, absl::TimeZone zone) {
  store::Store& store = *learner.services().store;
  const absl::CivilMonth month(zone.At(now).cs);
  // `pre` still gives an instant when a clock change skips or repeats midnight; of a repeated
  // midnight it is the earlier.
  const auto start = [&zone](absl::CivilMonth m) { return zone.At(absl::CivilSecond(m)).pre; };
  const store::LearningCounts current =
      store::LearningCountsBetween(store, start(month), start(month + 1));
  // Civil months carry over years, so January minus 1 is the December before. Both periods meet at
  // the same start(month).
  const store::LearningCounts before =
      store::LearningCountsBetween(store, start(month - 1), start(month));
  Metrics metrics{
      .waiting = store::WaitingCount(store),
      .from = DateOf(month),
      .to = DateOf(month + 1),
      .marked_wrong = CountFigure(current.marked_wrong, before.marked_wrong),
      .right_first_time =
          ShareFigure(current.right_first_time, before.right_first_time, current, before),
      .from_verified = ShareFigure(current.from_verified, before.from_verified, current, before),
      .answered = CountFigure(current.answered, before.answered),
      .notes = {std::string(kRightFirstTimeNote)}};
  return metrics;
}

}  // namespace ks::learn
