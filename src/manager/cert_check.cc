// After the restart: the preflight before the Manager listens, the check once it listens, the
// confirmation of a proven change and the roll-back of one that cannot be proven.
#include <absl/strings/numbers.h>
#include <absl/strings/str_format.h>

#include "api/listener.h"
#include "base/strings.h"
#include "brand/brand.h"
#include "llm/http_client.h"
#include "manager/cert_apply.h"
#include "manager/cert_tls_probe.h"
#include "manager/store.h"
#include "syslogfwd/config.h"

namespace ks::manager {
namespace {

constexpr absl::Duration kRunningPoll = absl::Milliseconds(100);
constexpr absl::Duration kStatusLimit = absl::Seconds(8);
constexpr absl::Duration kOwnPortLimit = absl::Seconds(5);

// Waits until the supervisor reports the application running. The reason it does not, or
// nullopt when `ctx` ended first.
std::optional<std::string> WaitRunning(const Context& ctx, Supervisor& sup, absl::Duration wait) {
  const absl::Time until = absl::Now() + wait;
  for (;;) {
    const Status status = sup.Status();
    if (status.state == kRunning) return "";
    if (status.state == kCrashLoop || absl::Now() >= until) {
      return absl::StrFormat("%s does not answer: %s", brand::Current().product,
                             status.message.empty() ? status.state : status.message);
    }
    if (!llm::SleepFor(ctx, kRunningPoll)) return std::nullopt;
  }
}

}  // namespace

std::string Certificates::PreflightReason(const CertRun& run) const {
  if (run.attempts > kMaxCertAttempts) {
    return "the Manager restarted three times without finishing the check";
  }
  const settings::Settings& s = m_.cfg();
  if (s.tls_cert != run.to.cert || s.tls_key != run.to.key) {
    return StrCat("the settings in effect are not the ones written (", s.tls_cert,
                  "): was the settings file changed meanwhile?");
  }
  if (!run.to.cert.empty()) {
    try {
      api::CheckTlsFiles({run.to.cert, run.to.key});
    } catch (const InvalidArgument& e) {  // the reason to go back
      return StrCat("the certificate and key cannot be loaded: ", e.what());
    }
  }
  return "";
}

bool Certificates::Preflight() {
  const CertState state = LoadState();
  if (!state.run || !state.run->Unfinished()) return false;
  CertRun run = *state.run;
  ++run.attempts;
  if (const std::string why = PreflightReason(run); !why.empty()) {
    return Rollback(std::move(run), why);
  }
  run.state = kStateChecking;
  UpdateState([&](CertState& s) { s.run = run; });
  // The check goes on with this run even when it could not be saved.
  taken_ = run;
  return false;
}

std::optional<std::string> Certificates::CheckReason(const Context& ctx) const {
  const absl::Duration configured = m_.options().cert_wait;
  std::optional<std::string> why =
      WaitRunning(ctx, m_.supervisor(), configured > absl::ZeroDuration() ? configured : kCertWait);
  if (!why || !why->empty()) return why;
  try {
    m_.ToApp(ctx, {.method = "GET", .path = "/api/internal/status", .limit = kStatusLimit});
  } catch (const Unavailable& e) {  // the reason to go back, unless the Manager is stopping
    if (ctx.Canceled()) return std::nullopt;
    return absl::StrFormat("%s does not answer the Manager over its certificate: %s",
                           brand::Current().product, e.what());
  } catch (const AppError& e) {  // answered, but not as it should
    return absl::StrFormat("%s does not answer the Manager over its certificate: %s",
                           brand::Current().product, e.what());
  }
  try {
    CheckOwnTls();
  } catch (const Unavailable& e) {  // the reason to go back, unless the Manager is stopping
    if (ctx.Canceled()) return std::nullopt;
    return std::string(e.what());
  }
  if (ctx.Canceled()) return std::nullopt;
  return "";
}

void Certificates::Check(const Context& ctx) {
  const CertState state = LoadState();
  std::optional<CertRun> run;
  if (state.run && state.run->state == kStateChecking) {
    run = state.run;
  } else if (taken_ && (!state.run || state.run->id == taken_->id)) {
    run = taken_;  // the preflight's run, which could not be saved
  }
  if (!run) return;
  const std::optional<std::string> why = CheckReason(ctx);
  if (!why) return;  // stopping: the next start's preflight takes the change up again
  if (why->empty()) return Confirm(std::move(*run));
  if (Rollback(std::move(*run), *why)) m_.Restart();
}

void Certificates::Confirm(CertRun run) {
  run.state = kStateDone;
  run.finished_at = clock_.Now();
  UpdateState([&](CertState& s) {
    s.run = run;
    if (run.from.cert != run.to.cert) s.previous = run.from;
  });
  const bool https = !run.to.cert.empty();
  try {
    AuditRow(run.by, "certificate.applied", run.to.subject,
             {{"kind", run.kind},
              {"sha256", run.to.sha256},
              {"cert_file", run.to.cert},
              {"https", https},
              {"from_sha256", run.from.sha256}},
             run.ip);
  } catch (const std::exception&) {  // the change stands without its audit row
  }
  m_.log().Info("certificate applied: the app and the Manager serve it",
                {slog::String("kind", run.kind), slog::String("sha256", run.to.sha256),
                 slog::Bool("https", https)});
  PruneCertificates(m_.cfg().data_dir, {run.to.cert, run.from.cert});
  taken_.reset();
}

bool Certificates::Rollback(CertRun run, const std::string& why) {
  m_.log().Error("certificate change rolled back",
                 {slog::String("kind", run.kind), slog::String("sha256", run.to.sha256),
                  slog::String("why", why)});
  std::string write_error;
  if (m_.options().config_file.empty()) {
    write_error = "no settings file";
  } else {
    try {
      WritePair(run.from.cert, run.from.key);
    } catch (const std::exception& e) {  // recorded in the run below
      write_error = e.what();
      if (write_error.empty()) write_error = "unknown failure";
    }
  }
  run.finished_at = clock_.Now();
  run.error = why;
  run.state = kStateRolledBack;
  if (!write_error.empty()) {
    run.state = kStateFailed;
    run.error =
        StrCat(why, "; the previous settings could not be written back either: ", write_error);
  }
  UpdateState([&](CertState& s) { s.run = run; });
  try {
    AuditRow(run.by, StrCat("certificate.", run.state), run.to.subject,
             {{"kind", run.kind},
              {"sha256", run.to.sha256},
              {"back_to_sha256", run.from.sha256},
              {"back_to_cert_file", run.from.cert},
              {"why", why}},
             run.ip);
  } catch (const std::exception&) {  // the roll-back stands without its audit row
  }
  taken_.reset();
  return run.state == kStateRolledBack;
}

void Certificates::CheckOwnTls() const {
  const std::string& listening = m_.listen_addr();
  if (!m_.tls() || listening.empty()) return;
  std::string host, port_text;
  int port = 0;
  if (!syslogfwd::SplitHostPort(listening, &host, &port_text) ||
      !absl::SimpleAtoi(port_text, &port)) {
    return;
  }
  try {
    ProbeLoopbackTls(port, m_.cfg().tls_cert, kOwnPortLimit);
  } catch (const std::exception& e) {  // every failure of the probe is the one reason
    Errorf<Unavailable>("the Manager's own port does not serve the new certificate: %s", e.what());
  }
}

}  // namespace ks::manager
