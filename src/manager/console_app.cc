// The console's application routes: the overview, start, stop and restart, and the
// administrator reset.
#include <absl/time/clock.h>
#include <unistd.h>

#include "api/reply.h"
#include "backup/stopped.h"
#include "base/strings.h"
#include "brand/brand.h"
#include "logging/redact.h"
#include "manager/cert_page.h"
#include "manager/console.h"
#include "manager/console_internal.h"
#include "syslogfwd/config.h"

namespace ks::manager {
namespace {

// Bounds how long an overview can hang on an application that runs but does not answer.
constexpr absl::Duration kStatusLimit = absl::Seconds(8);
constexpr absl::Duration kResetLimit = absl::Seconds(60);

nlohmann::ordered_json AppView(Manager& m, const Status& st) {
  nlohmann::ordered_json view = st.ToJson();
  // An infinite past `ready_at` means not ready yet, and the uptime is then 0. Once ready, time
  // counts from the start, not from readiness: started at 10:00:00 and ready at 10:00:20, it shows
  // 60 at 10:01:00.
  const bool seen_ready = st.state == kRunning && st.ready_at != absl::InfinitePast();
  view["uptime_seconds"] =
      seen_ready ? absl::ToInt64Seconds(absl::Now() - st.started_at) : int64_t{0};
  view["address"] = PublicAppUrl(m.cfg().listen, m.tls());
  view["listen"] = m.cfg().listen;
  // The last output lines are added only when the application is neither running nor starting,
  // where they help explain why. They are redacted because program output can carry secrets.
  if (st.state != kRunning && st.state != kStarting) {
    nlohmann::ordered_json output = nlohmann::ordered_json::array();
    for (const std::string& line : m.supervisor().Tail())
      output.push_back(logging::RedactText(line));
    view["output"] = std::move(output);
  }
  return view;
}

}  // namespace

std::string PublicAppUrl(std::string_view listen, bool tls) {
  std::string host, port;
  if (!syslogfwd::SplitHostPort(listen, &host, &port)) return "";
  if (host.empty() || host == "0.0.0.0" || host == "::") {
    // The zeroed buffer and the length one short keep the name terminated even when it is cut off.
    char name[256] = {};
    host = ::gethostname(name, sizeof name - 1) == 0 && name[0] != '\0' ? name : "127.0.0.1";
  }
  // Only an IPv6 address has a colon in the host; without brackets it would run into the port.
  if (host.find(':') != std::string::npos) host = StrCat("[", host, "]");
  return StrCat(tls ? "https://" : "http://", host, ":", port);
}

nlohmann::ordered_json OverviewData(Manager& m, const Context& ctx) {
  // The status is read once, so the application, resource and inside parts all describe the same
  // state.
  const Status st = m.supervisor().Status();
  nlohmann::ordered_json out;
  out["app"] = AppView(m, st);
  // A first value: a running application that reports a non-empty version of its own replaces it
  // below.
  out["version"] = m.options().version;
  const absl::Time now = absl::Now();
  out["manager"] = {{"version", m.options().version},
                    {"started_at", JsonTime(m.started())},
                    {"uptime_seconds", absl::ToInt64Seconds(now - m.started())},
                    {"listen", m.cfg().manager_listen},
                    {"tls", m.tls()},
                    {"pid", static_cast<int64_t>(::getpid())}};
  // Passes 0 in place of a process id when the application is not running.
  out["resources"] = m.ResourcesOf(st.state == kRunning ? st.pid : 0, st.started_at).ToJson();
  // Set to null first, so the member is there even when the application is down, fails or answers
  // with something other than an object.
  out["inside"] = nullptr;
  if (st.state == kRunning) {
    try {
      std::optional<nlohmann::json> inside =
          m.ToApp(ctx, {.method = "GET", .path = "/api/internal/status", .limit = kStatusLimit});
      if (inside && inside->is_object()) {
        if (auto v = inside->find("version");
            v != inside->end() && v->is_string() && !v->get<std::string>().empty()) {
          out["version"] = v->get<std::string>();
        }
        // The round trip through text turns the plain json into the ordered kind; its members come
        // out sorted by name, as plain json keeps them.
        out["inside"] = nlohmann::ordered_json::parse(inside->dump());
      }
    } catch (const std::exception&) {  // the overview shows what the Manager knows itself
    }
  }
  out["data_dir"] = m.cfg().data_dir;
  out["settings_file"] = m.options().config_file;
  out["certificate"] = nullptr;
  if (m.certificates() != nullptr) {
    if (std::optional<CertSummary> cert = CertSummaryOf(*m.certificates(), absl::Now())) {
      out["certificate"] = ToJson(*cert);
    }
  }
  return out;
}

void Console::Overview(api::Call& call) const {
  api::WriteJson(call, 200, OverviewData(m_, call.context));
}

void Console::Control(api::Call& call, const Account& who, Action action) const {
  // Indexed by the enum's value, so the words must keep the order of `Action`: kRestart is 2 and
  // gives "restart".
  static constexpr std::string_view kWords[] = {"start", "stop", "restart"};
  const std::string_view word = kWords[static_cast<int>(action)];
  try {
    switch (action) {
      case Action::kStart:
        m_.supervisor().Start();
        break;
      case Action::kStop:
        m_.supervisor().Stop();
        break;
      case Action::kRestart:
        m_.supervisor().Restart();
        break;
    }
  } catch (const AppBusy&) {
    return WriteError(call, Fail("KS3-5006"));
  } catch (const std::exception& e) {  // the general error, logged
    return WriteError(call, e);
  }
  // Reached only when the supervisor call did not throw, so a refused command leaves no audit row.
  // The status in the answer is read afresh after the command.
  Record(call, who.username, StrCat("app.", word));
  api::WriteJson(call, 200, {{"ok", true}, {"app", m_.supervisor().Status().ToJson()}});
}

void Console::ResetAdmin(api::Call& call, const Account& who) const {
  const std::string send = R"(send {"confirm": true})";
  try {
    if (!api::BoolField(DecodeBody(call, {"confirm"}), "confirm")) {
      return WriteError(call, Fail("KS3-5002", send));
    }
  } catch (const Error&) {  // not understood: say what to send
    return WriteError(call, Fail("KS3-5002", send));
  }
  // Decides who does the reset: the running application through its internal route, or this
  // process on the stopped data. The state can change after this reading; a call that then fails
  // is answered as an error.
  const std::string state = m_.supervisor().Status().state;
  backup::AdminReset reset;
  if (state == kRunning) {
    try {
      std::optional<nlohmann::json> got =
          m_.ToApp(call.context, {.method = "POST",
                                  .path = "/api/internal/reset-admin",
                                  .body = nlohmann::json::object(),
                                  .limit = kResetLimit});
      // Caught just below, so a missing answer is reported like any other failure of the call.
      if (!got || !got->is_object()) throw Unavailable("the app's reset gave no answer");
      // An absent member gives ""; one that is not a string throws and ends in the same catch.
      reset.username = got->value("username", "");
      reset.password = got->value("password", "");
    } catch (const std::exception& e) {  // the general error; its text goes to the log
      return WriteError(call, Internal(e.what()));
    }
  } else if (state == kStopped || state == kCrashLoop) {
    try {
      reset = backup::ResetAdminStopped(call.context, m_.cfg());
    } catch (const std::exception& e) {  // the stopped folder's refusal, said as it is
      return WriteError(call, Fail("KS3-5002", e.what()));
    }
  } else {
    // In the states between, neither way is open, so the caller is asked to try again.
    return WriteError(call, Fail("KS3-5006", StrCat("try again when ", brand::Current().product,
                                                    " is running or stopped")));
  }
  // The audit row names the account but not the new password, which goes into the answer alone.
  Record(call, who.username, "app.reset_admin", reset.username);
  api::WriteJson(call, 200, {{"username", reset.username}, {"password", reset.password}});
}

}  // namespace ks::manager
