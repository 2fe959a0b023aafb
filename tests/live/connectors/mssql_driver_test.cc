// The SQL Server connector on its client library against a scripted TDS server on loopback:
// signing in, typed rows, the row cap, numbered server errors, a statement stopped at its
// deadline, and servers that are closed or silent.
#include <absl/strings/match.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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
  auto connector = OpenMssql(ConfigFor(server_.port(), {.query_timeout = absl::Seconds(2)}));
  EXPECT_THROW(connector->Query(Context(), "SELECT * FROM slow", false), TimeoutError);
  EXPECT_GE(server_.attentions(), 1);
}

TEST_F(MssqlDriverTest, WrongPasswordFailsWithTheServersMessage) {
  Config cfg = ConfigFor(server_.port());
  cfg.password = "not-the-one";
  const std::string failure = FailureOf([&] { OpenMssql(cfg)->Ping(Context()); });
  EXPECT_TRUE(absl::StrContains(failure, "Login failed for user 'reader'")) << failure;
  EXPECT_FALSE(absl::StrContains(failure, "not-the-one")) << failure;
}

TEST(MssqlDriverReachTest, ClosedPortAndSilentListenerFail) {
  // A port nothing listens on: bound, then closed.
  const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size), 0);
  const unsigned short closed = ntohs(address.sin_port);
  ::close(probe);
  const Limits quick{.connect_timeout = absl::Seconds(2)};
  const std::string refused =
      FailureOf([&] { OpenMssql(ConfigFor(closed, quick))->Ping(Context()); });
  EXPECT_TRUE(absl::StrContains(refused, "could not sign in to SQL Server at 127.0.0.1:"))
      << refused;

  // A listener that accepts into its backlog and never answers.
  const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
  address.sin_port = 0;
  ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(silent, 4), 0);
  ASSERT_EQ(::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &size), 0);
  const std::string unanswered =
      FailureOf([&] { OpenMssql(ConfigFor(ntohs(address.sin_port), quick))->Ping(Context()); });
  EXPECT_TRUE(absl::StrContains(unanswered, "could not sign in to SQL Server")) << unanswered;
  ::close(silent);
}

TEST(MssqlDriverReachTest, RefusedBeforeConnecting) {
  TdsResponder server;
  for (const auto& params : std::vector<std::map<std::string, std::string>>{
           {{"encrypt", "strict"}}, {{"Failover Partner", "other"}}}) {
    Config cfg = ConfigFor(server.port());
    cfg.params = params;
    EXPECT_THROW(OpenMssql(cfg), InvalidArgument) << params.begin()->first;
  }
  EXPECT_TRUE(server.logins().empty());
}

}  // namespace
}  // namespace ks::live::connectors
