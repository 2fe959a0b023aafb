#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "logging/handlers.h"
#include "logging/logging.h"
#include "logging/slog/json_handler.h"
#include "support/temp_dir.h"

namespace ks::logging {
namespace {

class MemoryWriter : public slog::Writer {
 public:
  std::error_code Write(std::string_view line) override {
    std::lock_guard<std::mutex> lock(mu);
    lines.emplace_back(line);
    return {};
  }
  std::mutex mu;
  std::vector<std::string> lines;
};

std::string Dots(int n) {
  std::string out;
  for (int k = 0; k < n; ++k) out += "\u2022";
  return out;
}

struct Fixture {
  std::shared_ptr<MemoryWriter> w = std::make_shared<MemoryWriter>();
  slog::Logger log{MaskingChain(std::make_shared<slog::JsonHandler>(w, slog::Level::kInfo))};
  nlohmann::json Line(size_t idx) { return nlohmann::json::parse(w->lines.at(idx)); }
};

TEST(Chain, MasksAndRedactsMessageAndAttributes) {
  Fixture f;
  f.log.Info("login by jo@ex.org with password=hunter2",
             {slog::String("user", "jo@ex.org"), slog::String("email", "jo@ex.org"),
              slog::String("question", "orders of customer 10023456"),
              slog::String("client_secret", "abc"), slog::Int("max_tokens", 256),
              slog::Bool("password_set", true), slog::Err("error", "dial jo@ex.org: password=x"),
              slog::Any("cfg", {{"token", "t0k"}, {"n", 1}}), slog::Any("plain", {{"rows", 3}}),
              slog::Group("g", {slog::String("phone", "9876543210")})});
  const nlohmann::json j = f.Line(0);
  EXPECT_EQ(j["msg"], "login by j" + Dots(7) + "g with password=[REDACTED]");
  EXPECT_EQ(j["user"], "jo@ex.org");
  EXPECT_EQ(j["email"], "j" + Dots(7) + "g");
  EXPECT_EQ(j["question"], "orders of customer \u2022\u2022\u2022");
  EXPECT_EQ(j["client_secret"], "[REDACTED]");
  EXPECT_EQ(j["max_tokens"], 256);
  EXPECT_EQ(j["password_set"], true);
  EXPECT_EQ(j["error"], "dial j" + Dots(7) + "g: password=[REDACTED]");
  EXPECT_EQ(j["cfg"], (nlohmann::json{{"token", "[REDACTED]"}, {"n", 1}}));
  EXPECT_EQ(j["plain"], (nlohmann::json{{"rows", 3}}));
  EXPECT_EQ(j["g"]["phone"], "9" + Dots(8) + "0");
}

TEST(Chain, AttributesAttachedToTheLoggerAreMaskedToo) {
  Fixture f;
  f.log.With({slog::String("component", "auth"), slog::String("token", "abc")})
      .WithGroup("req")
      .Info("done", {slog::String("email", "jo@ex.org")});
  const nlohmann::json j = f.Line(0);
  EXPECT_EQ(j["component"], "auth");
  EXPECT_EQ(j["token"], "[REDACTED]");
  EXPECT_EQ(j["req"]["email"], "j" + Dots(7) + "g");
}

// A structured value that also holds a personal value is written as masked
// text; the secrets its structure names must not come through that way.
TEST(Chain, SecretsInStructuredValuesStayRedactedWhenMaskingFlattensThem) {
  Fixture f;
  f.log.Info("cfg",
             {slog::Any("a", {{"password", {{"value", "hunter2"}}}, {"mail", "jo@ex.org"}}),
              slog::Any("b", {{"tokens", {"s3cr3t-one", "s3cr3t-two"}}, {"mail", "jo@ex.org"}}),
              slog::Any("c", {{"session", {{"cookie", "c00kie-value"}}}, {"mail", "jo@ex.org"}})});
  const std::string& line = f.w->lines.at(0);
  for (const char* secret : {"hunter2", "s3cr3t-one", "s3cr3t-two", "c00kie-value"}) {
    EXPECT_EQ(line.find(secret), std::string::npos) << secret << " in " << line;
  }
  EXPECT_EQ(line.find("jo@ex.org"), std::string::npos) << line;
}

// A group named for a secret hides what it holds, as a structured value
// under the same name does; numbers, booleans, durations and times stay.
TEST(Chain, GroupsNamedForASecretAreRedacted) {
  Fixture f;
  f.log.Info("login",
             {slog::Group("credentials", {slog::String("value", "hunter2"), slog::Int("n", 3)}),
              slog::Group("req", {slog::String("path", "/x")})});
  f.log.WithGroup("password").Info("set", {slog::String("new", "hunter3"), slog::Bool("ok", true)});
  f.log.WithGroup("api_key").With({slog::String("value", "hunter4")}).Info("k");
  const nlohmann::json a = f.Line(0);
  EXPECT_EQ(a["credentials"]["value"], "[REDACTED]");
  EXPECT_EQ(a["credentials"]["n"], 3);
  EXPECT_EQ(a["req"]["path"], "/x");
  const nlohmann::json b = f.Line(1);
  EXPECT_EQ(b["password"]["new"], "[REDACTED]");
  EXPECT_EQ(b["password"]["ok"], true);
  EXPECT_EQ(f.Line(2)["api_key"]["value"], "[REDACTED]");
}

// Secrets are redacted before personal values are masked: an address whose
// password and host read as an e-mail address keeps its host and loses the
// whole password, not all but its first letter.
TEST(Chain, RedactsBeforeMasking) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"dial postgres://app:Secr3t@db.example.com/x",
       "dial postgres://app:[REDACTED]@db.example.com/x"},
      {"redis://:pw55@cache.example.com:6379", "redis://:[REDACTED]@cache.example.com:6379"},
      {"mysql://root:Pa55@db-1.corp.example.org/app",
       "mysql://root:[REDACTED]@db-1.corp.example.org/app"},
      {"mongodb+srv://svc:S3cr3t@cluster0.ab1cd.mongodb.net/db?retryWrites=true",
       "mongodb+srv://svc:[REDACTED]@cluster0.ab1cd.mongodb.net/db?retryWrites=true"},
      {"amqp://guest:gu3st@rabbit.example.com:5672/vhost",
       "amqp://guest:[REDACTED]@rabbit.example.com:5672/vhost"},
      {"https://deploy:t0ken@git.example.com/repo.git",
       "https://deploy:[REDACTED]@git.example.com/repo.git"},
      {"sqlserver://sa:p%40ss@sql.example.com:1433",
       "sqlserver://sa:[REDACTED]@sql.example.com:1433"},
      {"postgresql://app:p@ss@db.example.com:5432/x",
       "postgresql://app:[REDACTED]@db.example.com:5432/x"},
  };
  for (const auto& [text, want] : cases) {
    Fixture f;
    f.log.With({slog::String("bound", text)})
        .Info(text, {slog::String("detail", text), slog::Err("error", text)});
    const nlohmann::json j = f.Line(0);
    for (const char* field : {"msg", "bound", "detail", "error"})
      EXPECT_EQ(j[field], want) << field << ": " << text;
  }
}

