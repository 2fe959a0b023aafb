/*
 * Checks that PolicyFor takes the engine, database and schemas from the connection settings and
 * the exposed tables and routines from the catalogue, then runs the guard on the result.
 */
#include "live/nlq/policy.h"

#include <gtest/gtest.h>

namespace ks::live::nlq {
namespace {

TEST(PolicyFor, TakesGuardInputsFromSettingsAndCatalogue) {
  const ConnectionSettings settings{"mssql", "shop", {"dbo", "sales"}};
  // Customers is in mixed case here, while the query below writes it in lower case and without a
  // schema.
  const CatalogSummary catalog{{{"sales", "orders"}, {"dbo", "Customers"}}, {"fn_total"}};
  const guard::Policy policy = PolicyFor(settings, catalog);
  EXPECT_EQ(policy.engine, "mssql");
  EXPECT_EQ(policy.database, "shop");
  EXPECT_EQ(policy.exposed,
            (std::vector<guard::Object>{{"sales", "orders"}, {"dbo", "Customers"}}));
  EXPECT_EQ(policy.schemas, settings.schemas);
  EXPECT_EQ(policy.routines, std::vector<std::string>{"fn_total"});

  // The policy drives the guard as it stands.
  EXPECT_TRUE(
      std::holds_alternative<guard::Checked>(guard::Check("SELECT * FROM customers", policy)));
  // Being listed in routines does not permit a call: fn_total is in the policy and is still
  // refused.
  EXPECT_TRUE(std::holds_alternative<guard::Refusal>(guard::Check("SELECT fn_total(1)", policy)));
}

}  // namespace
}  // namespace ks::live::nlq
