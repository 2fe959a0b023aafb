// `manage cert`: the usage, the password file, and the restart after an install with the wait
// for the Manager's verdict, against a fake service manager and clock.
#include "cli/cert_cmd.h"

#include <absl/time/clock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/files.h"
#include "certs/generate.h"
#include "cli/recording_console.h"
#include "service/fake.h"
#include "support/error_text.h"
#include "support/temp_dir.h"

namespace ks::cli {
namespace {

namespace fs = std::filesystem;
using ks::testing::ErrorOf;

// Gives each test a temporary folder with its own settings file, whose one line puts the data
// folder inside it too. Cert() builds the command line, Restart() the restart's surroundings, and
// WriteRun() plays the Manager's side by saving the state file.
class CertCmd : public ::testing::Test {
 protected:
  CertCmd() {
    config_ = (dir_ / "kestrane.env").string();
    WriteFileAtomic(config_, "KS_DATA_DIR=" + (dir_ / "data").string() + "\n");
    // Loaded from the same file that Cert() names, so WriteRun() and the code under test agree on
    // where the Manager's folder is.
    settings_ = settings::Load(config_, {});
  }

  Invocation Cert(CertFlags flags) const {
    Invocation inv;
    inv.command = "manage";
    inv.second = "cert";
    inv.options.config = config_;
    inv.options.cert = std::move(flags);
    return inv;
  }
  // The restart over the fake service; `verdict` plays the Manager writing the state file.
  CertRestart Restart(std::function<void()> verdict = {}, bool admin = true) {
    CertRestart r;
    // The lambda reads services_ when it is called, so a test may swap in a new fake between runs.
    // The caller owns the Forward it gets and may destroy it; the fake and its recorded calls stay
    // with the fixture.
    r.services = [this] { return std::make_unique<Forward>(*services_); };
    r.is_admin = [admin] { return admin; };
    r.clock = &clock_;
    // Time moves only here, so a wait of minutes ends at once. The verdict runs after the clock
    // has advanced, which means that the state file first appears after one sleep, as it would
    // from a Manager that needs a moment.
    r.sleep = [this, verdict](absl::Duration d) {
      clock_.Advance(d);
      if (verdict) verdict();
    };
    return r;
  }
  void WriteRun(const manager::CertRun& run) const {
    // The folder has to exist before the state file is saved: the fixture does not make it, and
    // the restart cases remove the whole data folder between rounds.
    MakeOwnerOnlyDirs(settings_.ManagerDir());
    manager::SaveCertState((fs::path(settings_.ManagerDir()) / "certificate.json").string(),
                           {.run = run});
  }

  // Hands the test's fake out without giving it away.
  struct Forward : service::ServiceManager {
    // Holds a reference, not a copy, so the fake must outlive this object.
    explicit Forward(service::FakeServices& f) : f(f) {}
    std::optional<service::Installed> Find() override { return f.Find(); }
    void Install(const service::InstallOptions& o) override { f.Install(o); }
    void Uninstall() override { f.Uninstall(); }
    void Start() override { f.Start(); }
    void Stop() override { f.Stop(); }
    std::string Status() override { return f.Status(); }
    void StartAgainAfterExit(const std::string& p) override { f.StartAgainAfterExit(p); }
    void RestartHelper(std::FILE* out) override { f.RestartHelper(out); }
    service::FakeServices& f;
  };

