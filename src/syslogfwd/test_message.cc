#include "syslogfwd/test_message.h"

#include "absl/time/clock.h"
#include "base/json.h"
#include "syslogfwd/tls.h"

namespace ks::syslogfwd {
namespace {

constexpr absl::Duration kWriteTimeout = absl::Seconds(10);
constexpr absl::Duration kUdpReadWait = absl::Milliseconds(500);

}  // namespace

nlohmann::ordered_json Result::ToJson() const {
  nlohmann::ordered_json j;
  j["transport"] = Transport;
  j["addr"] = Addr;
  j["remote"] = Remote;
  if (!TLSVersion.empty()) j["tls_version"] = TLSVersion;
  if (!Peer.empty()) j["peer"] = Peer;
  j["ms"] = MS;
  if (!Note.empty()) j["note"] = Note;
  return j;
}

TestOutcome Test(const Context& ctx, std::string_view message, const Config& cfg) {
  TestOutcome out;
  out.result.Transport = cfg.transport();
  out.result.Addr = cfg.Addr;
  if (cfg.Addr.empty()) {
    out.error = "no collector: set KS_SYSLOG_ADDR";
    return out;
  }
  SslCtxPtr tls;
  try {
    cfg.Check();
    tls = tlsConfig(cfg);
  } catch (const std::exception& e) {
    out.error = e.what();
    return out;
  }
  ScopedNoSigpipe no_sigpipe;
  const CancelFn cancel = [&ctx] { return ctx.Canceled(); };
  const absl::Time start = absl::Now();
  try {
    std::unique_ptr<Conn> conn = dial(cfg, tls, ctx.deadline(), cancel);
    out.result.Remote = conn->Remote();
    out.result.TLSVersion = conn->TLSVersion();
    out.result.Peer = conn->Peer();
    nlohmann::ordered_json payload;
    payload["msg"] = std::string(message);
    payload["test"] = true;
    const std::string text = cfg.Format(absl::Now(), Severity::kNotice, "test", ks::ToJson(payload), cfg.max());
    conn->Write(cfg.frame(text), absl::Now() + kWriteTimeout, cancel);
    if (cfg.transport() == "udp") {
      (void)conn->ReadByte(kUdpReadWait);  // a refusal throws; a time-out or a byte is fine
      out.result.Note = "udp";
    }
  } catch (const std::exception& e) {
    out.error = e.what();
  }
  out.result.MS = absl::ToInt64Milliseconds(absl::Now() - start);
  return out;
}

}  // namespace ks::syslogfwd
