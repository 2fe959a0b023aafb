// The overview's figures: the application process's CPU share and memory from /proc, the
// data folder's size (measured at most once a minute) and the free space of its volume.
#include <absl/strings/match.h>
#include <absl/strings/numbers.h>
#include <absl/strings/str_split.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <thread>

#include "base/files.h"
#include "base/strings.h"
#include "manager/manager.h"

namespace ks::manager {
namespace {

namespace fs = std::filesystem;

constexpr absl::Duration kDiskSampleAge = absl::Seconds(60);
constexpr absl::Duration kCpuSampleGap = absl::Milliseconds(200);

struct ProcStats {
  int64_t memory_bytes = 0;
  double cpu_seconds = 0;
};

// User and system time from /proc/PID/stat, the resident set from /proc/PID/status.
std::optional<ProcStats> ReadProcStats(pid_t pid) {
  const fs::path proc = fs::path("/proc") / std::to_string(pid);
  std::string stat;
  try {
    stat = ReadFile(proc / "stat", 64 << 10);
  } catch (const std::exception&) {  // the process has gone
    return std::nullopt;
  }
  // The command name in parentheses may hold blanks; the fields after it are plain.
  size_t close = stat.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::vector<absl::string_view> fields =
      absl::StrSplit(ToAbsl(std::string_view(stat).substr(close + 1)), ' ', absl::SkipEmpty());
  // After the name: state is field 3, utime 14 and stime 15 (counting from 1).
  uint64_t utime = 0, stime = 0;
  if (fields.size() < 13 || !absl::SimpleAtoi(fields[11], &utime) ||
      !absl::SimpleAtoi(fields[12], &stime)) {
    return std::nullopt;
  }
  ProcStats out;
  out.cpu_seconds =
      static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
  try {
    const std::string status = ReadFile(proc / "status", 64 << 10);
    for (absl::string_view line : absl::StrSplit(ToAbsl(status), '\n')) {
      if (!absl::StartsWith(line, "VmRSS:")) continue;
      std::vector<absl::string_view> words =
          absl::StrSplit(line.substr(6), absl::ByAnyChar(" \t"), absl::SkipEmpty());
      int64_t kib = 0;
      if (!words.empty() && absl::SimpleAtoi(words[0], &kib)) out.memory_bytes = kib * 1024;
    }
  } catch (const std::exception&) {  // memory stays 0 when it cannot be read
  }
  return out;
}

int64_t DirSize(const fs::path& root) {
  int64_t total = 0;
  std::error_code ec;
  fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec);
  for (fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
    std::error_code each;
    if (it->is_directory(each) || it->is_symlink(each)) continue;
    uintmax_t size = it->file_size(each);
    if (!each) total += static_cast<int64_t>(size);
  }
  return total;
}

}  // namespace

nlohmann::ordered_json Resources::ToJson() const {
  return {{"cpu_percent", cpu_percent ? nlohmann::ordered_json(*cpu_percent) : nullptr},
          {"memory_bytes", memory_bytes},
          {"cpus", cpus},
          {"data_dir", data_dir},
          {"data_bytes", data_bytes},
          {"disk_free_bytes", disk_free_bytes},
          {"disk_total_bytes", disk_total_bytes}};
}

Resources Manager::ResourcesOf(pid_t pid, absl::Time started) {
  Resources r;
  r.cpus = std::max(1u, std::thread::hardware_concurrency());
  r.data_dir = cfg().data_dir;
  std::optional<ProcStats> stats = pid > 0 ? ReadProcStats(pid) : std::nullopt;
  if (stats) {
    r.memory_bytes = stats->memory_bytes;
    const absl::Time now = absl::Now();
    CpuSample previous;
    {
      std::lock_guard lock(mu_);
      previous = cpu_;
      cpu_ = {pid, now, stats->cpu_seconds};
    }
    double rate = 0;
    if (previous.pid == pid && now - previous.at > kCpuSampleGap) {
      rate = (stats->cpu_seconds - previous.used) / absl::ToDoubleSeconds(now - previous.at);
    } else if (started != absl::InfinitePast() && started < now) {
      rate = stats->cpu_seconds / absl::ToDoubleSeconds(now - started);
    }
    double percent = std::max(0.0, rate / r.cpus * 100);
    r.cpu_percent = std::floor(percent * 10 + 0.5) / 10;
  }
  DiskSample disk;
  {
    std::lock_guard lock(mu_);
    disk = disk_;
  }
  if (absl::Now() - disk.at > kDiskSampleAge) {
    disk.at = absl::Now();
    disk.bytes = DirSize(r.data_dir);  // outside the lock: the walk may take a while
    std::lock_guard lock(mu_);
    disk_ = disk;
  }
  r.data_bytes = disk.bytes;
  try {
    DiskSpace space = Space(r.data_dir);
    r.disk_free_bytes = space.free_bytes;
    r.disk_total_bytes = space.total_bytes;
  } catch (const IoError&) {  // the figures stay 0
  }
  return r;
}

}  // namespace ks::manager
