// Run: its refusals before anything starts, and a whole run supervising the fake application.
#include <absl/strings/match.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "base/files.h"
#include "brand/brand.h"
#include "manager/fake_app.h"
#include "manager/listen.h"
#include "manager/manager.h"
#include "manager/run_support.h"
#include "support/error_text.h"
#include "support/own_address.h"
#include "support/temp_dir.h"

namespace ks::manager {
namespace {

using ks::testing::ErrorOf;
using testing::FreePort;
using testing::RunningManager;

// Options over a settings file that holds `values` and the data folder, as the application
// reads them too.
Options OptionsFor(const ks::testing::TempDir& dir, settings::Values values) {
  // Overrides any KS_DATA_DIR the caller gave. The folder is only named here, not created, which
  // lets a test tell whether Run got as far as making it.
  values["KS_DATA_DIR"] = (dir / "data").string();
  std::string text;
  for (const auto& [key, value] : values) text += key + "=" + value + "\n";
  const std::string file = (dir / "kestrane.env").string();
  WriteFileAtomic(file, text);
  Options o;
  o.settings = settings::Load(file, {});
  o.config_file = file;
  o.program = testing::FakeAppPath();
  o.version = "3.0.0-test";
  // Polls readiness every 20 ms so that the tests do not wait long for the fake application.
  o.tuning.ready_poll = absl::Milliseconds(20);
  return o;
}

TEST(Run, RefusesAddressesBeforeAnythingStarts) {
  // A free port for the application, so that only the Manager's address can be the reason for a
  // refusal. The fixed ports in the table are never bound, since Run refuses before listening.
  const std::string app = "127.0.0.1:" + std::to_string(FreePort());
  struct Case {
    settings::Values values;
    std::string error;
  };
  const Case cases[] = {
      {{{"KS_LISTEN", "127.0.0.1:18930"}, {"KS_MANAGER_LISTEN", ":18930"}},
       "KS_LISTEN (127.0.0.1:18930) and KS_MANAGER_LISTEN (:18930) name the same port: give the "
       "Manager another one in /"},
      {{{"KS_LISTEN", app}, {"KS_MANAGER_LISTEN", "0.0.0.0:18931"}},
       "KS_MANAGER_LISTEN=0.0.0.0:18931 is a network address, and without a certificate the "
       "Manager's password and sign-in would cross the network readable: set "
       "KS_TLS_CERT/KS_TLS_KEY (the Manager uses the app's certificate), or "
       "KS_MANAGER_LISTEN=127.0.0.1:<port> and reach it through an SSH tunnel, or "
       "KS_MANAGER_PLAIN_HTTP=1 to serve it all the same"},
      {{{"KS_LISTEN", app}, {"KS_MANAGER_LISTEN", ":18931"}}, "is a network address"},
  };
  for (const Case& c : cases) {
    ks::testing::TempDir dir;
    std::ostringstream out;
    Options o = OptionsFor(dir, c.values);
    o.out = &out;
    std::string error = ErrorOf<InvalidArgument>([&] { manager::Run({}, o); });
    EXPECT_TRUE(absl::StrContains(error, c.error)) << error;
    EXPECT_FALSE(std::filesystem::exists(dir / "data")) << "nothing is created first";
  }
}

TEST(Run, PlainHttpOnANetworkAddressOnlyWhenAskedFor) {
  // Loopback would not do: the warning is about network addresses, and Run really binds this one,
  // so it must belong to the machine.
  const std::string own = ks::testing::OwnNetworkAddress();
  ASSERT_FALSE(own.empty()) << "this machine has no network address to test with";
  ks::testing::TempDir dir;
  RunningManager run(OptionsFor(dir, {{"KS_LISTEN", "127.0.0.1:" + std::to_string(FreePort())},
                                      {"KS_MANAGER_LISTEN", own + ":0"},
                                      {"KS_MANAGER_PLAIN_HTTP", "1"}}));
  // Url() returns once the Manager listens, and the test relies on the warning having been printed
  // by then. An empty address means that Run ended first.
  ASSERT_FALSE(run.Url().empty()) << run.console();
  EXPECT_TRUE(absl::StrContains(run.console(),
                                "Warning: the Manager is served over plain HTTP on a network "
                                "address: its password and sign-in cross the network readable"))
      << run.console();
}

TEST(Run, APortInUseNamesTheManagersSetting) {
  ks::testing::TempDir dir;
  // Holds a port chosen by the system until the test ends. LocalAddress() gives the real number in
  // place of 0, so the setting below names a port that is certainly taken.
  auto holder = std::make_unique<api::HttpServer>("127.0.0.1:0", [](api::Call&) {});
  const std::string taken = holder->LocalAddress();
  std::ostringstream out;
  Options o = OptionsFor(dir, {{"KS_LISTEN", "127.0.0.1:" + std::to_string(FreePort())},
                               {"KS_MANAGER_LISTEN", taken}});
  o.out = &out;
  EXPECT_TRUE(absl::StrContains(ErrorOf<PortError>([&] { manager::Run({}, o); }),
                                "(KS_MANAGER_LISTEN=" + taken + "): stop that program"));
}

TEST(Run, ACertificateThatDoesNotLoadEndsTheRunBeforeTheAppStarts) {
  ks::testing::TempDir dir;
  std::ostringstream out;
  // Both TLS settings are given but neither file exists, so the failure comes from loading them,
  // not from an incomplete pair.
  Options o = OptionsFor(dir, {{"KS_LISTEN", "127.0.0.1:" + std::to_string(FreePort())},
                               {"KS_MANAGER_LISTEN", "127.0.0.1:0"},
                               {"KS_TLS_CERT", (dir / "missing.pem").string()},
                               {"KS_TLS_KEY", (dir / "missing.key").string()}});
  o.out = &out;
  EXPECT_TRUE(absl::StrContains(ErrorOf<InvalidArgument>([&] { manager::Run({}, o); }),
                                "loading the TLS certificate"));
  // Unlike the address refusals, this failure comes after the data folder and the log were
  // created, so the log itself can show that the application was never started.
  EXPECT_FALSE(
      absl::StrContains(ReadFile(dir / "data" / "manager" / "kestrane.jsonl"), "app started"));
}

TEST(Run, SupervisesTheAppAndStopsItBeforeItsOwnListener) {
  ks::testing::TempDir dir;
  RunningManager run(OptionsFor(dir, {{"KS_LISTEN", "127.0.0.1:" + std::to_string(FreePort())},
                                      {"KS_MANAGER_LISTEN", "127.0.0.1:0"}}));
  const std::string url = run.Url();
  ASSERT_FALSE(url.empty()) << run.console();
  EXPECT_TRUE(url.starts_with("http://127.0.0.1:")) << url;
  // Url() has to return first: AppRunning() and manager() use a pointer that Run's own thread
  // fills in while starting.
  ASSERT_TRUE(run.AppRunning()) << run.console();
  Manager& m = run.manager();
  auto status = m.ToApp({}, {.path = "/api/internal/status"});
  EXPECT_EQ((*status)["token_seen"], true);

  Resources r = m.ResourcesOf(m.supervisor().Status().pid, m.supervisor().Status().started_at);
  EXPECT_TRUE(r.cpu_percent.has_value());
  EXPECT_GT(r.memory_bytes, 0);
  EXPECT_GT(r.disk_total_bytes, 0);
  // Pid 0 stands for no running process: the CPU figure is then absent instead of zero or an
  // exception.
  EXPECT_FALSE(m.ResourcesOf(0, absl::InfinitePast()).cpu_percent.has_value());

  run.Stop();  // the record has gone with the run
  // A requested stop is a normal end, so Run returns without throwing; only a restart request ends
  // it with ErrRestart, as the next test shows.
  EXPECT_EQ(run.error(), nullptr);
  const std::string console = run.console();
  EXPECT_TRUE(absl::StrContains(console, "Kestrane Manager 3.0.0-test listening on " + url))
      << console;
  EXPECT_TRUE(absl::StrContains(console, "fake app stopping")) << console;
  // The Manager's log tells the order of the way out: the application was asked to stop and
  // ended ("app stopped" is only said of an end that was asked for) before the Manager did.
  std::string log = ReadFile(dir / "data" / "manager" / "kestrane.jsonl");
  size_t stopping = log.find("manager stopping: stopping the app first");
  // The quotes make the search match a whole JSON string, so a longer message that merely mentions
  // the application stopping is not taken for this one. If the text is missing, find gives npos,
  // the largest size_t, and the comparison with `stopped` fails.
  size_t app_stopped = log.find("\"app stopped\"");
  size_t stopped = log.find("\"manager stopped\"");
  ASSERT_NE(stopping, std::string::npos) << log;
  EXPECT_LT(stopping, app_stopped);
  EXPECT_LT(app_stopped, stopped);
}

TEST(Run, ARestartRequestEndsTheRunWithErrRestart) {
  ks::testing::TempDir dir;
  RunningManager run(OptionsFor(dir, {{"KS_LISTEN", "127.0.0.1:" + std::to_string(FreePort())},
                                      {"KS_MANAGER_LISTEN", "127.0.0.1:0"}}));
  ASSERT_FALSE(run.Url().empty()) << run.console();
  ASSERT_TRUE(run.AppRunning());
  run.manager().Restart();
  // Join, not Stop: Stop would request an end of its own, and the test could not tell that
  // Restart() alone ended the run. It also makes `error_` ready to read, as Run's thread has
  // finished writing it.
  run.Join();
  ASSERT_NE(run.error(), nullptr);
  EXPECT_EQ(ErrorOf<ErrRestart>([&] { std::rethrow_exception(run.error()); }),
            "the Manager restarts as the new program");
  // The application is stopped on this way out too, before the Manager gives way to the new
  // program.
  EXPECT_TRUE(absl::StrContains(run.console(), "fake app stopping"));
}

TEST(Run, CleanStagingKeepsOnlyTheStagedPackage) {
  ks::testing::TempDir dir;
  settings::Settings s = settings::Parse({{"KS_DATA_DIR", dir.path().string()}});
  const std::filesystem::path staging = std::filesystem::path(s.ManagerDir()) / "staging";
  for (const char* folder : {"staged", "old1", "old2"}) {
    std::filesystem::create_directories(staging / folder);
  }
  // The path is relative to the staging folder, and its first part names the folder to keep:
  // `staged/pkg.zip` keeps `staged`, while `old1` and `old2` go. The zip itself need not exist for
  // that.
  WriteFileAtomic(staging / "upgrade.json", R"({"file":"staged/pkg.zip"})");
  const std::filesystem::path bin = dir / "bin";
  const std::string program = brand::Current().executable;
  // Beside the program, leftovers are known by names built from its own: `.<program>-upgrade-123`
  // and `<program>.discard`. Files with other names, such as `other`, must survive, because that
  // folder may hold more than the program.
  std::filesystem::create_directories(bin / ("." + program + "-upgrade-123"));
  WriteFileAtomic(bin / program, "program");
  WriteFileAtomic(bin / (program + ".discard"), "old program");
  WriteFileAtomic(bin / "other", "kept");

  CleanStaging(s, (bin / program).string());
  auto names = [](const std::filesystem::path& folder) {
    std::set<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      out.insert(entry.path().filename().string());
    }
    return out;
  };
  EXPECT_EQ(names(staging), (std::set<std::string>{"staged", "upgrade.json"}));
  EXPECT_EQ(names(bin), (std::set<std::string>{program, "other"}));

