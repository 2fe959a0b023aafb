// The console's components page over loopback: the view, the downloads and their audit rows,
// the public notices, and the upload of signed advisories (newest kept, too large refused, an
// advisory edited on disk reported).
#include "manager/components.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/files.h"
#include "base/text.h"
#include "inventory/advisory_fixture.h"
#include "manager/console.h"
#include "manager/console_client.h"
#include "manager/fake_app.h"
#include "manager/run_support.h"
#include "release/fixtures.h"
#include "support/temp_dir.h"
#include "vault/base64.h"

namespace ks::manager {
namespace {

using inventory::testing::AdvisorySpec;
using testing::ConsoleClient;
using testing::ConsoleReply;

// An advisory whose one finding affects the Debian TLS library every build links.
std::string LibsslAdvisory(const std::string& id, const std::string& published) {
  // The finding covers versions before 99.0, far above the library's real ones, so it applies to
  // whatever version the build links. The id and date vary so that tests can offer older and newer
  // advisories.
  const nlohmann::ordered_json doc = {{"format", 1},
                                      {"id", id},
                                      {"brand", "kestrane"},
                                      {"published", published},
                                      {"findings",
                                       {{{"id", "CVE-2026-7777"},
                                         {"component", "debian/libssl3"},
                                         {"affected", {{{"fixed", "99.0"}}}}}}}};
  return doc.dump();
}

// Runs a Manager with a fake app and a release key made for the test, so advisories signed with
// key_ are accepted. Each test starts with no advisory kept and with the Manager's first password
// still in force.
class ComponentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string file = (dir_ / "kestrane.env").string();
    // The app's port has to be written down in advance, so a free one is looked up. The Manager
    // binds port 0 and its real address is learned from Url() after the start.
    WriteFileAtomic(file, "KS_DATA_DIR=" + (dir_ / "data").string() +
                              "\nKS_LISTEN=127.0.0.1:" + std::to_string(testing::FreePort()) +
                              "\nKS_MANAGER_LISTEN=127.0.0.1:0\n");
    Options o;
    o.settings = settings::Load(file, {});
    o.config_file = file;
    o.program = testing::FakeAppPath();
    o.version = "3.0.0-intl-rc.9";
    // A short polling interval and stop limit keep each start and stop of the fake app quick.
    o.tuning.ready_poll = absl::Milliseconds(20);
    o.tuning.stop_timeout = absl::Seconds(3);
    const auto& k = key_.public_key();
    // The release key is handed over as Base64 of the raw public key bytes. It must belong to
    // key_, which signs the advisories, or the uploads would be refused.
    o.release_key =
        vault::Base64Encode(std::string_view(reinterpret_cast<const char*>(k.data()), k.size()));
    o.open_store = OpenAccountStore;
    o.handler = ConsoleHandler;
    run_ = std::make_unique<testing::RunningManager>(std::move(o));
    url_ = run_->Url();
    // An empty URL means that the Manager did not come up. Its console output is printed as the
    // reason, and the test body does not run.
    ASSERT_FALSE(url_.empty()) << run_->console();
  }

  // Signs in with the first password from its file and then replaces it, as a new account has to.
  // Meant to be called once per test, because the password read from the file is no longer the
  // account's afterwards.
  ConsoleClient SignedIn() {
    ConsoleClient c(url_);
    const std::string first(TrimSpace(ReadFile(PasswordFile(run_->manager().cfg()))));
    EXPECT_EQ(c.Post("/manager/api/login", {{"username", "manager"}, {"password", first}}).status,
              200);
    EXPECT_EQ(c.Post("/manager/api/password", {{"current", first}, {"new", "Tall-Harbour-Lamp-42"}})
                  .status,
              200);
    return c;
  }
  // The id and date are given twice, to the package and to the JSON inside it, and both must
  // agree.
  std::string Advisory(const std::string& id, const std::string& published) {
    return inventory::testing::AdvisoryZip(
        dir_.path(), key_,
        {.id = id, .published = published, .advisory_json = LibsslAdvisory(id, published)});
  }
  // The words go into the query as they are, so they must not contain characters that need
  // escaping in a URL.
  nlohmann::json Audit(ConsoleClient& c, const std::string& words) {
    return c.Get("/manager/api/audit?q=" + words).Json()["entries"];
  }

