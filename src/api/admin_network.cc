// The network page of administrators and of the Manager: the map of every connection this
// installation makes or accepts, built from what only the application knows (its edition and
// settings, whether the Manager runs it, each data source's endpoints, the AI model's and the
// embedding model's addresses), and a check of the flows that can be tried from this computer.
#include <absl/strings/ascii.h>

#include <boost/url/parse.hpp>
#include <optional>
#include <string>
#include <vector>

#include "api/reply.h"
#include "api/server.h"
#include "app/app.h"
#include "base/strings.h"
#include "learn/learner.h"
#include "llm/catalogue.h"
#include "netmap/check.h"
#include "netmap/map.h"
#include "plugin/plugin.h"
#include "plugin/registry.h"
#include "store/sources.h"

namespace ks::api {
namespace {

std::optional<netmap::Model> ModelOf(std::string_view provider, std::string address) {
  const llm::ProviderInfo* info = llm::Info(provider);
  netmap::Model model{.provider = std::string(provider), .base_url = std::move(address)};
  if (info != nullptr) {
    model.label = info->label;
    model.cloud = info->cloud;
  }
  return model;
}

// The chat model's endpoint: the provider's public address, else the stored one, else for a
// local provider the settings file's Ollama address.
std::optional<netmap::Model> ModelEndpoint(store::Store& store, const settings::Settings& cfg) {
  const std::string provider = store.Setting("model.provider", "ollama");
  const llm::ProviderInfo* info = llm::Info(provider);
  if (provider == "none" || info == nullptr) return std::nullopt;
  std::string address = llm::PublicEndpoint(provider);
  if (address.empty()) address = store.Setting("model.base_url", "");
  if (address.empty() && !info->cloud) address = cfg.ollama_url;
  return ModelOf(provider, std::move(address));
}

// The host and port of an address as written, lower case; the address itself when it is no URL.
std::string HostOf(std::string_view address) {
  auto url = boost::urls::parse_uri(address);
  if (!url) return std::string(address);
  return absl::AsciiStrToLower(ToAbsl(std::string_view(url->encoded_host_and_port())));
}

std::vector<netmap::Source> SourceEndpoints(store::Store& store, bool desktop) {
  std::vector<netmap::Source> out;
  for (const store::Source& s : store::Sources(store)) {
    const plugin::Plugin* kind = plugin::Get(s.plugin);
    const auto* endpointer = dynamic_cast<const plugin::Endpointer*>(kind);
    if (endpointer == nullptr) continue;  // loaded files, or a kind this build lacks
    plugin::Config config{.name = s.name, .settings = s.settings, .desktop = desktop};
    out.push_back({.id = s.id,
                   .name = s.name,
                   .plugin = kind->Describe().name,
                   .enabled = s.enabled,
                   .endpoints = endpointer->Endpoints(config)});
  }
  return out;
}

}  // namespace

netmap::Facts Server::NetworkFacts(const Call& call) {
  store::Store& store = *app().store;
  netmap::Facts facts;
  facts.desktop = app().desktop;
  facts.settings = app().settings;
  facts.managed = !options_.manager_token.empty();
  facts.sources = SourceEndpoints(store, app().desktop);
  facts.model = ModelEndpoint(store, *app().settings);
  if (app().app != nullptr) {
    if (std::shared_ptr<learn::Learner> learner = AppObject().Service<learn::Learner>()) {
      const auto [provider, address] = learner->EmbeddingEndpoint(call.context);
      const bool same_host = facts.model && HostOf(facts.model->base_url) == HostOf(address);
      if (!provider.empty() && !address.empty() && !same_host) {
        facts.embed_model = ModelOf(provider, address);
      }
    }
  }
  facts.complete = true;
  return facts;
}

void Server::NetworkMap(Call& call) {
  netmap::Map map = netmap::Build(NetworkFacts(call));
  map.this_computer = netmap::LocalAddresses();
  WriteJson(call, 200, netmap::ToJson(map));
}

void Server::NetworkCheck(Call& call) {
  // The Manager's internal route has no user and no limit.
  if (call.user) Hourly(call, "network.check");
  const netmap::Map map = netmap::Build(NetworkFacts(call));
  const std::vector<netmap::Result> results = netmap::Check(call.context, map.flows);
  int64_t failed = 0;
  for (const netmap::Result& r : results) failed += r.ok ? 0 : 1;
  if (call.user) {
    Audit(call, "network.check", "",
          {{"checked", static_cast<int64_t>(results.size())}, {"failed", failed}});
  }
  WriteJson(call, 200, {{"map", netmap::ToJson(map)}, {"results", netmap::ToJson(results)}});
}

}  // namespace ks::api
