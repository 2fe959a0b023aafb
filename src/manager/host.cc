// The host page: the view built in its order, its JSON, and the warnings.
#include "manager/host.h"

#include <absl/strings/str_format.h>
#include <absl/time/clock.h>
#include <unistd.h>

#include <thread>

#include "base/strings.h"
#include "manager/manager.h"
#include "manager/store.h"
#include "packs/detect.h"

namespace ks::manager {
namespace {

// Gathers the facts about the computer into one HostView, turns that view into JSON and derives
// the warning texts from it. HostViewOf fills the view part by part through HostFacts, Interfaces
// and SyslogViewOf, and calls HostWarnings last because the rules read the filled fields. The JSON
// helpers give an optional fact without a value no key at all. Nothing is kept between calls. The
// limit below is in milliseconds and applies to a clock that is ahead as well as one that is
// behind.
constexpr double kMaxOffsetMs = 1000;

template <class T>
nlohmann::ordered_json List(const std::vector<T>& items) {
  // Starting from array() makes an empty vector come out as [] and not as null.
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const T& item : items) out.push_back(item);
  return out;
}

void Put(nlohmann::ordered_json& out, const char* key, const std::string& value) {
  if (!value.empty()) out[key] = value;
}

nlohmann::ordered_json ToJson(const NtpView& n) {
  // Starts as an object so that a view in which nothing was read gives {} and not null.
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  Put(out, "service", n.service);
  // The test is on the optional, not on its value: a known false is written, an unknown state is
  // left out.
  if (n.enabled) out["enabled"] = *n.enabled;
  if (n.synchronized) out["synchronized"] = *n.synchronized;
  Put(out, "server", n.server);
  if (n.offset_ms) out["offset_ms"] = *n.offset_ms;
  Put(out, "last_sync", n.last_sync);
  Put(out, "detail", n.detail);
  return out;
}

nlohmann::ordered_json ToJson(const Iface& i) {
  nlohmann::ordered_json out;
  out["name"] = i.name;
  Put(out, "mac", i.mac);
  out["up"] = i.up;
  if (i.loopback) out["loopback"] = true;
  if (i.mtu != 0) out["mtu"] = i.mtu;
  out["addrs"] = List(i.addrs);
  return out;
}

nlohmann::ordered_json ToJson(const SyslogView& s) {
  nlohmann::ordered_json out;
  Put(out, "addr", s.addr);
  Put(out, "transport", s.transport);
  Put(out, "facility", s.facility);
  Put(out, "level", s.level);
  Put(out, "ca", s.ca);
  if (s.client_cert) out["client_cert"] = true;
  out["manager"] = s.manager.ToJson();
  // A round trip through text converts the plain json to ordered_json; the keys stay in the sorted
  // order that the plain json gave them.
  if (s.app) out["app"] = nlohmann::ordered_json::parse(s.app->dump());
  if (s.pending) out["pending"] = true;
  return out;
}

// "Europe/London (GMT)", or the abbreviation alone when the zone has no name.
std::string ZoneText(absl::Time now) {
  const std::string name = packs::SystemFrom(packs::RealProbe()).zone;
  absl::TimeZone zone;
  // A name that the zone database cannot load must not go on to the last line, because a failed
  // LoadTimeZone leaves UTC in zone and the text would pair the name with the wrong abbreviation.
  if (name.empty() || !absl::LoadTimeZone(name, &zone)) {
    return absl::LocalTimeZone().At(now).zone_abbr;
  }
  return StrCat(name, " (", zone.At(now).zone_abbr, ")");
}

// Cuts off the fraction: 3 of 40 is 7.5 and gives 7. The whole must not be 0; HostWarnings tests
// that before it calls.
int Percent(uint64_t part, uint64_t whole) {
  return static_cast<int>(static_cast<double>(part) * 100 / static_cast<double>(whole));
}

}  // namespace

nlohmann::ordered_json HostView::ToJson() const {
  nlohmann::ordered_json out;
  out["hostname"] = hostname;
  out["os"] = os;
  out["release"] = release;
  Put(out, "kernel", kernel);
  out["arch"] = arch;
  out["cpus"] = cpus;
  if (boot_time) out["boot_time"] = JsonTime(*boot_time);
  if (uptime_seconds != 0) out["uptime_seconds"] = uptime_seconds;
  if (!load.empty()) out["load"] = List(load);
  if (memory_total != 0) out["memory_total"] = memory_total;
  if (memory_available != 0) out["memory_available"] = memory_available;
  out["disk"] = {{"path", disk.path}, {"free", disk.free}, {"total", disk.total}};
  // Set before the loop so that a host without listed adapters still gives [].
  out["interfaces"] = nlohmann::ordered_json::array();
  // The namespace has to be spelled out: inside this member function a bare ToJson finds the
  // member, which hides the free functions.
  for (const Iface& i : interfaces) out["interfaces"].push_back(manager::ToJson(i));
  nlohmann::ordered_json dns_json;
  dns_json["servers"] = List(dns.servers);
  if (!dns.search.empty()) dns_json["search"] = List(dns.search);
  Put(dns_json, "source", dns.source);
  out["dns"] = std::move(dns_json);
  out["time"] = {{"now", time.now}, {"zone", time.zone}, {"ntp", manager::ToJson(time.ntp)}};
  out["syslog"] = manager::ToJson(syslog);
  out["warnings"] = List(warnings);
  return out;
}

