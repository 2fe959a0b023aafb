// The network map's one function: the flows in their fixed order, the plain and local rules,
// the allow list and what the product does not need.
#include <absl/strings/ascii.h>
#include <absl/strings/match.h>
#include <absl/strings/numbers.h>
#include <absl/strings/str_join.h>

#include "base/ascii.h"
#include "base/strings.h"
#include "brand/brand.h"
#include "netmap/map.h"
#include "netmap/url.h"

namespace ks::netmap {
namespace {

// The desktop edition's wanted port; a busy one makes it take a free one.
constexpr int kDesktopPort = 8930;
// Where the local model server downloads models from.
constexpr std::string_view kModelLibraryHost = "registry.ollama.ai";

std::string JoinNote(std::string_view note, std::string_view addition) {
  return note.empty() ? std::string(addition) : StrCat(note, "; ", addition);
}

std::string Upper(std::string_view text) { return absl::AsciiStrToUpper(ToAbsl(text)); }

class Builder {
 public:
  explicit Builder(const Facts& facts)
      : f_(facts),
        s_(facts.settings != nullptr ? *facts.settings : empty_),
        product_(brand::Current().product) {}

  Map Run() {
    map_.edition = f_.desktop ? "desktop" : "server";
    map_.partial = !f_.complete;
    if (f_.desktop) {
      DesktopApp();
    } else {
      ServerApp();
    }
    for (const Source& source : f_.sources) SourceFlows(source);
    if (f_.complete && f_.sources.empty()) SourcesPlaceholder();
    if (f_.model) {
      ModelFlow("model", *f_.model, "the AI model that reads questions");
      if (f_.model->provider == "ollama") OllamaPull();
    } else if (f_.complete) {
      ModelPlaceholder();
    }
    if (f_.embed_model) {
      ModelFlow("embed", *f_.embed_model,
                "the embedding model that matches questions to verified answers by meaning");
    }
    if (!f_.desktop && !s_.syslog_addr.empty()) Syslog();
    DnsAndNtp();
    WebProxy();
    for (Flow& flow : map_.flows) {
      if (flow.direction == "local" && flow.plain) {
        flow.plain = false;
        flow.encryption = "on this computer only";
      }
      if (flow.direction == "outbound" && flow.url.starts_with("https://")) {
        map_.allow.push_back(flow.host);
      }
    }
    map_.allow = UniqueSorted(std::move(map_.allow));
    NotNeeded();
    return std::move(map_);
  }

 private:
  void DesktopApp() {
    map_.flows.push_back(
        {.id = "app",
         .direction = "local",
         .from = "The browser on this computer",
         .to = product_,
         .host = "127.0.0.1",
         .port = SplitHostPort(s_.listen).port,
         .proto = "tcp",
         .service = "HTTP",
         .purpose = "the app's pages: the desktop edition answers on this "
                    "computer only, never from the network",
         .where = StrCat("chosen by the app (a free port when ", kDesktopPort, " is busy)")});
  }

  void ServerApp() {
    const bool proxied = !s_.trusted_proxies.empty();
    if (proxied) {
      map_.flows.push_back(
          {.id = "proxy",
           .direction = "inbound",
           .from = "People's browsers — the office network, the VPN or the internet",
           .to = "Your reverse proxy",
           .port = 443,
           .proto = "tcp",
           .service = "HTTPS",
           .encryption = "your reverse proxy's TLS",
           .purpose = "the address people use",
           .where = "KS_TRUSTED_PROXIES",
           .note = "the reverse proxy's own address and port, as you set it up"});
    }
    const HostPort app = SplitHostPort(s_.listen);
    Flow flow{.id = "app",
              .direction = "inbound",
              .from =
                  "People's browsers — the office network, the VPN, or the internet "
                  "through your reverse proxy",
              .to = product_,
              .host = app.host,
              .port = app.port,
              .proto = "tcp",
              .service = "HTTPS",
              .encryption = "TLS 1.2 / 1.3",
              .purpose =
                  "chat, answers, boards, briefs and the admin area: one address, "
                  "nothing else (no CDN, no font service)",
              .where = "KS_LISTEN"};
    const bool tls = !s_.tls_cert.empty();
    if (!tls) {
      flow.service = "HTTP";
      flow.encryption =
          "plain HTTP: set HTTPS (Manager → Certificates) or put a TLS reverse proxy in front";
      flow.plain = true;
    }
    if (Loopback(app.host)) {
      flow.direction = "local";
      flow.from = "Your reverse proxy on this computer";
      flow.note =
          "KS_LISTEN is a loopback address: only this computer reaches it; open the reverse "
          "proxy's port instead";
    }
    if (proxied) {
      std::vector<std::string> prefixes;
      for (const settings::Prefix& p : s_.trusted_proxies) prefixes.push_back(p.String());
      flow.from = StrCat("Your reverse proxy (", absl::StrJoin(prefixes, ", "), ")");
      flow.note = StrCat("people reach the reverse proxy, which reaches ", product_,
                         "; allow only the proxy's addresses to this port");
    }
    map_.flows.push_back(flow);
    if (f_.managed) ManagerFlows(tls, app.port);
  }

