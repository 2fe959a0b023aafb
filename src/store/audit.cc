#include "store/audit.h"

#include "base/json.h"
#include "base/time.h"

namespace ks::store {

nlohmann::ordered_json ToJson(const AuditEntry& entry) {
  return {{"id", entry.id},         {"at", FormatRFC3339Nano(entry.at)},
          {"actor", entry.actor},   {"action", entry.action},
          {"target", entry.target}, {"detail", entry.detail},
          {"ip", entry.ip}};
}

void Audit(Store& store, std::string_view actor, std::string_view action, std::string_view target,
           const nlohmann::ordered_json& detail, std::string_view ip) {
  AuditEntry entry;
  entry.at = store.clock().Now();
  entry.actor = actor;
  entry.action = action;
  entry.target = target;
  if (!detail.is_null()) entry.detail = detail;
  entry.ip = ip;
  const std::string detail_text = ks::ToJson(entry.detail);
  entry.id = store.Write([&](Conn& conn) {
    conn.Run("INSERT INTO audit (at, actor, action, target, detail, ip) VALUES (?, ?, ?, ?, ?, ?)",
             FormatStoredTime(entry.at), entry.actor, entry.action, entry.target, detail_text,
             entry.ip);
    return conn.LastInsertId();
  });
  if (store.audit_sink()) store.audit_sink()(entry);
}

}  // namespace ks::store
