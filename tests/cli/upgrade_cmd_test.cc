#include "cli/upgrade_cmd.h"

#include <gtest/gtest.h>

#include <sstream>

#include "base/errors.h"
#include "cli/recording_console.h"
#include "upgrade/upgrade.h"

namespace ks::cli {
namespace {

using UpgradeConsole = RecordingConsole;

// A computer side whose first question, for the installed service, fails as told.
class FailingSystem : public upgrade::System {
 public:
  // An exception_ptr can carry any exception type, so one class serves for both a wrapped and a
  // plain failure.
  explicit FailingSystem(std::exception_ptr failure) : failure_(std::move(failure)) {}
  // Says yes so that missing rights do not end the command before it asks for the service.
  bool Admin() override { return true; }
  std::string Check(const Context&, const settings::Settings&, absl::Time) override { return ""; }
  bool InUse(const settings::Settings&) override { return false; }
  // Rethrowing keeps the type and whatever is nested inside, which the command needs to recognise
  // a rolled-back run.
  std::optional<service::Installed> Service() override { std::rethrow_exception(failure_); }
  std::unique_ptr<upgrade::Running> StartProgram(const std::string&, const std::string&,
                                                 const std::string&, const std::string&) override {
    return nullptr;
  }
  void StartService() override {}
  void StopService() override {}
  std::string Version(const Context&, const std::string&) override { return ""; }

 private:
  std::exception_ptr failure_;
};

std::string Failure(const std::exception_ptr& failure) {
  FailingSystem sys(failure);
  UpgradeConsole console;
  std::istringstream in;
  const Invocation inv{.command = "upgrade", .second = "/tmp/Kestrane3-server-3.0.1-linux-x64.zip"};
  try {
    RunUpgradeCommand(inv, console, in, sys, "/opt/kestrane/Kestrane", Context());
  } catch (const std::exception& e) {
    return e.what();
  }
  // An empty text means that nothing was thrown; it equals no expected message, so such a run
  // fails the test.
  return "";
}

TEST(UpgradeCommand, WithoutAPackageShowsTheUsage) {
  UpgradeConsole console;
  // -yes is an option and not a package, so the command still has no file to work on.
  EXPECT_EQ(cli::Run({"upgrade", "-yes"}, console), 1);
  EXPECT_EQ(console.err.str(),
            "upgrade: usage: Kestrane upgrade <server package .zip> [-config settings file] "
            "[-yes] [-dry-run] [-force]\n");
}

TEST(UpgradeCommand, ARolledBackRunIsNotUpgradedAndOtherFailuresStandAsTheyAre) {
  std::exception_ptr rolled_back;
  try {
    // Wrap throws an error that holds RolledBack inside it, so the command has to look past the
    // outer message to find it.
    Wrap("Kestrane 3.0.1 did not start properly", upgrade::RolledBack());
  } catch (...) {  // keeps the wrapped error to hand to the fake
    rolled_back = std::current_exception();
  }
  // The outer text is replaced by a short one, while the plain IoError below comes through
  // unchanged.
  EXPECT_EQ(Failure(rolled_back), "not upgraded");
  EXPECT_EQ(Failure(std::make_exception_ptr(IoError("systemctl: no access"))),
            "systemctl: no access");
}

}  // namespace
}  // namespace ks::cli
