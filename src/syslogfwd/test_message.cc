/*
 * Runs one connect-and-send cycle on a connection of its own and turns the outcome into a
 * TestOutcome. Test checks the settings, builds the TLS context, dials, writes one framed message
 * and times it; exceptions from these steps become the error text. ToJson renders the result.
 */
#include "syslogfwd/test_message.h"

#include <absl/time/clock.h>

#include "base/json.h"
#include "syslogfwd/tls.h"

namespace ks::syslogfwd {
namespace {

constexpr absl::Duration kWriteTimeout = absl::Seconds(10);
constexpr absl::Duration kUdpReadWait = absl::Milliseconds(500);

}  // namespace

nlohmann::ordered_json Result::ToJson() const {
  nlohmann::ordered_json j;
  j["transport"] = transport;
  j["addr"] = addr;
  j["remote"] = remote;
  if (!tls_version.empty()) j["tls_version"] = tls_version;
  if (!peer.empty()) j["peer"] = peer;
  j["ms"] = ms;
  if (!note.empty()) j["note"] = note;
  return j;
}

TestOutcome Test(const Context& ctx, std::string_view message, const Config& cfg) {
  TestOutcome out;
  out.result.transport = cfg.EffectiveTransport();
  out.result.addr = cfg.addr;
  if (cfg.addr.empty()) {
    out.error = "no collector: set KS_SYSLOG_ADDR";
    return out;
  }
  SslCtxPtr tls;
  try {
    cfg.Check();
    tls = TlsConfig(cfg);
  } catch (const std::exception& e) {  // the test's answer carries every failure as its text
    out.error = e.what();
    return out;
  }
  // SSL_write has no counterpart to MSG_NOSIGNAL, so SIGPIPE is blocked here; declared before
  // conn, it also covers the close_notify sent when conn is destroyed.
  ScopedNoSigpipe no_sigpipe;
  const CancelFn cancel = [&ctx] { return ctx.Canceled(); };
  const absl::Time start = absl::Now();
  try {
    std::unique_ptr<Conn> conn = Dial(cfg, tls, ctx.deadline(), cancel);
    // Filled in before the write, so a failed write still reports which collector was reached and
    // how.
    out.result.remote = conn->Remote();
    out.result.tls_version = conn->TlsVersion();
    out.result.peer = conn->Peer();
    nlohmann::ordered_json payload;
    payload["msg"] = std::string(message);
    payload["test"] = true;
    const std::string text =
        cfg.Format(absl::Now(), Severity::kNotice, "test", ks::ToJson(payload), cfg.max());
    conn->Write(cfg.frame(text), absl::Now() + kWriteTimeout, cancel);
    // A UDP send succeeds locally even when nobody listens; a refusal shows up only on a later
    // call on the socket, hence the half-second read.
    if (cfg.EffectiveTransport() == "udp") {
      (void)conn->ReadByte(kUdpReadWait);  // a refusal throws; a time-out or a byte is fine
      out.result.note = "udp";
    }
  } catch (const std::exception& e) {  // the test's answer carries every failure as its text
    out.error = e.what();
  }
  out.result.ms = absl::ToInt64Milliseconds(absl::Now() - start);
  return out;
}

}  // namespace ks::syslogfwd
