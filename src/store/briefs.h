// File: store/briefs.h
//
// A source's brief, worked out ahead of time so that opening the home page never queries the
// source: its cards (`brief_cards`) and the record of its last run (`refresh_state`). Each run
// replaces the cards whole; a failed run keeps the last success time and the last dates found
// in the data. Thread-safe: ReplaceBrief is one transaction, the others one statement each.
//
// Example:
//   store::ReplaceBrief(store, source_id, cards);
//   store::SaveRefreshState(store, source_id, {.last_run_at = start, .last_ok_at = start, ...});
#pragma once

#include <absl/time/time.h>

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "store/store.h"

namespace ks::store {

struct BriefCard {
  int64_t id = 0;
  int64_t source_id = 0;
  std::string kind;  // total, attention, growing, ...
  std::string title;
  std::string value_text;
  std::string delta_text;
  int64_t delta_sign = 0;  // -1, 0 or 1
  std::string period_text;
  std::string dig_in;  // raw JSON, "{}" when empty
  std::string detail;  // raw JSON, "{}" when empty
  int64_t position = 0;
  std::optional<absl::Time> refreshed_at;
};

// The JSON form sent with the home page; raw JSON columns go out as values.
nlohmann::ordered_json ToJson(const BriefCard& card);

struct RefreshState {
  int64_t source_id = 0;
  std::optional<absl::Time> last_run_at;  // none: never run
  std::optional<absl::Time> last_ok_at;   // none: never succeeded
  std::string last_error;                 // empty after a success
  int64_t last_ms = 0;
  std::string reason;    // "schedule", "manual", "file_replaced", ...
  std::string latest;    // latest date found in the data (year-month-day), or empty
  std::string earliest;  // earliest such date, or empty
};

// Zero times go out as the RFC 3339 text of year 1.
nlohmann::ordered_json ToJson(const RefreshState& state);

// Makes `cards` the source's cards, in one transaction: positions become the list order from 0,
// titles are cut to 200 bytes, every card gets the same refreshed time. On any failure the
// source keeps its previous cards and the error travels on. An empty list removes every card.
void ReplaceBrief(Store& store, int64_t source_id, const std::vector<BriefCard>& cards);

// The source's cards by position, then id; empty when there are none.
std::vector<BriefCard> Brief(Store& store, int64_t source_id);

// The cards of `source_ids` in one read, by source id, each list as Brief orders it; a source
// without cards is left out.
std::map<int64_t, std::vector<BriefCard>> Briefs(Store& store,
                                                 const std::vector<int64_t>& source_ids);

// The source's record. Never fails: no row, or a store that cannot be read, gives a record with
// only the source id set, which callers take for a source never worked out.
RefreshState RefreshStateOf(Store& store, int64_t source_id);

// Creates or updates the source's record with `state` (its source id is not used). The error
// is trimmed and cut to 1000 bytes. An absent success time keeps the stored one, so a failed
// run leaves the last success standing; an empty `latest` keeps the stored pair of dates, a
// non-empty one replaces both (an empty `earliest` included).
// The records of `source_ids` in one read, by source id; a source never run is left out.
// Throws the store's error.
std::map<int64_t, RefreshState> RefreshStatesOf(Store& store,
                                                const std::vector<int64_t>& source_ids);

void SaveRefreshState(Store& store, int64_t source_id, const RefreshState& state);

}  // namespace ks::store