  // The signing key is made in the folder and the Manager works in it, so the folder is declared
  // first and destroyed last.
  ks::testing::TempDir dir_;
  release::testing::SigningKey key_{dir_.path()};
  std::unique_ptr<testing::RunningManager> run_;
  std::string url_;
};

TEST_F(ComponentsTest, TheNoticesAnswerWithoutSignIn) {
  ConsoleClient anyone(url_);
  const ConsoleReply r = anyone.Get("/manager/api/components/notices");
  ASSERT_EQ(r.status, 200) << r.body();
  EXPECT_EQ(r.Header("Content-Type"), "text/plain; charset=utf-8");
  EXPECT_EQ(r.Header("Content-Disposition"), "inline; filename=\"THIRD-PARTY-NOTICES.txt\"");
  EXPECT_NE(r.body().find(" 3.0.0-intl-rc.9 ("), std::string::npos) << r.body().substr(0, 200);
  // The same client without a session is refused here, which shows that the notices are open by
  // their own rule and not because sign-in is off.
  EXPECT_EQ(anyone.Get("/manager/api/components").Code(), "KS3-1001")
      << "the page needs a signed-in account";
}

TEST_F(ComponentsTest, ThePageAndTheDownloads) {
  ConsoleClient c = SignedIn();
  const ConsoleReply page = c.Get("/manager/api/components");
  ASSERT_EQ(page.status, 200) << page.body();
  const nlohmann::json view = page.Json();
  EXPECT_EQ(view["release"], false);
  // No advisory is written as null, while the error field is missing altogether. It appears only
  // when a kept advisory fails its check.
  EXPECT_TRUE(view["advisory"].is_null());
  EXPECT_FALSE(view.contains("advisory_error"));
  EXPECT_EQ(view["can_verify"], true);
  EXPECT_NE(view["summary"].get<std::string>().find(
                "vulnerability data: not checked for development builds"),
            std::string::npos);

  const ConsoleReply sbom = c.Get("/manager/api/components/sbom");
  ASSERT_EQ(sbom.status, 200);
  EXPECT_EQ(sbom.Header("Content-Type"), "application/vnd.cyclonedx+json");
  const std::string name = "Kestrane3-3.0.0-intl-rc.9-linux-x64-sbom.spdx.json";
  const ConsoleReply spdx = c.Get("/manager/api/components/sbom?format=spdx");
  ASSERT_EQ(spdx.status, 200);
  EXPECT_EQ(spdx.Header("Content-Disposition"), "attachment; filename=\"" + name + "\"");
  EXPECT_EQ(spdx.Json()["spdxVersion"], "SPDX-2.3");
  const ConsoleReply md = c.Get("/manager/api/components/report?format=md");
  EXPECT_EQ(md.Header("Content-Type"), "text/markdown; charset=utf-8");

  for (const char* format : {"xml", "SPDX"}) {
    const ConsoleReply bad = c.Get(std::string("/manager/api/components/sbom?format=") + format);
    EXPECT_EQ(bad.Code(), "KS3-5002") << format;
    EXPECT_EQ(bad.Detail(), std::string("no such download: sbom as \"") + format +
                                "\" (sbom: cyclonedx or spdx; report: json or md)");
  }
  const nlohmann::json rows = Audit(c, "components.download");
  ASSERT_EQ(rows.size(), 3u) << rows.dump() << ": the refused downloads are not audited";
  EXPECT_EQ(rows[1]["target"], name);
}

