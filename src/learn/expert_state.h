// File: learn/expert_state.h
//
// An expert's work on one review item, kept as JSON in the item's `expert` field: the query
// as last run, who ran it, what it gave, and what was sent to the person who asked.
//
// Thread-safe: plain records and functions.
#pragma once

#include <absl/time/time.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ks::learn {

struct ExpertState {
  std::string sql = {};
  std::optional<absl::Time> ran_at = {};
  int64_t by = 0;
  std::string by_name = {};
  std::vector<std::string> columns = {};
  int64_t row_count = 0;
  bool same = false;
  int64_t sent_answer_id = 0;
  std::optional<absl::Time> sent_at = {};
  std::string sent_sql = {};
};

// Every key left out when empty, except "ran_at" and "sent_at", always written (a time never
// set as 0001-01-01T00:00:00Z).
nlohmann::ordered_json ToJson(const ExpertState& state);

// The state stored as `json`; an empty state when it does not read.
ExpertState ExpertStateFromJson(std::string_view json);

}  // namespace ks::learn
