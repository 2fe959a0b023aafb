/*
 * Runs the service commands against a fake service manager and a recording console, with settings
 * and data files under a temporary folder. Service builds the parsed command line and Program
 * names the program path, beside which the default settings file belongs. The tests then read the
 * registered command back from the fake and the printed text from the console. The last test
 * resets the manager password with a store opener that throws.
 */
#include "cli/service_cmd.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "base/clock.h"
#include "cli/manage_cmd.h"
#include "cli/recording_console.h"
#include "service/fake.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace ks::cli {
namespace {

using ServiceConsole = RecordingConsole;

class ServiceCommandTest : public ::testing::Test {
 protected:
  // An empty config stands for a command given without -config.
  Invocation Service(std::string second, std::string config = "") {
    Invocation inv{.command = "service", .second = std::move(second)};
    inv.options.config = std::move(config);
    return inv;
  }
  std::string Program() const { return (dir_.path() / "bin" / "kestrane").string(); }

  ks::testing::TempDir dir_;
  // Declared before services_, since members are built in this order and services_ takes the
  // clock.
  FakeClock clock_;
  service::FakeServices services_{clock_};
  ServiceConsole console_;
};

TEST_F(ServiceCommandTest, AnUnknownOrMissingWordGivesTheUsage) {
  // The empty word stands for a missing one; STATUS shows that case counts.
  for (const char* word : {"", "restart", "STATUS"}) {
    try {
      RunServiceCommand(Service(word), console_, services_, Program());
      // Reached only if the word was accepted. FAIL also returns from the test, so later words are
      // not tried.
      FAIL() << word;
    } catch (const InvalidArgument& e) {
      EXPECT_STREQ(e.what(), "usage: Kestrane service install|uninstall|status [-config file]");
    }
  }
}

TEST_F(ServiceCommandTest, InstallTakesTheConfigOptionElseTheFileBesideTheProgram) {
  const std::string from_env = (dir_.path() / "from-env.env").string();
  // KS_CONFIG names another file on purpose: install must pass over it and use the file beside the
  // program.
  ks::testing::ScopedEnv config("KS_CONFIG", from_env.c_str());
  // The server's default data folder lies under this folder for the test.
  ks::testing::ScopedEnv data("ProgramData", dir_.path().c_str());
  RunServiceCommand(Service("install"), console_, services_, Program());
  // The settings file path is the last argument of the registered command.
  EXPECT_EQ(services_.command().back(), (dir_.path() / "bin" / "kestrane.env").string());
  EXPECT_THAT(console_.out.str(),
              ::testing::HasSubstr("  settings: " + (dir_.path() / "bin/kestrane.env").string()));
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "from-env.env"));

  const std::string chosen = (dir_.path() / "chosen.env").string();
  // Installing over the service from the first call is accepted and replaces its command, so
  // back() is now the chosen file.
  RunServiceCommand(Service("install", chosen), console_, services_, Program());
  EXPECT_EQ(services_.command().back(), chosen);
}

TEST_F(ServiceCommandTest, InstallReportsTheDataFolderTheSettingsFileNames) {
  const std::string file = (dir_.path() / "ks.env").string();
  const std::string other = (dir_.path() / "other-data").string();
  // The unnamed stream is destroyed at the end of the statement, so the line is written out before
  // install reads the file.
  std::ofstream(file) << "KS_DATA_DIR=" << other << "\n";
  RunServiceCommand(Service("install", file), console_, services_, Program());
  const std::string out = console_.out.str();
  EXPECT_THAT(out, ::testing::HasSubstr("  data:     " + other + "\n"));
  // The two first passwords lie in different places: the Manager's in its own subfolder, the
  // server's directly in the data folder.
  EXPECT_THAT(out, ::testing::HasSubstr(other + "/manager/manager-initial-password.txt"));
  EXPECT_THAT(out, ::testing::HasSubstr(other + "/initial-admin-password.txt"));
}

TEST_F(ServiceCommandTest, StatusHintsAtAServiceThatRunsWithoutItsManager) {
  // The registered command says serve, not manage, so status adds the hint although the state is
  // plainly running.
  services_.set_installed({"/opt/ks", "serve", "-config", "/etc/ks.env"});
  services_.set_state("running");
  RunServiceCommand(Service("status"), console_, services_, Program());
  EXPECT_THAT(console_.out.str(), ::testing::StartsWith("running\nIt runs Kestrane without its "
                                                        "Manager"));
  EXPECT_THAT(console_.out.str(), ::testing::HasSubstr("run `Kestrane service install` again"));
}

TEST_F(ServiceCommandTest, UninstallOfNoServiceSaysSo) {
  // The fake starts with no service, so the first call throws. The exact comparison below also
  // shows that this failed call printed nothing to the output stream.
  EXPECT_THROW(RunServiceCommand(Service("uninstall"), console_, services_, Program()), NotFound);
  services_.set_installed({"/opt/ks", "manage"});
  RunServiceCommand(Service("uninstall"), console_, services_, Program());
  EXPECT_EQ(console_.out.str(),
            "Service removed. The data folder and settings file were left in place.\n");
}

}  // namespace
}  // namespace ks::cli

namespace ks::cli {
namespace {

TEST(ManageResetPassword, APermissionFailureNamesTheAccountToRunItAs) {
  ks::testing::TempDir dir;
  const std::string config = (dir.path() / "ks.env").string();
  std::ofstream(config) << "KS_DATA_DIR=" << (dir.path() / "data").string() << "\n";
  Invocation inv{.command = "manage", .second = "reset-password"};
  inv.options.config = config;
  ServiceConsole console;
  // Throwing from the opener gives the same failure under whatever account runs the test; real
  // file permissions would not stop root.
  const manager::OpenStore refused =
      [](const std::string& path) -> std::unique_ptr<manager::AccountStore> {
    throw PermissionDenied("opening " + path + ": Permission denied");
  };
  try {
    ResetManagerPassword(inv, console, refused);
    FAIL() << "reset";
  } catch (const PermissionDenied& e) {
    // The error keeps its type and its own text, and the account hint is added behind it.
    EXPECT_THAT(e.what(), ::testing::HasSubstr("Permission denied (run it as the account the "
                                               "Manager runs as: root on Linux"));
  }
  // A failed reset must not print anything that could be taken for a new password.
  EXPECT_EQ(console.out.str(), "");
}

}  // namespace
}  // namespace ks::cli
