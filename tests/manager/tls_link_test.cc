// Over HTTPS the Manager trusts the application only when it presents the certificate of
// KS_TLS_CERT, whatever name or address it is dialled at.
#include <gtest/gtest.h>

#include "api/listener.h"
#include "api/reply.h"
#include "manager/manager.h"
#include "support/error_text.h"
#include "support/memory_log.h"
#include "support/temp_dir.h"
#include "syslogfwd/collector.h"

namespace ks::manager {
namespace {

std::unique_ptr<Manager> ManagerTrusting(const ks::testing::TempDir& dir, const std::string& cert,
                                         const std::string& key, const std::string& listen,
                                         const ks::testing::MemoryLog& log) {
  Options o;
  o.settings = settings::Parse({{"KS_DATA_DIR", dir.path().string()},
                                {"KS_LISTEN", listen},
                                {"KS_TLS_CERT", cert},
                                {"KS_TLS_KEY", key}});
  o.out = &std::cout;
  return std::make_unique<Manager>(std::move(o), log.logger());
}

TEST(TlsLink, TheAppMustPresentTheConfiguredCertificate) {
  ks::testing::TempDir dir;
  // Named for another host: the ordinary name check would refuse it at 127.0.0.1.
  syslogfwd::testing::MakeSelfSigned(dir / "app.pem", dir / "app.key", "app.example",
                                     "DNS:app.example");
  syslogfwd::testing::MakeSelfSigned(dir / "other.pem", dir / "other.key");
  api::HttpServer app(
      "127.0.0.1:0",
      [](api::Call& call) {
        api::WriteJson(call, 200, {{"version", "3"}});
      },
      {}, api::TlsFiles{(dir / "app.pem").string(), (dir / "app.key").string()});
  app.Start();
  ks::testing::MemoryLog log;

  auto trusting = ManagerTrusting(dir, (dir / "app.pem").string(), (dir / "app.key").string(),
                                  app.LocalAddress(), log);
  EXPECT_TRUE(trusting->AppBase().starts_with("https://127.0.0.1:"));
  auto status = trusting->ToApp({}, {.path = "/api/internal/status"});
  EXPECT_EQ((*status)["version"], "3");

  auto mistrusting = ManagerTrusting(dir, (dir / "other.pem").string(),
                                     (dir / "other.key").string(), app.LocalAddress(), log);
  EXPECT_NE(ks::testing::ErrorOf([&] { mistrusting->ToApp({}, {.path = "/api/internal/status"}); }),
            ks::testing::kNoError);
  app.Shutdown(absl::Seconds(2));
}

}  // namespace
}  // namespace ks::manager
