// Certificate changes end to end: the Manager supervising the real `serve`, restarted the way
// the `manage` command restarts it, with what each port serves read by `openssl s_client`.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "api/call.h"
#include "base/files.h"
#include "certs/describe.h"
#include "certs/generate.h"
#include "llm/http_client.h"
#include "manager/cert_apply.h"
#include "manager/cert_fixture.h"
#include "manager/cert_store.h"
#include "manager/console.h"
#include "manager/run_support.h"
#include "support/error_text.h"
#include "support/eventually.h"
#include "support/temp_dir.h"

namespace ks::manager {
namespace {

namespace fs = std::filesystem;
using ks::testing::ErrorOf;
using ks::testing::Eventually;
using testing::FreePort;
using testing::RunningManager;

constexpr absl::Duration kSettled = absl::Minutes(3);

// The SHA-256 fingerprint of the certificate served at 127.0.0.1:`port`, as `openssl` prints
// it; empty when no handshake happened.
std::string Served(const std::string& port) {
  const std::string command = "openssl s_client -connect 127.0.0.1:" + port +
                              " </dev/null 2>/dev/null | openssl x509 -noout -fingerprint "
                              "-sha256 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  std::string out;
  char buffer[512];
  while (pipe && std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr) out += buffer;
  const size_t equals = out.find('=');
  if (equals == std::string::npos) return "";
  std::string fingerprint = out.substr(equals + 1);
  while (!fingerprint.empty() && (fingerprint.back() == '\n' || fingerprint.back() == '\r')) {
    fingerprint.pop_back();
  }
  return fingerprint;
}

std::string PortOf(const std::string& address) { return address.substr(address.rfind(':') + 1); }

struct Stored {
  StoredFiles files;
  std::string sha256;
  std::string common_name;
};

// A server's settings file and data folder, serving HTTPS with a stored certificate, and the
// Manager run over them; `Restart` starts the Manager anew as `manage` does after ErrRestart.
class Server {
 public:
  Server() : app_port_(std::to_string(FreePort())) {
    config_ = (dir_ / "kestrane.env").string();
    MakeOwnerOnlyDirs(data_dir());
    old_ = Store(certs::SelfSigned({"localhost", "127.0.0.1"}, 90, absl::Now()),
                 absl::Now() - absl::Hours(24 * 30));
    WriteFileAtomic(config_, "# the server's settings\nKS_DATA_DIR=" + data_dir() +
                                 "\nKS_LISTEN=127.0.0.1:" + app_port_ +
                                 "\nKS_MANAGER_LISTEN=127.0.0.1:0\nKS_TLS_CERT=" + old_.files.cert +
                                 "\nKS_TLS_KEY=" + old_.files.key + "\n");
  }

  Stored Store(const certs::Bundle& bundle, absl::Time at) const {
    const certs::Info info = certs::Describe(bundle.leaf.get(), bundle.chain, absl::Now());
    return {StoreCertificate(data_dir(), bundle, at), info.sha256, info.common_name};
  }

  // Starts the Manager over the settings file as it stands; false when it ended first.
  bool Start(absl::Duration cert_wait = absl::ZeroDuration()) {
    run_.reset();
    Options o;
    o.settings = settings::Load(config_, {});
    o.config_file = config_;
    o.program = KS_BINARY;
    o.version = "test";
    o.open_store = OpenAccountStore;
    o.cert_wait = cert_wait;
    run_ = std::make_unique<RunningManager>(std::move(o));
    return !run_->Url().empty();
  }
  // Whether the run ended asking for a restart.
  bool EndedForRestart() {
    run_->Join();
    return run_->error() != nullptr &&
           ErrorOf<ErrRestart>([&] { std::rethrow_exception(run_->error()); }) != "no error";
  }
  CertRun Apply(const Stored& next) {
    return run_->manager().certificates()->StartApply({.kind = "install",
                                                       .by = "manager",
                                                       .cert = next.files.cert,
                                                       .key = next.files.key,
                                                       .sha256 = next.sha256,
                                                       .common_name = next.common_name});
  }
  // Waits until the state file's run is final; the run.
  std::optional<CertRun> Settled() {
    std::optional<CertRun> run;
    Eventually(
        [&] {
          run = LoadCertState(StatePath()).run;
          return run && !run->Unfinished();
        },
        kSettled);
    return run;
  }

  std::string data_dir() const { return (dir_ / "data").string(); }
  std::string StatePath() const {
    return (dir_ / "data" / "manager" / "certificate.json").string();
  }
  const std::string& config() const { return config_; }
  const std::string& app_port() const { return app_port_; }
  const Stored& old() const { return old_; }
  RunningManager& run() { return *run_; }

