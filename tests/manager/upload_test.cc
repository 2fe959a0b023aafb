// The upgrade page's upload over loopback: a signed package is checked and kept as the
// waiting package; every refusal leaves no folder behind; the busy slot is held while a body
// arrives.
#include <absl/strings/escaping.h>
#include <absl/strings/match.h>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "base/files.h"
#include "base/strings.h"
#include "manager/packaged_manager.h"
#include "manager/upgrades.h"
#include "release/fixtures.h"
#include "support/eventually.h"

namespace ks::manager {
namespace {

namespace fs = std::filesystem;
using testing::ConsoleReply;
using testing::SignedInManager;

using testing::kPackageName;

using UploadTest = testing::PackagedManager;

TEST_F(UploadTest, ASignedPackageIsKeptAsTheWaitingOne) {
  const std::string zip = Package(true);
  ConsoleReply r = Upload(StrCat("C:%5CTemp%5C", kPackageName, ".zip"), zip);
  ASSERT_EQ(r.status, 201) << r.body();
  const nlohmann::json staged = r.Json()["staged"];
  EXPECT_EQ(staged["name"], StrCat(kPackageName, ".zip"));
  EXPECT_EQ(staged["to"], "3.0.1");
  EXPECT_EQ(staged["from"], "3.0.0");
  EXPECT_EQ(staged["bytes"], static_cast<int64_t>(zip.size()));
  EXPECT_EQ(staged["sha256"], release::testing::Sha256Hex(zip));
  EXPECT_EQ(staged["fingerprint"], release::Fingerprint(key_->public_key()));
  EXPECT_GT(staged["files"].get<int>(), 0);
  const std::string file = staged["file"];
  EXPECT_TRUE(file.starts_with("pkg-")) << file;
  EXPECT_EQ(ReadFile(Staging() / file), zip);
  EXPECT_EQ(fs::status(Staging()).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(nlohmann::json::parse(ReadFile(Staging() / "upgrade.json")), staged);
  EXPECT_EQ(fs::status(Staging() / "upgrade.json").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  std::vector<AuditEntry> rows = m_->store().AuditRows("", "upgrade.upload", 5);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].detail["sha256"], staged["sha256"]);

  // A second accepted upload replaces the first, folder and all.
  ConsoleReply again = Upload(StrCat(kPackageName, ".zip"), zip);
  ASSERT_EQ(again.status, 201) << again.body();
  EXPECT_FALSE(fs::exists(Staging() / fs::path(file).parent_path()));
  EXPECT_EQ(StagingEntries(),
            (std::set<std::string>{
                fs::path(again.Json()["staged"]["file"].get<std::string>()).parent_path().string(),
                "upgrade.json"}));
}

TEST_F(UploadTest, RefusalsLeaveNoFolderBehind) {
  const std::string name = StrCat(kPackageName, ".zip");
  struct Case {
    std::string name;
    std::string body;
    std::string code;
    std::string detail;  // a part of it
  };
  const Case cases[] = {
      {"", "PK", "KS3-5008", "choose the server package, a .zip file"},
      {".", "PK", "KS3-5008", "choose the server package, a .zip file"},
      {"server.zip.txt", "PK", "KS3-5008", "choose the server package, a .zip file"},
      {name, "", "KS3-5008", "the file is empty"},
      {name, "not a zip at all", "KS3-5008", "not a zip file"},
      {name, Package(false), "KS3-5008", "only packages signed by"},
  };
  for (const Case& c : cases) {
    ConsoleReply r = Upload(c.name, c.body);
    EXPECT_EQ(r.Code(), c.code) << c.name << " " << r.body();
    EXPECT_TRUE(absl::StrContains(r.Detail(), c.detail)) << r.Detail();
    EXPECT_TRUE(StagingEntries().empty()) << c.name;
  }
  std::vector<AuditEntry> refused = m_->store().AuditRows("", "upgrade.refused", 10);
  ASSERT_EQ(refused.size(), 2u);
  EXPECT_TRUE(
      absl::StrContains(refused[0].detail["reason"].get<std::string>(), "only packages signed by"));
  EXPECT_EQ(m_->manager().busy().Now(), "");
}

// A raw request: the head with a declared length and the first part of the body, the
// connection kept open for the rest.
class PartialUpload {
 public:
  PartialUpload(const std::string& url, const std::string& cookie, int64_t declared,
                std::string_view first_part)
      : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(std::stoi(url.substr(url.rfind(':') + 1))));
    EXPECT_EQ(::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    const std::string head = StrCat(
        "POST /manager/api/upgrade/package?name=", kPackageName,
        ".zip HTTP/1.1\r\nHost: 127.0.0.1\r\nX-KS-Manager: 1\r\nCookie: ks3_manager=", cookie,
        "\r\nContent-Length: ", declared, "\r\n\r\n");
    Send(head);
    Send(first_part);
  }
  ~PartialUpload() { ::close(fd_); }
  void Send(std::string_view bytes) {
    EXPECT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
  }
  // The reply's text: its head and as much of its body as its Content-Length says.
  std::string Reply() {
    std::string out;
    char buf[4096];
    while (true) {
      const size_t head_end = out.find("\r\n\r\n");
      if (head_end != std::string::npos) {
        const size_t at = out.find("Content-Length: ");
        const size_t length = at == std::string::npos ? 0 : std::stoul(out.substr(at + 16));
        if (out.size() >= head_end + 4 + length) return out;
      }
      const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) return out;
      out.append(buf, static_cast<size_t>(n));
    }
  }

 private:
  int fd_;
};

TEST_F(UploadTest, TheBusySlotIsHeldWhileTheBodyArrivesAndOversizeIsRefusedUnread) {
  const std::string cookie = m_->Client().cookie;
  // Declared over the limit: refused before any byte is read.
  {
    PartialUpload over(m_->url(), cookie, kMaxPackageBytes + 1, "");
    const std::string reply = over.Reply();
    EXPECT_TRUE(absl::StrContains(reply, "KS3-5008")) << reply;
    EXPECT_TRUE(absl::StrContains(reply, "it is larger than 300 MB")) << reply;
  }
  EXPECT_TRUE(StagingEntries().empty());

  const std::string zip = Package(true);
  PartialUpload slow(m_->url(), cookie, static_cast<int64_t>(zip.size()),
                     std::string_view(zip).substr(0, 100));
  ASSERT_TRUE(ks::testing::Eventually([&] { return m_->manager().busy().Now() == "upload"; },
                                      absl::Seconds(30)));
  EXPECT_EQ(m_->Client().Post("/manager/api/manager/restart", nlohmann::json::object()).Code(),
            "KS3-5009");
  EXPECT_EQ(Upload(StrCat(kPackageName, ".zip"), zip).Code(), "KS3-5009");
  slow.Send(std::string_view(zip).substr(100));
  const std::string reply = slow.Reply();
  EXPECT_TRUE(absl::StrContains(reply, "201 Created")) << reply;
  EXPECT_TRUE(ks::testing::Eventually([&] { return m_->manager().busy().Now().empty(); },
                                      absl::Seconds(30)));
}

}  // namespace
}  // namespace ks::manager