TEST_F(ComponentsTest, ASignedAdvisoryIsKeptAndAnOlderOneRefused) {
  ConsoleClient c = SignedIn();
  ConsoleReply r = c.Send("POST", "/manager/api/components/advisory?name=march.zip",
                          Advisory("2026-03", "2026-03-01"));
  ASSERT_EQ(r.status, 201) << r.body();
  const nlohmann::json advisory = r.Json()["advisory"];
  EXPECT_EQ(advisory["id"], "2026-03");
  EXPECT_EQ(advisory["affecting"], 1);
  // The bound in the explanation is the "fixed" value of the test advisory.
  EXPECT_NE(
      advisory["matches"][0]["why"].get<std::string>().find(", an affected version (before 99.0)."),
      std::string::npos)
      << advisory.dump();
  EXPECT_EQ(advisory["loaded_by"], "manager");

  // Correctly signed, but published a month before the kept one. The date decides, so an older
  // advisory cannot replace a newer one.
  r = c.Send("POST", "/manager/api/components/advisory", Advisory("2026-02", "2026-02-01"));
  EXPECT_EQ(r.Code(), "KS3-5020");
  EXPECT_TRUE(r.Detail().starts_with("older advisory: 2026-02 was published 2026-02-01"))
      << r.Detail();
  // 5,000,000 bytes are more than the limit of 4 << 20, which is 4,194,304. The name carries a
  // path on purpose, to see what of it reaches the audit row.
  r = c.Send("POST", "/manager/api/components/advisory?name=../x/big.zip",
             std::string(5'000'000, 'x'));
  EXPECT_EQ(r.Code(), "KS3-5020");
  EXPECT_EQ(r.Detail(), "it is larger than 4 MB: an advisory is small; is it the right file?");
  EXPECT_EQ(c.Get("/manager/api/components").Json()["advisory"]["id"], "2026-03")
      << "the kept advisory stays";

  r = c.Send("POST", "/manager/api/components/advisory", Advisory("2026-04", "2026-04-01"));
  ASSERT_EQ(r.status, 201) << r.body();
  const nlohmann::json kept = Audit(c, "components.advisory");
  ASSERT_FALSE(kept.empty());
  // The newest row comes first. The accepted upload of 2026-04 was the last action, so it is row 0
  // even if the search words also match the refusals.
  EXPECT_EQ(kept[0]["target"], "2026-04");
  EXPECT_EQ(kept[0]["detail"]["replaced"], "2026-03");
  EXPECT_EQ(kept[0]["detail"]["findings"], 1);
  const nlohmann::json refused = Audit(c, "components.advisory_refused");
  // Two refusals, again newest first: the oversized upload at 0 and the older advisory, sent
  // without a name, at 1.
  ASSERT_EQ(refused.size(), 2u) << refused.dump();
  EXPECT_EQ(refused[0]["target"], "big.zip") << "only the name's last part is kept";
  EXPECT_EQ(refused[1]["target"], ".") << "an upload without a name";
  EXPECT_TRUE(refused[1]["detail"]["reason"].get<std::string>().starts_with("older advisory: "));
}

TEST_F(ComponentsTest, FourMebibytesAreReadAndOneByteMoreIsRefusedUnread) {
  ConsoleClient c = SignedIn();
  // Exactly 4,194,304 bytes pass the size check, so the refusal is about the content. One byte
  // more gives the size message instead, and the two details show which check answered.
  ConsoleReply r = c.Send("POST", "/manager/api/components/advisory", std::string(4 << 20, 'x'));
  EXPECT_EQ(r.Code(), "KS3-5020");
  EXPECT_EQ(r.Detail(), "it is not a zip file (an advisory is a .zip with ADVISORY.json inside)");
  r = c.Send("POST", "/manager/api/components/advisory", std::string((4 << 20) + 1, 'x'));
  EXPECT_EQ(r.Code(), "KS3-5020");
  EXPECT_EQ(r.Detail(), "it is larger than 4 MB: an advisory is small; is it the right file?");
}

TEST_F(ComponentsTest, AnAdvisoryEditedOnDiskIsReportedNotTrusted) {
  ConsoleClient c = SignedIn();
  ASSERT_EQ(
      c.Send("POST", "/manager/api/components/advisory", Advisory("2026-03", "2026-03-01")).status,
      201);
  const std::filesystem::path kept = AdvisoryStoreOf(run_->manager()).dir;
  // A newline at the end leaves the JSON valid and its meaning unchanged, so only a check over the
  // exact bytes can notice the edit.
  std::ofstream(kept / "ADVISORY.json", std::ios::app) << "\n";
  const nlohmann::json view = c.Get("/manager/api/components").Json();
  // The edited advisory is withheld from the view instead of being shown with a warning, and the
  // error names the folder it is kept in.
  EXPECT_TRUE(view["advisory"].is_null());
  EXPECT_TRUE(view["advisory_error"].get<std::string>().starts_with(
      "the advisory kept in " + kept.string() + " no longer checks: "))
      << view.dump();
}

}  // namespace
}  // namespace ks::manager
