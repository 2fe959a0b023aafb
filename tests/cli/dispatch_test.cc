/*
 * Runs command lines through cli::Run with a console that records what it is given, then checks
 * the exit code and both streams: 0 for success, 1 for a command or start that failed, 2 for words
 * that cannot be understood. Message box and pause are expected from a failed desktop start and
 * not from the console commands tested here. Further tests call the functions that choose the
 * settings file and the data folder, with environment variables set for a scope. The last one
 * starts the built executable through a shell, to see the same behaviour from outside the process.
 */
#include "cli/dispatch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "settings/settings.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace ks::cli {
namespace {

// Keeps the two streams apart, so a test can tell that a message went to the right one. The box
// texts are optional: a box that was never shown differs from one shown with empty text. A pause
// is counted and returns at once, so no test waits for a key.
class FakeConsole : public Console {
 public:
  std::ostream& Out() override { return out; }
  std::ostream& Err() override { return err; }
  void ShowStartError(std::string_view title, std::string_view text) override {
    // Copied, because a view may point to text that is gone when the test reads it.
    box_title = std::string(title);
    box_text = std::string(text);
  }
  void PauseBeforeExit() override { ++pauses; }

  std::ostringstream out, err;
  std::optional<std::string> box_title, box_text;
  int pauses = 0;
};

using ks::testing::ScopedEnv;

TEST(CliRun, VersionPrintsVersionAndReleaseKeyLine) {
  FakeConsole c;
  EXPECT_EQ(cli::Run({"version"}, c), 0);
  EXPECT_EQ(c.out.str(),
            "Kestrane " + VersionText() +
                "\nRelease key: none (this is a development build; upgrade accepts no packages)\n");
  EXPECT_EQ(c.err.str(), "");
}

TEST(CliRun, UsageProblemsExitWithTwo) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // The first case is a known command with a word too many. "Serve" shows that command names are
  // matched with their case, and the third that an option after an unknown word does not change
  // the message.
  const Case cases[] = {
      {{"serve", "now"}, "unexpected \"now\"\n"},
      {{"Serve"},
       "unknown command \"Serve\" (serve, manage, reset-admin, service, restore, upgrade, verify, "
       "verify-package, install, uninstall, version; nothing for the desktop edition)\n"},
      {{"launch", "-yes"},
       "unknown command \"launch\" (serve, manage, reset-admin, service, restore, upgrade, verify, "
       "verify-package, install, uninstall, version; nothing for the desktop edition)\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::PrintToString(k.args));
    FakeConsole c;
    EXPECT_EQ(cli::Run(k.args, c), 2);
    EXPECT_EQ(c.err.str(), k.err);
    EXPECT_EQ(c.out.str(), "");
  }
}

TEST(CliRun, ConsoleCommandFailureNamesTheCommand) {
  {
    FakeConsole c;
    // The command is known and refuses its own arguments, so the code is 1, not 2, and the message
    // starts with the command's name.
    EXPECT_EQ(cli::Run({"upgrade"}, c), 1);
    EXPECT_TRUE(c.err.str().starts_with("upgrade: usage: Kestrane upgrade <server package .zip>"))
        << c.err.str();
    EXPECT_FALSE(c.box_title.has_value());
    EXPECT_EQ(c.pauses, 0);
  }
  const std::pair<std::vector<std::string>, std::string> manage_cases[] = {
      {{"manage", "reset"},
       "manage: usage: Kestrane manage [reset-password | cert show|install|csr] [-config "
       "settings file]\n"},
      {{"manage", "cert"},
       "manage: usage: Kestrane manage cert show | install --cert f --key f [--chain f] | install "
       "--pfx f --password-file f | csr --names a,b\n"},
  };
  for (const auto& [words, message] : manage_cases) {
    FakeConsole c;
    EXPECT_EQ(cli::Run(words, c), 1);
    EXPECT_EQ(c.err.str(), message);
  }
}

TEST(CliRun, StartFailureOfServerOrManagerIsReportedAsSuch) {
  // serve and manage fail on their settings before opening anything.
  ks::testing::TempDir dir;
  // The listen address cannot be parsed, which stops both commands while they load their settings.
  // The data folder is named inside the temporary one so that nothing outside is involved.
  const std::string config = (dir / "bad.env").string();
  std::ofstream(config) << "KS_LISTEN=not-an-address\nKS_DATA_DIR=" << (dir / "data").string()
                        << "\n";
  const std::pair<std::string, std::string> cases[] = {
      {"serve", "\nKestrane could not start: settings: KS_LISTEN"},
      {"manage", "\nKestrane could not start: settings: KS_LISTEN"},
  };
  for (const auto& [word, message] : cases) {
    SCOPED_TRACE(word);
    FakeConsole c;
    EXPECT_EQ(cli::Run({word, "-config", config}, c), 1);
    // A failed start has its own wording after an empty line, in place of the "upgrade: " kind of
    // prefix.
    EXPECT_THAT(c.err.str(), ::testing::StartsWith(message));
    EXPECT_FALSE(c.box_title.has_value());
    EXPECT_EQ(c.pauses, 0);
  }
}

TEST(CliRun, FailedDesktopStartShowsMessageBoxAndWaits) {
  // The data folder cannot be made: a file stands in its place.
  ks::testing::TempDir dir;
  const std::string blocked = (dir / "data").string();
  std::ofstream(blocked) << "a file, not a folder";
  ScopedEnv data_dir("KS_DATA_DIR", blocked.c_str());
  // No words at all and the word "desktop" both lead to the desktop start, so both must fail in
  // the same way.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"desktop", "-no-browser"}}) {
    SCOPED_TRACE(::testing::PrintToString(args));
    FakeConsole c;
    EXPECT_EQ(cli::Run(args, c), 1);
    EXPECT_THAT(c.err.str(),
                ::testing::StartsWith("\nKestrane could not start: data folder " + blocked + ": "));
    EXPECT_EQ(c.box_title, "Kestrane could not start");
    EXPECT_THAT(*c.box_text, ::testing::StartsWith("data folder " + blocked + ": "));
    EXPECT_EQ(c.pauses, 1);
  }
}

