// Building the diagnostics report and its download.
#include "manager/report.h"

#include <absl/time/clock.h>
#include <unistd.h>

#include <thread>

#include "api/reply.h"
#include "base/strings.h"
#include "boost/url/encode.hpp"
#include "boost/url/rfc/unreserved_chars.hpp"
#include "brand/brand.h"
#include "logging/recent.h"
#include "logging/redact.h"
#include "manager/console_internal.h"
#include "manager/host.h"
#include "manager/store.h"

namespace ks::manager {
namespace {

constexpr absl::Duration kEnvironmentLimit = absl::Seconds(8);
constexpr size_t kRecentProblems = 30;

std::string SecondsUtc(absl::Time t) {
  return absl::FormatTime("%Y-%m-%dT%H:%M:%SZ", t, absl::UTCTimeZone());
}

nlohmann::json AppPart(Manager& m, const Status& st) {
  nlohmann::json app;
  app["state"] = st.state;
  app["pid"] = st.pid;
  app["listen"] = m.cfg().listen;
  const std::string account = m.Account();
  app["account"] = account.empty() ? "the Manager's own" : account;
  app["failures_since_manager_start"] = st.failures;
  app["message"] = st.message;
  // InfinitePast stands for no known start and is turned into the Unix epoch, so the field holds
  // an ordinary time.
  app["started_at"] =
      JsonTime(st.started_at == absl::InfinitePast() ? absl::UniversalEpoch() : st.started_at);
  // The key is left out when the status holds no exit, as is `last_output` when there are no
  // lines.
  if (st.last_exit) app["last_exit"] = nlohmann::json::parse(st.last_exit->ToJson().dump());
  nlohmann::json output = nlohmann::json::array();
  for (const std::string& line : m.supervisor().Tail()) {
    output.push_back(logging::RedactText(line));
  }
  if (!output.empty()) app["last_output"] = std::move(output);
  return app;
}

// The newest warnings and errors of the application's log, hosts and logins masked.
nlohmann::json RecentProblems(const settings::Settings& s) {
  nlohmann::json out = nlohmann::json::array();
  for (const logging::LogLine& line :
       logging::RecentLog(s.log_dir, brand::Current().file_stem, "WARN", kRecentProblems)) {
    // A line whose time is the epoch gets an empty time, so that it does not read as 1970.
    out.push_back({{"time", line.time == absl::UniversalEpoch() ? "" : JsonTime(line.time)},
                   {"level", line.level},
                   {"message", ScrubHostsAndLogins(line.message)},
                   {"code", line.code},
                   {"detail", ScrubHostsAndLogins(line.detail)}});
  }
  return out;
}

nlohmann::json Computer() {
  nlohmann::json out = {{"os", HostOs()},
                        {"arch", HostArch()},
                        {"cpus", static_cast<int>(std::thread::hardware_concurrency())}};
#if defined(__clang__)
  // Clang defines __GNUC__ as well, so it has to be tested first, or its builds would be reported
  // as gcc.
  out["clang"] = __clang_version__;
#elif defined(__GNUC__)
  out["gcc"] = __VERSION__;
#endif
  return out;
}

// Gives an object when the app answered with one, else the fixed text: a call that throws, no
// answer and an answer of another type all end there. ReportText tells the two apart by their
// type.
nlohmann::json Environment(Manager& m, const Context& ctx, std::string_view who) {
  // The name becomes part of a query string: unencoded, "a&b" would end the value after a;
  // encoded, it is "a%26b".
  const std::string by =
      boost::urls::encode({who.data(), who.size()}, boost::urls::unreserved_chars);
  try {
    std::optional<nlohmann::json> got =
        m.ToApp(ctx, {.method = "GET",
                      .path = StrCat("/api/internal/environment-report?by=", by),
                      .limit = kEnvironmentLimit});
    if (got && got->is_object()) return *got;
  } catch (const std::exception&) {  // the report says the environment is not available
  }
  return std::string(kEnvironmentNotAvailable);
}

}  // namespace

nlohmann::json Report(Manager& m, const Context& ctx, std::string_view who) {
  // One status snapshot serves the app part, the resources and the choice of environment, so these
  // agree even when the app stops while the report is built.
  const Status st = m.supervisor().Status();
  const absl::Time now = absl::Now();
  nlohmann::json report;
  report["report"] = StrCat(brand::Current().product, " Manager diagnostics");
  report["generated_at"] = SecondsUtc(now);
  report["generated_by"] = who;
  report["manager"] = {{"version", m.options().version},
                       {"listen", m.cfg().manager_listen},
                       {"tls", m.tls()},
                       {"data_folder", m.cfg().data_dir},
                       {"log_folder", m.cfg().log_dir},
                       {"settings_file", m.options().config_file},
                       {"uptime_seconds", absl::ToInt64Seconds(now - m.started())}};
  report["app"] = AppPart(m, st);
  report["computer"] = Computer();
  // ToJson gives ordered_json; the dump and parse turn it into the key-sorted kind. Pid 0 makes
  // ResourcesOf skip the process, so `cpu_percent` is null and the memory 0, while the disk
  // figures are still filled in.
  report["resources"] = nlohmann::json::parse(
      m.ResourcesOf(st.state == kRunning ? st.pid : 0, st.started_at).ToJson().dump());
  report["recent_problems"] = RecentProblems(m.cfg());
  report["environment"] = st.state == kRunning
                              ? Environment(m, ctx, who)
                              : nlohmann::json(std::string(kEnvironmentNotAvailable));
  // One JSON round trip leaves plain values only, which the redaction then walks at any depth.
  nlohmann::json plain =
      nlohmann::json::parse(report.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  // Invalid UTF-8 would make a default dump throw; the replace handler above puts U+FFFD in its
  // place. The redaction comes last so that it walks every part added before it, the app's
  // environment report included.
  return logging::RedactJson(plain);
}

void Console::Diagnostics(api::Call& call, const Account& who) const {
  // The report is built before the download is recorded, so a build that throws leaves no record.
  const nlohmann::json report = Report(m_, call.context, who.username);
  Record(call, who.username, "diagnostics.download", "",
         {{"app_state", m_.supervisor().Status().state}});
  const std::string name =
      StrCat(brand::Current().file_prefix, "-manager-diagnostics-",
             absl::FormatTime("%Y%m%d-%H%M%S", absl::Now(), absl::UTCTimeZone()));
  // The exact value "json" selects JSON; any other value gets the text form.
  if (call.Query("format") == "json") {
    call.response.set("Content-Disposition", StrCat("attachment; filename=\"", name, ".json\""));
    return api::WriteJson(call, 200, nlohmann::ordered_json::parse(report.dump()));
  }
  call.response.set("Content-Disposition", StrCat("attachment; filename=\"", name, ".txt\""));
  call.response.set("Content-Type", "text/plain; charset=utf-8");
  call.response.result(200);
  call.response.body() = ReportText(report);
  // Derives the length header from the body, so it has to follow the body's assignment.
  call.response.prepare_payload();
}

}  // namespace ks::manager
