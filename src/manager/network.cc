// The network page: the application's map (with this computer's DNS and time servers) while
// it runs, else a partial map from the Manager's own settings, and the check run over either.
// The page never answers an error: whatever the application does, a map is shown.
#include <absl/strings/str_join.h>

#include "api/reply.h"
#include "manager/console_internal.h"
#include "manager/host.h"
#include "netmap/check.h"
#include "netmap/map.h"

namespace ks::manager {
namespace {

constexpr absl::Duration kMapLimit = absl::Seconds(8);
constexpr absl::Duration kCheckLimit = absl::Seconds(40);

HostView Facts(const Context& ctx) {
  HostView facts;
  HostFacts(ctx, facts);
  return facts;
}

// The computer's DNS servers, and its time server where the map has none.
void WithHost(const Context& ctx, netmap::Map& map) {
  const HostView facts = Facts(ctx);
  for (netmap::Flow& flow : map.flows) {
    if (flow.id == "dns" && !facts.dns.servers.empty()) {
      flow.host = absl::StrJoin(facts.dns.servers, ", ");
    }
    if (flow.id == "ntp" && flow.host.empty() && !facts.time.ntp.server.empty()) {
      flow.host = facts.time.ntp.server;
    }
  }
}

// The application's map; throws when its answer is not one (a map always names its edition).
netmap::Map AppMap(const nlohmann::json& json) {
  netmap::Map map = netmap::MapFromJson(json);
  if (map.edition.empty()) throw InvalidArgument("the app's answer is not a network map");
  return map;
}

netmap::Map PartialMap(const Manager& m, const Context& ctx) {
  const HostView facts = Facts(ctx);
  return netmap::Build({.settings = &m.cfg(),
                        .managed = true,
                        .dns = facts.dns.servers,
                        .ntp = facts.time.ntp.server});
}

bool Running(Manager& m) { return m.supervisor().Status().state == kRunning; }

}  // namespace

void Console::Network(api::Call& call) const {
  if (Running(m_)) {
    try {
      std::optional<nlohmann::json> got = m_.ToApp(
          call.context, {.method = "GET", .path = "/api/internal/network", .limit = kMapLimit});
      if (got) {
        netmap::Map map = AppMap(*got);
        WithHost(call.context, map);
        return api::WriteJson(call, 200, netmap::ToJson(map));
      }
    } catch (const std::exception&) {  // the Manager's own partial map stands in
    }
  }
  api::WriteJson(call, 200, netmap::ToJson(PartialMap(m_, call.context)));
}

void Console::NetworkCheck(api::Call& call, const Account& who) const {
  auto answer = [&](const nlohmann::ordered_json& map, const nlohmann::ordered_json& results) {
    int64_t failed = 0;
    for (const auto& r : results) {
      if (!r.is_object() || !r.value("ok", false)) ++failed;
    }
    Record(call, who.username, "network.check", "",
           {{"checked", results.size()},
            {"failed", failed},
            {"partial", map.value("partial", false)}});
    api::WriteJson(call, 200, {{"map", map}, {"results", results}});
  };
  if (Running(m_)) {
    try {
      std::optional<nlohmann::json> got =
          m_.ToApp(call.context, {.method = "POST",
                                  .path = "/api/internal/network/check",
                                  .body = nlohmann::json::object(),
                                  .limit = kCheckLimit});
      if (got && got->is_object() && got->contains("map") && (*got)["results"].is_array()) {
        netmap::Map map = AppMap((*got)["map"]);
        WithHost(call.context, map);
        return answer(netmap::ToJson(map), nlohmann::ordered_json::parse((*got)["results"].dump()));
      }
    } catch (const std::exception&) {  // checked here instead, over the partial map
    }
  }
  const netmap::Map map = PartialMap(m_, call.context);
  answer(netmap::ToJson(map), netmap::ToJson(netmap::Check(call.context, map.flows)));
}

}  // namespace ks::manager
