// The SQL Server connector on its client library against a scripted TDS server on loopback:
// signing in, typed rows, the row cap, numbered server errors, a statement stopped at its
// deadline, servers that are closed or silent, and settings refused before connecting.
#include <absl/strings/match.h>
#include <absl/strings/str_cat.h>
#include <absl/time/clock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <utility>

#include "base/errors.h"
#include "live/connectors/errors.h"
#include "live/connectors/mssql.h"
#include "support/tds_responder/tds_responder.h"

namespace ks::live::connectors {
namespace {

using ks::testing::TdsAnswer;
using ks::testing::TdsColumn;
using ks::testing::TdsResponder;
using ks::testing::TdsType;

constexpr char kSelectPlan[] =
    "<?xml version=\"1.0\" encoding=\"utf-16\"?><ShowPlanXML "
    "xmlns=\"http://schemas.microsoft.com/sqlserver/2004/07/showplan\"><BatchSequence><Batch>"
    "<Statements><StmtSimple StatementType=\"SELECT\" StatementSubTreeCost=\"0.25\"/>"
    "</Statements></Batch></BatchSequence></ShowPlanXML>";

// Well past each deadline these tests set (2 seconds), even on a loaded machine, and well before
// the longer time-outs that would end the call were the deadline not kept.
constexpr absl::Duration kWellBeforeAnyFallback = absl::Seconds(25);

Config ConfigFor(unsigned short port, Limits limits = {}) {
  return Config{.engine = "mssql",
                .host = "127.0.0.1",
                .port = port,
                .database = "Sales",
                .user = "reader",
                .password = "secret",
                .limits = limits};
}

std::string FailureOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "no failure";
}

class MssqlDriverTest : public ::testing::Test {
 protected:
  MssqlDriverTest() {
    server_.Plans({kSelectPlan});
    server_.Answer("@@TRANCOUNT", {.columns = {{"", TdsType::kBigInt}}, .rows = {{int64_t{1}}}});
  }
  TdsResponder server_;
};

TEST_F(MssqlDriverTest, SqlLoginReadsTypedRows) {
  server_.Answer(
      "FROM t",
      {.columns = {{"id", TdsType::kBigInt}, {"name", TdsType::kText}, {"score", TdsType::kFloat}},
       .rows = {{int64_t{7}, std::string("Zoë"), 1.5},
                {std::monostate{}, std::monostate{}, std::monostate{}}}});
  auto connector = OpenMssql(ConfigFor(server_.port()));
  const Result result = connector->Query(Context(), "SELECT id, name, score FROM t", false);
  ASSERT_EQ(result.columns.size(), 3u);
  EXPECT_EQ(result.columns[1].name, "name");
  ASSERT_EQ(result.rows.size(), 2u);
  EXPECT_EQ(result.rows[0][0], Value(int64_t{7}));
  EXPECT_EQ(result.rows[0][1], Value(std::string("Zoë")));
  EXPECT_EQ(result.rows[0][2], Value(1.5));
  EXPECT_EQ(result.rows[1][0], Value(std::monostate{}));
  EXPECT_EQ(result.rows[1][1], Value(std::monostate{}));
  EXPECT_EQ(server_.attentions(), 0) << "results read to their end need no cancel";

  const auto logins = server_.logins();
  ASSERT_FALSE(logins.empty());
  EXPECT_EQ(logins[0].user, "reader");
  EXPECT_EQ(logins[0].password, "secret");
  EXPECT_EQ(logins[0].database, "Sales");
  EXPECT_EQ(logins[0].app, "kestrane");
  EXPECT_TRUE(logins[0].read_only_intent);
  const auto batches = server_.batches();
  EXPECT_TRUE(std::find(batches.begin(), batches.end(), "SET TEXTSIZE 2147483647") !=
              batches.end());
}

TEST_F(MssqlDriverTest, ServerCapsRowsAndTheResultIsTruncated) {
  TdsAnswer many{.columns = {{"id", TdsType::kBigInt}}};
  for (int64_t i = 0; i < 6000; ++i) many.rows.push_back({i});
  server_.Answer("FROM big", many);
  const Result result =
      OpenMssql(ConfigFor(server_.port()))->Query(Context(), "SELECT id FROM big", false);
  EXPECT_EQ(result.rows.size(), 5000u);
  EXPECT_TRUE(result.truncated);
}

TEST_F(MssqlDriverTest, PermissionDenialIsAPermissionError) {
  server_.Answer("FROM secret",
                 {.error_number = 229,
                  .error_text = "The SELECT permission was denied on the object 'secret'."});
  auto connector = OpenMssql(ConfigFor(server_.port()));
  try {
    connector->Query(Context(), "SELECT * FROM secret", false);
    ADD_FAILURE();
  } catch (const PermissionError& e) {
    EXPECT_TRUE(absl::StrContains(e.what(), "The SELECT permission was denied")) << e.what();
    EXPECT_TRUE(Is<MssqlServerError>(e));
  }
  // The connection stays usable for the next query.
  server_.Answer("FROM t", {.columns = {{"id", TdsType::kBigInt}}, .rows = {{int64_t{1}}}});
  EXPECT_EQ(connector->Query(Context(), "SELECT id FROM t", false).rows.size(), 1u);
}

TEST_F(MssqlDriverTest, EndlessBatchIsCancelledAtItsDeadline) {
  server_.Answer("FROM slow", {.endless = true});
  server_.Answer("FROM t", {.columns = {{"id", TdsType::kBigInt}}, .rows = {{int64_t{1}}}});
  const absl::Duration deadline = absl::Seconds(2);
  auto connector = OpenMssql(ConfigFor(server_.port(), {.query_timeout = deadline}));
  const absl::Time start = absl::Now();
  EXPECT_THROW(connector->Query(Context(), "SELECT * FROM slow", false), TimeoutError);
  const absl::Duration took = absl::Now() - start;
  EXPECT_GE(took, deadline) << "stopped before its deadline";
  EXPECT_LT(took, kWellBeforeAnyFallback) << "stopped by something else than its deadline";
  EXPECT_GE(server_.attentions(), 1);
  // The source goes on answering after the cancel.
  EXPECT_EQ(connector->Query(Context(), "SELECT id FROM t", false).rows.size(), 1u);
}

TEST_F(MssqlDriverTest, WrongPasswordFailsWithTheServersMessage) {
  Config cfg = ConfigFor(server_.port());
  cfg.password = "not-the-one";
  const std::string failure = FailureOf([&] { OpenMssql(cfg)->Ping(Context()); });
  EXPECT_TRUE(absl::StrContains(failure, "Login failed for user 'reader'")) << failure;
  EXPECT_FALSE(absl::StrContains(failure, "not-the-one")) << failure;
}

// A loopback port and the socket holding it: listening without ever answering, or (closed)
// bound and released so that nothing listens there.
struct LoopbackPort {
  explicit LoopbackPort(bool listening) : fd(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        (listening && ::listen(fd, 4) != 0) ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      throw std::runtime_error("no loopback port for the test");
    }
    port = ntohs(address.sin_port);
    if (!listening) ::close(std::exchange(fd, -1));
  }
  ~LoopbackPort() {
    if (fd >= 0) ::close(fd);
  }
  LoopbackPort(const LoopbackPort&) = delete;
  LoopbackPort& operator=(const LoopbackPort&) = delete;
  int fd;
  unsigned short port = 0;
};

