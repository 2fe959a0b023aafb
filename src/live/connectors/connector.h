// File: live/connectors/connector.h
//
// The one interface every live database connector offers, and Open, which picks the connector
// for a source's engine. Opening contacts no server: a wrong address or password shows at the
// first Ping or query.
//
// Query, Sample and Explain each hold one of the connector's query slots while they run (a
// caller waits at most 30 s for one, then gets BusyError); Ping, Privileges and Introspect take
// none. Every query, sample and plan estimate runs in a read-only transaction that is always
// rolled back. A connector is safe to use from many threads at once.
//
// Example:
//   std::unique_ptr<Connector> c = Open(cfg);
//   CheckPlan(c->Config().limits, c->Explain(ctx, sql));
//   Result r = c->Query(ctx, sql, /*has_limit=*/false);
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/context.h"
#include "live/connectors/types.h"

namespace ks::live::connectors {

class Connector {
 public:
  virtual ~Connector() = default;

  // Closes the connection pool; no operation may start afterwards.
  virtual void Close() = 0;
  // The settings opened with, limits filled with their defaults.
  virtual Config config() const = 0;
  virtual Engine engine() const = 0;
  // The statement's plan, without running it. Throws NoPlanError where the login gets no plan.
  virtual PlanEstimate Explain(const Context& ctx, std::string_view statement) = 0;
  // The tables and views the login can read in the configured schemas, and routine names.
  virtual Catalog Introspect(const Context& ctx) = 0;
  // Connects and identifies the server, within connect_timeout.
  virtual ServerInfo Ping(const Context& ctx) = 0;
  // What the login could change.
  virtual PrivilegeReport Privileges(const Context& ctx) = 0;
  // Runs one read-only statement. `has_limit`: the statement already limits its rows at the top
  // level, so no row cap is added. At most max_rows rows are kept; `truncated` tells more existed.
  virtual Result Query(const Context& ctx, std::string_view statement, bool has_limit) = 0;
  // Up to `n` distinct non-NULL values of one column, most frequent first.
  virtual std::vector<std::string> Sample(const Context& ctx, std::string_view schema,
                                          std::string_view table, std::string_view column,
                                          int n) = 0;
};

// An engine's constructor: builds the connector without contacting the server.
using Opener = std::function<std::unique_ptr<Connector>(const Config&)>;

// The connector for `cfg.engine` (taken as given, not through engine::Parse), with the limits'
// zero fields defaulted. Throws ks::NotFound "no connector for engine \"x\"" for an engine
// without one; an opener's own failure passes unchanged.
std::unique_ptr<Connector> Open(const Config& cfg);

}  // namespace ks::live::connectors
