// The certificate operations of the command line: a request made, signed by a test CA and
// installed with its waiting key; the refusals; and what `show` prints.
#include "manager/cert_cli.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "base/files.h"
#include "certs/generate.h"
#include "manager/cert_fixture.h"
#include "manager/store.h"
#include "settings/editing.h"
#include "support/error_text.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace ks::manager {
namespace {

namespace fs = std::filesystem;
using ks::testing::ErrorOf;

// This is the label that Cli() builds for its default verb, and the tests expect it back unchanged
// as the run's `by`, as the audit row's actor and in the last line of Show().
constexpr std::string_view kLabel = "kestrane manage cert install";

class CertCliTest : public ::testing::Test {
 protected:
  // Only the settings file is written here. The data folder it points to is not made, so a test
  // can tell what a command created from what was there before it.
  CertCliTest() {
    config_ = (dir_ / "kestrane.env").string();
    WriteFileAtomic(config_,
                    "KS_DATA_DIR=" + (dir_ / "data").string() +
                        "\nKS_LISTEN=127.0.0.1:18930\nKS_MANAGER_LISTEN=127.0.0.1:18931\n");
  }
  // Each call loads the settings file again, so an object made after an install sees the rewritten
  // certificate paths. Tests that need to know what was kept on disk rely on this and call Cli()
  // anew instead of holding one object.
  CertCli Cli(std::string_view verb = "install") const {
    return CertCli(settings::Load(config_, {}), config_, settings::BrandedTemplate(),
                   "kestrane manage cert " + std::string(verb));
  }
  std::string Show() const {
    std::ostringstream out;
    Cli("show").Show(out);
    return out.str();
  }
  std::string Write(std::string_view name, const std::string& text) const {
    const std::string path = (dir_ / name).string();
    WriteFileAtomic(path, text);
    return path;
  }
  std::vector<AuditEntry> Audit() const {
    return Store::Open((dir_ / "data" / "manager" / "manager.db").string())->AuditRows("", "", 100);
  }

  ks::testing::TempDir dir_;
  std::string config_;
};

TEST_F(CertCliTest, SignedRequestInstallsWithItsWaitingKey) {
  const MadeRequest made = Cli("csr").Csr("host,10.0.0.5", "");
  EXPECT_TRUE(made.pem.starts_with("-----BEGIN CERTIFICATE REQUEST-----"));
  EXPECT_EQ(made.record.names, (std::vector<std::string>{"host", "10.0.0.5"}));
  EXPECT_EQ(made.record.key_type, "ecdsa-p256");
  EXPECT_EQ(made.record.by, "kestrane manage cert csr");
  EXPECT_NE(Show().find("Request waiting for its certificate: " + made.record.id +
                        ", ecdsa-p256, for host, 10.0.0.5 (made "),
            std::string::npos);

  // The CA has to sign for the key that the request left on disk. A certificate made for another
  // key would have no waiting request to match at install time.
  const fs::path request_dir = dir_ / "data" / "manager" / "tls-pending" / made.record.id;
  const certs::KeyPtr key = certs::ParsePrivateKey(ReadFile(request_dir / "key.pem"), "");
  const certs::CertPtr signed_cert = testing::SignedByTestCa(dir_.path(), key.get(), {"host"});
  certs::Bundle answer;
  // The bundle gets its own duplicate because signed_cert keeps its ownership and is compared with
  // the installed key further down.
  answer.leaf = certs::CertPtr(X509_dup(signed_cert.get()));
  const std::string signed_pem = Write("signed.pem", certs::CertPem(answer));

  certs::Report report;
  // No key is passed, so the install has to find it among the waiting requests through the
  // certificate itself. The request folder is gone afterwards, which leaves run.to.key as the
  // place to read the key from.
  const CertRun run = Cli().Install({.cert = signed_pem, .names = "host"}, &report);
  EXPECT_EQ(run.kind, "install");
  EXPECT_EQ(run.state, "restarting");
  EXPECT_EQ(run.by, kLabel);
  EXPECT_TRUE(report.Ok());
  EXPECT_FALSE(fs::exists(request_dir));
  EXPECT_TRUE(
      certs::SameKey(signed_cert.get(), certs::ParsePrivateKey(ReadFile(run.to.key), "").get()));
  EXPECT_NE(ReadFile(config_).find("KS_TLS_CERT=" + run.to.cert), std::string::npos);
  // Both calls use a newly built CertCli, so the run must have been read back from storage and not
  // from the memory of the object that installed it.
  ASSERT_TRUE(Cli().LastRun());
  EXPECT_EQ(Cli().LastRun()->id, run.id);

  const std::string shown = Show();
  // The time of the change varies, so the last line of the output is checked in two pieces: the
  // text up to "at " here and the ending ": restarting" after the loop.
  for (const std::string& line : std::vector<std::string>{
           "Settings file: " + config_ + "\n",
           "HTTPS: on, for the app (127.0.0.1:18930) and the Manager (127.0.0.1:18931)\n",
           "Certificate file: " + run.to.cert + " (KS_TLS_CERT, from the file)\n",
           "Key file:         " + run.to.key + " (mode 0600)\n", std::string("Subject:  CN=host\n"),
           "Last change: install by " + std::string(kLabel) + " at "}) {
    EXPECT_NE(shown.find(line), std::string::npos) << line << "\n" << shown;
  }
  EXPECT_NE(shown.find(": restarting\n"), std::string::npos) << shown;
  const std::vector<AuditEntry> rows = Audit();
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.front().action, "certificate.install");
  EXPECT_EQ(rows.front().detail["from"], "command line");
  EXPECT_EQ(rows.front().detail["request"], made.record.id);
}

