// The reachability checks over loopback listeners: connected and refused TCP flows, HTTPS
// answers with their TLS facts, a chain not trusted here read as interception, the web proxy
// from the environment (its user info never shown), the gate of eight and the sentences.
#include "netmap/check.h"

#include <absl/strings/match.h>
#include <gtest/gtest.h>

#include "netmap/tls_servers.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "syslogfwd/collector.h"

namespace ks::netmap {
namespace {

using ks::testing::ScopedEnv;
using testing::HttpsServer;

Flow Tcp(std::string id, std::string host, int port) {
  return {.id = std::move(id),
          .host = std::move(host),
          .port = port,
          .proto = "tcp",
          .checkable = true};
}

Flow Https(std::string id, int port) {
  Flow f = Tcp(std::move(id), "127.0.0.1", port);
  f.url = "https://127.0.0.1:" + std::to_string(port);
  return f;
}

class CheckTest : public ::testing::Test {
 protected:
  void SetUp() override { syslogfwd::testing::MakeSelfSigned(cert_, key_, "Loopback Test CA"); }
  ScopedEnv upper_{"HTTPS_PROXY", nullptr};
  ScopedEnv lower_{"https_proxy", nullptr};
  ScopedEnv no_upper_{"NO_PROXY", nullptr};
  ScopedEnv no_lower_{"no_proxy", nullptr};
  ks::testing::TempDir dir_;
  const std::filesystem::path cert_ = dir_ / "cert.pem";
  const std::filesystem::path key_ = dir_ / "key.pem";
};

TEST_F(CheckTest, EachCheckableFlowGetsItsResultInOrder) {
  HttpsServer not_found(cert_, key_, 404);
  HttpsServer moved(cert_, key_, 301);
  const int closed = syslogfwd::testing::ClosedPort();
  std::vector<Flow> flows = {
      Tcp("tcp", "127.0.0.1", not_found.port()),
      {.id = "skipped", .host = "127.0.0.1", .port = 1},
      Tcp("refused", "127.0.0.1", closed),
      Tcp("v6", "::1", closed),
      Https("untrusted", not_found.port()),
      Https("trusted", not_found.port()),
      Https("moved", moved.port()),
  };
  // Only the flows meant to trust the test's root are checked with it.
  std::vector<Result> results = Check(Context(), flows);
  std::vector<Result> trusted = Check(Context(), {flows[5], flows[6]}, {cert_.string()});
  ASSERT_EQ(results.size(), 6u);
  EXPECT_EQ(results[0].id, "tcp");
  EXPECT_TRUE(results[0].ok);
  EXPECT_EQ(results[0].detail, "connected");
  EXPECT_EQ(results[0].address, "127.0.0.1:" + std::to_string(not_found.port()));
  EXPECT_GE(results[0].ms, 1);

  EXPECT_FALSE(results[1].ok);
  EXPECT_EQ(results[1].detail, "refused: 127.0.0.1 answers, but nothing listens on port " +
                                   std::to_string(closed) + " (or a firewall rejects it)");
  EXPECT_EQ(results[2].id, "v6");
  EXPECT_FALSE(results[2].ok);
  EXPECT_FALSE(results[2].detail.empty());

  const Result& intercepted = results[3];
  EXPECT_FALSE(intercepted.ok);
  EXPECT_TRUE(intercepted.intercepted);
  EXPECT_TRUE(
      absl::StartsWith(intercepted.detail, "reached, but its certificate is not trusted here ("))
      << intercepted.detail;
  EXPECT_TRUE(absl::EndsWith(intercepted.detail, "or let 127.0.0.1 through uninspected"));

  ASSERT_EQ(trusted.size(), 2u);
  EXPECT_TRUE(trusted[0].ok);
  EXPECT_TRUE(absl::StartsWith(trusted[0].detail, "answered (HTTP 404), TLS 1."))
      << trusted[0].detail;
  EXPECT_TRUE(absl::EndsWith(trusted[0].detail, ", certificate chain to Loopback Test CA"));
  EXPECT_TRUE(absl::StartsWith(trusted[1].detail, "answered (HTTP 301)")) << trusted[1].detail;
  EXPECT_EQ(moved.served(), 1);  // the redirect was not followed
}

TEST_F(CheckTest, HttpsGoesThroughTheProxyFromTheEnvironment) {
  HttpsServer server(cert_, key_, 200);
  testing::ConnectProxy proxy;
  const std::string proxy_url = "http://alice:pr0xy-pass@127.0.0.1:" + std::to_string(proxy.port());
  ScopedEnv env("HTTPS_PROXY", proxy_url.c_str());
  std::vector<Result> results =
      Check(Context(), {Https("through", server.port()), Https("untrusted", server.port())},
            {cert_.string()});
  ASSERT_EQ(results.size(), 2u);
  EXPECT_TRUE(results[0].ok) << results[0].detail;
  EXPECT_TRUE(absl::EndsWith(results[0].detail, ", through the web proxy")) << results[0].detail;
  EXPECT_EQ(results[0].address, "127.0.0.1:" + std::to_string(proxy.port()));
  ASSERT_FALSE(proxy.heads().empty());
  EXPECT_TRUE(absl::StartsWith(proxy.heads()[0], "CONNECT 127.0.0.1:"));
  for (const Result& r : results) {
    EXPECT_EQ(ToJson(r).dump().find("pr0xy-pass"), std::string::npos);
  }

  // NO_PROXY sends the request straight to the server.
  ScopedEnv bypass("NO_PROXY", "127.0.0.1");
  const size_t before = proxy.heads().size();
  Result direct = CheckOne(Context(), Https("direct", server.port()), {cert_.string()});
  EXPECT_TRUE(direct.ok) << direct.detail;
  EXPECT_EQ(direct.address, "127.0.0.1:" + std::to_string(server.port()));
  EXPECT_EQ(proxy.heads().size(), before);
}

TEST_F(CheckTest, NineFlowsRunEightAtATime) {
  HttpsServer slow(cert_, key_, 200, absl::Milliseconds(300));
  std::vector<Flow> flows;
  for (int i = 0; i < 9; ++i) flows.push_back(Https("f" + std::to_string(i), slow.port()));
  std::vector<Result> results = Check(Context(), flows, {cert_.string()});
  ASSERT_EQ(results.size(), 9u);
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(results[i].id, "f" + std::to_string(i));
    EXPECT_TRUE(results[i].ok) << results[i].detail;
  }
  EXPECT_LE(slow.most_at_once(), 8);
  EXPECT_EQ(slow.served(), 9);
}

TEST_F(CheckTest, NoCheckableFlowGivesAnEmptyList) {
  EXPECT_TRUE(Check(Context(), {{.id = "dns", .port = 53}}).empty());
  EXPECT_EQ(ToJson(std::vector<Result>{}).dump(), "[]");
}

TEST_F(CheckTest, ARequestThatRunsOutOfTimeSaysSo) {
  testing::SilentListener silent;
  Flow flow = Https("silent", silent.port());
  Result r = CheckOne(Context().WithTimeout(absl::Seconds(1)), flow);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.detail, "no answer within 5 s: a firewall is probably dropping port " +
                          std::to_string(silent.port()) + " to 127.0.0.1");
}

