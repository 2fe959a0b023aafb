#include "service/service.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/clock.h"
#include "service/fake.h"
#include "service/systemd.h"
#include "support/temp_dir.h"

namespace ks::service {
namespace {

// A file that can't be opened reads as an empty string, so a wrong path shows up as a failed
// comparison.
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The stream is a temporary, so the text is flushed and the file closed before the next statement;
// the scripts and the code under test can read it at once.
void WriteAll(const std::filesystem::path& path, std::string_view text) {
  std::ofstream(path, std::ios::trunc) << text;
}

// st_mode also holds the file type, so the mask leaves just the permission bits to compare with
// values such as 0600.
int ModeOf(const std::filesystem::path& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return static_cast<int>(info.st_mode & 0777);
}

TEST(ServiceCommandLine, WindowsSplitting) {
  struct Case {
    std::string line;
    std::vector<std::string> words;
  };
  // Backslashes matter only in front of a quote. Two and a quote give one backslash and open a
  // quoted part, so the space in "b c" is kept; three and a quote give a backslash and a plain
  // quote, so the space after b splits. Elsewhere a backslash stands for itself. An empty pair of
  // quotes is a word of its own, and quoted parts that touch join into one word.
  const Case cases[] = {
      {R"(C:\ks\ks.exe manage -config "C:\Program Data\ks.env")",
       {R"(C:\ks\ks.exe)", "manage", "-config", R"(C:\Program Data\ks.env)"}},
      {R"(a\\"b c" d)", {R"(a\b c)", "d"}},
      {R"(a\\\"b c)", {R"(a\"b)", "c"}},
      {R"(a\b "")", {R"(a\b)", ""}},
      {"  one\ttwo  ", {"one", "two"}},
      {R"("a""b")", {"ab"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitWindowsCommandLine(c.line), c.words) << c.line;
}

TEST(ServiceCommandLine, ReadingTheInstalledCommandBack) {
  struct Case {
    std::string exec;
    std::string program, config, command;
  };
  // With two -config options the last one counts, and two dashes work as well as one. A -config at
  // the end with no value leaves the path empty. The command is the word right after the program,
  // so it stays empty when an option stands there.
  const Case cases[] = {
      {R"("/opt/my app/ks" manage -config "/etc/my ks/ks.env")", "/opt/my app/ks",
       "/etc/my ks/ks.env", "manage"},
      {"/opt/ks manage -config /a.env -config /b.env", "/opt/ks", "/b.env", "manage"},
      {"/opt/ks serve --config /a.env", "/opt/ks", "/a.env", "serve"},
      {"/opt/ks", "/opt/ks", "", ""},
      {"/opt/ks manage -config", "/opt/ks", "", "manage"},
      {"/opt/ks -config /a.env", "/opt/ks", "/a.env", ""},
  };
  for (const Case& c : cases) {
    // A unit with nothing but ExecStart is enough to read the command back. The second argument is
    // the unit's name, which ends up in the journalctl command.
    const Installed found = ReadUnit("[Service]\nExecStart=" + c.exec + "\n", "ks");
    EXPECT_EQ(found.program, c.program) << c.exec;
    EXPECT_EQ(found.config, c.config) << c.exec;
    EXPECT_EQ(found.command, c.command) << c.exec;
    EXPECT_EQ(found.logs, "journalctl -u ks");
  }
}

TEST(ServiceCommandLine, SystemdQuotingRoundTrips) {
  // Each word has something the unit format treats specially: spaces, quotes, backslashes, % and
  // $, which systemd would expand. The empty word must still come back as a word, which is why the
  // count is checked first.
  for (std::string word : {"/opt/ks/bin", "/opt/my app/ks", "/a\"b\\c", "100%", "$HOME", ""}) {
    const std::string exec = QuoteSystemdWord(word) + " manage";
    const std::vector<std::string> words = SplitSystemdCommandLine(exec);
    ASSERT_EQ(words.size(), 2u) << exec;
    EXPECT_EQ(words[0], word) << exec;
  }
  EXPECT_EQ(QuoteSystemdWord("/opt/ks"), "/opt/ks");
  EXPECT_EQ(QuoteSystemdWord("50%"), "50%%");
  // A line break would end the ExecStart line in the middle, so such a word is refused, not
  // quoted.
  EXPECT_THROW(QuoteSystemdWord("a\nb"), InvalidArgument);
}

TEST(ServiceUnit, MatchesTheGoldenFile) {
  // The folder of the golden file comes from a macro set by the build. A deliberate change to
  // UnitText needs the same change in that file.
  const std::string golden = ReadAll(std::filesystem::path(KS_SERVICE_GOLDEN_DIR) / "unit.service");
  // The config path has a space in it, so the golden text also pins down the quoting.
  EXPECT_EQ(UnitText("Kestrane 3", "/opt/kestrane/kestrane", "/etc/kestrane 3/kestrane.env"),
            golden);
}

TEST(ServiceSettings, RenderTemplate) {
  struct Case {
    std::string settings_template;
    std::string text;
  };
  // The first commented-out setting is turned on in place, losing its indent and trailing blanks,
  // and a second one stays a comment. Where there is none, the setting is added at the end after a
  // blank line, even when the template is empty.
  const Case cases[] = {
      {"# a\n   #KS_DATA_DIR=/x  \n#KS_DATA_DIR=/y\n", "# a\nKS_DATA_DIR=/data\n#KS_DATA_DIR=/y\n"},
      {"# a\nKS_LISTEN=1\n", "# a\nKS_LISTEN=1\n\nKS_DATA_DIR=/data\n"},
      {"", "\nKS_DATA_DIR=/data\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(RenderTemplate(c.settings_template, "/data"), c.text);
}

// A recording systemctl and systemd-run first on PATH: each call's words go to a log; "show"
// prints the state held in a file.
class SystemdTest : public ::testing::Test {
 protected:
  // The members are set up before this body runs, so the folder already exists here. The old PATH
  // is kept behind the new folder because the scripts still need basename and cat.
  SystemdTest() : old_path_(std::getenv("PATH")) {
    std::filesystem::create_directories(bin());
    std::filesystem::create_directories(units());
    for (const char* name : {"systemctl", "systemd-run"}) {
      const std::filesystem::path script = bin() / name;
      // Both commands share this text; basename of $0 tells them apart in the log. Exiting with 0
      // makes each call look successful, whatever its arguments.
      WriteAll(script, "#!/bin/sh\necho \"$(basename \"$0\") $*\" >> \"" + log().string() +
                           "\"\nif [ \"$1\" = show ]; then cat \"" + state().string() +
                           "\"; fi\nexit 0\n");
      // The shell and exec pass over a file on PATH that isn't executable, and the real command
      // would run instead.
      std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    }
    WriteAll(state(), "inactive\n");
    ::setenv("PATH", (bin().string() + ":" + old_path_).c_str(), 1);
  }
  // PATH belongs to the whole process, so it is put back for the tests that follow.
  ~SystemdTest() override { ::setenv("PATH", old_path_.c_str(), 1); }

  std::filesystem::path bin() const { return dir_.path() / "bin"; }
  std::filesystem::path units() const { return dir_.path() / "units"; }
  std::filesystem::path log() const { return dir_.path() / "calls.log"; }
  std::filesystem::path state() const { return dir_.path() / "state"; }

  // Sleeping only moves the fake clock, and now reads the same clock, so a wait in the manager
  // runs through its time limit without real delay.
  std::unique_ptr<ServiceManager> Make() {
    return NewSystemd({.unit_dir = units().string(),
                       .unit = "ks",
                       .display_name = "KS",
                       .sleep = [this](absl::Duration d) { clock_.Advance(d); },
                       .now = [this] { return clock_.Now(); }});
  }

  // Neither the etc folder nor the data folder exists at this point, so Install has to make both.
  InstallOptions Options() {
    return {.program = "/opt/ks/ks",
            .config = (dir_.path() / "etc/ks.env").string(),
            .data_dir = (dir_.path() / "data").string(),
            .settings_template = "# settings\n#KS_DATA_DIR=\n"};
  }

  // Reading empties the log by deleting it, so each call returns only the commands run since the
  // one before. With no log file the list is empty.
  std::vector<std::string> Calls() {
    std::vector<std::string> out;
    std::ifstream in(log());
    for (std::string line; std::getline(in, line);) out.push_back(line);
    std::filesystem::remove(log());
    return out;
  }

  ks::testing::TempDir dir_;
  FakeClock clock_;
  std::string old_path_;
};

TEST_F(SystemdTest, AFreshInstallWritesTheSettingsTheFolderAndTheUnitThenStarts) {
  auto services = Make();
  EXPECT_EQ(services->Status(), "not installed");
  EXPECT_FALSE(services->Find());
  services->Install(Options());

  const std::filesystem::path env = dir_.path() / "etc/ks.env";
  EXPECT_EQ(ReadAll(env), "# settings\nKS_DATA_DIR=" + (dir_.path() / "data").string() + "\n");
  EXPECT_EQ(ModeOf(env), 0600);
  EXPECT_EQ(ModeOf(dir_.path() / "data"), 0700);
  // The list holds nothing but the install's own commands, so the Status and Find calls made
  // before it ran no systemctl.
  EXPECT_EQ(Calls(),
            (std::vector<std::string>{"systemctl daemon-reload", "systemctl enable ks.service",
                                      "systemctl start ks.service"}));
  const std::optional<Installed> found = services->Find();
  ASSERT_TRUE(found);
  EXPECT_EQ(found->program, "/opt/ks/ks");
  EXPECT_EQ(found->config, env.string());
  EXPECT_EQ(found->command, "manage");
}

TEST_F(SystemdTest, AnInstallOverAnInstalledServiceUpdatesAndRestartsIt) {
  auto services = Make();
  services->Install(Options());
  ::chmod((dir_.path() / "data").c_str(), 0750);  // an administrator's own choice stays
  // Throws away the first install's commands, so that the list below belongs to the second install
  // alone.
  Calls();
  InstallOptions moved = Options();
  moved.program = "/opt/ks2/ks";
  services->Install(moved);
  // An update doesn't enable the unit again, and it restarts the service, as a plain start would
  // leave a running one on the old program.
  EXPECT_EQ(Calls(),
            (std::vector<std::string>{"systemctl daemon-reload", "systemctl restart ks.service"}));
  EXPECT_EQ(services->Find()->program, "/opt/ks2/ks");
  EXPECT_EQ(ModeOf(dir_.path() / "data"), 0750);
}

TEST_F(SystemdTest, AFileWhereTheDataFolderGoesFailsTheInstallClearly) {
  auto services = Make();
  // A plain file holds the place of the data folder, so the folder can't be made.
  WriteAll(dir_.path() / "data", "not a folder");
  try {
    services->Install(Options());
    FAIL() << "installed";
  } catch (const IoError& e) {
    EXPECT_NE(std::string(e.what()).find("making the data folder"), std::string::npos) << e.what();
  }
  // The failure must come before the unit is written, or a service that can't run would count as
  // installed.
  EXPECT_FALSE(services->Find());
}

TEST_F(SystemdTest, StatesAndTheServiceNotInstalled) {
  auto services = Make();
  EXPECT_THROW(services->Start(), NotFound);
  EXPECT_THROW(services->Uninstall(), NotFound);
  services->Install(Options());
  struct Case {
    std::string active_state, status;
  };
  // "failed" is shown as "stopped", and a state with no text of its own, such as "reloading",
  // gives an empty string.
  for (const Case& c :
       {Case{"active", "running"}, Case{"activating", "starting"}, Case{"deactivating", "stopping"},
        Case{"failed", "stopped"}, Case{"reloading", ""}}) {
    WriteAll(state(), c.active_state + "\n");
    EXPECT_EQ(services->Status(), c.status) << c.active_state;
  }
  services->Uninstall();
  // The state file still says "reloading", so this answer has to come from the unit being gone.
  EXPECT_EQ(services->Status(), "not installed");
}

TEST_F(SystemdTest, TheRestartHelperRefusesToRunByHand) {
  auto services = Make();
  ::unsetenv("KS_RESTART_AFTER_PID");
  for (const char* value : {"", "0", "-4", "12x"}) {
    // The empty string stands for the variable not being set at all. The other values are zero, a
    // negative number and a number with letters after it, none of which is a process id.
    if (*value != '\0') ::setenv("KS_RESTART_AFTER_PID", value, 1);
    try {
      services->RestartHelper(stdout);
      FAIL() << value;
    } catch (const InvalidArgument& e) {
      EXPECT_STREQ(e.what(), "restart-helper is started by the Manager, not by hand");
    }
  }
  ::unsetenv("KS_RESTART_AFTER_PID");
}

TEST_F(SystemdTest, TheRestartHelperStartsAStoppedServiceAndLeavesARunningOne) {
  auto services = Make();
  services->Install(Options());
  // A process that has ended already: the helper goes on at once.
  const pid_t ended = ::fork();
  // The child leaves with _exit so that it doesn't run the test program's exit handlers or flush
  // its copied buffers. The parent then waits for it, so the process is really gone.
  if (ended == 0) ::_exit(0);
  ::waitpid(ended, nullptr, 0);
  ::setenv("KS_RESTART_AFTER_PID", std::to_string(ended).c_str(), 1);
  std::FILE* out = std::tmpfile();
  Calls();
  WriteAll(state(), "inactive\n");
  services->RestartHelper(out);
  // The helper wrote through this same stream, so it must be rewound before it can be read.
  std::rewind(out);
  char line[64] = {};
  ASSERT_NE(std::fgets(line, sizeof line, out), nullptr);
  EXPECT_STREQ(line, "restart-helper: waiting\n");
  std::fclose(out);
  EXPECT_EQ(Calls().back(), "systemctl start ks.service");

  WriteAll(state(), "active\n");
  std::FILE* quiet = std::tmpfile();
  services->RestartHelper(quiet);
  std::fclose(quiet);
  // The last command is the state query, so no start came after it: a service already running is
  // left alone.
  EXPECT_EQ(Calls().back(), "systemctl show -p ActiveState --value ks.service");
  ::unsetenv("KS_RESTART_AFTER_PID");
}

TEST_F(SystemdTest, StartAgainAfterExitRunsTheHelperAsAUnitOfItsOwn) {
  auto services = Make();
  services->StartAgainAfterExit("/opt/ks2/ks");
  const std::vector<std::string> calls = Calls();
  ASSERT_EQ(calls.size(), 1u);
  // Running the helper as a unit of its own keeps it alive when systemd stops the service that
  // asked for it. rfind from position 0 tests for a prefix.
  EXPECT_EQ(calls[0].rfind("systemd-run --unit=ks-restart-helper --collect", 0), 0u) << calls[0];
  EXPECT_NE(calls[0].find("--property=Type=notify"), std::string::npos);
  // The helper learns which process to wait for from this variable, the same one RestartHelper
  // insists on.
  EXPECT_NE(calls[0].find("--setenv=KS_RESTART_AFTER_PID=" + std::to_string(::getpid())),
            std::string::npos);
  EXPECT_NE(calls[0].find("-- /opt/ks2/ks service restart-helper"), std::string::npos);
}

// --- the fake, as the installer's and upgrader's tests use it

class FakeServicesTest : public ::testing::Test {
 protected:
  InstallOptions Options() {
    return {.program = "/opt/ks/ks",
            .config = (dir_.path() / "ks.env").string(),
            .data_dir = (dir_.path() / "data").string(),
            .settings_template = "#KS_DATA_DIR=\n"};
  }

  ks::testing::TempDir dir_;
  FakeClock clock_;
};

TEST_F(FakeServicesTest, ASettingsFileThatNamesItsDataFolderIsKept) {
  FakeServices services(clock_);
  // The folder named in the settings file wins over the one in the options: only "elsewhere" is
  // made, and the file stays as it was.
  WriteAll(dir_.path() / "ks.env", "KS_DATA_DIR=" + (dir_.path() / "elsewhere").string() + "\n");
  services.Install(Options());
  EXPECT_TRUE(std::filesystem::is_directory(dir_.path() / "elsewhere"));
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "data"));
  EXPECT_EQ(ReadAll(dir_.path() / "ks.env"),
            "KS_DATA_DIR=" + (dir_.path() / "elsewhere").string() + "\n");
}

TEST_F(FakeServicesTest, AnEmptyDataFolderSettingGetsTheFolderAppended) {
  FakeServices services(clock_);
  // An empty value doesn't count as a chosen folder. The line is left in place and the setting is
  // appended below it under a comment.
  WriteAll(dir_.path() / "ks.env", "KS_DATA_DIR=\n");
  services.Install(Options());
  EXPECT_EQ(ReadAll(dir_.path() / "ks.env"),
            "KS_DATA_DIR=\n\n# Added by \"service install\": the service's data folder.\n"
            "KS_DATA_DIR=" +
                (dir_.path() / "data").string() + "\n");
  EXPECT_EQ(ModeOf(dir_.path() / "data"), 0700);
}

TEST_F(FakeServicesTest, StopWaitsOutAStartStillPendingAndAPausedServiceHasNoStateText) {
  FakeServices services(clock_);
  // Install also starts the service, so it is still starting when Stop is called. Stop has to wait
  // out the 50 seconds, which pass on the fake clock only.
  services.set_start_pending(absl::Seconds(50));
  services.Install(Options());
  EXPECT_EQ(services.Status(), "starting");
  const absl::Time before = clock_.Now();
  services.Stop();
  EXPECT_GE(clock_.Now() - before, absl::Seconds(50));
  EXPECT_EQ(services.Status(), "stopped");
  services.set_state("paused");
  EXPECT_EQ(services.Status(), "");
  // Status calls are not recorded, and Install is recorded as both an install and a start.
  EXPECT_EQ(services.calls(), (std::vector<std::string>{"install", "start", "stop"}));
}

// --- the service's main process

class NotifySocket {
 public:
  explicit NotifySocket(const std::filesystem::path& path) : path_(path) {
    fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
  }
  ~NotifySocket() { ::close(fd_); }
  // Blocks until a message comes, so a test that expects one too many would hang; an error or an
  // empty message gives an empty string.
  std::string Next() {
    char buffer[256] = {};
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer - 1, 0);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : "";
  }

 private:
  std::filesystem::path path_;
  int fd_ = -1;
};

TEST(ServiceHandler, ReadyThenStoppingOnATerminationSignal) {
  ks::testing::TempDir dir;
  NotifySocket notify(dir.path() / "notify");
  ::setenv("NOTIFY_SOCKET", (dir.path() / "notify").c_str(), 1);
  std::atomic<bool> served{false};
  // The signal goes out only after READY=1 has arrived. Sent earlier, before RunService handles
  // SIGTERM, it would end the test program.
  std::thread signal([&] {
    EXPECT_EQ(notify.Next(), "READY=1");
    ::kill(::getpid(), SIGTERM);
  });
  const int code = RunService([&](const Context& ctx) {
    while (!ctx.Canceled()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    served = true;
  });
  signal.join();
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(served);
  // This message was sent while RunService was shutting down and has waited in the socket since.
  EXPECT_EQ(notify.Next(), "STOPPING=1");
  ::unsetenv("NOTIFY_SOCKET");
}

TEST(ServiceHandler, EndingByItselfIsAFailureUnlessItAsksForARestart) {
  // Asking for a restart is the one ending here that gives 0. Returning without a stop signal
  // counts as a failure, just like an exception, so both give 1.
  EXPECT_EQ(RunService([](const Context&) { throw RestartRequested(); }), 0);
  EXPECT_EQ(RunService([](const Context&) {}), 1);
  EXPECT_EQ(RunService([](const Context&) { throw IoError("disk gone"); }), 1);
}

TEST(ServiceManagerName, TellsWhoStartedThisProcess) {
  ::unsetenv("NOTIFY_SOCKET");
  ::unsetenv("INVOCATION_ID");
  // The names must match exactly, including case: "Systemd" is not accepted. The two variables
  // cleared above are ones systemd sets itself, and would sway the answer if the tests ran under
  // it.
  for (auto [value, want] : std::vector<std::pair<std::string, std::string>>{
           {"systemd", "systemd"}, {"launchd", "launchd"}, {"Systemd", ""}, {"upstart", ""}}) {
    ::setenv("KS_SERVICE", value.c_str(), 1);
    EXPECT_EQ(Manager(), want) << value;
  }
  ::unsetenv("KS_SERVICE");
  // With all three variables gone, nothing suggests a service manager started this process.
  EXPECT_FALSE(IsService());
}

}  // namespace
}  // namespace ks::service
