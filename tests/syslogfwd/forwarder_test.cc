/*
 * Runs the forwarder against real local sockets: a collector that records what arrives, a closed
 * port, and a listener that never answers. Send puts a message in a bounded queue and a background
 * task connects and delivers it, so the tests poll Stats until a counter or an error shows up
 * before they compare anything. Event goes through a process-wide default forwarder and its scrub
 * hook. Close ends the task within a fixed time whatever the connection is doing.
 */
#include "syslogfwd/forwarder.h"

#include <absl/time/clock.h>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "syslogfwd/collector.h"
#include "syslogfwd/handler.h"

namespace ks::syslogfwd {
namespace {

using testing::Collector;

// The MSGID and the text of an RFC 5424 message: the header has seven
// fields separated by single spaces.
std::pair<std::string, std::string> MsgIdAndText(const std::string& m) {
  size_t pos = 0;
  std::vector<std::string> fields;
  // Splitting stops after seven fields because the text itself may contain spaces. By then pos is
  // at the first byte of the text, and index 5 is the message id. The message must have all seven
  // separators.
  for (int n = 0; n < 7; ++n) {
    const size_t space = m.find(' ', pos);
    fields.push_back(m.substr(pos, space - pos));
    pos = space + 1;
  }
  return {fields[5], m.substr(pos)};
}

// The members are initialised in the order they are declared, so tmp must stay first: both paths
// are built from it, and the constructor body then writes the files to them.
struct TlsFixture {
  ks::testing::TempDir tmp;
  std::string cert = (tmp / "cert.pem").string();
  std::string key = (tmp / "key.pem").string();
  TlsFixture() { testing::MakeSelfSigned(cert, key); }
};

TEST(Forwarder, EmptyAddrMeansNoForwarder) {
  // Forwarding switched off is a null result, not an error, so callers have to test for it.
  EXPECT_EQ(Forwarder::New(Config{}), nullptr);
  SetProblem("");
  const Stats s = Status();
  EXPECT_FALSE(s.on);
  // Comparing the dumped text also pins the order of the keys, and that transport and last error
  // are left out while forwarding is off.
  EXPECT_EQ(s.ToJson().dump(), R"({"on":false,"connected":false,"sent":0,"dropped":0,"queued":0})");
}

TEST(Forwarder, SendsOctetCountedMessagesOverTls) {
  TlsFixture tls;
  Collector collector(Collector::Mode::kTls, tls.cert, tls.key);
  auto f = Forwarder::New(Config{.addr = collector.addr(), .ca_file = tls.cert, .app = "kestrane"});
  ASSERT_NE(f, nullptr);
  std::vector<std::pair<bool, std::string>> states;
  std::mutex states_mu;
  f->SetOnState([&](bool connected, const std::string& error) {
    // The callback may run on the sending task while the test still holds the vector, so each
    // access goes through this mutex.
    std::lock_guard<std::mutex> lock(states_mu);
    states.emplace_back(connected, error);
  });
  // One message ends in a newline and the other does not. The first must arrive without it.
  f->Send(Severity::kInfo, "log", "{\"msg\":\"one\"}\n");
  f->Send(Severity::kNotice, "audit", "{\"action\":\"two\"}");
  const std::vector<std::string> got = collector.Wait(2);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_TRUE(got[0].starts_with("<134>1 "));
  EXPECT_EQ(MsgIdAndText(got[0]),
            (std::pair<std::string, std::string>{"log", "{\"msg\":\"one\"}"}));
  EXPECT_TRUE(got[1].starts_with("<133>1 "));
  EXPECT_EQ(MsgIdAndText(got[1]).first, "audit");
  // The count in front must equal the size of the message as sent, after its line end was removed;
  // otherwise the collector would lose its place in the stream.
  EXPECT_EQ(collector.prefixes()[0], std::to_string(got[0].size()));
  // The collector may see the last message before the sender counts it.
  for (int n = 0; n < 100 && f->Stats().sent < 2; ++n) absl::SleepFor(absl::Milliseconds(10));
  const Stats s = f->Stats();
  EXPECT_TRUE(s.on);
  EXPECT_TRUE(s.connected);
  EXPECT_EQ(s.sent, 2u);
  EXPECT_EQ(s.transport, "tls");
  EXPECT_TRUE(s.last_error.empty());
  f->Close();
  std::lock_guard<std::mutex> lock(states_mu);
  ASSERT_FALSE(states.empty());
  // The first report is a connection, so no failed attempt was announced before it.
  EXPECT_TRUE(states[0].first);
}

TEST(Forwarder, RefusesACollectorItDoesNotTrust) {
  TlsFixture server;
  TlsFixture other;  // a different certificate as the only root
  Collector collector(Collector::Mode::kTls, server.cert, server.key);
  auto f = Forwarder::New(Config{.addr = collector.addr(), .ca_file = other.cert});
  f->Send(Severity::kInfo, "log", "secret line");
  // The refusal happens on the sending task, so the loop gives it up to 100 * 20 ms, two seconds,
  // to record the error.
  for (int n = 0; n < 100 && f->Stats().last_error.empty(); ++n)
    absl::SleepFor(absl::Milliseconds(20));
  const Stats s = f->Stats();
  EXPECT_FALSE(s.connected);
  // Only one word is looked for, as the full wording is not this test's concern.
  EXPECT_NE(s.last_error.find("certificate"), std::string::npos) << s.last_error;
  EXPECT_EQ(s.sent, 0u);
  f->Close();
  // The collector is asked after Close, when nothing more can be sent: the text must not have gone
  // out before the certificate was rejected.
  EXPECT_TRUE(collector.Wait(1, absl::Milliseconds(100)).empty());
}

TEST(Forwarder, CollectorDownFillsTheQueueThenDrops) {
  auto f = Forwarder::New(
      Config{.addr = "127.0.0.1:" + std::to_string(testing::ClosedPort()), .transport = "tcp"});
  // The sending task takes the first message and holds it while it waits to
  // reconnect; the rest fill the queue and then overflow.
  f->Send(Severity::kInfo, "log", "line");
  // The exact count below depends on this wait. If the first message were still in the queue when
  // the rest arrive, one more would be dropped.
  for (int n = 0; n < 200 && f->Stats().queued != 0; ++n) absl::SleepFor(absl::Milliseconds(5));
  for (int n = 1; n < 5000; ++n) f->Send(Severity::kInfo, "log", "line");
  for (int n = 0; n < 200 && f->Stats().last_error.empty(); ++n)
    absl::SleepFor(absl::Milliseconds(5));
  const Stats s = f->Stats();
  EXPECT_EQ(s.queued, kQueueSize);
  // Of 5000 messages one is held by the sending task and kQueueSize are waiting; the remainder is
  // dropped. This needs a queue smaller than 4999.
  EXPECT_EQ(s.dropped, 5000u - kQueueSize - 1);
  EXPECT_FALSE(s.connected);
  EXPECT_NE(s.last_error.find("refused"), std::string::npos) << s.last_error;
  const absl::Time start = absl::Now();
  f->Close();
  // Close may spend up to three seconds trying to deliver what is left. The half second on top is
  // slack for a busy machine.
  EXPECT_LT(absl::Now() - start, absl::Seconds(3) + absl::Milliseconds(500));
  f->Send(Severity::kInfo, "log", "after close");  // ignored, not counted
  EXPECT_EQ(f->Stats().dropped, s.dropped);
}

TEST(Forwarder, CloseIsBoundedWhileAHandshakeHangs) {
  // A listener that accepts connections in the kernel but never answers.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port stays zero, so bind picks a free one, and getsockname reads it back afterwards.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ::listen(fd, 4);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  TlsFixture tls;
  auto f = Forwarder::New(
      Config{.addr = "127.0.0.1:" + std::to_string(ntohs(addr.sin_port)), .ca_file = tls.cert});
  f->Send(Severity::kInfo, "log", "waits");
  // Gives the sending task time to connect and start the TLS handshake, so that Close meets a
  // handshake in progress.
  absl::SleepFor(absl::Milliseconds(100));
  const absl::Time start = absl::Now();
  f->Close();
  const absl::Duration took = absl::Now() - start;
  // The lower bound shows that Close gives a pending message a chance before giving up; the upper
  // bound shows that a silent peer cannot hold up shutdown.
  EXPECT_GE(took, absl::Seconds(2));
  EXPECT_LT(took, absl::Seconds(4));
  ::close(fd);
}

TEST(Event, NeedsAScrubHook) {
  Collector collector(Collector::Mode::kTcp);
  auto f = Forwarder::New(Config{.addr = collector.addr(), .transport = "tcp"});
  // Event and Status take no forwarder: they use this process-wide one, so it has to be set before
  // them and taken away again before the test ends.
  SetDefault(f);
  Event(Severity::kNotice, "audit", {{"action", "login"}});
  // Without a hook the entry is dropped and counted, so forgetting to install one loses entries
  // but does not leak them.
  EXPECT_EQ(f->Stats().dropped, 1u);
  f->SetScrub([](nlohmann::json v) {
    v["scrubbed"] = true;
    return v;
  });
  Event(Severity::kNotice, "audit", {{"z", "<b>"}, {"action", "login"}});
  const std::vector<std::string> got = collector.Wait(1);
  ASSERT_EQ(got.size(), 1u);
  // The keys come out sorted, although z was given first, and the angle brackets are written as
  // escapes. The extra key proves that the hook's return value was sent, not its input.
  EXPECT_EQ(MsgIdAndText(got[0]).second,
            R"({"action":"login","scrubbed":true,"z":"\u003cb\u003e"})");
  for (int n = 0; n < 100 && Status().sent < 1; ++n) absl::SleepFor(absl::Milliseconds(10));
  EXPECT_EQ(Status().sent, 1u);
  // A hook that fails drops the entry rather than sending it unscrubbed.
  f->SetScrub([](nlohmann::json) -> nlohmann::json { throw std::runtime_error("cannot scrub"); });
  Event(Severity::kNotice, "audit", {{"action", "login"}});
  EXPECT_EQ(f->Stats().dropped, 2u);
  // Taken away before Close, so that the Event below finds no forwarder at all rather than a
  // closed one.
  SetDefault(nullptr);
  f->Close();
  Event(Severity::kNotice, "audit", {{"action", "x"}});  // no forwarder: nothing happens
  // Asks for two messages but expects the wait to run out with one: neither the entry whose hook
  // failed nor the later one arrived.
  EXPECT_EQ(collector.Wait(2, absl::Milliseconds(200)).size(), 1u);
}

TEST(SeverityOf, ReadsTheLevel) {
  EXPECT_EQ(SeverityOf(R"({"time":"t","level":"ERROR","msg":"m"})"), Severity::kError);
  // A level with an offset keeps the severity of its name, so "WARN+2" is still a warning.
  EXPECT_EQ(SeverityOf(R"({"level":"WARN+2"})"), Severity::kWarning);
  EXPECT_EQ(SeverityOf(R"({"level":"DEBUG"})"), Severity::kDebug);
  EXPECT_EQ(SeverityOf(R"({"level":"INFO"})"), Severity::kInfo);
  // A line without a level is sent as info, not refused.
  EXPECT_EQ(SeverityOf(R"({"msg":"no level"})"), Severity::kInfo);
}

}  // namespace
}  // namespace ks::syslogfwd
