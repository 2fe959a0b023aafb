// Starting a certificate change: the guard, the certificate in use, recording the change and
// writing the settings file, and the page's answer with the restart after it.
#include "manager/cert_apply.h"

#include <absl/strings/match.h>
#include <absl/strings/numbers.h>
#include <absl/strings/str_format.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "api/reply.h"
#include "base/files.h"
#include "base/strings.h"
#include "brand/brand.h"
#include "llm/http_client.h"
#include "manager/store.h"
#include "settings/editing.h"
#include "syslogfwd/config.h"

namespace ks::manager {
namespace {

constexpr absl::Duration kRestartDelay = absl::Milliseconds(300);
constexpr const char* kTlsCert = "KS_TLS_CERT";
constexpr const char* kTlsKey = "KS_TLS_KEY";

std::string EnvAdvice(std::string_view name) {
  return StrCat(
      name, " is set in the environment of the ", brand::Current().product,
      " service (the systemd unit's Environment=, the launchd plist's EnvironmentVariables, or "
      "the Windows service's environment, or the shell that started it). The environment wins "
      "over the settings file, so a change here would not take effect: change it there, or "
      "remove it there to use the settings file, and restart the service.");
}

std::string SettingsNotWritable(const std::string& program, const std::string& file,
                                const std::exception& error) {
  return absl::StrFormat(
      "the Manager cannot write the settings file %s (%s), so nothing was changed. Run \"%s "
      "service install\" again as root/Administrator (the settings and data are kept), or edit "
      "the file by hand",
      file, error.what(), std::filesystem::path(program).filename().string());
}

// Whether a write failed for want of permission or on a read-only file system. The settings
// writer reports the system's text, so the text is looked at as well as the error's kind.
bool NotWritable(const std::exception& error) {
  if (Is<PermissionDenied>(error)) return true;
  if (const auto* system = As<std::system_error>(error)) {
    const int code = system->code().value();
    if (code == EACCES || code == EPERM || code == EROFS) return true;
  }
  const std::string text = error.what();
  for (int code : {EACCES, EPERM, EROFS}) {
    if (absl::StrContains(text, std::strerror(code))) return true;
  }
  return false;
}

// The certificate and key named in the settings file itself, described when the file reads.
CertFiles FromFiles(const settings::Values& file_vars, absl::Time now) {
  CertFiles from;
  if (auto it = file_vars.find(kTlsCert); it != file_vars.end()) from.cert = it->second;
  if (auto it = file_vars.find(kTlsKey); it != file_vars.end()) from.key = it->second;
  if (from.cert.empty()) return from;
  try {
    const certs::Info info = certs::ReadFile(ReadFile(from.cert, certs::kMaxInputBytes), now);
    from.sha256 = info.sha256;
    from.subject = info.common_name;
  } catch (const KindError&) {     // a certificate that cannot be described stays undescribed
  } catch (const WrappedError&) {  // (the same for one that cannot be read)
  }
  return from;
}

}  // namespace

ManagerAddress AddressOf(std::string_view listen, bool tls) {
  ManagerAddress address{tls ? "https" : "http", "", 0};
  std::string host, port;
  if (!syslogfwd::SplitHostPort(listen, &host, &port)) return address;
  if (host != "::" && host != "[::]" && host != "0.0.0.0") address.host = host;
  int number = 0;
  if (absl::SimpleAtoi(port, &number)) address.port = number;
  return address;
}

Certificates::Certificates(Manager& m, Store* audit, const Clock& clock)
    : m_(m), audit_(audit), clock_(clock) {}

Certificates::~Certificates() = default;

std::string Certificates::StatePath() const {
  return (std::filesystem::path(m_.cfg().ManagerDir()) / "certificate.json").string();
}

bool Certificates::UpdateState(const std::function<void(CertState&)>& change) {
  std::lock_guard lock(mu_);
  CertState state = LoadState();
  change(state);
  try {
    SaveCertState(StatePath(), state);
    return true;
  } catch (const std::system_error& e) {  // logged; the caller decides what an unsaved state means
    m_.log().Error("certificate state not saved",
                   {slog::String("file", StatePath()), slog::String("err", e.what())});
    return false;
  }
}

std::optional<Error> Certificates::Locked() const {
  if (m_.options().config_file.empty()) {
    return Fail("KS3-5010",
                "the Manager was started without a settings file; start it with -config <file> to "
                "change the certificate here");
  }
  for (const char* name : {kTlsCert, kTlsKey}) {
    if (std::getenv(name) != nullptr) return Fail("KS3-5011", EnvAdvice(name));
  }
  return std::nullopt;
}

std::optional<certs::Info> Certificates::CurrentInfo(absl::Time now) const {
  if (m_.cfg().tls_cert.empty()) return std::nullopt;
  return certs::ReadFile(ReadFile(m_.cfg().tls_cert, certs::kMaxInputBytes), now);
}

void Certificates::AuditRow(std::string_view actor, std::string_view action,
                            std::string_view target, const nlohmann::json& detail,
                            std::string_view ip) const {
  if (audit_ != nullptr) audit_->Audit(actor, action, target, detail, ip);
}

void Certificates::WritePair(const std::string& cert, const std::string& key) const {
  settings::WriteFile(m_.options().config_file, m_.options().settings_template,
                      {{kTlsCert, cert}, {kTlsKey, key}});
}

CertRun Certificates::StartApply(ApplyRequest request) {
  if (std::optional<Error> locked = Locked()) throw *locked;
  const std::string& file = m_.options().config_file;
  settings::Values file_vars;
  try {
    settings::ReadEnvFile(file, file_vars);
  } catch (const NotFound&) {          // a missing file holds no values yet
  } catch (const std::exception& e) {  // every other read failure is answered the same way
    throw Fail("KS3-5010", StrCat("the settings file cannot be read: ", e.what()));
  }
  const absl::Time now = clock_.Now();
  CertRun run;
  run.id = std::to_string(absl::ToUnixNanos(now));
  run.kind = request.kind;
  run.by = request.by;
  run.ip = request.ip;
  run.state = kStateRestarting;
  run.started_at = now;
  run.from = FromFiles(file_vars, now);
  run.to = {request.cert, request.key, request.sha256, request.common_name};
  run.next = AddressOf(m_.cfg().manager_listen, !request.cert.empty());

  // A change that is not on record would restart without preflight, check or roll-back: it is
  // refused before the settings file is touched.
  if (!UpdateState([&](CertState& s) { s.run = run; })) {
    Errorf<IoError>("the certificate change cannot be recorded in %s, so nothing was changed",
                    StatePath());
  }
  try {
    WritePair(request.cert, request.key);
  } catch (const std::exception& e) {  // recorded as failed, then answered by its kind
    UpdateState([&](CertState& s) {
      if (!s.run || s.run->id != run.id) s.run = run;
      s.run->state = kStateFailed;
      s.run->error = e.what();
      s.run->finished_at = clock_.Now();
    });
    if (NotWritable(e)) throw Fail("KS3-5002", SettingsNotWritable(m_.options().program, file, e));
    Wrap(StrCat("writing ", file));
  }

  nlohmann::json detail = request.detail.is_object() ? request.detail : nlohmann::json::object();
  detail["sha256"] = request.sha256;
  detail["cert_file"] = request.cert;
  detail["key_file"] = request.key;
  detail["from_sha256"] = run.from.sha256;
  detail["from_cert_file"] = run.from.cert;
  detail["settings_file"] = file;
  const std::string action = StrCat("certificate.", request.kind);
  try {
    AuditRow(run.by, action, request.common_name, detail, run.ip);
  } catch (const std::exception& e) {  // the change goes on without its audit row
    m_.log().Error("audit write failed",
                   {slog::String("action", action), slog::String("err", e.what())});
  }
  m_.log().Info(
      "certificate change: the Manager restarts to apply it",
      {slog::String("kind", run.kind), slog::String("sha256", run.to.sha256),
       slog::String("cert_file", run.to.cert), slog::String("from_sha256", run.from.sha256)});
  return run;
}

void Certificates::Apply(api::Call& call, ApplyRequest request) {
  if (request.by.empty()) request.by = "?";
  request.ip = call.client_ip.empty() ? call.peer().host : call.client_ip;
  CertRun run;
  try {
    run = StartApply(std::move(request));
  } catch (const std::exception& e) {  // answered as the coded error, or KS3-5001
    return api::WriteError(m_.log(), call, e);
  }
  api::WriteJson(call, 200, {{"ok", true}, {"run", ToJson(run)}, {"next", ToJson(run.next)}});
  // The answer leaves before the Manager's server shuts down for the restart.
  restart_ = std::jthread([&m = m_](std::stop_token stop) {
    if (llm::SleepFor(Context(std::move(stop)), kRestartDelay)) m.Restart();
  });
}

}  // namespace ks::manager
