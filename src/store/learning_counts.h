// File: store/learning_counts.h
//
// The counts behind the learning figures of the review page: answers marked wrong, questions
// answered, those answered right the first time and those answered from a verified answer,
// over a half-open time range. Thread-safe; two reads on the store's pool, no transaction.
//
// Example:
//   LearningCounts month = LearningCountsBetween(store, from, to);
#pragma once

#include <absl/time/time.h>

#include <cstdint>
#include <nlohmann/json.hpp>

#include "store/store.h"

namespace ks::store {

struct LearningCounts {
  int64_t marked_wrong = 0;      // "down" verdicts given in the range ("still_wrong" is not)
  int64_t answered = 0;          // first answers that ran, to asked (not chip) questions
  int64_t right_first_time = 0;  // of those, never given a "down" verdict
  int64_t from_verified = 0;     // of those, given by a verified answer
};

// {"marked_wrong", "answered", "right_first_time", "from_verified"}.
nlohmann::ordered_json ToJson(const LearningCounts& counts);

// The counts of [from, to), both ends compared in UTC. A failed read throws the store's error.
LearningCounts LearningCountsBetween(Store& store, absl::Time from, absl::Time to);

}  // namespace ks::store
