// The Manager's look at its own port: a handshake that must present the certificate file's.
#include "manager/cert_tls_probe.h"

#include <gtest/gtest.h>

#include "api/listener.h"
#include "base/errors.h"
#include "support/error_text.h"
#include "support/temp_dir.h"
#include "syslogfwd/collector.h"

namespace ks::manager {
namespace {

using ks::testing::ErrorOf;
using ks::testing::kNoError;

// Starts one HTTPS and one plain server on loopback and checks that the probe passes only when the
// port presents the certificate in the given file. Both servers bind port 0, so the port in use is
// taken from the text after the last colon of the local address.
int PortOf(const api::HttpServer& server) {
  const std::string address = server.LocalAddress();
  return std::stoi(address.substr(address.rfind(':') + 1));
}

TEST(ProbeLoopbackTls, PassesOnlyForThePortThatServesTheFilesCertificate) {
  ks::testing::TempDir dir;
  syslogfwd::testing::MakeSelfSigned(dir / "served.pem", dir / "served.key", "served.example",
                                     "DNS:served.example");
  // A second certificate with a key of its own: the handshake partner is fine, but the file does
  // not match.
  syslogfwd::testing::MakeSelfSigned(dir / "other.pem", dir / "other.key");
  api::HttpServer https(
      "127.0.0.1:0", [](api::Call&) {}, {},
      api::TlsFiles{(dir / "served.pem").string(), (dir / "served.key").string()});
  https.Start();
  api::HttpServer plain("127.0.0.1:0", [](api::Call&) {});
  plain.Start();

  EXPECT_EQ(ErrorOf([&] {
              ProbeLoopbackTls(PortOf(https), (dir / "served.pem").string(), absl::Seconds(5));
            }),
            kNoError);
  EXPECT_NE(ErrorOf([&] {
              ProbeLoopbackTls(PortOf(https), (dir / "other.pem").string(), absl::Seconds(5));
            }),
            kNoError);
  EXPECT_TRUE(ErrorOf<Unavailable>([&] {
                ProbeLoopbackTls(PortOf(plain), (dir / "served.pem").string(), absl::Seconds(5));
              }).starts_with("TLS handshake: "));
  // The port is noted while the server still listens. After the shutdown the probe must fail at
  // connecting, before any handshake.
  const int closed = PortOf(plain);
  plain.Shutdown(absl::Seconds(2));
  EXPECT_TRUE(ErrorOf<Unavailable>([&] {
                ProbeLoopbackTls(closed, (dir / "served.pem").string(), absl::Seconds(5));
              }).starts_with("connecting to 127.0.0.1:"));
  https.Shutdown(absl::Seconds(2));
}

}  // namespace
}  // namespace ks::manager
