// The installer's small pieces: addresses, free space, folders and the copy.
#include "cli/install_support.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/cli_fixture.h"
#include "cli/install_summary.h"
#include "cli/net_checks.h"
#include "support/error_text.h"
#include "support/http_server.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace ks::cli {
namespace {

namespace fs = std::filesystem;
using ks::testing::Put;
using ks::testing::Slurp;

TEST(IsLoopback, OnlyLoopbackHosts) {
  const std::pair<const char*, bool> cases[] = {
      {"127.0.0.1:8930", true}, {"127.9.9.9:1", true},     {"localhost:8930", true},
      {"[::1]:8930", true},     {"0.0.0.0:8931", false},   {":8930", false},
      {"10.0.0.1:80", false},   {"box.example:80", false}, {"127.0.0.1", false},
      {"[::]:80", false},       {"128.0.0.1:80", false},   {"[::ffff:127.0.0.1]:80", true},
  };
  for (const auto& [address, want] : cases) EXPECT_EQ(IsLoopback(address), want) << address;
}

TEST(Reachable, FillsInThisComputerForAnyAddress) {
  struct Case {
    const char* address;
    const char* host;
    const char* want;
  };
  const Case cases[] = {
      {"0.0.0.0:8931", "10.1.2.3", "10.1.2.3:8931"},
      {"[::]:8931", "10.1.2.3", "10.1.2.3:8931"},
      {":8931", "box", "box:8931"},
      {"127.0.0.1:8930", "10.1.2.3", "127.0.0.1:8930"},
      {"[fe80::1]:8930", "10.1.2.3", "[fe80::1]:8930"},
      {"0.0.0.0:8931", "fd00::5", "[fd00::5]:8931"},
  };
  for (const Case& c : cases) EXPECT_EQ(Reachable(c.address, c.host), c.want) << c.address;
}

TEST(ThisHost, FirstRoutableIpv4ElseTheHostName) {
  struct Case {
    std::vector<std::string> addresses;
    const char* host_name;
    const char* want;
  };
  const Case cases[] = {
      {{"127.0.0.1", "::1", "fe80::1", "169.254.3.4", "192.168.1.9", "10.0.0.2"},
       "box",
       "192.168.1.9"},
      {{"::ffff:10.9.8.7"}, "box", "10.9.8.7"},
      {{"2001:db8::1", "127.0.0.1", "169.254.0.1"}, "box", "box"},
      {{}, "", "localhost"},
  };
  for (const Case& c : cases) EXPECT_EQ(ThisHost(c.addresses, c.host_name), c.want) << c.want;
}

TEST(InUse, SeesAListenerOnLoopbackWhateverTheHost) {
  std::optional<unsigned short> port;
  {
    // The server lives in this block. Leaving it closes the listener, so the same port must then
    // be reported as free.
    const ks::testing::LoopbackHttpServer server([](const auto& request) {
      return ks::testing::HttpResponse{boost::beast::http::status::ok, request.version()};
    });
    port = server.port();
    EXPECT_TRUE(InUse("0.0.0.0:" + std::to_string(*port)));
    EXPECT_TRUE(InUse("192.0.2.1:" + std::to_string(*port)));
  }
  EXPECT_FALSE(InUse("127.0.0.1:" + std::to_string(*port)));
  // Text without a port gives false and no error.
  EXPECT_FALSE(InUse("no port"));
}

TEST(InstallSupport, SmallTexts) {
  EXPECT_EQ(Gb(0), "0.0 GB");
  // One byte short of a GiB is rounded up to "1.0 GB", so a printed size can look like a limit
  // that was just missed.
  EXPECT_EQ(Gb((uint64_t{1} << 30) - 1), "1.0 GB");
  EXPECT_EQ(Gb(uint64_t{858993459}), "0.8 GB");
  EXPECT_EQ(Gb(uint64_t{12} << 30), "12.0 GB");
  // Values are trimmed before they are judged: blanks alone count as empty, and the chosen value
  // comes back without its surrounding space.
  EXPECT_EQ(FirstNonEmpty({"  ", "\t a:1 \n", "b"}), "a:1");
  EXPECT_EQ(FirstNonEmpty({"", " "}), "");
  EXPECT_EQ(FirstLineOf("one\ntwo"), "one");
  EXPECT_EQ(FirstLineOf("one"), "one");
  EXPECT_EQ(DefaultPrefix(), "/opt/Kestrane 3");
  EXPECT_EQ(DurationText(absl::Minutes(3)), "3m0s");
  EXPECT_EQ(DurationText(absl::Seconds(45)), "45s");
  // Once a larger unit is printed the smaller ones follow even when they are zero: 3605 seconds
  // give "1h0m5s", while 45 seconds have no minutes in front.
  EXPECT_EQ(DurationText(absl::Hours(1) + absl::Seconds(5)), "1h0m5s");
}

TEST(InstallSupport, FoldersAndFreeSpace) {
  const ks::testing::TempDir tmp;
  fs::create_directories(tmp / "a" / "b");
  fs::create_symlink(tmp / "a", tmp / "link");
  // Goes up from a path that need not exist yet to the nearest folder that does, at the latest the
  // root.
  EXPECT_EQ(ExistingParent(tmp / "a" / "b" / "c" / "d"), tmp / "a" / "b");
  EXPECT_EQ(ExistingParent(tmp / "a"), tmp / "a");
  EXPECT_EQ(ExistingParent("/no-such-folder-here/x"), fs::path("/"));
  // Paths are compared by where they lead: links, ".." and a trailing slash make no difference.
  // The comparison also has to work for folders that do not exist yet, as with "new/x" below.
  EXPECT_TRUE(Same(tmp / "a", tmp / "link"));
  EXPECT_TRUE(Same(tmp / "a" / "b" / "..", tmp.path().string() + "/a/"));
  EXPECT_TRUE(Same(tmp / "new" / "x", tmp / "a" / ".." / "new" / "x"));
  EXPECT_FALSE(Same(tmp / "a", tmp / "A"));
  EXPECT_FALSE(Same(tmp / "a", tmp / "a" / "b"));
  EXPECT_TRUE(FreeBytes(tmp.path()).has_value());
  // A missing folder has no answer, which is not the same as zero bytes free.
  EXPECT_FALSE(FreeBytes(tmp / "missing").has_value());
}

TEST(CopyTree, CopiesFilesAndFoldersButNoLinks) {
  const ks::testing::TempDir tmp;
  const fs::path from = tmp / "from";
  const fs::path to = tmp / "to" / "deeper";
  Put(from / "Kestrane", "program");
  fs::permissions(from / "Kestrane", fs::perms(0750));
  Put(from / "docs" / "guide.txt", "guide");
  Put(from / "secret-only", "s");
  // The copy gets read and write for its owner on top of the source's mode: 0200 arrives as 0600,
  // while 0750 already has both and stays as it is.
  fs::permissions(from / "secret-only", fs::perms(0200));
  fs::create_symlink("/etc/hostname", from / "docs" / "link");
  // This link leads to the folder that holds both source and target; a copy that followed it would
  // walk into its own output.
  fs::create_directory_symlink(tmp.path(), from / "up");
  // The target already has a file that the source lacks, which must stay, and an older guide,
  // which must be replaced.
  Put(to / "kept.txt", "mine");
  Put(to / "docs" / "guide.txt", "old guide");

  CopyTree(from, to);
  EXPECT_EQ(Slurp(to / "Kestrane"), "program");
  EXPECT_EQ(fs::status(to / "Kestrane").permissions() & fs::perms::all, fs::perms(0750));
  EXPECT_EQ(fs::status(to / "secret-only").permissions() & fs::perms::all, fs::perms(0600));
  EXPECT_EQ(Slurp(to / "docs" / "guide.txt"), "guide");
  EXPECT_EQ(Slurp(to / "kept.txt"), "mine");
  // symlink_status looks at the link itself. A plain exists() follows it and would report a copied
  // link with no target as absent.
  EXPECT_FALSE(fs::exists(fs::symlink_status(to / "docs" / "link")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(to / "up")));
  // Names ending in .part must not be left behind once the copy is done.
  for (const auto& entry : fs::recursive_directory_iterator(to)) {
    EXPECT_FALSE(entry.path().string().ends_with(".part")) << entry.path();
  }
}

TEST(CopyTree, NeverWritesThroughALinkInTheTarget) {
  const ks::testing::TempDir tmp;
  Put(tmp / "from" / "docs" / "guide.txt", "guide");
  Put(tmp / "outside" / "guide.txt", "outside");
  fs::create_directories(tmp / "to");
  // Here a folder of the target is itself a link to somewhere else. Writing docs/guide.txt through
  // it would overwrite the outside file, so the copy has to throw, and without leaving a .part
  // file there either.
  fs::create_directory_symlink(tmp / "outside", tmp / "to" / "docs");
  EXPECT_THROW(CopyTree(tmp / "from", tmp / "to"), std::system_error);
  EXPECT_EQ(Slurp(tmp / "outside" / "guide.txt"), "outside");
  EXPECT_FALSE(fs::exists(tmp / "outside" / "guide.txt.part"));
}

TEST(CopyTree, ATargetInsideTheSourceIsNotCopiedIntoItself) {
  const ks::testing::TempDir tmp;
  Put(tmp / "pkg" / "Kestrane", "program");
  CopyTree(tmp / "pkg", tmp / "pkg" / "installed");
  EXPECT_EQ(Slurp(tmp / "pkg" / "installed" / "Kestrane"), "program");
  // The target appears inside the source during the copy; walking into it would nest it in itself.
  EXPECT_FALSE(fs::exists(tmp / "pkg" / "installed" / "installed"));
}

TEST(InstallSummary, ACertificateMakesEveryLinkHttps) {
  const ks::testing::TempDir tmp;
  // Without these variables the addresses and the certificate can come from the file alone.
  const ks::testing::ScopedEnv no_cert("KS_TLS_CERT", nullptr);
  const ks::testing::ScopedEnv no_listen("KS_LISTEN", nullptr);
  const ks::testing::ScopedEnv no_manager("KS_MANAGER_LISTEN", nullptr);
  Put(tmp / "kestrane.env", "KS_TLS_CERT=/etc/kestrane/cert.pem\nKS_LISTEN=0.0.0.0:443\n");
  // The file names no KS_MANAGER_LISTEN, so the Manager's address is the one passed in.
  const Reach reach = ReachFor((tmp / "kestrane.env").string(), "0.0.0.0:8931");
  EXPECT_EQ(reach.scheme, "https");
  EXPECT_EQ(reach.app_listen, "0.0.0.0:443");
  EXPECT_EQ(reach.manager_listen, "0.0.0.0:8931");
  std::ostringstream out;
  // This password file exists, so the summary prints its trimmed content; the app's file does not,
  // so for that one the summary prints the path to look in.
  Put(tmp / "manager" / "manager-initial-password.txt", "  MgrPass \n");
  PrintSummary({.reach = reach,
                .host = "10.1.2.3",
                .data_dir = tmp.path().string(),
                .program = "/opt/Kestrane 3/Kestrane"},
               out);
  const std::string text = out.str();
  EXPECT_NE(
      text.find(
          "  The app          https://10.1.2.3:443\n  The Manager      https://10.1.2.3:8931   ("),
      std::string::npos)
      << text;
  EXPECT_NE(text.find("  Firewall         https://10.1.2.3:8931/network   ("), std::string::npos);
  // The note belongs to an app on a loopback address, and this one listens on every interface.
  EXPECT_EQ(text.find("this computer only"), std::string::npos);
  EXPECT_NE(text.find("\n  Manager sign-in:   manager / MgrPass\n"), std::string::npos);
  EXPECT_NE(text.find("  App sign-in:       admin, password in " +
                      (tmp / "initial-admin-password.txt").string() + "\n"),
            std::string::npos);

  // Without a settings file there is no certificate, so the links are plain http and the app has
  // its default loopback address.
  const Reach plain = ReachFor((tmp / "missing.env").string(), "0.0.0.0:8931");
  EXPECT_EQ(plain.scheme, "http");
  EXPECT_EQ(plain.app_listen, "127.0.0.1:8930");
}

TEST(WaitHealthy, GivesUpAfterTheLimitLookingOnceASecond) {
  FakeClock clock;
  int rounds = 0;
  // The clock moves only in this sleep. Five one-second sleeps use up the limit of five seconds,
  // which is why the count below is exact.
  const WaitClock wait{.clock = &clock, .sleep = [&](absl::Duration d) {
                         EXPECT_EQ(d, absl::Seconds(1));
                         ++rounds;
                         clock.Advance(d);
                       }};
  std::string error;
  try {
    WaitHealthy("http", "127.0.0.1:1", "127.0.0.1:1", absl::Seconds(5), wait);
  } catch (const Timeout& e) {
    error = e.what();
  }
  EXPECT_EQ(error, "it did not answer within 5s");
  EXPECT_EQ(rounds, 5);
}

TEST(WaitHealthy, NeedsTheHealthAnswerAndTheManagersPort) {
  std::atomic<int> status = 503;  // read on the server's thread
  const ks::testing::LoopbackHttpServer app([&](const auto& request) {
    return ks::testing::HttpResponse{static_cast<boost::beast::http::status>(status.load()),
                                     request.version()};
  });
  FakeClock clock;
  int rounds = 0;
  const WaitClock wait{.clock = &clock, .sleep = [&](absl::Duration d) {
                         // The app becomes healthy during the second sleep, so the first two looks
                         // see 503 and the third sees 200.
                         if (++rounds == 2) status = 200;
                         clock.Advance(d);
                       }};
  const std::string address = "127.0.0.1:" + std::to_string(app.port());
  // Answering but no Manager: never ready.
  EXPECT_THROW(WaitHealthy("http", address, "127.0.0.1:1", absl::Seconds(4), wait), Timeout);
  // The first half left the status at 200 and the counter past 2; without the reset the app would
  // be ready at the first look.
  rounds = 0;
  status = 503;
  // One server plays both parts. Its port accepts connections from the start, so the two rounds
  // show that an app answering 503 is not taken as ready.
  WaitHealthy("http", address, address, absl::Seconds(30), wait);
  EXPECT_EQ(rounds, 2);
}

}  // namespace
}  // namespace ks::cli
