// File: store/audit.h
//
// The audit trail: who did what to which thing, from where. Audit() writes one row to `audit`
// and then hands the entry to the store's audit sink (syslog forwarding), if any; AuditPage
// reads the trail a page at a time. Entries are never changed or deleted. Thread-safe.
#pragma once

#include <absl/time/time.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "store/store.h"

namespace ks::store {

struct AuditEntry {
  int64_t id = 0;
  absl::Time at;
  std::string actor = {};
  std::string action = {};
  std::string target = {};
  nlohmann::ordered_json detail = nlohmann::ordered_json::object();
  std::string ip = {};
};

// The audit-trail page's filter; every field left empty filters nothing.
struct AuditFilter {
  std::string action = {};  // action prefix; "%" and "_" act as wildcards, ASCII case ignored
  std::string actor = {};   // exact actor
  std::optional<absl::Time> since = {};
  std::string text = {};  // words that must each occur in actor, action, target or detail
  int limit = 0;          // 1 to 500; anything else means 100
  int offset = 0;
  // Only entries with a smaller id; 0: no bound. Paging by id keeps the pages of a long read
  // apart while new entries arrive.
  int64_t below_id = 0;
  // Whether the page's total is counted (a long read page by page needs it once at most).
  bool count_total = true;
};

struct AuditPageResult {
  std::vector<AuditEntry> entries = {};  // newest first
  int64_t total = 0;                     // entries that pass the filter
};

// JSON keys id, at, actor, action, target, detail, ip.
nlohmann::ordered_json ToJson(const AuditEntry& entry);

// Inserts one audit row (detail "{}" when null) and forwards it to the audit sink.
// Throws when the insert fails; nothing is forwarded then.
void Audit(Store& store, std::string_view actor, std::string_view action, std::string_view target,
           const nlohmann::ordered_json& detail, std::string_view ip);

// One page of the trail, newest first, with the number of entries that pass
// the filter. A detail that does not decode reads as an empty object.
AuditPageResult AuditPage(Store& store, const AuditFilter& filter);

}  // namespace ks::store
