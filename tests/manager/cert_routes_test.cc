// The certificates routes of a running Manager: the page, requests, refused changes that leave
// everything as it was, and changes that are stored and applied (after which the Manager
// restarts).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/files.h"
#include "certs/describe.h"
#include "certs/generate.h"
#include "manager/cert_fixture.h"
#include "manager/cert_store.h"
#include "manager/console_start.h"
#include "manager/form_body.h"
#include "settings/settings.h"
#include "support/error_text.h"
#include "support/temp_dir.h"

namespace ks::manager {
namespace {

namespace fs = std::filesystem;
using testing::ConsoleClient;
using testing::ConsoleReply;
using testing::FormBody;
using testing::FormField;
using testing::RunningManager;

// Drives the certificate routes of a live Manager through a signed-in HTTP client and compares the
// replies with what is on disk: the settings file, the store under data/tls and the folders of
// waiting requests. The fixture gives each test its own temporary folder, Manager and client, so
// nothing stored by one test is seen by another. Requests that change nothing can follow one
// another freely. A change that is applied ends the Manager's run, so the tests that make one send
// no further request after waiting for that end.
constexpr std::string_view kBase = "/manager/api/certificates";

std::string Path(std::string_view tail) { return std::string(kBase) + std::string(tail); }

class CertRoutes : public ::testing::Test {
 protected:
  CertRoutes()
      : run_(testing::ConsoleOptions(dir_.path())),
        url_(run_.Url()),  // the record exists once the Manager listens
        client_(testing::SignedInClient(url_, run_.manager(), "Tall-Harbour-Lamp-42")) {}

  // FormBody frames the parts with the boundary that kFormType announces, so the two have to be
  // used together.
  ConsoleReply Upload(std::string_view route, const std::vector<FormField>& fields) {
    return client_.Send("POST", Path(route), FormBody(fields), "1", testing::kFormType);
  }
  std::string StoreDir() const { return (dir_ / "data" / "tls").string(); }
  // A missing store and an empty one both count as nothing stored, so a refused change may have
  // created the folder as long as no entry is left in it.
  bool NothingStored() const { return !fs::exists(StoreDir()) || fs::is_empty(StoreDir()); }
  std::string SettingsText() const { return ReadFile((dir_ / "kestrane.env").string()); }
  // Reads the history from the certificates page, so it needs a Manager that still answers: call
  // it before RestartedForChange, not after.
  std::vector<std::string> HistoryActions() {
    std::vector<std::string> actions;
    const nlohmann::json page = client_.Get(kBase).Json();
    EXPECT_TRUE(page["history"].is_array()) << page.dump();
    for (const auto& row : page["history"]) {
      actions.push_back(row["action"]);
    }
    return actions;
  }
  // Whether the Manager ended its run to restart for the change.
  bool RestartedForChange() {
    // Blocks until the Manager's run is over, so it belongs after an accepted change. The error is
    // read only once the run has ended.
    run_.Join();
    // The null check has to come first, because rethrowing a null exception pointer is undefined.
    // Rethrowing inside ErrorOf lets the exception be matched by its type, ErrRestart.
    return run_.error() != nullptr && ks::testing::ErrorOf<ErrRestart>([&] {
                                        std::rethrow_exception(run_.error());
                                      }) != "no error";
  }

