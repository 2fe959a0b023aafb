// Every secret form, sent down every route a text takes to the log file and
// the syslog collector: none of its secret bytes may come out.
#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "logging/handlers.h"
#include "logging/logging.h"
#include "logging/slog/json_handler.h"
#include "nlohmann/json.hpp"
#include "support/temp_dir.h"
#include "syslogfwd/collector.h"
#include "syslogfwd/forwarder.h"

namespace ks::logging {
namespace {

struct SecretForm {
  std::string text;                  // how the secret shows up in a log text
  std::vector<std::string> secrets;  // byte runs that must not come out
};

const std::vector<SecretForm>& Forms() {
  static const std::vector<SecretForm> forms = {
      // Connection addresses with a dotted host, which also read as e-mail addresses.
      {"dial postgres://app:Secr3tPg1@db.example.com/x failed", {"Secr3tPg1"}},
      {"mysql://root:Secr3tMy2@db-1.corp.example.org:3306/app", {"Secr3tMy2"}},
      {"sqlserver://sa:Secr3tMs3@sql.example.com?database=x", {"Secr3tMs3"}},
      {"redis://:Secr3tRd4@cache.example.com:6379/0", {"Secr3tRd4"}},
      {"jdbc:oracle:thin:scott/Secr3tOra5@db.example.com:1521/orcl", {"Secr3tOra5"}},
      {"bob:Secr3tDsn6@tcp(db.example.com:3306)/app", {"Secr3tDsn6"}},
      // Authorization headers.
      {"Authorization: Bearer Secr3tBearer7abc", {"Secr3tBearer7abc"}},
      {"Authorization: Token 9944b09199c62bcf9418ad846dd0e4bb",
       {"9944b09199c62bcf9418ad846dd0e4bb"}},
      {R"(Authorization: Digest username="bob", realm="r", nonce="n", uri="/", response="6629fae49393a05397450978507c4ef1")",
       {"6629fae49393a05397450978507c4ef1"}},
      {"Authorization: AWS4-HMAC-SHA256 "
       "Credential=AKIAIOSFODNN7EXAMPLE/20130524/us-east-1/s3/aws4_request, "
       "SignedHeaders=host;range, "
       "Signature=fe5f80f77d5fa3beca038a248ff027d0445342fe2855ddc963176630326f1024",
       {"fe5f80f77d5fa3beca038a248ff027d0445342fe2855ddc963176630326f1024",
        "AKIAIOSFODNN7EXAMPLE"}},
      // Signed addresses.
      {"GET "
       "https://acct.blob.core.windows.net/c/b?sv=2022-11-02&sig=c2VjcmV0U2lnVmFsdWU%3D&se=2030",
       {"c2VjcmV0U2lnVmFsdWU"}},
      {"GET https://b.s3.amazonaws.com/k?X-Amz-Signature=aa11bb22cc33dd44ee55ff66&X-Amz-Date=1",
       {"aa11bb22cc33dd44ee55ff66"}},
      // Well-known token shapes and key names.
      {"token "
       "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0.SflKxwRJSMeKKF2QT4fwpMeJf36POk6yJV_"
       "adQssw5c",
       {"eyJzdWIiOiIxMjM0NTY3ODkwIn0", "SflKxwRJSMeKKF2QT4fwpMeJf36POk6yJV_adQssw5c"}},
      {"post https://hooks.slack.com/services/T0AAAAAAA/B0BBBBBBB/SlackSecretPath0123456789",
       {"SlackSecretPath0123456789"}},
      {"bot xoxb-2222222222-SlackBotSecret99", {"SlackBotSecret99"}},
      {"charge with sk_live_StripeSecretKey123456", {"StripeSecretKey123456"}},
      {"key sk-abcdefghijkl0123secret here", {"abcdefghijkl0123secret"}},
      {"x AIzaSyA0123456789012345678901234567890 y", {"SyA0123456789012345678901234567890"}},
      {"DefaultEndpointsProtocol=https;AccountName=acct;AccountKey=QXp1cmVTZWNyZXRLZXk9PQ==;"
       "EndpointSuffix=x",
       {"QXp1cmVTZWNyZXRLZXk9PQ"}},
      {"Driver={ODBC Driver 18};Server=db;UID=sa;PWD={My;Pa55}word};", {"Pa55", "word}"}},
      {"PGPASSWORD=Secr3tPgpw psql -h db.example.com", {"Secr3tPgpw"}},
      {"cookie=Secr3tCookie; theme=dark", {"Secr3tCookie"}},
      {"GET /s/abcdefghijklmnop1234", {"abcdefghijklmnop1234"}},
      // Command lines.
      {"curl -u admin:Secr3tCurl https://api.example.com", {"Secr3tCurl"}},
      {"sshpass -p 'Secr3tSsh' ssh admin@host.example.com", {"Secr3tSsh"}},
      {"mysql -u root -pSecr3tMysql app", {"Secr3tMysql"}},
      {"sqlplus -s scott/Secr3tPlus", {"Secr3tPlus"}},
      {"run --password Secr3tFlag --verbose", {"Secr3tFlag"}},
      // Key blocks.
      {"-----BEGIN RSA PRIVATE KEY-----\nMIIEowIBAAKCAQEArsaSecretBody\n-----END RSA PRIVATE "
       "KEY-----",
       {"MIIEowIBAAKCAQEArsaSecretBody"}},
      {"-----BEGIN EC PRIVATE KEY-----\nMHcCAQEEIEcSecretBody\n-----END EC PRIVATE KEY-----",
       {"MHcCAQEEIEcSecretBody"}},
      {"-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1rZXktdjEsshSecretBody\n-----END OPENSSH "
       "PRIVATE KEY-----",
       {"b3BlbnNzaC1rZXktdjEsshSecretBody"}},
  };
  return forms;
}

class MemoryWriter : public slog::Writer {
 public:
  std::error_code Write(std::string_view line) override {
    std::lock_guard<std::mutex> lock(mu_);
    text_.append(line);
    return {};
  }
  std::string Take() {
    std::lock_guard<std::mutex> lock(mu_);
    return std::exchange(text_, {});
  }