 private:
  ks::testing::TempDir dir_;
  std::string app_port_;
  std::string config_;
  Stored old_;
  std::unique_ptr<RunningManager> run_;
};

TEST(CertificateChange, AGoodCertificateIsAppliedAndTheStorePruned) {
  Server server;
  // Six older certificates in the store besides the one in use (the oldest).
  for (int day = 6; day >= 1; --day) {
    server.Store(certs::SelfSigned({"filler.example"}, 90, absl::Now()),
                 absl::Now() - absl::Hours(24 * day));
  }
  ASSERT_TRUE(server.Start()) << server.run().console();
  ASSERT_TRUE(server.run().AppRunning()) << server.run().console();
  ASSERT_EQ(Served(server.app_port()), server.old().sha256);

  const Stored next =
      server.Store(certs::SelfSigned({"localhost", "127.0.0.1"}, 90, absl::Now()), absl::Now());
  // The page's way: the answer first, then the Manager restarts by itself.
  api::HttpRequest request{api::http::verb::post, "/manager/api/certificates/install", 11};
  api::Call call(request, api::Peer{"127.0.0.1", false});
  call.client_ip = "127.0.0.1";
  server.run().manager().certificates()->Apply(call, {.kind = "install",
                                                      .by = "manager",
                                                      .cert = next.files.cert,
                                                      .key = next.files.key,
                                                      .sha256 = next.sha256,
                                                      .common_name = next.common_name});
  ASSERT_EQ(call.status(), 200) << call.response.body();
  const nlohmann::json answer = nlohmann::json::parse(call.response.body());
  EXPECT_EQ(answer["ok"], true);
  EXPECT_EQ(answer["run"]["state"], "restarting");
  EXPECT_EQ(answer["next"]["scheme"], "https");
  const CertRun started = *LoadCertState(server.StatePath()).run;
  ASSERT_TRUE(server.EndedForRestart());

  ASSERT_TRUE(server.Start()) << server.run().console();
  const std::optional<CertRun> run = server.Settled();
  ASSERT_TRUE(run.has_value());
  EXPECT_EQ(run->id, started.id);
  EXPECT_EQ(run->state, "done") << run->error;
  EXPECT_EQ(run->attempts, 1);
  EXPECT_EQ(LoadCertState(server.StatePath()).previous->cert, server.old().files.cert);
  EXPECT_EQ(Served(server.app_port()), next.sha256);
  EXPECT_EQ(Served(PortOf(server.run().manager().listen_addr())), next.sha256);

  // The five newest folders stay, and the folder of the certificate used before.
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(StorePath(server.data_dir()))) {
    left.push_back(entry.path().filename());
  }
  EXPECT_EQ(left.size(), 6u);
  EXPECT_TRUE(fs::exists(server.old().files.cert));
  EXPECT_TRUE(fs::exists(next.files.cert));

  // The same files again: done, and what going back restores stays the old pair.
  const CertRun again = server.Apply(next);
  server.run().manager().Restart();
  ASSERT_TRUE(server.EndedForRestart());
  ASSERT_TRUE(server.Start()) << server.run().console();
  const std::optional<CertRun> repeated = server.Settled();
  ASSERT_TRUE(repeated.has_value());
  EXPECT_EQ(repeated->id, again.id);
  EXPECT_EQ(repeated->state, "done") << repeated->error;
  EXPECT_EQ(LoadCertState(server.StatePath()).previous->cert, server.old().files.cert);
}

TEST(CertificateChange, RemovingHttpsIsCheckedOverPlainHttp) {
  Server server;
  ASSERT_TRUE(server.Start()) << server.run().console();
  ASSERT_TRUE(server.run().AppRunning()) << server.run().console();
  const CertRun started =
      server.run().manager().certificates()->StartApply({.kind = "remove", .by = "manager"});
  EXPECT_EQ(started.next.scheme, "http");
  server.run().manager().Restart();
  ASSERT_TRUE(server.EndedForRestart());

  ASSERT_TRUE(server.Start()) << server.run().console();
  const std::optional<CertRun> run = server.Settled();
  ASSERT_TRUE(run.has_value());
  EXPECT_EQ(run->state, "done") << run->error;
  EXPECT_EQ(LoadCertState(server.StatePath()).previous->cert, server.old().files.cert);
  EXPECT_EQ(Served(server.app_port()), "");
  const llm::HttpReply health = llm::DefaultHttpClient().Send(
      Context().WithTimeout(absl::Seconds(10)),
      {.method = "GET", .url = "http://127.0.0.1:" + server.app_port() + "/api/health"}, 1 << 20);
  EXPECT_EQ(health.status, 200);
}

TEST(CertificateChange, AChangeThatCannotBeProvenGoesBackToTheOldCertificate) {
  struct Case {
    const char* name;
    bool mismatched_key;       // the new certificate's key file holds another key
    absl::Duration cert_wait;  // how long the check waits for the application
    const char* why;           // how the run's error begins
  };
  const Case cases[] = {
      {"a key that is not the certificate's", true, absl::ZeroDuration(),
       "the certificate and key cannot be loaded: "},
      {"the app not running within the wait", false, absl::Milliseconds(1),
       "Kestrane does not answer: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Server server;
    const std::string before = ReadFile(server.config());
    ASSERT_TRUE(server.Start()) << server.run().console();
    ASSERT_TRUE(server.run().AppRunning()) << server.run().console();

    const Stored next =
        server.Store(certs::SelfSigned({"wrong.example"}, 90, absl::Now()), absl::Now());
    if (c.mismatched_key) {
      const certs::Bundle other = certs::SelfSigned({"other.example"}, 90, absl::Now());
      fs::permissions(next.files.key, fs::perms(0600), fs::perm_options::replace);
      WriteFileAtomic(next.files.key, certs::KeyPem(other.key.get()));
    }
    server.Apply(next);
    server.run().manager().Restart();
    ASSERT_TRUE(server.EndedForRestart());

    // The restarted Manager goes back, then restarts once more with the old pair.
    server.Start(c.cert_wait);
    ASSERT_TRUE(server.EndedForRestart()) << server.run().console();
    const std::optional<CertRun> run = LoadCertState(server.StatePath()).run;
    ASSERT_TRUE(run.has_value());
    EXPECT_EQ(run->state, "rolled_back");
    EXPECT_TRUE(run->error.starts_with(c.why)) << run->error;
    EXPECT_EQ(ReadFile(server.config()), before);

    ASSERT_TRUE(server.Start()) << server.run().console();
    ASSERT_TRUE(server.run().AppRunning()) << server.run().console();
    EXPECT_EQ(Served(server.app_port()), server.old().sha256);
    EXPECT_EQ(LoadCertState(server.StatePath()).run, run);  // final: nothing more happens
  }
}

}  // namespace
}  // namespace ks::manager
