// File: files/store/audit.h
//
// The files database's own audit trail (audit_logs). Every entry is also
// forwarded to the syslog collector when forwarding is on.
//
// Example:
//   Audit(store, ctx, 0, "ana", "ingest", "ds_1_sales", "filename=sales.csv, ...");
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/context.h"
#include "files/store/store.h"

namespace ks::files::store {

// Takes the write lock. User id 0, an empty resource and empty details are
// stored as NULL.
void Audit(Store& store, const Context& ctx, int64_t user_id, const std::string& actor,
           const std::string& action, const std::string& resource, const std::string& details);

struct AuditPage {
  std::vector<RowMap> rows;  // newest first
  int64_t total = 0;
};

// Entries whose action and actor contain the filters (ILIKE; empty filters
// match everything).
AuditPage AuditLogs(Store& store, const Context& ctx, int64_t limit, int64_t offset,
                    const std::string& action, const std::string& actor);

}  // namespace ks::files::store
