// File: store/audit.h
//
// The audit trail: who did what to which thing, from where. Audit() writes one row to `audit`
// and then hands the entry to the store's audit sink (syslog forwarding), if any. Thread-safe.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <absl/time/time.h>
#include <nlohmann/json.hpp>
#include "base/clock.h"
#include "store/store.h"

namespace ks::store {

struct AuditEntry {
  int64_t id = 0;
  absl::Time at;
  std::string actor;
  std::string action;
  std::string target;
  nlohmann::ordered_json detail = nlohmann::ordered_json::object();
  std::string ip;
};

// JSON keys id, at, actor, action, target, detail, ip.
nlohmann::ordered_json ToJson(const AuditEntry& entry);

// Inserts one audit row (detail "{}" when null) and forwards it to the audit sink.
// Throws when the insert fails; nothing is forwarded then.
void Audit(Store& store, std::string_view actor, std::string_view action, std::string_view target,
           const nlohmann::ordered_json& detail, std::string_view ip);

}  // namespace ks::store
