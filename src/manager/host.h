// File: manager/host.h
//
// The host page's facts about the computer the installation runs on: its name and system,
// processors, memory, uptime, the data folder's disk, network adapters, DNS servers, the clock
// and its time service, and syslog forwarding of both processes, with the warnings that need
// attention. The parsers of the time tools' answers and the warning rules are pure functions,
// so they are tested over captured texts; gathering reads the system afresh on every call.
//
// Thread safety: nothing here holds state; every function may run on any thread at once.
//
// Example:
//   HostView view = HostViewOf(manager, ctx);
//   api::WriteJson(call, 200, view.ToJson());
#pragma once

#include <absl/time/time.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/context.h"
#include "syslogfwd/forwarder.h"

namespace ks::manager {

class Manager;

struct DiskView {
  std::string path;
  uint64_t free = 0;  // 0 and 0 when the free-space query fails
  uint64_t total = 0;
};

struct Iface {
  std::string name;
  std::string mac;  // "aa:bb:..."; empty when the adapter has none
  bool up = false;
  bool loopback = false;
  int mtu = 0;
  std::vector<std::string> addrs;  // address/prefix-length
};

struct DnsView {
  std::vector<std::string> servers;
  std::vector<std::string> search;
  std::string source;  // where they were read
};

struct NtpView {
  std::string service;
  std::optional<bool> enabled;
  std::optional<bool> synchronized;
  std::string server;
  std::optional<double> offset_ms;
  std::string last_sync;
  std::string detail;  // why nothing could be read
};

struct TimeView {
  std::string now;
  std::string zone;
  NtpView ntp;
};

struct SyslogView {
  std::string addr, transport, facility, level, ca;
  bool client_cert = false;
  syslogfwd::Stats manager;
  std::optional<nlohmann::json> app;  // the application's forwarding state, when it gives it
  bool pending = false;  // the settings file names other syslog settings than those running
};

struct HostView {
  std::string hostname;
  std::string os;
  std::string release;
  std::string kernel;
  std::string arch;
  int cpus = 0;
  std::optional<absl::Time> boot_time;
  int64_t uptime_seconds = 0;
  std::vector<double> load;
  uint64_t memory_total = 0;
  uint64_t memory_available = 0;
  DiskView disk;
  std::vector<Iface> interfaces;
  DnsView dns;
  TimeView time;
  SyslogView syslog;
  std::vector<std::string> warnings;

  // The page's JSON, keys in their fixed order, empty members left out where allowed.
  nlohmann::ordered_json ToJson() const;
};

// The whole page (system facts, disk, adapters, syslog, warnings). Never fails: a fact that
// cannot be read stays empty.
HostView HostViewOf(Manager& m, const Context& ctx);

// The system facts: release, kernel, boot time and uptime, load, memory, DNS and time service.
// The network page reads the DNS and time servers through it too.
void HostFacts(const Context& ctx, HostView& view);

// The network adapters that are up or have an address.
std::vector<Iface> Interfaces();

// The syslog part of the page.
SyslogView SyslogViewOf(Manager& m, const Context& ctx);

// The warning texts for `view`, in their fixed order.
std::vector<std::string> HostWarnings(const HostView& view);

// The operating system's and processor's names as programs name them ("linux", "amd64").
std::string HostOs();
std::string HostArch();

// Parsers of the time tools' answers (pure).
// `w32tm /query /status`; an empty text says the Windows Time service did not answer.
NtpView W32timeFrom(std::string_view output);
// `timedatectl show` (and `timedatectl show-timesync` lines, when given with it).
NtpView TimedatectlFrom(std::string_view output);
// `chronyc tracking`.
NtpView ChronyFrom(std::string_view output);
// The servers and search domains of resolv.conf text.
DnsView ResolvConfFrom(std::string_view text);

// One adapter as the Windows adapter list gives it, for the DNS walk.
struct AdapterDns {
  bool up = false;
  std::vector<std::string> servers;
  std::string suffix;
};
// The servers (once each, in order) and suffixes of the adapters that are up.
DnsView WindowsDns(const std::vector<AdapterDns>& adapters);

// Runs `program` with `args` for at most 3 seconds (or until `ctx` ends) and gives its standard
// output; any failure gives the empty text.
std::string RunTool(const Context& ctx, const std::string& program,
                    const std::vector<std::string>& args);

}  // namespace ks::manager
