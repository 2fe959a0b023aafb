/*
 * Runs the installer on real files below a temporary folder and real loopback ports, while the
 * service manager, clock, free space, addresses and administrator check are replaced. The fixture
 * lays out a package and passes flags and an InstallEnv to RunInstall, which checks the package
 * and the computer, copies the program, installs and starts the service and waits for an answer.
 * Starting the fake service opens HTTP listeners on the chosen ports, which lets that wait
 * succeed. Refusals are checked by their full text where it is fixed, and by the absence of a
 * program folder. Changes to the fixture's members must be made before Install(), which builds the
 * environment anew for each run.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "base/clock.h"
#include "base/files.h"
#include "cli/cli_fixture.h"
#include "cli/install_cmd.h"
#include "release/fixtures.h"
#include "service/fake.h"
#include "support/error_text.h"
#include "support/http_server.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace ks::cli {
namespace {

namespace fs = std::filesystem;
using ks::testing::ErrorOf;
using ks::testing::HttpRequest;
using ks::testing::HttpResponse;
using ks::testing::kNoError;
using ks::testing::LoopbackHttpServer;
using ks::testing::Put;
using ks::testing::ScopedEnv;
using ks::testing::Slurp;

constexpr uint64_t kGiB = uint64_t{1} << 30;

// Two different ports of 127.0.0.1 that were free a moment ago (both held while choosing).
std::pair<unsigned short, unsigned short> FreePorts() {
  unsigned short ports[2] = {0, 0};
  int fds[2] = {-1, -1};
  for (int n = 0; n < 2; ++n) {
    // Both sockets stay open until both ports are known. If the first were closed before the
    // second was bound, the system could hand out the same port twice.
    fds[n] = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    // The port in the address is still 0, so the system picks a free one; getsockname then tells
    // which.
    EXPECT_EQ(::bind(fds[n], reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    EXPECT_EQ(::getsockname(fds[n], reinterpret_cast<sockaddr*>(&at), &size), 0);
    ports[n] = ntohs(at.sin_port);
  }
  // The ports are released because the installer must find them free and the fake service must be
  // able to listen on them.
  for (int fd : fds) ::close(fd);
  return {ports[0], ports[1]};
}

HttpResponse Healthy(const HttpRequest& request) {
  HttpResponse response{boost::beast::http::status::ok, request.version()};
  // Other paths get 404 with the same body, so a wait that asked for the wrong path could not pass
  // on the body alone.
  if (request.target() != "/api/health") response.result(boost::beast::http::status::not_found);
  response.body() = R"({"ok":true})";
  return response;
}

// The fake service manager whose started service answers as the real one does: the
// application's health on its port, and a listener on the Manager's.
class AnsweringServices : public service::FakeServices {
 public:
  AnsweringServices(FakeClock& clock, unsigned short app_port, unsigned short manager_port)
      : FakeServices(clock), app_port_(app_port), manager_port_(manager_port) {}
  // The start is recorded first in either case. With `answer` off the ports stay closed, which
  // plays a service that was started but never comes up.
  void Start() override {
    FakeServices::Start();
    if (!answer) return;
    app_ = std::make_unique<LoopbackHttpServer>(Healthy, app_port_);
    manager_ = std::make_unique<LoopbackHttpServer>(Healthy, manager_port_);
  }
  // Destroying the servers frees both ports for a later check or start.
  void Stop() override {
    FakeServices::Stop();
    app_.reset();
    manager_.reset();
  }
  bool answer = true;

 private:
  const unsigned short app_port_;
  const unsigned short manager_port_;
  std::unique_ptr<LoopbackHttpServer> app_, manager_;
};

// An unpacked package beside a prefix and a data folder, all under one temporary folder.
class InstallTest : public ::testing::Test {
 protected:
  // Uses clock_ and ports_, so both must stay declared above services_. The package made here has
  // no manifest, and it contains a link, which the installed copy must not have.
  InstallTest() : services_(clock_, ports_.first, ports_.second) {
    Put(package() / "Kestrane", "program");
    Put(package() / "docs" / "guide.txt", "guide");
    fs::create_symlink("/etc/passwd", package() / "passwd-link");
  }

  fs::path package() const { return tmp_ / "package"; }
  fs::path prefix() const { return tmp_ / "opt" / "Kestrane 3"; }
  fs::path data() const { return tmp_ / "data"; }
  fs::path settings_file() const { return prefix() / "kestrane.env"; }
  // The app is on loopback and the Manager on every interface, so one run shows both kinds of link
  // in the closing text.
  std::string app_listen() const { return "127.0.0.1:" + std::to_string(app_port_); }
  std::string manager_listen() const { return "0.0.0.0:" + std::to_string(manager_port_); }

  InstallFlags Flags() const {
    // The blanks around the app's address are intended: the installer has to trim them before it
    // checks the address and writes it to the settings file.
    return {.prefix = prefix().string(),
            .app_listen = "  " + app_listen() + " ",
            .manager_listen = manager_listen(),
            .data_dir = data().string()};
  }
  InstallEnv Env() {
    // key_, in_use_ and the address of services_ are taken as they are at this moment. A test that
    // needs another value sets the member first, or changes the returned InstallEnv.
    return {.services = &services_,
            .program = (package() / "Kestrane").string(),
            .release_key = key_,
            .is_admin = [] { return true; },
            .in_use = in_use_,
            .free_bytes = [this](const fs::path& p) -> std::optional<uint64_t> {
              // Notes which folder was asked about. A folder without an entry in free_ has 20 GiB,
              // enough to pass without a note; an entry that holds no value means that the size is
              // unknown.
              asked_.push_back(p);
              auto it = free_.find(p);
              return it == free_.end() ? std::optional<uint64_t>(20 * kGiB) : it->second;
            },
            .addresses =
                [] {
                  return std::vector<std::string>{"127.0.0.1", "169.254.1.1", "10.1.2.3"};
                },
            .host_name = [] { return "box"; },
            .wait_limit = absl::Seconds(3),
            .wait = {.clock = &clock_, .sleep = [this](absl::Duration d) { clock_.Advance(d); }}};
  }
  std::string Install(const InstallFlags& flags) {
    // Empties the text of an earlier run, so a test that installs twice reads the output of the
    // last one.
    out_.str("");
    return ErrorOf([&] { RunInstall(flags, Env(), out_); });
  }

  ks::testing::TempDir tmp_;
  // These four keep variables of the machine that runs the tests out of the installer's settings;
  // the values then come from the flags and the settings file.
  ScopedEnv no_listen_{"KS_LISTEN", nullptr};
  ScopedEnv no_manager_{"KS_MANAGER_LISTEN", nullptr};
  ScopedEnv no_cert_{"KS_TLS_CERT", nullptr};
  ScopedEnv no_dir_{"KS_DATA_DIR", nullptr};
  // Chosen once for each test, before services_ is built, so the flags and the fake listeners use
  // the same numbers.
  const std::pair<unsigned short, unsigned short> ports_ = FreePorts();
  const unsigned short app_port_ = ports_.first;
  const unsigned short manager_port_ = ports_.second;
  // The real check by default, which sees actual listeners. Tests that reach the fixed default
  // ports replace it, since the result would depend on what else runs on the machine.
  std::function<bool(std::string_view)> in_use_ = InUse;
  std::optional<release::PublicKey> key_;  // a development build's: none
  FakeClock clock_;
  AnsweringServices services_;
  std::map<fs::path, std::optional<uint64_t>> free_;
  std::vector<fs::path> asked_;
  std::ostringstream out_;
};

TEST_F(InstallTest, InstallsStartsAndSaysWhereToReachIt) {
  // Only the first line of this file is the password shown in the closing text. Writing it also
  // creates the data folder before the install, so free space is later measured on that folder
  // itself.
  Put(data() / "initial-admin-password.txt", "Adm1nPass\nsecond line\n");
  ASSERT_EQ(Install(Flags()), kNoError);
  const std::string data_text = data().string();
  const std::string expected =
      "\n— Checking the package\n"
      "This is a development build: it has no release key, so no package can be verified.\n"
      "\n— Checking this computer\n"
      "  Administrator rights, ports " +
      std::to_string(app_port_) + " and " + std::to_string(manager_port_) +
      " free, disk space: fine.\n"
      "\n— Copying the program to " +
      prefix().string() +
      "\n"
      "\n— Installing the service\n"
      "  Service \"Kestrane 3\"; settings " +
      settings_file().string() + "; data " + data_text +
      ".\n"
      "\n— Waiting for it to start\n"
      "  The app and the Manager answer.\n"
      "\nKestrane is installed.\n\n"
      "  The app          http://" +
      app_listen() +
      "\n"
      "                   (this computer only: to let people reach it, set its address and a "
      "certificate on the Manager's Settings and Certificates pages)\n"
      "  The Manager      http://10.1.2.3:" +
      std::to_string(manager_port_) +
      "   (start, stop, upgrades, backups, certificates, settings, logs)\n"
      "  Firewall         http://10.1.2.3:" +
      std::to_string(manager_port_) +
      "/network   (the ports and addresses to open, with a check and a CSV)\n"
      "\n  Manager sign-in:   manager, password in " +
      (data() / "manager" / "manager-initial-password.txt").string() +
      "\n"
      "  App sign-in:       admin / Adm1nPass\n"
      "  Both are one-time passwords: you choose your own at the first sign-in.\n"
      "\nUninstall: sudo \"" +
      (prefix() / "Kestrane").string() +
      "\" uninstall   (as root; the data is kept unless you add -remove-data)\n";
  EXPECT_EQ(out_.str(), expected);

  EXPECT_EQ(Slurp(prefix() / "Kestrane"), "program");
  EXPECT_EQ(Slurp(prefix() / "docs" / "guide.txt"), "guide");
  EXPECT_FALSE(fs::exists(fs::symlink_status(prefix() / "passwd-link")));
  // The service has to be installed before it can be started, and it is started once.
  EXPECT_EQ(services_.calls(), (std::vector<std::string>{"install", "start"}));
  // The service is given the full path of the settings file, so it does not depend on the folder
  // it is started in.
  EXPECT_EQ(services_.command(),
            (std::vector<std::string>{(prefix() / "Kestrane").string(), "manage", "-config",
                                      settings_file().string()}));
  const std::string written = Slurp(settings_file());
  // The line feeds on both sides make this a whole line: a commented-out setting, or one with the
  // flag's blanks still in it, would not match.
  EXPECT_NE(written.find("\nKS_LISTEN=" + app_listen() + "\n"), std::string::npos) << written;
  EXPECT_NE(written.find("\nKS_MANAGER_LISTEN=" + manager_listen() + "\n"), std::string::npos);
  EXPECT_NE(written.find("KS_DATA_DIR=" + data_text), std::string::npos);
  EXPECT_FALSE(fs::exists(settings_file().string() + ".bak"));
  EXPECT_TRUE(fs::is_directory(data()));
  // Space is measured where the folders will be: the nearest folder that exists.
  EXPECT_EQ(asked_, (std::vector<fs::path>{tmp_.path(), data()}));
}

TEST_F(InstallTest, ASignedPackageIsVerifiedBeforeAnythingElse) {
  fs::remove(package() / "passwd-link");  // a package holds plain files only
  fs::create_directories(tmp_ / "key");
  const release::testing::SigningKey signer(tmp_ / "key");
  // The manifest lists both files with their content. The text that is signed must be the very
  // text written to MANIFEST.json, since a signature covers exact bytes.
  const std::string manifest =
      release::testing::ManifestJson({}, {{"Kestrane", "program"}, {"docs/guide.txt", "guide"}});
  Put(package() / "MANIFEST.json", manifest);
  Put(package() / "MANIFEST.sig", signer.Sign(manifest));
  // With a key present the installer verifies the package, where a development build only says
  // that it cannot.
  key_ = signer.public_key();
  ASSERT_EQ(Install(Flags()), kNoError);
  // rfind from position 0 can match only at the start, so this also shows that verifying comes
  // before the checks of the computer.
  EXPECT_EQ(out_.str().rfind("\n— Checking the package\nVerified: Kestrane 3.0.0-intl-rc.9, signed "
                             "with the release key " +
                                 release::Fingerprint(signer.public_key()) +
                                 "; all 2 files as signed.\n\n— Checking this computer\n",
                             0),
            0u)
      << out_.str();

  // Without this the second run would be refused because a service is already installed. The
  // program folder is removed too, so that its absence at the end means that nothing was copied.
  services_.Uninstall();
  fs::remove_all(prefix());
  // The signed files are unchanged; one file that the manifest does not list is enough for a
  // refusal.
  Put(package() / "extra.txt", "not signed");
  EXPECT_EQ(Install(Flags()),
            "the package is not as it was signed: not in the signed list (added): extra.txt\nThe "
            "package is not as released: download it again, or compare it with the published "
            "SHA256SUMS.");
  EXPECT_FALSE(fs::exists(prefix()));
}

TEST_F(InstallTest, RunFromTheInstallFolderCopiesNothing) {
  InstallFlags flags = Flags();
  // The trailing slash makes the text differ from the package's path while the folder is the same,
  // so the installer has to compare folders and not strings. The message repeats the path as it
  // was typed.
  flags.prefix = package().string() + "/";
  ASSERT_EQ(Install(flags), kNoError);
  EXPECT_NE(
      out_.str().find("\n— Copying the program to " + package().string() + "/\n  Already there.\n"),
      std::string::npos)
      << out_.str();
  EXPECT_FALSE(fs::exists(prefix()));
  // The service runs the program where it already lies.
  EXPECT_EQ(services_.command().front(), (package() / "Kestrane").string());
}

TEST_F(InstallTest, ATakenPortIsNamedBeforeAnythingIsCopied) {
  struct Case {
    bool app_taken;
    std::string error;
  };
  const Case cases[] = {
      {true, "port " + std::to_string(app_port_) +
                 " is taken by another program (KS_LISTEN): choose another with -app-listen"},
      {false, "port " + std::to_string(manager_port_) +
                  " is taken by another program (KS_MANAGER_LISTEN): choose another with "
                  "-manager-listen"},
  };
  for (const Case& c : cases) {
    // A real listener holds one of the two ports for this round and lets it go at the end of it,
    // so the next round finds only the other one taken.
    const LoopbackHttpServer taken(Healthy, c.app_taken ? app_port_ : manager_port_);
    EXPECT_EQ(Install(Flags()), c.error);
    EXPECT_FALSE(fs::exists(prefix()));
    EXPECT_TRUE(services_.calls().empty());
  }
}

TEST_F(InstallTest, RefusalsBeforeTheCopyChangeNothing) {
  struct Case {
    const char* name;
    std::function<void(InstallFlags&, InstallEnv&)> change;
    std::string error;
  };
  // Having a release key turns the package check on; what is refused in that case is the missing
  // manifest.
  const release::PublicKey key{};
  // Each case changes one thing in an otherwise good setup, so the refusal can have no other
  // cause. In the last one the space is a byte short of 1 GiB: it is refused although the message,
  // rounded, says 1.0 GB.
  const Case cases[] = {
      {"not root", [](InstallFlags&, InstallEnv& env) { env.is_admin = [] { return false; }; },
       "run it as root (sudo)"},
      {"bad address", [](InstallFlags& f, InstallEnv&) { f.app_listen = "nowhere"; },
       ""},  // CheckAddress's own words, checked below to be not empty
      {"unsigned package", [&key](InstallFlags&, InstallEnv& env) { env.release_key = key; },
       package().string() +
           " has no MANIFEST.json: it is not a signed package\nThe package is not as released: "
           "download it again, or compare it with the published SHA256SUMS."},
      {"little space", [this](InstallFlags&, InstallEnv&) { free_[tmp_.path()] = kGiB - 1; },
       "only 1.0 GB free for " + prefix().string() + ": at least 1 GB is needed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstallFlags flags = Flags();
    InstallEnv env = Env();
    c.change(flags, env);
    std::ostringstream out;
    const std::string error = ErrorOf([&] { RunInstall(flags, env, out); });
    // The wording for a bad address comes from CheckAddress; here it only has to name the address
    // that was given.
    if (c.error.empty()) {
      EXPECT_NE(error.find("nowhere"), std::string::npos) << error;
    } else {
      EXPECT_EQ(error, c.error);
    }
    EXPECT_FALSE(fs::exists(prefix()));
    // The data folder must be missing as well: a refused install leaves no empty folders behind.
    EXPECT_FALSE(fs::exists(data()));
    EXPECT_TRUE(services_.calls().empty());
    free_.clear();
  }
}

TEST_F(InstallTest, AnInstalledServiceIsNotInstalledAgain) {
  // The first word is the installed program, which the refusal quotes so that the reader can find
  // the earlier installation.
  services_.set_installed({"/opt/old/Kestrane", "manage", "-config", "/opt/old/kestrane.env"});
  EXPECT_EQ(Install(Flags()),
            "Kestrane is already installed here (systemd, program /opt/old/Kestrane).\nTo upgrade, "
            "upload the new package on the Manager's Upgrade page (or run Kestrane upgrade "
            "<package.zip>). To install again from scratch, run uninstall first");
  EXPECT_FALSE(fs::exists(prefix()));
}

TEST_F(InstallTest, FreeSpaceLimits) {
  struct Case {
    uint64_t free;
    std::string note;  // "" when no note is printed
  };
  // The limits for the data folder, one byte apart: exactly 1 GiB is enough but brings a note, 10
  // GiB less one byte still brings it although it is printed as 10.0 GB, and exactly 10 GiB does
  // not.
  const Case cases[] = {
      {kGiB, "  Note: 1.0 GB free for " + data().string() +
                 ". Questions and their records take a few GB a month for a hundred people.\n"},
      {10 * kGiB - 1, "  Note: 10.0 GB free for " + data().string() + "."},
      {10 * kGiB, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.free);
    fs::remove_all(prefix());
    fs::remove_all(data());
    // Marks a service as installed first, so that Uninstall() has something to remove in the first
    // round too, when nothing has been installed yet.
    services_.set_installed({});
    services_.Uninstall();
    // The program folder does not exist at this point, so its space is looked up under the
    // temporary folder, the nearest one that does. It is kept ample, so that the data folder alone
    // decides the outcome.
    free_ = {{tmp_.path(), 20 * kGiB}, {data(), c.free}};
    // The data folder is measured once it exists; this one does before the install.
    fs::create_directories(data());
    ASSERT_EQ(Install(Flags()), kNoError);
    const std::string text = out_.str();
    if (c.note.empty()) {
      EXPECT_EQ(text.find("Note:"), std::string::npos) << text;
    } else {
      EXPECT_NE(text.find(c.note), std::string::npos) << text;
    }
  }
  free_ = {{tmp_.path(), std::nullopt}};  // unknown: not checked
  fs::remove_all(prefix());
  services_.Uninstall();
  EXPECT_EQ(Install(Flags()), kNoError);
}

TEST_F(InstallTest, AnEarlierSettingsFileKeepsItsDataFolderAndGetsTheNewAddress) {
  const fs::path earlier = tmp_ / "earlier-data";
  const std::string manager_line =
      "KS_MANAGER_LISTEN=127.0.0.1:" + std::to_string(manager_port_) + "\n";
  // The earlier file and the flags disagree on the data folder and the app's address. The folder
  // stays as in the file, because the data is already there; the address follows the flag.
  Put(settings_file(), "# kept comment\nKS_LISTEN=127.0.0.1:1   # the old one\n" + manager_line +
                           "KS_DATA_DIR=" + earlier.string() + "\n");
  InstallFlags flags = Flags();
  // No address is given for the Manager, so its line in the file has to survive unchanged.
  flags.manager_listen = "";
  // The Manager's default port is checked, which another program here may hold.
  in_use_ = [](std::string_view address) { return !address.ends_with(":8931") && InUse(address); };
  ASSERT_EQ(Install(flags), kNoError);
  EXPECT_NE(out_.str().find("; data " + earlier.string() + ".\n"), std::string::npos) << out_.str();
  EXPECT_TRUE(fs::is_directory(earlier));
  // The folder from the flags is not used, and not created either.
  EXPECT_FALSE(fs::exists(data()));
  // The new address is put in place of the old one within its line: the comment behind it, the
  // comment above and the order of the lines all stay.
  EXPECT_EQ(Slurp(settings_file()), "# kept comment\nKS_LISTEN=" + app_listen() +
                                        "   # the old one\n" + manager_line +
                                        "KS_DATA_DIR=" + earlier.string() + "\n");
  EXPECT_FALSE(fs::exists(settings_file().string() + ".bak"));
}

TEST_F(InstallTest, WithoutAddressOptionsTheSettingsFileIsLeftAsFound) {
  const std::string text = "KS_LISTEN=" + app_listen() +
                           "\nKS_MANAGER_LISTEN=127.0.0.1:" + std::to_string(manager_port_) +
                           "\nKS_DATA_DIR=" + data().string() + "\n";
  Put(settings_file(), text);
  // Without options the default ports are checked, which other programs here may hold.
  in_use_ = [](std::string_view) { return false; };
  InstallFlags flags = Flags();
  flags.app_listen = "";
  // A blank counts as not given, just like the empty text above.
  flags.manager_listen = " ";
  ASSERT_EQ(Install(flags), kNoError);
  // Without an address to write, the file must stay the same byte for byte.
  EXPECT_EQ(Slurp(settings_file()), text);
  // The Manager's address is the settings file's, so its link names it.
  EXPECT_NE(out_.str().find("  The Manager      http://127.0.0.1:" + std::to_string(manager_port_)),
            std::string::npos)
      << out_.str();
}

TEST_F(InstallTest, AServiceThatNeverAnswersPointsToItsStatusAndLogs) {
  // The service starts but opens no ports. The wait then runs to the three seconds of fake time
  // set in Env(), and that limit appears in the error.
  services_.answer = false;
  EXPECT_EQ(Install(Flags()),
            "it did not answer within 3s\nSee Kestrane service status, and the "
            "logs in " +
                (data() / "logs").string());
  // Nothing is undone: the copied program and the service stay.
  EXPECT_TRUE(fs::exists(prefix() / "Kestrane"));
  EXPECT_NE(services_.Status(), "not installed");
}

}  // namespace
}  // namespace ks::cli