TEST_F(CertCliTest, RefusedInstallsChangeNothing) {
  // The validity is 30 days and starts 24 * 60 hours, that is 60 days, in the past, so the
  // certificate ended about 30 days ago.
  const certs::Bundle pair =
      certs::SelfSigned({"intranet.example"}, 30, absl::Now() - absl::Hours(24 * 60));
  const testing::PairFiles files = testing::WritePairFiles(dir_.path(), "pair", pair);
  // 256 KB is 262144 bytes, so this file is one byte over the limit.
  const std::string big = Write("big.pem", std::string(262145, 'a'));
  const std::string missing = (dir_ / "missing.pfx").string();
  const std::string settings_before = ReadFile(config_);
  struct Case {
    std::string name;
    CertInput input;
    std::string error;  // the start of the error text
  };
  // The PFX case also passes a good pair of paths. An error that names the PFX path, which was
  // never created, shows that the PFX was the input tried. Its expected text is empty because only
  // the path inside the message is checked.
  const std::vector<Case> cases = {
      {"nothing given", {}, "give --cert (and --key, unless it answers a request made with"},
      {"a file too large", {.cert = big}, big + " is larger than 256 KB"},
      {"a PFX wins over the certificate",
       {.cert = files.cert, .key = files.key, .pfx = missing},
       ""},
      {"an ended certificate",
       {.cert = files.cert, .key = files.key, .names = "intranet.example"},
       "KS3-5013"},
  };
  for (const Case& c : cases) {
    const std::string error = ErrorOf([&] { Cli().Install(c.input); });
    if (c.error.empty()) {
      EXPECT_NE(error.find(missing), std::string::npos) << c.name << ": " << error;
    } else {
      EXPECT_TRUE(error.starts_with(c.error)) << c.name << ": " << error;
    }
    // Checked after every case, not once at the end, so a change is reported under the case that
    // made it and each later case starts from the same settings.
    EXPECT_EQ(ReadFile(config_), settings_before) << c.name;
    EXPECT_FALSE(fs::exists(dir_ / "data" / "tls")) << c.name;
  }
  const std::vector<AuditEntry> rows = Audit();
  // Four refused installs leave exactly one row, so this count also notices when a refusal starts
  // or stops being recorded.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].action, "certificate.refused");
  EXPECT_EQ(rows[0].actor, kLabel);
  EXPECT_EQ(rows[0].detail["from"], "command line");
  EXPECT_EQ(rows[0].ip, "");

  // The environment's certificate wins over the settings file: refused before any file is read.
  ks::testing::ScopedEnv env("KS_TLS_CERT", files.cert.c_str());
  ks::testing::ScopedEnv env_key("KS_TLS_KEY", files.key.c_str());
  // The file is the oversized one from above. Getting the environment message instead of the size
  // message shows which check comes first.
  const std::string locked = ErrorOf([&] { Cli().Install({.cert = big}); });
  EXPECT_TRUE(locked.starts_with("KS_TLS_CERT is set in the environment")) << locked;
}

TEST_F(CertCliTest, ShowWithoutCertificate) {
  // The whole output is compared, so any extra line, such as one about a waiting request or a last
  // change, would fail here.
  EXPECT_EQ(Show(), "Settings file: " + config_ +
                        "\nHTTPS: off (KS_TLS_CERT is not set) — the app and the Manager serve "
                        "plain HTTP\n");
}

TEST(CertDescribe, StatusWords) {
  struct Case {
    std::string name;
    certs::Info info;
    std::string status;
  };
  // Each record sets just the fields its case needs. The wording for 10 days depends on `expiring`
  // being set along with days_left, while 200 days without the flag gives the plain count.
  certs::Info ended;
  ended.expired = true;
  certs::Info early;
  early.not_yet_valid = true;
  certs::Info soon;
  soon.days_left = 10;
  soon.expiring = true;
  certs::Info fine;
  fine.days_left = 200;
  const std::vector<Case> cases = {{"expired", ended, "(ENDED)"},
                                   {"not yet valid", early, "(NOT YET VALID)"},
                                   {"ten days left", soon, "(10 days left — renew it soon)"},
                                   {"plenty left", fine, "(200 days left)\n"}};
  for (const Case& c : cases) {
    std::ostringstream out;
    DescribeCert(out, c.info);
    EXPECT_NE(out.str().find(c.status), std::string::npos) << c.name << ": " << out.str();
  }
}

}  // namespace
}  // namespace ks::manager
