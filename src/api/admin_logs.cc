// The administrators' log page and the support bundle. The page shows the newest log lines of a
// least level, masked; the bundle gathers the whole log, the last thirty days of the audit trail
// (at most 500 entries) and the environment report into one archive, built whole before the
// first byte is sent so that a failure is still an error reply.
#include <absl/strings/ascii.h>
#include <absl/strings/numbers.h>
#include <absl/time/time.h>

#include <algorithm>
#include <string>
#include <vector>

#include "api/reply.h"
#include "api/server.h"
#include "app/environment.h"
#include "base/strings.h"
#include "base/time.h"
#include "brand/brand.h"
#include "logging/bundle.h"
#include "logging/recent.h"
#include "store/audit.h"

namespace ks::api {
namespace {

constexpr int kDefaultLines = 100;
// A larger request is not cut down to this; see LineCount.
constexpr int kMostLines = 500;
constexpr int kBundleAuditEntries = 500;
constexpr absl::Duration kBundleAuditWindow = absl::Hours(24 * 30);

// Case does not matter: "info" gives "INFO". Anything that is not exactly one of the four names,
// such as "warning" or an empty value, gives "WARN".
std::string LeastLevel(std::string_view asked) {
  const std::string upper = absl::AsciiStrToUpper(ToAbsl(asked));
  for (const char* level : {"DEBUG", "INFO", "WARN", "ERROR"}) {
    if (upper == level) return upper;
  }
  return "WARN";
}

// A number out of range falls back to the default instead of the nearest bound: 500 gives 500, but
// 501, 0 and "abc" all give 100.
int LineCount(std::string_view asked) {
  int n = 0;
  if (!absl::SimpleAtoi(ToAbsl(asked), &n) || n < 1 || n > kMostLines) return kDefaultLines;
  return n;
}

// The entry limit is applied by the store and the age limit here, afterwards. With 800 entries in
// the last thirty days the bundle gets 500; with 20 recent ones among the 500 read, it gets 20.
std::vector<nlohmann::json> BundleAuditRows(store::Store& store, absl::Time now) {
  store::AuditFilter filter;
  filter.limit = kBundleAuditEntries;
  // The total is not used here, so the store is not asked to count it.
  filter.count_total = false;
  const store::AuditPageResult page = store::AuditPage(store, filter);
  std::vector<nlohmann::json> rows;
  for (const store::AuditEntry& entry : page.entries) {
    // Skips instead of stopping, so the result does not depend on the page's order. An entry
    // exactly thirty days old is kept.
    if (entry.at < now - kBundleAuditWindow) continue;
    rows.push_back({{"id", entry.id},
                    {"timestamp", FormatRFC3339(entry.at)},
                    {"user_id", nullptr},
                    {"user_email", entry.actor},
                    {"action", entry.action},
                    {"resource", entry.target},
                    {"details", nlohmann::json(entry.detail).dump()},
                    {"ip_address", entry.ip}});
  }
  // Puts the oldest first. The times are compared as text, which follows time order only while all
  // of them are written with the same offset and precision; entries with equal text keep the
  // page's order.
  std::stable_sort(rows.begin(), rows.end(), [](const nlohmann::json& a, const nlohmann::json& b) {
    return a["timestamp"].get_ref<const std::string&>() <
           b["timestamp"].get_ref<const std::string&>();
  });
  return rows;
}

// The bundle's name under this brand's file prefix.
std::string BrandedBundleName(std::string_view case_id, absl::Time now) {
  std::string name = logging::BundleFileName(case_id, now);
  const brand::Brand& b = brand::Current();
  constexpr std::string_view kDefaultPrefix = "kestrane";
  // The prefix test guards the cut below: a name that starts otherwise is returned unchanged. With
  // the file prefix "abc", a name beginning "kestrane-" comes out beginning "abc-".
  if (b.id != kDefaultPrefix && name.starts_with(kDefaultPrefix)) {
    name = StrCat(b.file_prefix, name.substr(kDefaultPrefix.size()));
  }
  return name;
}

}  // namespace

std::string Server::EnvironmentReportText(const Call& call) {
  // The report is a callable that may not be set; the bundle then carries an empty text instead of
  // failing.
  if (!app().environment_report) return "";
  // A call without a user is allowed here, and the report is then made for an empty name.
  const std::string by = call.user ? call.user->username : std::string();
  return app::EnvironmentText(
      nlohmann::json::parse(app().environment_report(call.context, by).dump()));
}

void Server::Logs(Call& call) {
  const std::string& dir = app().settings->log_dir;
  nlohmann::ordered_json lines = nlohmann::ordered_json::array();
  // The level and the count are made valid by LeastLevel and LineCount, so a bad query gives the
  // default page and not an error.
  for (const logging::LogLine& line :
       logging::RecentLog(dir, brand::Current().file_stem, LeastLevel(call.Query("level")),
                          LineCount(call.Query("limit")))) {
    lines.push_back(line.ToJson());
  }
  WriteJson(call, 200, {{"lines", std::move(lines)}, {"log_dir", dir}});
}

void Server::SupportBundle(Call& call) {
  // Read once, so that the audit window and the archive's name refer to the same moment.
  const absl::Time now = app().clock->Now();
  const brand::Brand& b = brand::Current();
  logging::BundleInput input;
  input.log_dir = app().settings->log_dir;
  input.file_stem = b.file_stem;
  input.product = b.product;
  input.audit_rows = BundleAuditRows(*app().store, now);
  input.case_id = call.Query("case");
  input.extra = {
      {"product", b.product},
      {"version", app().version},
      {"edition", app().desktop ? "desktop" : "server"},
      {"environment_report", EnvironmentReportText(call)},
  };
  const std::string archive = logging::BuildLogBundle(input, *app().clock);
  // Recorded only once the archive exists, because its size is part of the entry. The rows were
  // gathered earlier, so the bundle does not contain the entry about itself.
  Audit(call, "support.bundle", "", {{"bytes", archive.size()}});
  WriteAttachment(call, BrandedBundleName(input.case_id, now), "application/gzip", archive);
  // Set after WriteAttachment so that it replaces a Cache-Control value set there; the archive
  // holds logs and audit rows that no cache should keep.
  call.response.set(http::field::cache_control, "no-store");
}

}  // namespace ks::api
