// The system facts on Linux: uname, sysinfo, /proc/meminfo, the load average, the adapters,
// resolv.conf, and the time service through timedatectl or chronyc.
#include <absl/strings/numbers.h>
#include <absl/strings/str_format.h>
#include <absl/strings/str_split.h>
#include <absl/time/clock.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cstdlib>
#include <map>
#include <memory>

#include "base/ascii.h"
#include "base/files.h"
#include "base/strings.h"
#include "base/text.h"
#include "manager/host.h"

// Reads the Linux facts from system calls, small files under /proc, /sys and /etc, and the output
// of time tools. HostFacts collects the single values, Interfaces merges the adapter list, and
// TimeService hands what RunTool captured to the parsers that take plain text. A source that fails
// yields an empty text or leaves a field at its default, so one missing file or tool does not stop
// the rest. RunTool passes on this process's environment and bounds the child by time and output
// size, with Spawned ending a child that was not reaped.
extern char** environ;

namespace ks::manager {
namespace {

constexpr absl::Duration kToolLimit = absl::Seconds(3);
constexpr size_t kToolOutputBytes = 64 << 10;
constexpr size_t kSmallFileBytes = 64 << 10;

// Turns every standard exception of ReadFile into an empty text, so callers parse the result
// without a separate failure path.
std::string Small(const std::string& path) {
  try {
    return ReadFile(path, kSmallFileBytes);
  } catch (const std::exception&) {  // an unreadable fact stays empty
    return "";
  }
}

// PRETTY_NAME of os-release, else the system's name and release.
std::string Release(const utsname& u) {
  for (absl::string_view line : absl::StrSplit(Small("/etc/os-release"), '\n')) {
    if (!absl::ConsumePrefix(&line, "PRETTY_NAME=")) continue;
    // The length test keeps a lone quote from counting as both the opening and the closing one. An
    // empty name falls through to the system's name and release.
    if (line.size() >= 2 && line.front() == '"' && line.back() == '"') {
      line = line.substr(1, line.size() - 2);
    }
    if (!line.empty()) return std::string(line);
  }
  return StrCat(u.sysname, " ", u.release);
}

void Memory(HostView& view) {
  for (absl::string_view line : absl::StrSplit(Small("/proc/meminfo"), '\n')) {
    // A line such as "MemTotal: 16384 kB" splits into three words, and 16384 * 1024 stores
    // 16777216 bytes. A line that is missing leaves its field at 0, which the page leaves out and
    // the warnings ignore.
    std::vector<absl::string_view> words = absl::StrSplit(line, ' ', absl::SkipEmpty());
    uint64_t kib = 0;
    if (words.size() < 2 || !absl::SimpleAtoi(words[1], &kib)) continue;
    if (words[0] == "MemTotal:") view.memory_total = kib * 1024;
    if (words[0] == "MemAvailable:") view.memory_available = kib * 1024;
  }
}

// Runs two commands at most, one after the other, so the time limit of RunTool can be spent twice.
// chronyc is asked only when timedatectl gave nothing.
NtpView TimeService(const Context& ctx) {
  std::string timedatectl = RunTool(ctx, "timedatectl", {"show"});
  if (!timedatectl.empty()) {
    // The line break keeps the last line of the first answer apart from the first line of the
    // second. An empty second answer only means that no server name is found.
    timedatectl += "\n" + RunTool(ctx, "timedatectl", {"show-timesync"});
    return TimedatectlFrom(timedatectl);
  }
  const std::string chrony = RunTool(ctx, "chronyc", {"tracking"});
  if (!chrony.empty()) return ChronyFrom(chrony);
  NtpView none;
  none.detail = "the time service did not answer (timedatectl show, chronyc tracking)";
  // Set to false and not left unknown, so that HostWarnings speaks up about the clock.
  none.enabled = false;
  return none;
}

int PrefixLength(const sockaddr* mask) {
  if (mask == nullptr) return 0;
  int bits = 0;
  if (mask->sa_family == AF_INET) {
    bits = std::popcount(reinterpret_cast<const sockaddr_in*>(mask)->sin_addr.s_addr);
  } else if (mask->sa_family == AF_INET6) {
    for (uint8_t byte : reinterpret_cast<const sockaddr_in6*>(mask)->sin6_addr.s6_addr) {
      bits += std::popcount(byte);
    }
  }
  return bits;
}

// Takes each family other than AF_INET for IPv6, so callers must pass only those two, as
// Interfaces does.
std::string AddressText(const sockaddr* sa) {
  char text[INET6_ADDRSTRLEN] = {};
  const void* raw =
      sa->sa_family == AF_INET
          ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(sa)->sin_addr)
          : static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(sa)->sin6_addr);
  return ::inet_ntop(sa->sa_family, raw, text, sizeof text) != nullptr ? text : "";
}

std::string MacText(const sockaddr_ll* ll) {
  std::string out;
  bool any = false;
  for (int i = 0; i < ll->sll_halen; ++i) {
    if (ll->sll_addr[i] != 0) any = true;
    out += absl::StrFormat(i == 0 ? "%02x" : ":%02x", ll->sll_addr[i]);
  }
  // An address of zeros only, as the loopback adapter has, counts as none.
  return any ? out : "";
}

// Owns a child process until it is reaped. The kill comes before the blocking wait, which could
// otherwise last as long as the child runs. Whoever reaps the child must set pid to -1, or the
// destructor would signal a number that the system may have given to another process.
struct Spawned {
  pid_t pid = -1;
  ~Spawned() {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
};

}  // namespace

std::string HostOs() {
  utsname u{};
  if (::uname(&u) != 0) return "linux";
  return AsciiLower(u.sysname);
}

