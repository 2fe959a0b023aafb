// File: plugins/live/source.h
//
// An opened live data source: the connection settings built from its form, the snapshot of its
// last test that found tables, and a connector opened on first use and kept until Close.
//
// Every query passes, in this order, the snapshot checks (tested, read-only login), the SQL
// guard against the tables the last test exposed, the plan cost check and the connector's run
// under its time and row limits. The test walks five checks (reached, signed in, read-only,
// version, found data) and makes the snapshot the application stores.
//
// Thread safety: shared by concurrent requests; mu_ guards only the connector pointer, held
// while it is opened, fetched or closed. The configuration never changes after Open.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "answer/assembly/samples.h"
#include "live/connectors/connector.h"
#include "plugin/plugin.h"
#include "plugins/live/settings.h"

namespace ks::plugins::live {

class LiveSource : public plugin::Source, public answer::LiveCatalog {
 public:
  // `kind` must outlive the source; `cc` is ConnectorConfig(kind, config).
  LiveSource(const Kind& kind, plugin::Config config, connectors::Config cc);

  void Close() override;
  plugin::Dialect GetDialect() const override;
  plugin::Health GetHealth(const Context& ctx) const override;
  plugin::Catalog Introspect(const Context& ctx) const override;
  plugin::Result Query(const Context& ctx, const std::string& sql,
                       const plugin::QueryOptions& options) const override;
  std::vector<std::string> Sample(const Context& ctx, const std::string& table,
                                  const std::string& column, int n) const override;
  plugin::TestReport Test(const Context& ctx) const override;

  // The connector catalogue the last test kept, for the language model's prompts;
  // NotTestedError without one.
  connectors::Catalog KeptCatalog() const { return SnapshotCatalog(); }
  // The tables of KeptCatalog with their primary keys.
  std::vector<KeyedTable> ModelCatalog() const override;
  // The sample values the last test kept, by "schema.table.column", personal columns left out.
  std::unordered_map<std::string, std::vector<std::string>> CachedSamples() const override;

  const connectors::Config& connector_config() const { return cc_; }

  // `error`'s text with the source's password masked.
  std::string Redact(const std::exception& error) const;

 private:
  // The connector, opened on first use; an opening failure is a plugin::Invalid without a
  // field, and the next call tries again.
  std::shared_ptr<connectors::Connector> Connector() const;
  connectors::Catalog SnapshotCatalog() const;
  std::map<std::string, std::vector<std::string>> SampleColumns(
      const Context& ctx, connectors::Connector& connector,
      const connectors::Catalog& catalog) const;
  [[noreturn]] void ThrowQueryError(std::exception_ptr error) const;

  const Kind& kind_;
  const plugin::Config config_;
  const connectors::Config cc_;
  mutable std::mutex mu_;
  mutable std::shared_ptr<connectors::Connector> conn_;  // guarded by mu_; null until first use
};

}  // namespace ks::plugins::live
