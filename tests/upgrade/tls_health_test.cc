// The health check over HTTPS: the application's certificate is taken only when it is the one
// the settings name, since the check skips the usual name and chain rules for loopback.
#include <gtest/gtest.h>

#include "api/listener.h"
#include "api/reply.h"
#include "base/errors.h"
#include "support/temp_dir.h"
#include "syslogfwd/collector.h"
#include "upgrade/system.h"

namespace ks::upgrade {
namespace {

TEST(UpgradeHealthyTest, OverTlsOnlyTheConfiguredCertificateAnswers) {
  ks::testing::TempDir dir;
  const auto cert = dir / "cert.pem";
  const auto other = dir / "other.pem";
  syslogfwd::testing::MakeSelfSigned(cert, dir / "key.pem");
  syslogfwd::testing::MakeSelfSigned(other, dir / "other-key.pem");
  api::HttpServer server(
      "127.0.0.1:0",
      [](api::Call& call) {
        api::WriteJson(call, 200, {{"ok", true}});
      },
      api::ListenerLimits{}, api::TlsFiles{cert.string(), (dir / "key.pem").string()});
  server.Start();
  settings::Settings cfg;
  cfg.listen = server.LocalAddress();
  const Context ctx = Context().WithTimeout(absl::Seconds(30));

  cfg.tls_cert = cert.string();
  EXPECT_NO_THROW(Healthy(ctx, cfg));

  cfg.tls_cert = other.string();
  try {
    Healthy(ctx, cfg);
    ADD_FAILURE() << "a certificate other than the configured one was taken";
  } catch (const Unavailable& e) {
    EXPECT_EQ(std::string(e.what()), "it does not answer at " + cfg.listen);
  }
  server.Shutdown(absl::Seconds(2));
}

}  // namespace
}  // namespace ks::upgrade