  void ManagerFlows(bool tls, int app_port) {
    const HostPort at = SplitHostPort(s_.manager_listen);
    Flow manager{.id = "manager",
                 .direction = "inbound",
                 .from = "IT's computers only (the admin network or the VPN — never the internet)",
                 .to = StrCat(product_, " Manager"),
                 .host = at.host,
                 .port = at.port,
                 .proto = "tcp",
                 .service = "HTTPS",
                 .encryption = "TLS 1.2 / 1.3 (the app's certificate)",
                 .purpose =
                     "the service console: start and stop, upgrades, backups, settings, "
                     "certificates and logs",
                 .where = "KS_MANAGER_LISTEN"};
    if (!tls) {
      manager.service = "HTTP";
      manager.encryption = "plain HTTP: its password crosses the network readable — set HTTPS";
      manager.plain = true;
    }
    if (Loopback(at.host)) {
      manager.direction = "local";
      manager.from = "IT, on this computer or through an SSH tunnel";
      manager.note = "KS_MANAGER_LISTEN is a loopback address: nothing to open";
    }
    map_.flows.push_back(manager);
    Flow health = manager;
    health.id = "health";
    health.from = "Your monitoring (load balancer, Nagios, Zabbix, Uptime Kuma)";
    health.purpose = "GET /manager/health: up, degraded or down, without signing in";
    health.optional = true;
    if (manager.plain) health.encryption = "plain HTTP (no password is sent to it)";
    map_.flows.push_back(health);
    map_.flows.push_back({.id = "manager-app",
                          .direction = "local",
                          .from = StrCat(product_, " Manager"),
                          .to = product_,
                          .host = "127.0.0.1",
                          .port = app_port,
                          .proto = "tcp",
                          .service = manager.service,
                          .purpose = "the Manager watches and drives the app on this computer "
                                     "(loopback): the host firewall must allow loopback"});
  }

  void SourceFlows(const Source& source) {
    for (size_t index = 0; index < source.endpoints.size(); ++index) {
      const plugin::Endpoint& e = source.endpoints[index];
      Flow flow{.id = StrCat("source-", source.id, "-", index),
                .direction = Loopback(e.host) ? "local" : "outbound",
                .from = product_,
                .to = StrCat(source.name, " (", source.plugin, ")"),
                .host = e.host,
                .port = e.port,
                .proto = e.proto,
                .service = e.service,
                .encryption = e.encryption,
                .purpose = e.purpose,
                .where = StrCat("Admin → Data sources → ", source.name),
                .note = e.note};
      const std::string encryption = AsciiLower(e.encryption);
      flow.plain = absl::StrContains(encryption, "disable") ||
                   absl::StrContains(encryption, "plain") || encryption.ends_with("=false");
      if (e.service == "HTTPS" && !e.host.empty()) flow.url = StrCat("https://", e.host);
      flow.checkable = !e.host.empty() && e.port > 0 && absl::StrContains(e.proto, "tcp");
      if (!source.enabled) {
        flow.optional = true;
        flow.note = JoinNote(flow.note, "the source is switched off");
      }
      map_.flows.push_back(std::move(flow));
    }
  }

  void SourcesPlaceholder() {
    map_.flows.push_back({.id = "sources",
                          .direction = "outbound",
                          .from = product_,
                          .to = "The databases you add",
                          .proto = "tcp",
                          .service = "the database's own",
                          .purpose = "queries, through a read-only login",
                          .where = "Admin → Data sources",
                          .note = "none added yet: PostgreSQL 5432, MySQL / MariaDB 3306, SQL "
                                  "Server 1433, Oracle 1521 by default; this page lists each one "
                                  "once added"});
  }

  void ModelFlow(std::string_view id, const Model& model, std::string_view purpose) {
    std::optional<ParsedUrl> url = ParseUrl(model.base_url);
    if (!url || url->host.empty()) return;
    int port = 0;
    if (!absl::SimpleAtoi(url->port, &port) || port <= 0) {
      port = url->scheme == "http" ? 80 : 443;
    }
    Flow flow{.id = std::string(id),
              .direction = "outbound",
              .from = product_,
              .to = model.label,
              .host = url->host,
              .port = port,
              .proto = "tcp",
              .service = Upper(url->scheme),
              .purpose = std::string(purpose),
              .where = "Admin → AI model",
              .url = StrCat(url->scheme, "://", url->host_and_port),
              .checkable = true};
    const bool local = Loopback(url->host);
    if (url->scheme == "https") {
      flow.encryption = "TLS";
      map_.allow.push_back(url->host);
    } else {
      flow.encryption = "plain HTTP";
      flow.plain = !local;
    }
    if (model.cloud) {
      flow.note =
          "only questions and descriptions of the data are sent, never rows (Security "
          "and Privacy)";
    }
    if (local) {
      flow.direction = "local";
      flow.note = JoinNote(flow.note, "on this computer: nothing to open");
    }
    map_.flows.push_back(std::move(flow));
  }

