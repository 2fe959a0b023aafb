// File: live/connectors/postgres_internal.h
//
// What the PostgreSQL connector's files share: the connector class and its read-only
// transaction. Not for use outside the connector.
#pragma once

#include <absl/time/time.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "live/connectors/base.h"
#include "live/connectors/connector.h"
#include "live/connectors/errors.h"

namespace ks::live::connectors::pg {

// The markers of the server's error text: "... (SQLSTATE 57014)" is a statement cancelled for
// its time limit.
const ErrorMarkers& Markers();

// A read-only transaction on a pool connection, with statement, lock and idle time limits
// derived from `limit`. Rolled back when it ends; a connection that cannot roll back is
// discarded.
class ReadOnlyTx {
 public:
  ReadOnlyTx(Pool& pool, const Context& ctx, absl::Duration limit);
  ~ReadOnlyTx();
  ReadOnlyTx(const ReadOnlyTx&) = delete;
  ReadOnlyTx& operator=(const ReadOnlyTx&) = delete;
  DriverConnection* operator->() const { return &*lease_; }
  DriverConnection& operator*() const { return *lease_; }

 private:
  Pool::Lease lease_;
};

// A PostgreSQL text[] literal of `items`.
std::string ArrayLiteral(const std::vector<std::string>& items);

class Postgres : public Connector {
 public:
  Postgres(std::unique_ptr<Driver> driver, const Config& cfg);

  void Close() override { base_.Close(); }
  Config config() const override { return base_.config(); }
  Engine engine() const override { return Engine(engine::kPostgres); }
  PlanEstimate Explain(const Context& ctx, std::string_view statement) override;
  Catalog Introspect(const Context& ctx) override;
  ServerInfo Ping(const Context& ctx) override;
  PrivilegeReport Privileges(const Context& ctx) override;
  Result Query(const Context& ctx, std::string_view statement, bool has_limit) override;
  std::vector<std::string> Sample(const Context& ctx, std::string_view schema,
                                  std::string_view table, std::string_view column, int n) override;

 private:
  void FillEnvironment(DriverConnection& conn, const Context& ctx, ServerInfo& info);
  std::vector<std::string> Schemas(DriverConnection& conn, const Context& ctx);

  Base base_;
};

}  // namespace ks::live::connectors::pg