TEST(MssqlDriverReachTest, ClosedPortAndSilentListenerFailWithinTheDialTimeout) {
  const Limits quick{.connect_timeout = absl::Seconds(2)};
  for (const bool listening : {false, true}) {
    SCOPED_TRACE(listening ? "a listener that never answers" : "a closed port");
    const LoopbackPort target(listening);
    const absl::Time start = absl::Now();
    const std::string failure =
        FailureOf([&] { OpenMssql(ConfigFor(target.port, quick))->Ping(Context()); });
    const absl::Duration took = absl::Now() - start;
    const std::string at =
        absl::StrCat("could not sign in to SQL Server at 127.0.0.1:", target.port);
    EXPECT_TRUE(absl::StrContains(failure, at)) << failure;
    // The connection time-out (62 seconds here) and db-lib's own login time-out are far longer.
    EXPECT_LT(took, kWellBeforeAnyFallback) << failure;
  }
}

TEST(MssqlDriverReachTest, RefusedBeforeConnecting) {
  TdsResponder server;
  const struct {
    std::map<std::string, std::string> params;
    std::string says;
  } cases[] = {
      {{{"encrypt", "strict"}}, "encryption \"strict\" (TDS 8) cannot be used"},
      {{{"Failover Partner", "other"}}, "driver parameter \"Failover Partner\" is not one"},
  };
  for (const auto& c : cases) {
    Config cfg = ConfigFor(server.port());
    cfg.params = c.params;
    try {
      OpenMssql(cfg)->Ping(Context());
      ADD_FAILURE() << c.says;
    } catch (const InvalidArgument& e) {
      EXPECT_TRUE(absl::StrContains(e.what(), c.says)) << e.what();
    }
  }
  EXPECT_EQ(server.connections(), 0);
}

}  // namespace
}  // namespace ks::live::connectors