  void OllamaPull() {
    map_.flows.push_back(
        {.id = "ollama-pull",
         .direction = "setup",
         .from = "Ollama (where it runs)",
         .to = "Ollama's model library",
         .host = std::string(kModelLibraryHost),
         .port = 443,
         .proto = "tcp",
         .service = "HTTPS",
         .encryption = "TLS",
         .purpose = "downloading a model (ollama pull), only while installing one",
         .note = "the download is redirected to Ollama's storage hosts: allow them too, or copy "
                 "the models in from another computer",
         .url = StrCat("https://", kModelLibraryHost)});
  }

  void ModelPlaceholder() {
    map_.flows.push_back({.id = "model",
                          .direction = "outbound",
                          .from = product_,
                          .to = "No AI model",
                          .proto = "tcp",
                          .service = "—",
                          .purpose = "no AI model is chosen: nothing is called",
                          .where = "Admin → AI model",
                          .optional = true});
  }

  void Syslog() {
    const HostPort at = SplitHostPort(s_.syslog_addr);
    const std::string& transport = s_.syslog_transport;
    Flow flow{.id = "syslog",
              .direction = Loopback(at.host) ? "local" : "outbound",
              .from = StrCat(product_, " and its Manager"),
              .to = "Your syslog collector",
              .host = at.host,
              .port = at.port,
              .proto = "tcp",
              .service = StrCat("syslog over ", Upper(transport)),
              .encryption = "TLS (RFC 5425)",
              .purpose = "a copy of the logs, the audit trails and Activity & trust events",
              .where = "KS_SYSLOG_ADDR, KS_SYSLOG_TRANSPORT",
              .checkable = transport != "udp"};
    if (transport == "tcp") {
      flow.encryption = "plain (TCP)";
      flow.plain = true;
    } else if (transport == "udp") {
      flow.proto = "udp";
      flow.encryption = "plain (UDP)";
      flow.plain = true;
    }
    map_.flows.push_back(std::move(flow));
  }

  void DnsAndNtp() {
    map_.flows.push_back({.id = "dns",
                          .direction = "outbound",
                          .from = "This computer",
                          .to = "Your DNS servers",
                          .host = absl::StrJoin(f_.dns, ", "),
                          .port = 53,
                          .proto = "tcp+udp",
                          .service = "DNS",
                          .purpose = "names of the databases, the AI model and the collector",
                          .note = "the servers this computer is set up with"});
    map_.flows.push_back(
        {.id = "ntp",
         .direction = "outbound",
         .from = "This computer's time service",
         .to = "Your time server",
         .host = f_.ntp,
         .port = 123,
         .proto = "udp",
         .service = "NTP",
         .purpose = "a correct clock: sign-in sessions, certificates and the audit trail's "
                    "times depend on it",
         .note = StrCat("the system's own, not ", product_, "'s: recommended")});
  }

  void WebProxy() {
    map_.proxy = ProxyEnv();
    if (map_.proxy.empty()) return;
    std::optional<ParsedUrl> url = ParseUrl(RawProxyEnv());
    if (!url || url->host.empty()) return;
    int port = 0;
    if (!absl::SimpleAtoi(url->port, &port) || port <= 0) port = 80;
    map_.flows.push_back({.id = "web-proxy",
                          .direction = "outbound",
                          .from = product_,
                          .to = "Your web proxy",
                          .host = url->host,
                          .port = port,
                          .proto = "tcp",
                          .service = "HTTP CONNECT",
                          .purpose = "HTTPS calls (the AI model, Entra ID) go through it: it "
                                     "must allow the host names below",
                          .where = "HTTPS_PROXY in the service's environment",
                          .checkable = true});
  }

  void NotNeeded() {
    map_.not_needed = {
        "No update check and no telemetry: upgrades are packages uploaded to the Manager.",
        StrCat("No CDN, font or script service: browsers load everything from ", product_,
               "'s own address."),
        StrCat("No connection from the AI model, a database or the internet back to ", product_,
               "."),
        f_.desktop ? "No inbound rule at all: the desktop edition answers on 127.0.0.1 only."
                   : "No rule for the Manager from people's computers or the internet: only IT "
                     "need it."};
  }

  const Facts& f_;
  const settings::Settings empty_{};
  const settings::Settings& s_;
  const std::string product_;
  Map map_;
};

}  // namespace

Map Build(const Facts& facts) { return Builder(facts).Run(); }

}  // namespace ks::netmap