TEST(CliRun, HelpListsOptionsAndSucceeds) {
  FakeConsole c;
  EXPECT_EQ(cli::Run({"-help"}, c), 0);
  // Help goes to the error stream although the exit code is 0.
  EXPECT_THAT(c.err.str(), ::testing::StartsWith("Usage of Kestrane:\n"));
}

TEST(ServerSettingsFile, OptionThenEnvironmentThenBesideTheProgram) {
  {
    ScopedEnv env("KS_CONFIG", "/etc/from-env.env");
    EXPECT_EQ(ServerSettingsFile("given.env"), "given.env");
    EXPECT_EQ(ServerSettingsFile(""), "/etc/from-env.env");
  }
  // An empty KS_CONFIG counts as not set, so the choice falls through to the program's own folder.
  ScopedEnv env("KS_CONFIG", "");
  // The link names the running test binary, so the expected file lies beside the test and not
  // beside the installed program.
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
  EXPECT_EQ(ServerSettingsFile(""), (self.parent_path() / "kestrane.env").string());
}

TEST(DataDirFor, ChoosesEditionFolderAndHonoursDataDirSetting) {
  ks::testing::TempDir tmp;
  // These variables could redirect the choice on the machine that runs the test; only
  // XDG_DATA_HOME is given a value, to make the desktop folder predictable.
  ScopedEnv no_data_dir("KS_DATA_DIR", nullptr);
  ScopedEnv no_program_data("ProgramData", nullptr);
  ScopedEnv no_local("LOCALAPPDATA", nullptr);
  ScopedEnv xdg("XDG_DATA_HOME", tmp.path().c_str());

  std::string missing = (tmp / "missing.env").string();
  DataDirChoice d = DataDirFor(missing);
  EXPECT_EQ(d.settings_file, missing);
  EXPECT_EQ(d.data_dir, settings::DesktopDataDir());
  EXPECT_EQ(d.data_dir, (tmp / "kestrane-3").string());

  // A folder with the settings file's name is no settings file: the choice is the desktop folder,
  // as when nothing is there.
  std::filesystem::create_directory(tmp / "folder.env");
  EXPECT_EQ(DataDirFor((tmp / "folder.env").string()).data_dir, settings::DesktopDataDir());

  std::string file = (tmp / "server.env").string();
  // A settings file that exists selects the server edition, even when it does not name a data
  // folder.
  std::ofstream(file) << "KS_LISTEN=:8930\n";
  EXPECT_EQ(DataDirFor(file).data_dir, "/var/lib/kestrane-3");

  // Opening the stream again empties the file, so KS_DATA_DIR is now its one line.
  std::ofstream(file) << "KS_DATA_DIR=/srv/from-file\n";
  EXPECT_EQ(DataDirFor(file).data_dir, "/srv/from-file");
  // The environment wins over the file.
  ScopedEnv env_dir("KS_DATA_DIR", "/srv/from-env");
  EXPECT_EQ(DataDirFor(file).data_dir, "/srv/from-env");
}

// Runs the built executable and returns its exit code and combined output.
std::pair<int, std::string> RunBinary(const std::string& args) {
  // Both streams arrive through the one pipe. Input comes from /dev/null, so a command that asks
  // for something meets the end of input and does not hang the test.
  std::string cmd = std::string(KS_CLI_BINARY) + " " + args + " 2>&1 </dev/null";
  FILE* pipe = popen(cmd.c_str(), "r");
  if (pipe == nullptr) return {-1, ""};
  std::string output;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) output.append(buf, n);
  // pclose gives a wait status, not the exit code. A program ended by a signal has no exit code
  // and is reported as -1, like a pipe that could not be opened.
  int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

TEST(CliExecutable, IsNamedAfterTheBrandAndRunsCommands) {
  EXPECT_EQ(std::filesystem::path(KS_CLI_BINARY).filename(), "Kestrane");
  auto [code, out] = RunBinary("version");
  EXPECT_EQ(code, 0);
  EXPECT_THAT(out, ::testing::StartsWith("Kestrane 3.0.0-intl-rc.9\nRelease key: "));
  EXPECT_EQ(RunBinary("serve now"), std::make_pair(2, std::string("unexpected \"now\"\n")));
  EXPECT_EQ(RunBinary("Serve").first, 2);
}

}  // namespace
}  // namespace ks::cli
