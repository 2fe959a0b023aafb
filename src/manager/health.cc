// The public health endpoint: a small verdict for monitoring that monitoring may poll often.
#include "manager/health.h"

#include <absl/time/clock.h>

#include "api/reply.h"
#include "base/files.h"
#include "base/time.h"
#include "manager/console_internal.h"

namespace ks::manager {
namespace {

// The application's check: its state, or "not answering" while it runs but misses its
// liveness probes (a hung process still counts as "running" until it is killed).
std::string AppCheck(const Status& st) {
  if (st.state == kRunning && st.missed_probes > 0) return "not answering";
  return st.state;
}

}  // namespace

HealthVerdict HealthOf(const HealthInputs& in) {
  HealthVerdict v;
  v.checks = nlohmann::json::object();
  const std::string app = AppCheck(in.app);
  v.checks["app"] = app;
  v.checks["manager"] = "ok";
  if (in.disk && in.disk->total_bytes != 0) {
    v.checks["disk"] = in.disk->free_bytes * 10 < in.disk->total_bytes ? "low" : "ok";
  }
  if (in.cert) {
    v.checks["certificate"] = in.cert->expired ? "expired" : in.cert->expiring ? "expiring" : "ok";
  }
  if (!in.syslog.problem.empty()) {
    v.checks["syslog"] = "failing";
  } else if (in.syslog.on) {
    v.checks["syslog"] = !in.syslog.connected && !in.syslog.last_error.empty() ? "failing" : "ok";
  }
  const bool up = app == kRunning;
  v.http_status = up ? 200 : 503;
  v.status = up ? "ok" : "down";
  for (const auto& [name, value] : v.checks.items()) {
    if (up && name != "app" && value != "ok") v.status = "degraded";
  }
  return v;
}

void Console::Health(api::Call& call) const {
  HealthInputs in{.app = m_.supervisor().Status(), .syslog = syslogfwd::Status()};
  if (m_.certificates() != nullptr) in.cert = CertSummaryOf(*m_.certificates(), absl::Now());
  try {
    in.disk = Space(m_.cfg().data_dir);
  } catch (const IoError&) {  // no disk figure: no disk check
  }
  const HealthVerdict v = HealthOf(in);
  call.response.set("Cache-Control", "no-store");
  api::WriteJson(call, v.http_status,
                 {{"checks", nlohmann::ordered_json::parse(v.checks.dump())},
                  {"status", v.status},
                  {"time", FormatRFC3339Nano(absl::Now())}});
}

}  // namespace ks::manager