 private:
  std::mutex mu_;
  std::string text_;
};

void ExpectNoSecret(const std::string& out, const SecretForm& form, std::string_view route) {
  for (const std::string& secret : form.secrets) {
    EXPECT_EQ(out.find(secret), std::string::npos) << route << " let " << secret << " through:\n"
                                                   << out;
  }
}

// Each route a text takes through the masking chain, one at a time, so a
// failure names the route.
TEST(SecretForms, NoneComesThroughAnyRouteOfTheChain) {
  auto writer = std::make_shared<MemoryWriter>();
  const slog::Logger log(
      MaskingChain(std::make_shared<slog::JsonHandler>(writer, slog::Level::kInfo)));
  const std::vector<std::pair<std::string_view, std::function<void(const std::string&)>>> routes = {
      {"message", [&](const std::string& t) { log.Info(t); }},
      {"text field", [&](const std::string& t) { log.Info("x", {slog::String("detail", t)}); }},
      {"error field", [&](const std::string& t) { log.Info("x", {slog::Err("error", t)}); }},
      {"free text field",
       [&](const std::string& t) { log.Info("x", {slog::String("question", t)}); }},
      {"bound field", [&](const std::string& t) { log.With({slog::String("conn", t)}).Info("x"); }},
      {"grouped field",
       [&](const std::string& t) { log.WithGroup("req").Info("x", {slog::String("q", t)}); }},
      {"structured value",
       [&](const std::string& t) {
         log.Info("x", {slog::Any("cfg", {{"note", t}, {"mail", "jo@ex.org"}})});
       }},
      {"audit forwarding",
       [&](const std::string& t) {
         const nlohmann::json entry =
             scrubRecord({{"actor", "ann"}, {"action", "source.test"}, {"detail", {{"error", t}}}});
         writer->Write(entry.dump());
       }},
  };
  for (const SecretForm& form : Forms()) {
    for (const auto& [route, send] : routes) {
      send(form.text);
      ExpectNoSecret(writer->Take(), form, route);
    }
  }
}

// The real set-up: the file, and the collector fed by the forwarding logger
// and by audit entries.
TEST(SecretForms, NoneReachesTheFileOrTheCollector) {
  testing::TempDir tmp;
  syslogfwd::testing::Collector collector(syslogfwd::testing::Collector::Mode::kTcp);
  Log log = SetupTo(tmp.path().string(), slog::Level::kInfo, /*console=*/false, "k");
  Forwarding fwd = Forward(
      log.logger,
      syslogfwd::Config{.Addr = collector.addr(), .Transport = "tcp", .Level = "info", .App = "k"});
  ASSERT_TRUE(fwd.error.empty()) << fwd.error;
  for (const SecretForm& form : Forms()) {
    fwd.logger.Error(form.text, {slog::String("detail", form.text)});
    syslogfwd::Event(
        syslogfwd::Severity::kNotice, "audit",
        {{"actor", "ann"}, {"action", "source.test"}, {"detail", {{"note", form.text}}}});
  }
  // Two per form, plus the "connected" line, which stays in the file.
  const std::vector<std::string> sent = collector.Wait(2 * Forms().size());
  EXPECT_GE(sent.size(), 2 * Forms().size());
  EXPECT_FALSE(fwd.close.Close());
  log.close.Close();
  std::ifstream in(tmp / "k.jsonl");
  std::stringstream file;
  file << in.rdbuf();
  std::string all_sent;
  for (const std::string& message : sent) all_sent += message + "\n";
  for (const SecretForm& form : Forms()) {
    ExpectNoSecret(file.str(), form, "log file");
    ExpectNoSecret(all_sent, form, "collector");
  }
}

}  // namespace
}  // namespace ks::logging