  // A record that cannot be parsed protects nothing, so even `staged` is removed, while the record
  // file itself stays. The empty program path means that there is no folder beside a program to
  // clean.
  WriteFileAtomic(staging / "upgrade.json", "damaged");
  CleanStaging(s, "");
  EXPECT_EQ(names(staging), (std::set<std::string>{"upgrade.json"}));
  CleanStaging(settings::Parse({{"KS_DATA_DIR", (dir / "none").string()}}), "");  // no failure
}

TEST(Run, SpaceNamesAPathItCannotMeasure) {
  DiskSpace space = Space("/");
  EXPECT_GT(space.total_bytes, 0);
  EXPECT_LE(space.free_bytes, space.total_bytes);
  // The message must name the path, because the system's error text alone would not say which
  // folder could not be measured.
  EXPECT_TRUE(absl::StrContains(ErrorOf<IoError>([] { Space("/no/such/folder"); }),
                                "free space of /no/such/folder"));
}

TEST(Run, ResetPasswordNeedsTheAccountStore) {
  ks::testing::TempDir dir;
  settings::Settings s = settings::Parse({{"KS_DATA_DIR", dir.path().string()}});
  // The empty third argument is an opener that was never set; ResetPassword reports this as
  // Unavailable instead of calling it.
  EXPECT_EQ(ErrorOf<Unavailable>([&] { ResetPassword(s, "kestrane manage reset-password", {}); }),
            "the Manager's account store is not available in this build");
  // This store returns its own arguments as the password, so one string shows that both arrived:
  // "me" and the password file's name. Only the file name is used, since the folder is a temporary
  // one.
  struct Store : AccountStore {
    FirstAccount EnsureAdmin(const std::string&) override { return {}; }
    std::string ResetPassword(const std::string& file, std::string_view by) override {
      return std::string(by) + " → " + std::filesystem::path(file).filename().string();
    }
  };
  std::string opened;
  // The opener notes the path it is given, which shows that the database is looked for in the
  // `manager` folder under KS_DATA_DIR.
  PasswordReset reset = ResetPassword(s, "me", [&](const std::string& path) {
    opened = path;
    return std::make_unique<Store>();
  });
  EXPECT_EQ(reset.password, "me → manager-initial-password.txt");
  EXPECT_EQ(reset.file, PasswordFile(s));
  EXPECT_EQ(opened, (dir / "manager" / "manager.db").string());
  // The test never makes this folder; ResetPassword does, so a reset also works before the Manager
  // has ever run.
  EXPECT_TRUE(std::filesystem::is_directory(dir / "manager"));
}

}  // namespace
}  // namespace ks::manager