TEST(NetError, SentencesForEachKindOfFailure) {
  using Kind = NetFailure::Kind;
  const Flow flow{.id = "x", .host = "db.example", .port = 5432};
  struct Case {
    NetFailure failure;
    std::string want;
  };
  const Case cases[] = {
      {{Kind::kResolve, "Name or service not known"},
       "the name db.example does not resolve: check DNS (Name or service not known)"},
      {{Kind::kOther, "dial tcp: connection refused"},
       "refused: db.example answers, but nothing listens on port 5432 (or a firewall rejects it)"},
      {{Kind::kTimeout, "i/o timeout"},
       "no answer within 5 s: a firewall is probably dropping port 5432 to db.example"},
      {{Kind::kOther, "context deadline exceeded"},
       "no answer within 5 s: a firewall is probably dropping port 5432 to db.example"},
      {{Kind::kUnreachable, "no route to host"},
       "no route to db.example: check routing or the VPN"},
      {{Kind::kOther, "connect: network is unreachable"},
       "no route to db.example: check routing or the VPN"},
      {{Kind::kNetwork, "Permission denied"}, "Permission denied"},
  };
  for (const Case& c : cases) EXPECT_EQ(NetError(c.failure, flow), c.want) << c.failure.text;
}

}  // namespace
}  // namespace ks::netmap
