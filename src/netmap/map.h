// File: netmap/map.h
//
// The network map of one installation: every connection it makes or accepts, who opens it,
// towards which host and port, whether it is encrypted, why it exists and which setting moves
// it, with what the product does not need and the host names a web proxy must let through.
// `Build` makes the map from facts its callers gather (edition, settings, data sources with
// their endpoints, models, the computer's DNS and time servers); it is pure. `LocalAddresses`
// reads this computer's usable addresses.
//
// Every function here holds no state and may run on any number of threads at once.
//
// Example:
//   netmap::Map map = netmap::Build({.settings = &cfg, .managed = true, .dns = servers});
//   map.this_computer = netmap::LocalAddresses();
//   nlohmann::ordered_json json = netmap::ToJson(map);
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plugin/records.h"
#include "settings/settings.h"

namespace ks::netmap {

// One connection the installation makes or accepts.
struct Flow {
  std::string id;
  std::string direction;  // "inbound", "outbound", "local" or "setup"
  std::string from;
  std::string to;
  std::string host;
  int port = 0;
  std::string proto;  // "tcp", "udp" or "tcp+udp"
  std::string service;
  std::string encryption;
  bool plain = false;  // crosses the network unencrypted
  std::string purpose;
  std::string where;
  std::string note;
  std::string url;  // for HTTPS services: what the reachability check requests
  bool checkable = false;
  bool optional = false;

  friend bool operator==(const Flow&, const Flow&) = default;
};

struct Map {
  std::string edition;  // "server" or "desktop"
  std::vector<Flow> flows;
  std::vector<std::string> not_needed;
  std::string proxy;  // the environment's web proxy without its user info
  std::vector<std::string> allow;
  bool partial = false;
  std::vector<std::string> this_computer;

  friend bool operator==(const Map&, const Map&) = default;
};

// A data source as the map needs it.
struct Source {
  int64_t id = 0;
  std::string name;
  std::string plugin;  // the plug-in's display name
  bool enabled = true;
  std::vector<plugin::Endpoint> endpoints;
};

// An AI model as the map needs it.
struct Model {
  std::string provider;  // "ollama", ...
  std::string label;     // the provider's display name
  std::string base_url;
  bool cloud = false;
};

struct Facts {
  bool desktop = false;
  const settings::Settings* settings = nullptr;  // null counts as all-empty
  bool managed = false;                          // the application runs under the Manager
  std::vector<Source> sources;
  std::optional<Model> model;
  std::optional<Model> embed_model;
  bool complete = false;  // the application's own facts are known
  std::vector<std::string> dns;
  std::string ntp;
};

// The map of `facts`. Never fails: an address that does not parse leaves its flow out or keeps
// its raw text as host.
Map Build(const Facts& facts);

// This computer's usable addresses: IPv4 ones when there is any, else IPv6 ones, sorted; an
// empty list when the interfaces cannot be read.
std::vector<std::string> LocalAddresses();

// The pieces of Build, for its callers and tests.
struct HostPort {
  std::string host;
  int port = 0;
};
// Splits at the last colon (an IPv6 host in brackets); an empty or any-address host becomes
// "every address of this server"; a port that is not a number is 0.
HostPort SplitHostPort(std::string_view address);
// "localhost" or an address in 127.0.0.0/8 or ::1.
bool Loopback(std::string_view host);
// HTTPS_PROXY (else https_proxy) without user name and password; "(set, not readable)" when it
// does not parse; empty when unset.
std::string ProxyEnv();
// `list` without empty entries and repeats, in ascending byte order.
std::vector<std::string> UniqueSorted(std::vector<std::string> list);

inline constexpr std::string_view kEveryAddress = "every address of this server";
inline constexpr std::string_view kUnreadableProxy = "(set, not readable)";

nlohmann::ordered_json ToJson(const Flow& flow);
nlohmann::ordered_json ToJson(const Map& map);
// The map a peer wrote as JSON; members it lacks stay empty. Throws ks::InvalidArgument when
// `json` is not an object or a member has the wrong type.
Map MapFromJson(const nlohmann::json& json);

}  // namespace ks::netmap
