/*
 * Turns one set of facts into a list of problems, and that list into JSON. Find tests the model,
 * the sources, the disk and the backups in turn; each test appends its own entries, and a final
 * sort moves the bad ones ahead of the warnings. The current time comes in with the input, so the
 * same input gives the same list.
 */
#include "problems/problems.h"

#include <absl/strings/str_cat.h>

#include <algorithm>

#include "base/time.h"

namespace ks::problems {
namespace {

constexpr uint64_t kLowDiskBytes = 2147483648;  // 2 GiB
constexpr uint64_t kLowDiskPercent = 5;

// InfinitePast stands for "never". It has to be ruled out before a subtraction, because now minus
// InfinitePast is an infinite duration and would exceed every limit.
bool IsSet(absl::Time t) { return t != absl::InfinitePast(); }

bool ModelUnusable(const std::string& state) {
  return state == "invalid" || state == "needs_key" || state == "unreachable" ||
         state == "not_installed";
}

// Either limit is enough. With 40 GB free of 1000 GB the percentage is 4, so the disk is low
// although the byte limit is met; exactly 5 percent is not low.
bool DiskLow(uint64_t free, uint64_t total) {
  if (total == 0) return false;
  if (free < kLowDiskBytes) return true;
  // Beyond this bound free * 100 would wrap around, and a nearly empty disk could be reported as
  // low.
  if (free > UINT64_MAX / 100) return false;  // more free room than any disk holds
  return free * 100 / total < kLowDiskPercent;
}

}  // namespace

std::vector<Problem> Find(const Input& input) {
  std::vector<Problem> found;
  if (ModelUnusable(input.model_state)) {
    found.push_back({absl::StrCat("model_", input.model_state),
                     "bad",
                     {{"text", input.model_text}},
                     {.href = "/admin/model"}});
  }
  for (const Source& source : input.sources) {
    if (source.status != "failing") continue;
    found.push_back({"source_failing",
                     "bad",
                     {{"id", source.id}, {"name", source.name}, {"detail", source.detail}},
                     {.href = absl::StrCat("/admin/sources/", source.id)}});
  }
  if (DiskLow(input.disk_free, input.disk_total)) {
    found.push_back({"disk_low",
                     "warn",
                     {{"free", input.disk_free},
                      {"total", input.disk_total},
                      {"old_backups", input.old_backups},
                      {"old_backup_bytes", input.old_backup_bytes}},
                     {.action = input.old_backups >= 1 ? "free_space" : ""}});
  }
  const BackupFacts& backup = input.backup;
  // An error counts only while no backup is newer: a failure at 10:00 followed by a backup at
  // 11:00 falls through to the age test.
  if (!backup.last_error.empty() && (!IsSet(backup.last) || backup.last_error_at > backup.last)) {
    found.push_back(
        {"backup_failed",
         "bad",
         {{"error", backup.last_error}, {"at", FormatRFC3339Nano(backup.last_error_at)}},
         {.action = "back_up_now"}});
  } else if (backup.every_hours > 0) {
    // Without a backup the age runs from the start of the application. With every_hours at 24, the
    // warning comes once more than 48 hours have passed.
    const absl::Time reference = IsSet(backup.last) ? backup.last : backup.started;
    if (IsSet(reference) && input.now - reference > absl::Hours(backup.every_hours * 2)) {
      nlohmann::ordered_json params = {{"hours", backup.every_hours}};
      if (IsSet(backup.last)) params["last"] = FormatRFC3339Nano(backup.last);
      found.push_back({"backup_old", "warn", std::move(params), {.action = "back_up_now"}});
    }
  }
  // The sort must be stable to keep the order of the tests within each severity.
  std::stable_sort(found.begin(), found.end(), [](const Problem& a, const Problem& b) {
    return a.severity == "bad" && b.severity != "bad";
  });
  return found;
}

nlohmann::ordered_json ToJson(const Problem& problem) {
  nlohmann::ordered_json out = {{"kind", problem.kind}, {"severity", problem.severity}};
  if (!problem.params.empty()) out["params"] = problem.params;
  // The "fix" key is written even when nothing can be offered: disk_low without old backups gives
  // an empty object.
  nlohmann::ordered_json fix = nlohmann::ordered_json::object();
  if (!problem.fix.href.empty()) fix["href"] = problem.fix.href;
  if (!problem.fix.action.empty()) fix["action"] = problem.fix.action;
  out["fix"] = std::move(fix);
  return out;
}

nlohmann::ordered_json ToJson(const std::vector<Problem>& problems) {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const Problem& problem : problems) out.push_back(ToJson(problem));
  return out;
}

}  // namespace ks::problems
