// The host page's syslog part and the test message with proposed syslog settings.
#include <absl/strings/ascii.h>
#include <absl/strings/str_format.h>
#include <unistd.h>

#include "api/reply.h"
#include "base/strings.h"
#include "brand/brand.h"
#include "logging/logging.h"
#include "manager/console_internal.h"
#include "manager/host.h"
#include "settings/editing.h"
#include "syslogfwd/test_message.h"

namespace ks::manager {
namespace {

// Reports how syslog forwarding stands in both processes and sends a test message with settings
// that need not be saved first. SyslogViewOf combines the Manager's own state, the running
// settings, the settings file and the application's answer; Host puts the result on the page.
// SyslogTest lays the proposed values over the running ones, checks them, sends, and records the
// outcome before it replies. Both paths build their configuration through ConfigOf, so they read
// the settings alike.
constexpr absl::Duration kStatusLimit = absl::Seconds(8);
constexpr absl::Duration kTestLimit = absl::Seconds(15);

// Picks out just the syslog part of the settings. Two results can therefore be compared to learn
// whether forwarding differs, whatever else changed in the settings.
syslogfwd::Config ConfigOf(const settings::Settings& s) {
  const brand::Brand& b = brand::Current();
  const settings::SyslogOptions o = s.Syslog(logging::SyslogApp(b.executable, /*manager=*/true));
  return {.addr = o.addr,
          .transport = o.transport,
          .ca_file = o.ca_file,
          .cert_file = o.cert_file,
          .key_file = o.key_file,
          .facility = o.facility,
          .level = o.level,
          .app = o.app_name,
          .hostname = ""};
}

// The settings the Manager runs with, with the proposed syslog values in place. Throws the
// coded refusal of the first value that does not pass.
settings::Settings Proposed(const settings::Settings& running, const nlohmann::json& proposed) {
  // Begins with every running value, so a key the caller leaves out keeps what the Manager runs
  // with.
  settings::Values values;
  for (const settings::Item& item : settings::ServerItems()) {
    values[item.key] = running.Value(item.key);
  }
  for (const auto& [key, raw] : proposed.items()) {
    const settings::Item* item = settings::ServerItem(key);
    // Refuses unknown keys and keys of other groups alike, which keeps a syslog test from altering
    // any other setting.
    if (item == nullptr || item->group != "syslog") {
      throw Fail("KS3-5010", StrCat(key, " is not a syslog setting"));
    }
    if (!raw.is_string()) throw api::BadBody("settings must map keys to texts");
    // The trimmed text is both checked and stored, so blanks around a pasted value do no harm.
    const std::string value(absl::StripAsciiWhitespace(raw.get<std::string>()));
    if (std::optional<std::string> problem = item->Check(value)) throw Fail("KS3-5010", *problem);
    values[key] = value;
  }
  // Each value has passed its own check by now; what Parse refuses in the whole set gets the same
  // error code.
  try {
    return settings::Parse(values);
  } catch (const InvalidArgument& e) {
    std::string text = e.what();
    // Removes the ten characters of the prefix, so the user reads only the reason.
    if (text.starts_with("settings: ")) text.erase(0, 10);
    throw Fail("KS3-5010", text);
  }
}

}  // namespace

SyslogView SyslogViewOf(Manager& m, const Context& ctx) {
  SyslogView view;
  view.manager = syslogfwd::Status();
  const settings::Settings& s = m.cfg();
  view.addr = s.syslog_addr;
  view.ca = s.syslog_ca;
  // The page learns only that a client certificate is set, not its path.
  view.client_cert = !s.syslog_cert.empty();
  // Without a collector address these three stay empty and the JSON leaves them out.
  if (!s.syslog_addr.empty()) {
    view.transport = s.syslog_transport;
    view.facility = s.syslog_facility;
    view.level = s.syslog_level;
  }
  try {
    // Compares the file as it is now with the running settings, so an edit that is not yet in
    // effect shows as pending.
    const syslogfwd::Config file = ConfigOf(settings::Load(m.options().config_file, {}));
    view.pending = file != ConfigOf(s);
  } catch (const std::exception&) {  // an unreadable file names nothing pending
  }
  // Only a running application is asked, which spares the page a wait of up to 8 seconds on one
  // that cannot answer.
  if (m.supervisor().Status().state == kRunning) {
    try {
      std::optional<nlohmann::json> status =
          m.ToApp(ctx, {.method = "GET", .path = "/api/internal/status", .limit = kStatusLimit});
      // An answer of another shape leaves app absent, just as a failed call does.
      if (status && status->is_object() && status->contains("syslog")) {
        view.app = (*status)["syslog"];
      }
    } catch (const std::exception&) {  // the page goes without the application's state
    }
  }
  return view;
}

void Console::Host(api::Call& call) const {
  api::WriteJson(call, 200, HostViewOf(m_, call.context).ToJson());
}

void Console::SyslogTest(api::Call& call, const Account& who) const {
  syslogfwd::Config cfg;
  try {
    nlohmann::json proposed = nlohmann::json::object();
    // An empty body, or settings given as null, tests the running settings unchanged.
    if (!call.request().body().empty()) {
      const nlohmann::json body = DecodeBody(call, {"settings"});
      if (body.contains("settings") && !body["settings"].is_null()) proposed = body["settings"];
      if (!proposed.is_object()) throw api::BadBody("settings must map keys to texts");
    }
    cfg = ConfigOf(Proposed(m_.cfg(), proposed));
    if (cfg.addr.empty()) {
      throw Fail("KS3-5010", "no syslog collector: set KS_SYSLOG_ADDR (host:port)");
    }
    // Check throws InvalidArgument; turning it into a coded error here lets the outer handler
    // answer it like the other refusals, before anything is sent.
    try {
      cfg.Check();
    } catch (const InvalidArgument& e) {
      throw Fail("KS3-5010", e.what());
    }
  } catch (const Error& e) {
    return WriteError(call, e);
  }
  char name[256] = {};
  const std::string host = ::gethostname(name, sizeof name - 1) == 0 ? name : "";
  const std::string text =
      absl::StrFormat("Test message from the %s Manager on %s, sent by %s",
                      brand::Current().product, host, who.username.empty() ? "?" : who.username);
  // Ends after 15 seconds at the latest, or earlier when the call's own context ends.
  const syslogfwd::TestOutcome outcome =
      syslogfwd::Test(call.context.WithTimeout(kTestLimit), text, cfg);
  const std::string transport = cfg.EffectiveTransport();
  nlohmann::json detail = {{"addr", cfg.addr}, {"transport", transport}, {"ok", outcome.ok()}};
  if (!outcome.ok()) detail["error"] = outcome.error;
  // Stands before the branch on the outcome, so failed tests are recorded too, with their error.
  // Settings refused earlier never get this far.
  Record(call, who.username, "syslog.test", cfg.addr, detail);
  if (!outcome.ok()) {
    return WriteError(call,
                      Fail("KS3-5021", StrCat(cfg.addr, " over ", transport, ": ", outcome.error)));
  }
  api::WriteJson(call, 200, outcome.result.ToJson());
}

}  // namespace ks::manager
