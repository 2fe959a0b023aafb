// File: store/insights.h
//
// Findings the brief scheduler works out about a source (`insights`) and people's dismissals
// of them (`insight_dismissals`). A finding keeps its id across refreshes through its key; a
// dismissal holds only while the finding's period and title are those the person saw, so a
// finding that changes comes back. Thread-safe: ReplaceInsights is one transaction, the others
// one statement each.
//
// Example:
//   store::ReplaceInsights(store, source_id, found);
//   for (const InsightRow& row : store::Insights(store, user_id, {source_id}, false)) ...
#pragma once

#include <absl/time/time.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/store.h"

namespace ks::store {

struct InsightRow {
  int64_t id = 0;
  int64_t source_id = 0;
  std::string kind;  // "change", "mover", "concentration", "trend" or "unusual"
  std::string key;   // the same finding across refreshes; unique per source
  std::string title;
  std::string body;
  std::string question;
  std::string choices;  // raw JSON, "{}" when empty
  std::string chart;
  std::string figures;  // raw JSON, "{}" when empty
  double score = 0;
  std::string period;
  std::optional<absl::Time> created_at;
  std::optional<absl::Time> refreshed_at;
  bool dismissed = false;  // by the reading user

  // What a dismissal records as seen: the period, "|" and the title.
  std::string Seen() const { return period + "|" + title; }
};

// The browser's form; "dismissed" is left out when false.
nlohmann::ordered_json ToJson(const InsightRow& row);

// Makes `rows` the source's insights in one transaction: a key found again keeps its id and
// first time, new keys are added, keys not in the list are removed (an empty list removes
// all). A key given twice keeps the later values. Only the finding's own fields are used.
void ReplaceInsights(Store& store, int64_t source_id, const std::vector<InsightRow>& rows);

// The insights of `source_ids` as `user_id` sees them, by score (highest first) then id.
// Dismissed ones are left out unless `include_dismissed`, which lists them marked.
std::vector<InsightRow> Insights(Store& store, int64_t user_id,
                                 const std::vector<int64_t>& source_ids, bool include_dismissed);

// One insight by id, `dismissed` false. Throws NotFound.
InsightRow Insight(Store& store, int64_t id);

// With `dismiss`, records the user's dismissal of (source, key) as `seen` now; without, removes
// it (removing one that does not exist is no error).
void DismissInsight(Store& store, int64_t user_id, int64_t source_id, std::string_view key,
                    std::string_view seen, bool dismiss);

}  // namespace ks::store
