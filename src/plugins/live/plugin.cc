/*
 * Validate and Open build the connector configuration through the same ConnectorConfig call, so a
 * form that fails one fails the other alike; each registered plug-in keeps a reference into the
 * static table behind Kinds().
 */
#include "plugins/live/plugin.h"

#include "base/strings.h"
#include "plugin/registry.h"
#include "plugins/live/source.h"

namespace ks::plugins::live {

LivePlugin::LivePlugin(const Kind& kind) : kind_(kind), description_(live::Describe(kind)) {}

std::unique_ptr<plugin::Source> LivePlugin::Open(const plugin::Config& config) const {
  connectors::Config cc = ConnectorConfig(kind_, config);
  return std::make_unique<LiveSource>(kind_, config, std::move(cc));
}

void LivePlugin::Validate(const plugin::Config& config) const { ConnectorConfig(kind_, config); }

void RegisterLivePlugins() {
  for (const Kind& kind : Kinds()) plugin::Register(std::make_unique<LivePlugin>(kind));
}

}  // namespace ks::plugins::live
