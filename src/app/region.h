// File: app/region.h
//
// Choosing the active region pack at start. A stored "region" setting wins; with none stored,
// a new installation (this start made the first administrator) takes the region this computer
// suggests, and an older one keeps India, the region that was in force before regions were
// stored. A choice made here is stored as "region" by "system" and written to the audit trail.
//
// Nothing here fails the start: every problem is logged and the active region stays as it was.
//
// Example:
//   ApplyRegion(store, log, {.created_admin = first_admin.created, .detect = true});
#pragma once

#include "logging/slog/slog.h"

namespace ks::store {
class Store;
}

namespace ks::app {

struct RegionStart {
  bool created_admin = false;  // this start made the first administrator
  bool detect = false;         // choose and store a region when none is stored
};

void ApplyRegion(store::Store& store, const slog::Logger& log, const RegionStart& start);

}  // namespace ks::app