TEST(MaskAttr, ByKindOfValue) {
  using slog::Value;
  EXPECT_EQ(MaskAttr({"b", Value::FromBytes("jo@ex.org")}).value.string(), "j" + Dots(7) + "g");
  EXPECT_EQ(MaskAttr({"b", Value::FromBytes("plain")}).value.kind(), Value::Kind::kBytes);
  EXPECT_EQ(MaskAttr({"user", Value::Describe("jo@ex.org")}).value.kind(), Value::Kind::kDescribed);
  EXPECT_EQ(MaskAttr({"user", Value::Error("jo@ex.org")}).value.string(), "j" + Dots(7) + "g");
  EXPECT_EQ(
      MaskAttr({"l", Value::FromLazy([] { return Value::String("9876543210"); })}).value.string(),
      "9" + Dots(8) + "0");
  EXPECT_EQ(MaskAttr({"n", Value::Int64(9876543210)}).value.int64(), 9876543210);
  EXPECT_EQ(MaskAttr(slog::Any("j", {{"mail", "jo@ex.org"}})).value.string(),
            "{\"mail\":\"j" + Dots(7) + "g\"}");
}

TEST(RedactAttr, ByKindOfValue) {
  using slog::Value;
  EXPECT_EQ(RedactAttr({"b", Value::FromBytes("token=abc")}).value.string(), "token=[REDACTED]");
  EXPECT_EQ(RedactAttr({"d", Value::Describe("plain")}).value.kind(), Value::Kind::kString);
  EXPECT_EQ(RedactAttr({"e", Value::Error("pwd=x")}).value.string(), "pwd=[REDACTED]");
  EXPECT_EQ(RedactAttr({"api_key", Value::Duration(absl::Seconds(1))}).value.duration(),
            absl::Seconds(1));
  EXPECT_EQ(RedactAttr({"api_key", Value::FromBytes("x")}).value.string(), "[REDACTED]");
  const slog::Attr group =
      RedactAttr(slog::Group("g", {slog::String("secret", "s"), slog::Int("n", 1)}));
  EXPECT_EQ(group.value.group()[0].value.string(), "[REDACTED]");
  EXPECT_EQ(group.value.group()[1].value.int64(), 1);
  // Large integers inside structured values keep every digit.
  EXPECT_EQ(
      RedactAttr(slog::Any("j", {{"token", "t"}, {"id", 9007199254740993}})).value.json()["id"],
      9007199254740993);
}