  ks::testing::TempDir dir_;
  std::string config_;
  settings::Settings settings_;
  FakeClock clock_;
  // Built from clock_, which therefore has to stay declared above it.
  std::unique_ptr<service::FakeServices> services_ =
      std::make_unique<service::FakeServices>(clock_);
};

TEST_F(CertCmd, UnknownVerbsGiveTheUsage) {
  // The empty verb is plain `manage cert`; it must end in the same usage error as a word that is
  // not a verb.
  for (const std::string verb : {"", "list"}) {
    RecordingConsole console;
    const std::string error =
        ErrorOf([&] { CertCommand(Cert({.verb = verb}), console, Restart()); });
    EXPECT_TRUE(error.starts_with("usage: ")) << verb << ": " << error;
    EXPECT_NE(error.find(" manage cert show | install --cert f --key f [--chain f] | install "
                         "--pfx f --password-file f | csr --names a,b"),
              std::string::npos)
        << error;
  }
}

TEST_F(CertCmd, CsrWritesTheRequestFile) {
  // Without an output name the request goes to the current folder. That folder belongs to the
  // whole process, so the test moves into its temporary one and then back before it looks at the
  // result by full path.
  const fs::path cwd = fs::current_path();
  fs::current_path(dir_.path());
  RecordingConsole console;
  // A star cannot sensibly stand in a file name: "*.example.org" becomes wildcard.example.org.csr.
  CertCommand(Cert({.verb = "csr", .names = "*.example.org"}), console, Restart());
  fs::current_path(cwd);
  EXPECT_TRUE(ReadFile(dir_ / "wildcard.example.org.csr").starts_with("-----BEGIN CERTIFICATE"));
  EXPECT_NE(console.out.str().find("(ecdsa-p256 key) written to wildcard.example.org.csr."),
            std::string::npos)
      << console.out.str();
  // A chosen name is used as given, so no change of folder is needed here.
  const std::string out = (dir_ / "chosen.csr").string();
  CertCommand(Cert({.verb = "csr", .names = "host", .out = out}), console, Restart());
  EXPECT_TRUE(fs::exists(out));
}

TEST_F(CertCmd, PasswordFileLosesOnlyItsLineEnd) {
  const certs::Bundle bundle = certs::SelfSigned({"intranet.example"}, 60, absl::Now());
  const std::string cert = (dir_ / "c.pem").string(), key = (dir_ / "k.pem").string();
  WriteFileAtomic(cert, certs::CertPem(bundle));
  WriteFileAtomic(key, certs::KeyPem(bundle.key.get()));
  // The password is "right" and two spaces. openssl takes the first line of the file without its
  // line feed, so the spaces become part of the password that protects the .pfx.
  WriteFileAtomic(dir_ / "openssl-pass", "right  \n");
  const std::string pfx = (dir_ / "p.pfx").string();
  ASSERT_EQ(std::system(("openssl pkcs12 -export -in " + cert + " -inkey " + key +
                         " -passout file:" + (dir_ / "openssl-pass").string() + " -out " + pfx +
                         " >/dev/null 2>&1")
                            .c_str()),
            0);
  const std::string password_file = (dir_ / "password").string();
  // Same password, now with a Windows line end. Trimming all white space would give "right" and
  // keeping the carriage return would give one character too many; in both cases the .pfx would
  // not open.
  WriteFileAtomic(password_file, "right  \r\n");
  RecordingConsole console;
  CertCommand(Cert({.verb = "install",
                    .pfx = pfx,
                    .password_file = password_file,
                    .names = "intranet.example",
                    .no_restart = true}),
              console, Restart());
  EXPECT_NE(console.out.str().find("Checked and stored: intranet.example (intranet.example)"),
            std::string::npos)
      << console.out.str();
  EXPECT_NE(console.out.str().find("written to " + config_ + " (the previous file kept as " +
                                   config_ + ".bak).\nNot restarted (--no-restart)"),
            std::string::npos)
      << console.out.str();
  // With no_restart the service manager must not be touched at all, not even asked to stop.
  EXPECT_EQ(services_->calls(), std::vector<std::string>{});
}

TEST_F(CertCmd, RestartWaitsForTheVerdict) {
  const manager::CertRun started{
      .id = "42", .kind = "install", .state = "restarting", .to = {.cert = "/x/cert.pem"}};
  // Makes a callback for Restart() that saves run 42 with the given state and error. The inner
  // lambda copies its values because it runs later, inside a sleep, when these parameters are
  // gone.
  auto verdict = [&](std::string state, std::string error) {
    return [this, started, state, error] {
      manager::CertRun run = started;
      run.state = state;
      run.error = error;
      WriteRun(run);
    };
  };
  struct Case {
    std::string name;
    std::vector<std::string> command;  // the installed service's words; empty: none
    std::function<void()> manager;
    bool admin = true;
    std::string out;    // a line the console shows
    std::string error;  // the command's error; empty: none
  };
  const std::vector<Case> cases = {
      {"no service", {}, {}, true, "No service runs the Manager here", ""},
      {"a service of serve", {"/opt/k", "serve"}, {}, true, "No service runs the Manager here", ""},
      {"not root",
       {"/opt/k", "manage"},
       {},
       false,
       "",
       "restarting the service needs root/Administrator"},
      {"applied",
       {"/opt/k", "manage"},
       verdict("done", ""),
       true,
       "Applied: the app and the Manager serve it (https).",
       ""},
      {"rolled back",
       {"/opt/k", "manage"},
       verdict("rolled_back", "the app did not answer"),
       true,
       "Restarting the service",
       "not applied, rolled back: the app did not answer"},
      {"another run only",
       {"/opt/k", "manage"},
       [this, started] {
         // A finished run with another id must not count as the answer. The state file says "done"
         // for 41 while 42 is awaited, so the wait goes on until its four minutes of fake time are
         // over.
         manager::CertRun other = started;
         other.id = "41";
         other.state = "done";
         WriteRun(other);
       },
       true,
       "",
       "the Manager has not finished checking the certificate after 4 minutes"},
  };
  for (const Case& c : cases) {
    services_ = std::make_unique<service::FakeServices>(clock_);
    if (!c.command.empty()) services_->set_installed(c.command);
    // Removes the state file of the round before. The "applied" round leaves run 42 as done, and
    // the "rolled back" round, which waits for the same id, could otherwise take that for its
    // answer.
    fs::remove_all(dir_ / "data");
    RecordingConsole console;
    const std::string error = ErrorOf(
        [&] { RestartForCert(settings_, started, false, console, Restart(c.manager, c.admin)); });
    // ErrorOf returns "no error" when nothing was thrown, so a case without an expected error
    // needs exactly that text; the others compare the beginning.
    EXPECT_TRUE(c.error.empty() ? error == "no error" : error.starts_with(c.error))
        << c.name << ": " << error;
    // An empty expected line is found at position 0, so such a case checks the error alone.
    EXPECT_NE(console.out.str().find(c.out), std::string::npos)
        << c.name << ": " << console.out.str();
  }
}

}  // namespace
}  // namespace ks::cli