std::string HostArch() {
  utsname u{};
  if (::uname(&u) != 0) return "";
  const std::string machine = u.machine;
  // Two machine names are translated to the spelling the header promises; others pass through
  // unchanged.
  if (machine == "x86_64") return "amd64";
  if (machine == "aarch64") return "arm64";
  return machine;
}

void HostFacts(const Context& ctx, HostView& view) {
  utsname u{};
  if (::uname(&u) == 0) {
    view.release = Release(u);
    view.kernel = u.release;
  }
  struct sysinfo info {};
  if (::sysinfo(&info) == 0 && info.uptime > 0) {
    view.uptime_seconds = info.uptime;
    // Works in whole seconds: a clock at 1000000 with an uptime of 3600 gives 996400. Both figures
    // are cut to seconds, so the result can differ by one between calls.
    view.boot_time = absl::FromUnixSeconds(absl::ToUnixSeconds(absl::Now()) - info.uptime);
  }
  double load[3];
  // Fewer than three samples leave the list empty, and the page then has no load.
  if (::getloadavg(load, 3) == 3) view.load.assign(load, load + 3);
  Memory(view);
  view.dns = ResolvConfFrom(Small("/etc/resolv.conf"));
  // Must follow the assignment above, which replaces the whole DnsView, source included.
  view.dns.source = "/etc/resolv.conf";
  view.time.ntp = TimeService(ctx);
}

std::vector<Iface> Interfaces() {
  ifaddrs* raw = nullptr;
  if (::getifaddrs(&raw) != 0) return {};
  std::unique_ptr<ifaddrs, decltype(&::freeifaddrs)> list(raw, &::freeifaddrs);
  std::vector<Iface> out;
  std::map<std::string, size_t> place;
  for (const ifaddrs* it = raw; it != nullptr; it = it->ifa_next) {
    // getifaddrs gives an entry per address, so a name can come back many times. The map holds
    // each name's index in out: for lo, eth0, lo the indexes are 0, 1 and 0 again, and the third
    // entry adds to the first adapter.
    auto [at, fresh] = place.try_emplace(it->ifa_name, out.size());
    if (fresh) {
      Iface iface;
      iface.name = it->ifa_name;
      iface.up = (it->ifa_flags & IFF_UP) != 0;
      iface.loopback = (it->ifa_flags & IFF_LOOPBACK) != 0;
      std::string mtu(TrimSpace(Small(StrCat("/sys/class/net/", it->ifa_name, "/mtu"))));
      absl::SimpleAtoi(mtu, &iface.mtu);
      out.push_back(std::move(iface));
    }
    // Taken after the push_back, which may move the vector's elements.
    Iface& iface = out[at->second];
    if (it->ifa_addr == nullptr) continue;
    const int family = it->ifa_addr->sa_family;
    if (family == AF_PACKET) {
      iface.mac = MacText(reinterpret_cast<const sockaddr_ll*>(it->ifa_addr));
    } else if (family == AF_INET || family == AF_INET6) {
      iface.addrs.push_back(StrCat(AddressText(it->ifa_addr), "/", PrefixLength(it->ifa_netmask)));
    }
  }
  // Waits until the list is complete, because an adapter that is down may get its address from a
  // later entry.
  std::erase_if(out, [](const Iface& i) { return !i.up && i.addrs.empty(); });
  return out;
}

std::string RunTool(const Context& ctx, const std::string& program,
                    const std::vector<std::string>& args) {
  int pipe_fds[2];
  // Close-on-exec keeps the pipe out of other programs started meanwhile. The copy made on
  // standard output by dup2 does not carry the flag, so the tool can write to it.
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return "";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // Holds pointers into program and args without copying, and must end with a null pointer.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  Spawned child;
  const int rc =
      ::posix_spawnp(&child.pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  // The parent's write end is closed right after this; while it stayed open, the read below would
  // never see the end of the output.
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  if (rc != 0) {
    child.pid = -1;
    ::close(pipe_fds[0]);
    return "";
  }
  const absl::Time deadline = std::min(absl::Now() + kToolLimit, ctx.deadline());
  std::string output;
  bool ended = false;
  // The size is tested between reads of up to 4096 bytes. Output beyond 64 KiB ends the loop
  // without ended set, so it is dropped whole, not cut.
  while (!ctx.Canceled() && absl::Now() < deadline && output.size() <= kToolOutputBytes) {
    pollfd p{.fd = pipe_fds[0], .events = POLLIN, .revents = 0};
    // At most 100 ms, so that a cancelled context is noticed soon. The added 1 keeps a remainder
    // below a millisecond from becoming a zero wait that spins.
    const int wait = static_cast<int>(
        std::min<int64_t>(100, absl::ToInt64Milliseconds(deadline - absl::Now()) + 1));
    if (::poll(&p, 1, wait) <= 0) continue;
    char buf[4096];
    const ssize_t n = ::read(pipe_fds[0], buf, sizeof buf);
    if (n <= 0) {
      ended = true;
      break;
    }
    output.append(buf, static_cast<size_t>(n));
  }
  ::close(pipe_fds[0]);
  if (!ended) return "";  // ran out of time, too much, or abandoned: the Spawned kills it
  // Its output has ended; it still gets only the time left to exit.
  int status = 0;
  pid_t reaped = 0;
  // Closing its output does not mean the tool has exited, so this asks every 10 ms without
  // blocking. A child still running at the deadline is left to Spawned.
  while ((reaped = ::waitpid(child.pid, &status, WNOHANG)) == 0 && absl::Now() < deadline) {
    absl::SleepFor(absl::Milliseconds(10));
  }
  if (reaped != child.pid) return "";
  child.pid = -1;
  // Output counts only with exit code 0; a tool that printed something and then failed is treated
  // like one that did not answer.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? output : "";
}

}  // namespace ks::manager