TEST(SetupTo, WritesMaskedLinesToTheFile) {
  testing::TempDir tmp;
  const std::string dir = (tmp / "a" / "logs").string();
  Log log = SetupTo(dir, slog::Level::kInfo, /*console=*/false, "kestrane");
  log.logger.Info(
      "payment from jo@example.com iban GB82 WEST 1234 5698 7654 32 card 4111 1111 1111 1111 "
      "password=hunter2");
  log.logger.Debug("never written");
  EXPECT_FALSE(log.close.Close());
  std::ifstream in(dir + "/kestrane.jsonl");
  std::string line;
  std::vector<std::string> lines;
  while (std::getline(in, line)) lines.push_back(line);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(lines[0])["msg"], "payment from j" + Dots(12) + "m iban G" +
                                                        Dots(25) + "2 card 4" + Dots(17) +
                                                        "1 password=[REDACTED]");
  EXPECT_EQ(std::filesystem::status(dir).permissions() & std::filesystem::perms::all,
            std::filesystem::perms(0750));
  EXPECT_EQ(
      std::filesystem::status(dir + "/kestrane.jsonl").permissions() & std::filesystem::perms::all,
      std::filesystem::perms(0640));
}

TEST(SetupTo, BrokenStandardOutputNeverStopsTheFile) {
  testing::TempDir tmp;
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);  // nobody will ever read: writes fail with EPIPE
  std::fflush(stdout);
  const int saved = ::dup(STDOUT_FILENO);
  ::dup2(fds[1], STDOUT_FILENO);
  ::close(fds[1]);
  {
    Log log = SetupTo(tmp.path().string(), slog::Level::kInfo, /*console=*/true, "k");
    for (int n = 0; n < 2000; ++n) log.logger.Info("line", {slog::Int("n", n)});
    log.close.Close();
  }
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  std::ifstream in(tmp / "k.jsonl");
  int lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  EXPECT_EQ(lines, 2000);
}

// A process started without standard output: the log file must not take
// over its descriptor, or the console copy would write every line into the
// file a second time (and, after a rotation, into whatever file came next).
TEST(SetupTo, ClosedStandardOutputNeverDoublesTheFile) {
  testing::TempDir tmp;
  std::fflush(stdout);
  const int saved = ::dup(STDOUT_FILENO);
  ::close(STDOUT_FILENO);
  {
    Log log = SetupTo(tmp.path().string(), slog::Level::kInfo, /*console=*/true, "k");
    // Some other file opened later takes the free descriptor.
    const int other = ::open((tmp / "other").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    EXPECT_EQ(other, STDOUT_FILENO);
    for (int n = 0; n < 3; ++n) log.logger.Info("line", {slog::Int("n", n)});
    log.close.Close();
    ::close(other);
  }
  EXPECT_EQ(std::filesystem::file_size(tmp / "other"), 0u);
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  std::ifstream in(tmp / "k.jsonl");
  int lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  EXPECT_EQ(lines, 3);
}

TEST(SetupTo, FailsWhenTheFolderCannotBeMade) {
  testing::TempDir tmp;
  std::ofstream(tmp / "file") << "x";
  EXPECT_THROW(SetupTo((tmp / "file" / "logs").string(), slog::Level::kInfo, false, "k"),
               std::system_error);
}

TEST(SyslogApp, LowerCaseAndManagerSuffix) {
  EXPECT_EQ(SyslogApp("Kestrane", false), "kestrane");
  EXPECT_EQ(SyslogApp("Kestrane", true), "kestrane-manager");
}

TEST(ScrubRecord, KeepsStructureAndIdentityMasksTheRest) {
  nlohmann::json entry = {{"actor", "jo@ex.org"},
                          {"action", "user.create +44 20 7946 0958"},
                          {"at", "2026-01-01T00:00:00Z"},
                          {"detail", "call +44 20 7946 0958"},
                          {"question", "orders of customer 10023456"},
                          {"password", "x"},
                          {"list", {"jo@ex.org"}},
                          {"n", 5}};
  const nlohmann::json out = ScrubRecord(entry);
  EXPECT_EQ(out["actor"], "jo@ex.org");
  EXPECT_EQ(out["action"], "user.create +44 20 7946 0958");
  EXPECT_EQ(out["at"], "2026-01-01T00:00:00Z");
  EXPECT_EQ(out["detail"], "call +" + Dots(14) + "8");
  EXPECT_EQ(out["question"], "orders of customer \u2022\u2022\u2022");
  EXPECT_EQ(out["password"], "[REDACTED]");
  EXPECT_EQ(out["list"][0], "j" + Dots(7) + "g");
  EXPECT_EQ(out["n"], 5);
  EXPECT_EQ(ScrubRecord("jo@ex.org"), "j" + Dots(7) + "g");
}

}  // namespace
}  // namespace ks::logging