  // Members are built in this order and destroyed in reverse. The Manager's options need the
  // folder, the client needs the URL and the Manager, and the folder must outlive the Manager that
  // works in it.
  ks::testing::TempDir dir_;
  RunningManager run_;
  std::string url_;
  ConsoleClient client_;
};

TEST_F(CertRoutes, PageWithoutCertificate) {
  const ConsoleReply r = client_.Get(kBase);
  ASSERT_EQ(r.status, 200) << r.body();
  const nlohmann::json page = r.Json();
  EXPECT_EQ(page["app_https"], false);
  EXPECT_EQ(page["manager_https"], false);
  // Absent certificates are written as null and absent requests as an empty array, while "locked"
  // is left out altogether. A reader of the page has to tell these three forms apart.
  EXPECT_TRUE(page["current"].is_null());
  EXPECT_TRUE(page["previous"].is_null());
  EXPECT_EQ(page["pending"], nlohmann::json::array());
  EXPECT_FALSE(page.contains("locked"));
  EXPECT_EQ(page["names"], nlohmann::json::array({"127.0.0.1"}));
  EXPECT_EQ(page["folder"], StoreDir());
  EXPECT_EQ(page["key_kinds"], nlohmann::json::array({"ecdsa-p256", "ecdsa-p384", "rsa-2048",
                                                      "rsa-3072", "rsa-4096"}));
  EXPECT_EQ(page["warn_days"], 30);
  EXPECT_TRUE(page["history"].is_array());
}

TEST_F(CertRoutes, RequestsAreMadeDownloadedAndDeleted) {
  ConsoleReply r = client_.Post(
      Path("/csr"), {{"names", "host, 10.0.0.5"}, {"subject", {{"organisation", "Example Ltd"}}}});
  ASSERT_EQ(r.status, 201) << r.body();
  const nlohmann::json pending = r.Json()["pending"];
  const std::string id = pending["id"];
  // The names arrive as one text and come back as a list, split at the comma and with the space
  // after it dropped.
  EXPECT_EQ(pending["names"], nlohmann::json::array({"host", "10.0.0.5"}));
  // The request named no key type, so this pins the default.
  EXPECT_EQ(pending["key_type"], "ecdsa-p256");
  EXPECT_EQ(pending["by"], "manager");
  EXPECT_NE(pending["subject"].get<std::string>().find("O=Example Ltd"), std::string::npos);
  EXPECT_TRUE(r.Json()["csr"].get<std::string>().starts_with("-----BEGIN CERTIFICATE REQUEST"));

  r = client_.Get(Path("/csr/" + id));
  ASSERT_EQ(r.status, 200);
  EXPECT_EQ(r.Header("Content-Type"), "application/pkcs10; charset=utf-8");
  // The closing quote is part of the text searched for, so the id and extension must end the file
  // name.
  EXPECT_NE(r.Header("Content-Disposition").find("-" + id + ".csr\""), std::string::npos);
  EXPECT_EQ(client_.Get(kBase).Json()["pending"][0]["id"], id);

  EXPECT_EQ(client_.Send("DELETE", Path("/csr/" + id)).status, 200);
  // A deleted request is gone for both methods: deleting it a second time is refused just like
  // reading it.
  for (const std::string method : {"GET", "DELETE"}) {
    r = client_.Send(method, Path("/csr/" + id));
    EXPECT_EQ(r.Code(), "KS3-5004") << method;
    EXPECT_EQ(r.Detail(), "no such request") << method;
  }
  // dsa-1024 is not among the key_kinds the page offers, so the request is refused although its
  // name is fine.
  r = client_.Post(Path("/csr"), {{"names", "host"}, {"key_type", "dsa-1024"}});
  EXPECT_EQ(r.Code(), "KS3-5002");
  const std::vector<std::string> actions = HistoryActions();
  // The download is recorded too, although it is a plain GET. The actions are searched for by
  // name, so their order and any other rows do not matter.
  for (const std::string action :
       {"certificate.csr", "certificate.csr_download", "certificate.csr_delete"}) {
    EXPECT_NE(std::find(actions.begin(), actions.end(), action), actions.end()) << action;
  }
}

TEST_F(CertRoutes, RefusedChangesLeaveEverythingAsItWas) {
  // The certificate itself is well formed and current, so the cases that send it are refused for
  // the framing or the missing key and not for its content.
  const certs::Bundle bundle = certs::SelfSigned({"intranet.example"}, 30, absl::Now());
  const std::string cert = certs::CertPem(bundle);
  const std::string settings_before = SettingsText();
  std::string unclosed = FormBody({{"cert", cert, true}});
  // The last boundary in the body is the closing one. Cutting there leaves a part with complete
  // headers and content but no end.
  unclosed.resize(unclosed.rfind("--" + std::string(testing::kFormBoundary)));
  struct Case {
    std::string name;
    std::function<ConsoleReply()> send;
    std::string code;
    std::string detail;  // empty: not compared
  };
  const std::vector<Case> cases = {
      {"a body of 5 MiB",
       [&] {
         // 5 << 20 is 5,242,880 bytes, more than the 4 MB a certificate form may have.
         return client_.Send("POST", Path("/install"), std::string(5 << 20, 'a'), "1",
                             testing::kFormType);
       },
       "KS3-5002", ""},
      {"a part without its closing boundary",
       [&] { return client_.Send("POST", Path("/install"), unclosed, "1", testing::kFormType); },
       "KS3-5002", ""},
      {"a cert field one byte too large",
       [&] {
         // 262145 is 256 * 1024 + 1. The content is no certificate either, so the expected detail
         // also shows that the size is judged before the content.
         return Upload("/install", {{"cert", std::string(262145, 'a'), true}});
       },
       "KS3-5013", "cert: the file is larger than 256 KB"},
      {"a certificate without its key",
       [&] {
         // No request is waiting in this test, so there is no stored key that could complete the
         // certificate.
         return Upload("/install", {{"cert", cert, true}, {"names", "intranet.example"}});
       },
       "KS3-5013", ""},
      {"going back unconfirmed",
       [&] {
         return client_.Post(Path("/rollback"), {{"confirm", false}});
       },
       "KS3-5002", "confirm: true is needed"},
      {"going back with nothing kept",
       [&] {
         // The same call as the case before, now confirmed, gets past that check and fails on the
         // next one: there is nothing to go back to.
         return client_.Post(Path("/rollback"), {{"confirm", true}});
       },
       "KS3-5004", "no previous certificate is kept: none was replaced here yet"},
      {"switching off unconfirmed",
       [&] { return client_.Post(Path("/remove"), nlohmann::json::object()); }, "KS3-5002",
       "confirm: true is needed: without HTTPS, passwords cross the network readable"},
      {"switching off what is not on",
       [&] {
         return client_.Post(Path("/remove"), {{"confirm", true}});
       },
       "KS3-5002", "HTTPS is not set in the settings file"},
      {"self-signed while a restore runs",
       [&] {
         // The test takes the busy mark itself, inside the process, to stand for a running
         // restore. The hold lasts until the lambda returns, which is after the whole reply has
         // been received.
         BusyHold hold(run_.manager().busy(), kBusyRestore);
         return client_.Post(Path("/self-signed"), {{"names", "intranet.example"}});
       },
       "KS3-5009", ""},
      {"self-signed for no usable name",
       [&] {
         return client_.Post(Path("/self-signed"), {{"names", "not a name!"}});
       },
       "KS3-5013", ""},
  };
  // The cases share one Manager and run in order. Store and settings are compared after each of
  // them, so a failure names the case that left something behind.
  for (const Case& c : cases) {
    const ConsoleReply r = c.send();
    EXPECT_EQ(r.Code(), c.code) << c.name << ": " << r.body();
    if (!c.detail.empty()) {
      EXPECT_EQ(r.Detail(), c.detail) << c.name;
    }
    EXPECT_TRUE(NothingStored()) << c.name;
    EXPECT_EQ(SettingsText(), settings_before) << c.name;
  }
  // Empty means that nothing holds the Manager busy: the hold of the restore case was given back
  // and no refused change kept one.
  EXPECT_EQ(run_.manager().busy().Now(), "");
  const std::vector<std::string> actions = HistoryActions();
  EXPECT_NE(std::find(actions.begin(), actions.end(), "certificate.refused"), actions.end());
}

TEST_F(CertRoutes, SelfSignedIsStoredAndApplied) {
  const ConsoleReply r =
      client_.Post(Path("/self-signed"), {{"names", "intranet.example, 127.0.0.1"}, {"days", 0}});
  ASSERT_EQ(r.status, 200) << r.body();
  const nlohmann::json run = r.Json()["run"];
  EXPECT_EQ(run["kind"], "self_signed");
  // The reply is sent while the restart is still ahead, so the client learns the new scheme and
  // files before the connection goes away.
  EXPECT_EQ(run["state"], "restarting");
  EXPECT_EQ(r.Json()["next"]["scheme"], "https");
  const std::string cert_file = run["to"]["cert"];
  EXPECT_TRUE(cert_file.starts_with(StoreDir() + "/"));
  // The inner ReadFile loads the text from disk, and certs::ReadFile parses that text into the
  // certificate's details.
  const certs::Info info = certs::ReadFile(ReadFile(cert_file), absl::Now());
  // Counting from not_before instead of from now gives the full lifetime, whatever the time of the
  // test run.
  EXPECT_EQ(certs::DaysLeft(info.not_after, info.not_before), 90);
  EXPECT_NE(SettingsText().find("KS_TLS_CERT=" + cert_file), std::string::npos);
  EXPECT_TRUE(RestartedForChange());
}

TEST_F(CertRoutes, SignedRequestInstallsWithItsWaitingKey) {
  ConsoleReply r = client_.Post(Path("/csr"), {{"names", "intranet.example"}});
  ASSERT_EQ(r.status, 201) << r.body();
  const std::string id = r.Json()["pending"]["id"];
  // The waiting key lies under data/manager/tls-pending, outside the store in data/tls. That is
  // why NothingStored still holds below while a request is open.
  const std::string key_file =
      (dir_ / "data" / "manager" / "tls-pending" / id / "key.pem").string();
  const certs::KeyPtr key = certs::ParsePrivateKey(ReadFile(key_file), "");
  const certs::CertPtr signed_cert =
      testing::SignedByTestCa(dir_.path(), key.get(), {"intranet.example"});
  certs::Bundle answer;
  // The bundle owns its leaf, so it gets a copy. The original stays with signed_cert, which is
  // needed again at the end to compare keys.
  answer.leaf = certs::CertPtr(X509_dup(signed_cert.get()));

  r = Upload("/check", {{"cert", certs::CertPem(answer), true}, {"names", "intranet.example"}});
  ASSERT_EQ(r.status, 200) << r.body();
  // The upload carries no key and no request id. The check finds the request through the
  // certificate's public key and names it in the reply.
  EXPECT_EQ(r.Json()["pending"], id);
  EXPECT_TRUE(NothingStored());

  r = Upload("/install", {{"cert", certs::CertPem(answer), true}, {"names", "intranet.example"}});
  ASSERT_EQ(r.status, 200) << r.body();
  EXPECT_EQ(r.Json()["run"]["kind"], "install");
  // Installing uses the request up: its whole folder goes, not just the key file.
  EXPECT_FALSE(fs::exists(fs::path(key_file).parent_path()));
  EXPECT_TRUE(RestartedForChange());
  // The key is read from the path the reply names, after the run has ended, and must still be the
  // one that belongs to the signed certificate.
  const std::string stored_key = ReadFile(r.Json()["run"]["to"]["key"].get<std::string>());
  EXPECT_TRUE(certs::SameKey(signed_cert.get(), certs::ParsePrivateKey(stored_key, "").get()));
}

// The field limit through curl's own form encoding.
TEST_F(CertRoutes, CurlUploadAtTheFieldLimit) {
  const certs::Bundle bundle = certs::SelfSigned({"intranet.example"}, 30, absl::Now());
  const testing::PairFiles pair = testing::WritePairFiles(dir_.path(), "pair", bundle);
  std::string cert = certs::CertPem(bundle);
  // Newlines after the PEM block bring the file to exactly 262144 bytes without changing the
  // certificate. The subtraction relies on the PEM being shorter than the limit.
  cert.append(262144 - cert.size(), '\n');
  WriteFileAtomic(pair.cert, cert);
  // One more newline makes 262145 bytes, so the two files differ only in which side of the limit
  // they are on.
  WriteFileAtomic(pair.cert + ".big", cert + "\n");
  auto curl = [&](const std::string& cert_file) {
    // Curl does not share the test client's session, so the cookie and the Manager's header are
    // passed by hand. The @ makes cert and key file parts, while names goes as a plain value.
    const std::string command =
        "curl -s -H 'X-KS-Manager: 1' -H 'Cookie: ks3_manager=" + client_.cookie + "' -F cert=@" +
        cert_file + " -F key=@" + pair.key + " -F names=intranet.example " + url_ + Path("/check");
    // If popen fails the pointer is null: the loop is skipped, pclose is not called and the output
    // stays empty.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    std::string out;
    char buffer[4096];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr) out += buffer;
    // With exceptions off, output that is not JSON gives a discarded value, which then fails the
    // check for a report.
    return nlohmann::json::parse(out, nullptr, false);
  };
  const nlohmann::json accepted = curl(pair.cert);
  EXPECT_TRUE(accepted.contains("report")) << accepted.dump();
  const nlohmann::json refused = curl(pair.cert + ".big");
  EXPECT_EQ(refused["error"]["code"], "KS3-5013") << refused.dump();
  EXPECT_EQ(refused["error"]["detail"], "cert: the file is larger than 256 KB");
}

}  // namespace
}  // namespace ks::manager
