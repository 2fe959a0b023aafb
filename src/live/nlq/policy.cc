/*
 * Copies the connection settings and the catalogue into the policy, which owns its strings and
 * does not depend on either argument after the call.
 */
#include "live/nlq/policy.h"

namespace ks::live::nlq {

guard::Policy PolicyFor(const ConnectionSettings& settings, const CatalogSummary& catalog) {
  guard::Policy policy;
  policy.engine = settings.engine;
  policy.database = settings.database;
  policy.exposed.reserve(catalog.tables.size());
  for (const CatalogTable& table : catalog.tables)
    policy.exposed.push_back({table.schema, table.name});
  policy.schemas = settings.schemas;
  policy.routines = catalog.routines;
  return policy;
}

}  // namespace ks::live::nlq
