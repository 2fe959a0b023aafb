// File: live/nlq/policy.h
//
// Gathers what the guard is given for a live source from its connection settings and its
// stored catalogue. The connector's settings and catalogue carry more; only what the guard
// reads is named here.
//
// Example:
//   guard::Policy policy = PolicyFor(settings, catalog);
//   guard::CheckResult result = guard::Check(sql, policy);
#pragma once

#include <string>
#include <vector>

#include "live/guard/guard.h"

namespace ks::live::nlq {

// The connection settings the guard depends on.
struct ConnectionSettings {
  std::string engine;  // "postgres", "mysql", "mssql", "oracle"
  std::string database;
  std::vector<std::string> schemas;  // as named in the settings; empty when none were
};

// The stored catalogue, as far as the guard reads it.
struct CatalogTable {
  std::string schema;
  std::string name;
};
struct CatalogSummary {
  std::vector<CatalogTable> tables;   // in catalogue order
  std::vector<std::string> routines;  // the login's own routines
};

// The engine and database from the settings, every catalogue table (in catalogue order) as an
// exposed object, the settings' schemas, and the catalogue's routines.
guard::Policy PolicyFor(const ConnectionSettings& settings, const CatalogSummary& catalog);

}  // namespace ks::live::nlq
