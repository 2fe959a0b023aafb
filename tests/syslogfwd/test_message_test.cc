/*
 * Sends a single test message straight to a collector and checks the outcome an administrator
 * would see. Failures come back as text in the outcome and are not thrown, whether they stem from
 * the settings, the connection or TLS. On success the result describes the connection, and the
 * collector confirms what really arrived. The last test varies the certificate's names and the TLS
 * version to pin down when a collector is refused.
 */
#include "syslogfwd/test_message.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/temp_dir.h"
#include "syslogfwd/collector.h"

namespace ks::syslogfwd {
namespace {

using testing::Collector;

TEST(TestMessage, NoCollector) {
  const TestOutcome out = syslogfwd::Test(Context(), "hello", Config{});
  EXPECT_EQ(out.error, "no collector: set KS_SYSLOG_ADDR");
  // The result is filled in even on failure: with no transport set it already names the default,
  // tls.
  EXPECT_EQ(out.result.transport, "tls");
}

TEST(TestMessage, ConfigurationErrorsComeBackAsTheyAre) {
  const TestOutcome out =
      syslogfwd::Test(Context(), "hello", Config{.addr = "x:1", .transport = "TLS"});
  // The same sentence that the settings check throws, with nothing put in front of it.
  EXPECT_EQ(out.error, "KS_SYSLOG_TRANSPORT=\"TLS\": one of tls, tcp, udp");
}

TEST(TestMessage, OverTlsReportsVersionAndPeer) {
  ks::testing::TempDir tmp;
  const std::string cert = (tmp / "c.pem").string();
  const std::string key = (tmp / "k.pem").string();
  testing::MakeSelfSigned(cert, key);
  Collector collector(Collector::Mode::kTls, cert, key);
  const TestOutcome out =
      syslogfwd::Test(Context(), "hello", Config{.addr = collector.addr(), .ca_file = cert});
  ASSERT_TRUE(out.ok()) << out.error;
  EXPECT_EQ(out.result.remote, collector.addr());
  EXPECT_EQ(out.result.tls_version, "TLS 1.3");
  EXPECT_EQ(out.result.peer, "CN=127.0.0.1");
  const auto got = collector.Wait(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_TRUE(got[0].starts_with("<133>1 "));
  // Notice on local0 gives 16 * 8 + 5 = 133 in front. The keys are in sorted order, and
  // "test":true lets the receiver tell this message from real ones.
  EXPECT_TRUE(got[0].ends_with(" test - {\"msg\":\"hello\",\"test\":true}")) << got[0];
  // The note is left out of the JSON when there is none; sending over udp is a case that sets it.
  EXPECT_FALSE(out.result.ToJson().contains("note"));
}

TEST(TestMessage, ConnectionRefused) {
  const TestOutcome out = syslogfwd::Test(
      Context(), "x",
      Config{.addr = "127.0.0.1:" + std::to_string(testing::ClosedPort()), .transport = "tcp"});
  EXPECT_NE(out.error.find("refused"), std::string::npos) << out.error;
}

TEST(TestMessage, Udp) {
  Collector collector(Collector::Mode::kUdp);
  const TestOutcome out =
      syslogfwd::Test(Context(), "hello", Config{.addr = collector.addr(), .transport = "udp"});
  ASSERT_TRUE(out.ok()) << out.error;
  // A datagram gets no answer, so success here means less than over tcp or tls. The note lets the
  // caller say so.
  EXPECT_EQ(out.result.note, "udp");
  EXPECT_EQ(collector.Wait(1).size(), 1u);
  // Nothing listens: the loopback host reports the refusal at once.
  const TestOutcome refused = syslogfwd::Test(
      Context(), "x",
      Config{.addr = "127.0.0.1:" + std::to_string(testing::ClosedPort()), .transport = "udp"});
  // The refusal reaches the sender as an ICMP error on a connected socket, so it is seen only if
  // the code looks for an error after sending.
  EXPECT_NE(refused.error.find("refused"), std::string::npos) << refused.error;
}

// The collector's certificate must name the host of the address: by IP
// address for a literal, by DNS name (sent as SNI) otherwise; and TLS below
// 1.2 is refused.
TEST(TestMessage, TlsChecksTheCollectorsNameAndVersion) {
  ks::testing::TempDir tmp;
  struct Case {
    const char* name;
    std::string san;
    std::string host;  // "" means the collector's own 127.0.0.1
    int max_tls;
    bool ok;
  };
  const Case cases[] = {
      {"ip literal matches an IP name", "IP:127.0.0.1", "", 0, true},
      {"ip literal needs an IP name", "DNS:collector.example,DNS:127.0.0.1", "", 0, false},
      {"host name matches", "DNS:localhost", "localhost", 0, true},
      {"host name mismatch", "DNS:collector.example", "localhost", 0, false},
      {"host name needs a DNS name", "IP:127.0.0.1", "localhost", 0, false},
      {"TLS 1.1 refused", "IP:127.0.0.1", "", TLS1_1_VERSION, false},
      {"TLS 1.2 accepted", "IP:127.0.0.1", "", TLS1_2_VERSION, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The numbered names give every case its own pair of files in the shared folder.
    const std::string cert = (tmp / ("c" + std::to_string(n) + ".pem")).string();
    const std::string key = (tmp / ("k" + std::to_string(n) + ".pem")).string();
    ++n;
    testing::MakeSelfSigned(cert, key, "collector", c.san);
    Collector collector(Collector::Mode::kTls, cert, key, c.max_tls);
    // The certificate is made out for the name while the collector listens on loopback, so the
    // host rows rely on localhost resolving to 127.0.0.1.
    const std::string addr =
        c.host.empty() ? collector.addr() : c.host + ":" + std::to_string(collector.port());
    // Trusting the certificate as its own root rules out an unknown issuer, so a refusal can come
    // only from the name or the version.
    const TestOutcome out =
        syslogfwd::Test(Context(), "hello", Config{.addr = addr, .ca_file = cert});
    EXPECT_EQ(out.ok(), c.ok) << out.error;
    if (!c.ok) {
      // A refused collector must not have received the message either; the outcome alone would not
      // show that.
      EXPECT_TRUE(collector.Wait(1, absl::Milliseconds(100)).empty());
      continue;
    }
    ASSERT_EQ(collector.Wait(1).size(), 1u);
    // SNI carries a host name, never an IP address.
    EXPECT_EQ(collector.server_names(), std::vector<std::string>{c.host}) << c.name;
  }
}

}  // namespace
}  // namespace ks::syslogfwd
