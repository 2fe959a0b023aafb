// File: plugins/live/plugin.h
//
// The live database kinds as data-source plug-ins: PostgreSQL, MySQL, MariaDB, SQL Server and
// Oracle. Each describes its connection form (fields, sign-in choices, tested versions from
// the support matrix), checks a configuration and opens a LiveSource without connecting.
//
// Example:
//   RegisterLivePlugins();                                   // at start, once
//   auto source = plugin::Get("postgres")->Open(config);     // throws plugin::Invalid
//
// Thread safety: a plug-in never changes after it is made.
#pragma once

#include <memory>

#include "plugin/plugin.h"
#include "plugins/live/settings.h"

namespace ks::plugins::live {

class LivePlugin : public plugin::Plugin, public plugin::Endpointer {
 public:
  explicit LivePlugin(const Kind& kind);

  plugin::Description Describe() const override { return description_; }
  std::unique_ptr<plugin::Source> Open(const plugin::Config& config) const override;
  void Validate(const plugin::Config& config) const override;
  // The database endpoint, SQL Server Browser for a named instance, and the sign-in service of
  // SQL Server's Entra, Kerberos and Windows sign-ins. Contacts nothing, never fails.
  std::vector<plugin::Endpoint> Endpoints(const plugin::Config& config) const override;

 private:
  const Kind& kind_;
  const plugin::Description description_;
};

// The connection form and catalogue entry of a kind, from the support matrix as it stands.
plugin::Description Describe(const Kind& kind);

// Registers the five live kinds in the process-wide registry. Call once at start.
void RegisterLivePlugins();

}  // namespace ks::plugins::live