// Each part that fails leaves its defaults behind, and the later parts still run.
HostView HostViewOf(Manager& m, const Context& ctx) {
  HostView view;
  view.os = HostOs();
  view.arch = HostArch();
  view.cpus = static_cast<int>(std::thread::hardware_concurrency());
  // One byte is held back, so the zero-filled buffer stays terminated even when a long name is
  // cut.
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) == 0) view.hostname = name;
  const absl::Time now = absl::Now();
  view.time.now = absl::FormatTime(absl::RFC3339_sec, now, absl::LocalTimeZone());
  view.time.zone = ZoneText(now);
  // Fills only the NTP part of view.time, so the time and zone set just before remain.
  HostFacts(ctx, view);
  view.disk.path = m.cfg().data_dir;
  try {
    const DiskSpace space = Space(view.disk.path);
    view.disk.free = static_cast<uint64_t>(space.free_bytes);
    view.disk.total = static_cast<uint64_t>(space.total_bytes);
  } catch (const IoError&) {  // the page shows 0 and 0
  }
  view.interfaces = Interfaces();
  view.syslog = SyslogViewOf(m, ctx);
  view.warnings = HostWarnings(view);
  return view;
}

std::vector<std::string> HostWarnings(const HostView& v) {
  std::vector<std::string> out;
  // Warns strictly below a tenth: 9 free of 100 gives 90 < 100 and "9% free", while 10 of 100
  // gives no warning. A total of 0 means the query failed and is passed over.
  if (v.disk.total != 0 && v.disk.free * 10 < v.disk.total) {
    out.push_back(absl::StrFormat("The data folder's disk has %d%% free (%s).",
                                  Percent(v.disk.free, v.disk.total), v.disk.path));
  }
  // The limit here is a twentieth: with 3 of 64 GiB available, 60 < 64 holds and the text says 4%.
  // Both figures must be known, since 0 stands for not read.
  if (v.memory_total != 0 && v.memory_available != 0 && v.memory_available * 20 < v.memory_total) {
    out.push_back(absl::StrFormat("Memory is low: %d%% available.",
                                  Percent(v.memory_available, v.memory_total)));
  }
  const NtpView& ntp = v.time.ntp;
  // At most one of these two texts appears, as a service that is off explains a clock that is not
  // synchronised. An absent value means unknown and warns of nothing.
  if (ntp.enabled && !*ntp.enabled) {
    out.push_back(
        "The clock is not kept in time by NTP: sign-in sessions, certificates and the audit "
        "trail's times depend on it. Turn on the system's time synchronisation.");
  } else if (ntp.synchronized && !*ntp.synchronized) {
    std::string text = "The clock is not synchronised with its time server yet";
    if (!ntp.server.empty()) text += StrCat(" (", ntp.server, ")");
    out.push_back(text + ". Check that the server can reach it (UDP port 123).");
  }
  // Judged apart from the service state above. An offset of -2500 ms reads "-2.5 seconds"; exactly
  // 1000 ms does not warn.
  if (ntp.offset_ms && (*ntp.offset_ms > kMaxOffsetMs || *ntp.offset_ms < -kMaxOffsetMs)) {
    out.push_back(
        absl::StrFormat("The clock is %.1f seconds from its time server.", *ntp.offset_ms / 1000));
  }
  if (v.dns.servers.empty()) {
    out.push_back(
        "No DNS server was found: names (a database's host, the syslog collector) may not "
        "resolve.");
  }
  const SyslogView& s = v.syslog;
  std::string problem = s.manager.problem;
  // The application's problem is used only when the Manager has none, so the same trouble is not
  // listed twice. The is_object test matters because value() throws on any other kind of JSON.
  if (problem.empty() && s.app && s.app->is_object()) {
    problem = s.app->value("problem", "");
  }
  if (!problem.empty()) out.push_back("Syslog forwarding is off: " + problem);
  // Needs a recorded error besides the missing connection, so a forwarder that has not yet failed
  // is not reported.
  if (!s.addr.empty() && s.manager.on && !s.manager.connected && !s.manager.last_error.empty()) {
    out.push_back("The syslog collector cannot be reached: " + s.manager.last_error);
  }
  if (!s.addr.empty() && s.transport != "tls") {
    out.push_back(StrCat("Syslog is sent over plain ", absl::AsciiStrToUpper(s.transport),
                         ": user names and questions cross the network readable. Use tls where "
                         "the collector has it."));
  }
  return out;
}

DnsView WindowsDns(const std::vector<AdapterDns>& adapters) {
  DnsView out;
  out.source = "the network adapters";
  // Keeps the first place of each text: servers A, B on one adapter and B, C on the next give A,
  // B, C. The search is linear, which suits such short lists.
  auto add = [](std::vector<std::string>& list, const std::string& item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
  };
  for (const AdapterDns& a : adapters) {
    if (!a.up) continue;
    for (const std::string& server : a.servers) add(out.servers, server);
    if (!a.suffix.empty()) add(out.search, a.suffix);
  }
  return out;
}

}  // namespace ks::manager
