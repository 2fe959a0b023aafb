// The network map: the flows of each edition and their plain and local marks, source and model
// flows, the allow list, the web proxy without its user info, and the address helpers.
#include <gtest/gtest.h>

#include <algorithm>

#include "base/errors.h"
#include "brand/brand.h"
#include "netmap/map.h"
#include "support/scoped_env.h"

namespace ks::netmap {
namespace {

using ks::testing::ScopedEnv;

std::vector<std::string> Ids(const Map& map) {
  std::vector<std::string> ids;
  for (const Flow& f : map.flows) ids.push_back(f.id);
  return ids;
}

const Flow& FlowOf(const Map& map, std::string_view id) {
  static const Flow kNone{.id = "(absent)"};
  auto it =
      std::find_if(map.flows.begin(), map.flows.end(), [&](const Flow& f) { return f.id == id; });
  return it == map.flows.end() ? kNone : *it;
}

// Every case starts without a web proxy in the environment.
class MapTest : public ::testing::Test {
 protected:
  ScopedEnv upper_{"HTTPS_PROXY", nullptr};
  ScopedEnv lower_{"https_proxy", nullptr};
  const std::string product_ = brand::Current().product;
};

TEST_F(MapTest, DesktopMapIsLocalAndHasNoServerFlows) {
  settings::Settings s;
  s.listen = "127.0.0.1:8931";
  Map map = Build({.desktop = true,
                   .settings = &s,
                   .model = Model{"ollama", "Ollama", "http://127.0.0.1:11434"},
                   .complete = true});
  EXPECT_EQ(map.edition, "desktop");
  EXPECT_EQ(Ids(map),
            (std::vector<std::string>{"app", "sources", "model", "ollama-pull", "dns", "ntp"}));
  const Flow& app = FlowOf(map, "app");
  EXPECT_EQ(app.direction, "local");
  EXPECT_EQ(app.host, "127.0.0.1");
  EXPECT_EQ(app.port, 8931);
  EXPECT_EQ(app.where, "chosen by the app (a free port when 8930 is busy)");
  EXPECT_EQ(map.not_needed.back(),
            "No inbound rule at all: the desktop edition answers on 127.0.0.1 only.");
  EXPECT_FALSE(map.partial);
  EXPECT_TRUE(map.proxy.empty());

  ScopedEnv proxy("HTTPS_PROXY", "http://proxy.example:3128");
  EXPECT_EQ(Ids(Build({.desktop = true, .settings = &s})).back(), "web-proxy");
}

TEST_F(MapTest, ServerWithoutCertificateMarksAppAndManagerPlain) {
  settings::Settings s;
  s.listen = "0.0.0.0:8080";
  s.manager_listen = "10.1.2.3:18931";
  Map map = Build({.settings = &s, .managed = true, .complete = true});
  EXPECT_EQ(Ids(map), (std::vector<std::string>{"app", "manager", "health", "manager-app",
                                                "sources", "model", "dns", "ntp"}));
  const Flow& app = FlowOf(map, "app");
  EXPECT_EQ(app.host, "every address of this server");
  EXPECT_EQ(app.port, 8080);
  EXPECT_EQ(app.service, "HTTP");
  EXPECT_TRUE(app.plain);
  EXPECT_EQ(app.encryption,
            "plain HTTP: set HTTPS (Manager → Certificates) or put a TLS reverse proxy in front");
  EXPECT_EQ(FlowOf(map, "manager").encryption,
            "plain HTTP: its password crosses the network readable — set HTTPS");
  const Flow& health = FlowOf(map, "health");
  EXPECT_EQ(health.encryption, "plain HTTP (no password is sent to it)");
  EXPECT_TRUE(health.plain);
  EXPECT_TRUE(health.optional);
  EXPECT_EQ(health.port, 18931);
  EXPECT_EQ(FlowOf(map, "manager-app").port, 8080);
  EXPECT_EQ(FlowOf(map, "manager-app").service, "HTTP");
  EXPECT_EQ(map.not_needed.back(),
            "No rule for the Manager from people's computers or the internet: only IT need it.");

  s.tls_cert = "/etc/cert.pem";
  Map tls = Build({.settings = &s, .managed = true});
  EXPECT_FALSE(FlowOf(tls, "app").plain);
  EXPECT_EQ(FlowOf(tls, "app").service, "HTTPS");
  EXPECT_EQ(FlowOf(tls, "health").encryption, "TLS 1.2 / 1.3 (the app's certificate)");
}

TEST_F(MapTest, LoopbackListenersAreLocalAndNotPlain) {
  settings::Settings s;
  s.listen = "127.0.0.1:8930";
  s.manager_listen = "[::1]:18931";
  Map map = Build({.settings = &s, .managed = true});
  for (const char* id : {"app", "manager", "health"}) {
    const Flow& f = FlowOf(map, id);
    EXPECT_EQ(f.direction, "local") << id;
    EXPECT_FALSE(f.plain) << id;
    EXPECT_EQ(f.encryption, "on this computer only") << id;
  }
  EXPECT_EQ(FlowOf(map, "manager").host, "::1");
  EXPECT_EQ(FlowOf(map, "app").from, "Your reverse proxy on this computer");
}

TEST_F(MapTest, TrustedProxiesComeFirstAndNameTheAppsCaller) {
  settings::Settings s;
  s.listen = ":8080";
  s.trusted_proxies = settings::ParseProxies("10.0.0.0/8,192.168.1.10/32");
  Map map = Build({.settings = &s});
  EXPECT_EQ(Ids(map), (std::vector<std::string>{"proxy", "app", "dns", "ntp"}));
  EXPECT_EQ(FlowOf(map, "app").from, "Your reverse proxy (10.0.0.0/8, 192.168.1.10/32)");
  EXPECT_EQ(FlowOf(map, "app").host, "every address of this server");
  EXPECT_TRUE(map.partial);
}

TEST_F(MapTest, SourceEndpointsBecomeFlows) {
  settings::Settings s;
  const std::vector<plugin::Endpoint> endpoints = {
      {"db.example", 5432, "tcp", "PostgreSQL", "queries", "TLS (sslmode=require)", ""},
      {"127.0.0.1", 3306, "tcp", "MySQL", "queries", "tls=false", "read-only"},
      {"api.example", 443, "tcp", "HTTPS", "sign-in", "TLS", ""},
      {"", 1521, "tcp", "Oracle", "queries", "plain", ""},
      {"udp.example", 99, "udp", "x", "y", "sslmode=disable", ""},
  };
  Map map = Build({.settings = &s,
                   .sources = {{.id = 7,
                                .name = "Sales",
                                .plugin = "PostgreSQL",
                                .enabled = false,
                                .endpoints = endpoints}},
                   .complete = true});
  EXPECT_EQ(Ids(map),
            (std::vector<std::string>{"app", "source-7-0", "source-7-1", "source-7-2", "source-7-3",
                                      "source-7-4", "model", "dns", "ntp"}));
  struct Want {
    const char* id;
    bool plain, checkable;
    const char* direction;
    const char* url;
  };
  const Want want[] = {
      {"source-7-0", false, true, "outbound", ""},
      {"source-7-1", false, true, "local", ""},  // plain, but on this computer
      {"source-7-2", false, true, "outbound", "https://api.example"},
      {"source-7-3", true, false, "outbound", ""},
      {"source-7-4", true, false, "outbound", ""},
  };
  for (const Want& w : want) {
    const Flow& f = FlowOf(map, w.id);
    EXPECT_EQ(f.plain, w.plain) << w.id;
    EXPECT_EQ(f.checkable, w.checkable) << w.id;
    EXPECT_EQ(f.direction, w.direction) << w.id;
    EXPECT_EQ(f.url, w.url) << w.id;
    EXPECT_TRUE(f.optional) << w.id;
    EXPECT_TRUE(f.note.ends_with("the source is switched off")) << w.id;
    EXPECT_EQ(f.where, "Admin → Data sources → Sales");
    EXPECT_EQ(f.to, "Sales (PostgreSQL)");
  }
  EXPECT_EQ(FlowOf(map, "source-7-1").note, "read-only; the source is switched off");
  EXPECT_EQ(map.allow, (std::vector<std::string>{"api.example"}));
}

TEST_F(MapTest, ModelFlowsFromTheirBaseUrls) {
  settings::Settings s;
  struct Case {
    Model model;
    const char* host;
    int port;
    const char* url;
    const char* encryption;
    bool plain;
    const char* direction;
    const char* note;
  };
  const Case cases[] = {
      {{"ollama", "Ollama", "http://127.0.0.1:11434"},
       "127.0.0.1",
       11434,
       "http://127.0.0.1:11434",
       "plain HTTP",
       false,
       "local",
       "on this computer: nothing to open"},
      {{"openai", "OpenAI", "https://api.openai.example/v1", true},
       "api.openai.example",
       443,
       "https://api.openai.example",
       "TLS",
       false,
       "outbound",
       "only questions and descriptions of the data are sent, never rows (Security and "
       "Privacy)"},
      {{"vllm", "vLLM", "http://gpu.lan/v1"},
       "gpu.lan",
       80,
       "http://gpu.lan",
       "plain HTTP",
       true,
       "outbound",
       ""},
      {{"x", "X", "https://[2001:db8::5]:8443"},
       "2001:db8::5",
       8443,
       "https://[2001:db8::5]:8443",
       "TLS",
       false,
       "outbound",
       ""},
  };
  for (const Case& c : cases) {
    Map map = Build({.settings = &s, .model = c.model});
    const Flow& f = FlowOf(map, "model");
    EXPECT_EQ(f.host, c.host) << c.model.base_url;
    EXPECT_EQ(f.port, c.port) << c.model.base_url;
    EXPECT_EQ(f.url, c.url) << c.model.base_url;
    EXPECT_EQ(f.encryption, c.encryption) << c.model.base_url;
    EXPECT_EQ(f.plain, c.plain) << c.model.base_url;
    EXPECT_EQ(f.direction, c.direction) << c.model.base_url;
    EXPECT_EQ(f.note, c.note) << c.model.base_url;
    EXPECT_TRUE(f.checkable);
  }
  const Model cloud{"openai", "OpenAI", "https://api.openai.example/v1", true};
  Map both = Build({.settings = &s, .model = cloud, .embed_model = cloud});
  EXPECT_EQ(FlowOf(both, "embed").purpose,
            "the embedding model that matches questions to verified answers by meaning");
  EXPECT_EQ(both.allow, (std::vector<std::string>{"api.openai.example"}));

  // An unreadable address leaves the model's flow out, not the model library's.
  Map unreadable = Build({.settings = &s, .model = Model{"ollama", "Ollama", "::not a url"}});
  EXPECT_EQ(Ids(unreadable), (std::vector<std::string>{"app", "ollama-pull", "dns", "ntp"}));
  EXPECT_FALSE(FlowOf(unreadable, "ollama-pull").checkable);
  EXPECT_TRUE(unreadable.allow.empty());
}

TEST_F(MapTest, PartialMapHasNoPlaceholders) {
  settings::Settings s;
  Map map = Build(
      {.settings = &s, .managed = true, .dns = {"10.0.0.53", "10.0.0.54"}, .ntp = "time.example"});
  EXPECT_TRUE(map.partial);
  EXPECT_EQ(FlowOf(map, "sources").id, "(absent)");
  EXPECT_EQ(FlowOf(map, "model").id, "(absent)");
  EXPECT_EQ(FlowOf(map, "dns").host, "10.0.0.53, 10.0.0.54");
  EXPECT_EQ(FlowOf(map, "ntp").host, "time.example");
  // No settings at all count as empty ones.
  EXPECT_EQ(Ids(Build({})), (std::vector<std::string>{"app", "dns", "ntp"}));
}

TEST_F(MapTest, SyslogTransports) {
  settings::Settings s;
  s.syslog_addr = "logs.example:6514";
  struct Case {
    const char* transport;
    const char* proto;
    const char* encryption;
    bool plain, checkable;
  };
  for (const Case& c : {Case{"tls", "tcp", "TLS (RFC 5425)", false, true},
                        Case{"tcp", "tcp", "plain (TCP)", true, true},
                        Case{"udp", "udp", "plain (UDP)", true, false}}) {
    s.syslog_transport = c.transport;
    const Flow f = FlowOf(Build({.settings = &s}), "syslog");
    EXPECT_EQ(f.proto, c.proto) << c.transport;
    EXPECT_EQ(f.encryption, c.encryption) << c.transport;
    EXPECT_EQ(f.plain, c.plain) << c.transport;
    EXPECT_EQ(f.checkable, c.checkable) << c.transport;
    EXPECT_EQ(f.port, 6514);
  }
  EXPECT_EQ(FlowOf(Build({.desktop = true, .settings = &s}), "syslog").id, "(absent)");
}

TEST_F(MapTest, WebProxyShowsWithoutItsUserInfo) {
  struct Case {
    const char* value;
    const char* proxy;
    const char* host;  // of the web-proxy flow; null: no flow
    int port;
  };
  const Case cases[] = {
      {"http://alice:s3cret@proxy.example:3128", "http://proxy.example:3128", "proxy.example",
       3128},
      {"http://proxy.example", "http://proxy.example", "proxy.example", 80},
      {"10.0.0.1:3128", "(set, not readable)", nullptr, 0},
  };
  settings::Settings s;
  for (const Case& c : cases) {
    ScopedEnv env("HTTPS_PROXY", c.value);
    Map map = Build({.settings = &s});
    EXPECT_EQ(map.proxy, c.proxy) << c.value;
    const Flow& f = FlowOf(map, "web-proxy");
    if (c.host == nullptr) {
      EXPECT_EQ(f.id, "(absent)") << c.value;
      continue;
    }
    EXPECT_EQ(f.host, c.host);
    EXPECT_EQ(f.port, c.port);
    EXPECT_TRUE(f.checkable);
    EXPECT_EQ(ToJson(map).dump().find("s3cret"), std::string::npos);
  }
  ScopedEnv lower("https_proxy", "http://bob:pw@lower.example:8080");
  EXPECT_EQ(ProxyEnv(), "http://lower.example:8080");
}

TEST(NetmapAddress, SplitHostPortAndLoopback) {
  struct Case {
    const char* address;
    const char* host;
    int port;
  };
  const Case cases[] = {
      {":8080", "every address of this server", 8080},
      {"0.0.0.0:8080", "every address of this server", 8080},
      {"[::]:8080", "every address of this server", 8080},
      {"[::1]:18931", "::1", 18931},
      {"db.example:x", "db.example", 0},
      {"db.example", "db.example", 0},
      {"::1", "::1", 0},
  };
  for (const Case& c : cases) {
    HostPort hp = SplitHostPort(c.address);
    EXPECT_EQ(hp.host, c.host) << c.address;
    EXPECT_EQ(hp.port, c.port) << c.address;
  }
  for (const char* yes : {"localhost", "127.0.0.1", "127.9.8.7", "::1"}) {
    EXPECT_TRUE(Loopback(yes)) << yes;
  }
  for (const char* no : {"localhost.example", "128.0.0.1", "::2", "", "every address"}) {
    EXPECT_FALSE(Loopback(no)) << no;
  }
  EXPECT_EQ(UniqueSorted({"b", "", "a", "b"}), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(UniqueSorted({""}).empty());
}

TEST(NetmapAddress, LocalAddressesAreUsableAndOfOneFamily) {
  const std::vector<std::string> addresses = LocalAddresses();
  EXPECT_TRUE(std::is_sorted(addresses.begin(), addresses.end()));
  const bool any_v4 = std::any_of(addresses.begin(), addresses.end(),
                                  [](const std::string& a) { return a.find(':') == a.npos; });
  for (const std::string& a : addresses) {
    EXPECT_FALSE(Loopback(a)) << a;
    EXPECT_FALSE(a.starts_with("169.254.") || a.starts_with("fe80:")) << a;
    if (any_v4) {
      EXPECT_EQ(a.find(':'), std::string::npos) << a;
    }
  }
}

TEST(NetmapJson, MapRoundTripsAndLeavesEmptyMembersOut) {
  settings::Settings s;
  s.listen = "127.0.0.1:8930";
  Map map = Build({.settings = &s, .complete = true});
  map.this_computer = {"10.0.0.5"};
  const nlohmann::ordered_json json = ToJson(map);
  EXPECT_TRUE(json["allow"].is_array());
  EXPECT_FALSE(json.contains("partial"));
  EXPECT_FALSE(json["flows"][0].contains("plain"));
  EXPECT_EQ(MapFromJson(nlohmann::json::parse(json.dump())), map);
  EXPECT_TRUE(ToJson(Map{})["flows"].is_array());
  EXPECT_THROW(MapFromJson(nlohmann::json::parse(R"({"flows": [{"port": "x"}]})")),
               InvalidArgument);
}

}  // namespace
}  // namespace ks::netmap
