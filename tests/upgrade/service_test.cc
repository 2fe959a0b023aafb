// The upgrade run where a service runs the server: finding it, the rights it needs, stopping
// and starting it around the swap, and starting it again when the run gives up.
#include <absl/strings/str_cat.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/errors.h"
#include "brand/brand.h"
#include "upgrade/fixture.h"

namespace ks::upgrade::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The installation with its service installed for its own program, and running.
class UpgradeServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // These two calls also leave traces that the tests count: the start is the first "start" in
    // calls(), and it adds one to the old program's entry in sys.started.
    sys.InstallService(install.program().string(), install.settings_file().string());
    sys.StartService();
  }
  const std::string& unit() const { return brand::Current().service.systemd_unit; }

  Installation install;
  ServicedSystem sys{install};
};

TEST_F(UpgradeServiceTest, StopsSwapsAndStartsTheService) {
  const fs::path zip = install.Package();
  EXPECT_EQ(ErrorOfRun(install.RunOptions(zip, sys)), "");
  // The first start comes from SetUp; the run itself adds one stop and one start.
  EXPECT_THAT(sys.services().calls(), ElementsAre("start", "stop", "start"));
  // With a service, starting it is also the check of the new version. A separate trial start would
  // make this 2.
  EXPECT_EQ(sys.started[ProgramHash(kNew)], 1);
  const std::string out = install.out.str();
  EXPECT_THAT(out, HasSubstr(absl::StrCat("   service:   ", unit(),
                                          " (systemd): stopped, then started again\n")));
  EXPECT_THAT(out,
              HasSubstr(absl::StrCat("\n3. Stopping the ", unit(), " service\n   Stopped.\n")));
  EXPECT_THAT(out, HasSubstr(absl::StrCat("\n6. Starting the ", unit(),
                                          " service and waiting for Kestrane 3.0.1 to answer at ",
                                          install.listen(), "\n   Kestrane 3.0.1 answers at ")));
  EXPECT_THAT(out, HasSubstr(absl::StrCat("To go back: stop the ", unit(),
                                          " service; put Kestrane.previous back as Kestrane; run "
                                          "Kestrane restore ")));
}

TEST_F(UpgradeServiceTest, ServiceThatDoesNotComeUpIsRolledBack) {
  const fs::path zip = install.Package({.crashing = true});
  Options options = install.RunOptions(zip, sys);
  // This bounds the wait for the new version's answer and appears in the message below as "within
  // 2s". The crashing program never answers, so a longer wait would only slow the test.
  options.wait = absl::Seconds(2);
  std::vector<std::string> steps;
  // The callback writes into a local by reference, so steps must outlive the run.
  options.on_step = [&](std::string_view step) { steps.emplace_back(step); };
  try {
    upgrade::Run(Context(), options);
    FAIL() << "the upgrade went through";
  } catch (const std::exception& e) {
    EXPECT_TRUE(Is<RolledBack>(e)) << e.what();
  }
  // "starting" and "checking" appear twice: first for the new version, then, after "rolling_back",
  // for the old one.
  EXPECT_THAT(steps, ElementsAre("stopping", "backing_up", "swapping", "starting", "checking",
                                 "rolling_back", "starting", "checking"));
  // After SetUp's start come the stop before the swap and the start of the new version, then the
  // stop and start of the rollback. The service is stopped again even though its program has
  // crashed.
  EXPECT_THAT(sys.services().calls(), ElementsAre("start", "stop", "start", "stop", "start"));
  EXPECT_EQ(FileText(install.program()), FileText(KS_STANDIN_V1));
  EXPECT_THAT(install.out.str(), HasSubstr("it did not answer as Kestrane 3.0.1 within 2s: "));
  EXPECT_THAT(
      install.out.str(),
      HasSubstr(absl::StrCat("   logs:     ", (install.log_dir() / "kestrane.jsonl").string(),
                             "\n             journalctl -u ", unit())));
}

TEST_F(UpgradeServiceTest, OlderProgramThatCannotBeRemovedGivesUpAndStartsTheServiceAgain) {
  const fs::path zip = install.Package();
  const fs::path previous = install.program().string() + ".previous";
  // A file inside makes ".previous" a folder that is not empty, which a plain remove refuses. The
  // failure therefore comes at the swap, when the service is already stopped, and the run has to
  // start it again.
  WriteText(previous / "held", "an earlier program's folder");
  const std::string error = ErrorOfRun(install.RunOptions(zip, sys));
  EXPECT_THAT(error, HasSubstr(absl::StrCat("not upgraded: the new program could not be put in "
                                            "place: removing the older ",
                                            previous.string(), ": ")));
  EXPECT_THAT(
      install.out.str(),
      HasSubstr(absl::StrCat("Starting the ", unit(), " service again, with the version it had.")));
  EXPECT_THAT(sys.services().calls(), ElementsAre("start", "stop", "start"));
  EXPECT_EQ(FileText(install.program()), FileText(KS_STANDIN_V1));
  // One start is SetUp's, the other is the run giving up. The new program never got into place.
  EXPECT_EQ(sys.started[ProgramHash(kOld)], 2);
}

TEST_F(UpgradeServiceTest, AProgramThatStillRunsAfterTheStopGivesUp) {
  const fs::path zip = install.Package();
  // The service reports its stop while the program keeps running on the data folder, so a
  // successful stop call is not enough: the run must also see that the program is gone.
  sys.stop_leaves_program = true;
  Options options = install.RunOptions(zip, sys);
  options.stop_wait = absl::Seconds(1);
  // The snapshot covers just the folder that holds the program.
  const auto before = Tree(install.root() / "opt");
  EXPECT_EQ(ErrorOfRun(options),
            absl::StrCat("not upgraded: it did not stop: Kestrane still runs on ",
                         install.data_dir().string(), " after 1s"));
  EXPECT_THAT(
      install.out.str(),
      HasSubstr(absl::StrCat("Starting the ", unit(), " service again, with the version it had.")));
  EXPECT_EQ(Tree(install.root() / "opt"), before);
  // The backup comes after the wait for the stop, so giving up there must leave no backups folder:
  // data still in use is not copied.
  EXPECT_FALSE(fs::exists(install.data_dir() / "backups"));
}

TEST_F(UpgradeServiceTest, WhichInstallationIsUpgraded) {
  struct Case {
    std::string name;
    std::string service_program;  // empty: this program
    std::string config;           // the -config given
    std::string expected;         // the error, or "" when the run goes on
    std::string plan_service;     // the plan's service line when it goes on
  };
  const std::string other = (install.root() / "elsewhere" / "Kestrane").string();
  const std::string own = install.settings_file().string();
  const std::string another_config = (install.root() / "copy.env").string();
  // The copy has the same content as the original, so what tells the two installations apart is
  // the path of the settings file, not what it says.
  WriteText(another_config, FileText(install.settings_file()));
  const std::vector<Case> cases = {
      {.name = "another program's service, no -config",
       .service_program = other,
       .expected = absl::StrCat("the ", unit(), " service runs ", other, ", not this program (",
                                install.program().string(), "): upgrade with that one: sudo ",
                                other, " upgrade ")},
      {.name = "another program's service, its settings file",
       .service_program = other,
       .config = own,
       .expected = "upgrade with that one"},
      {.name = "another program's service, another settings file",
       .service_program = other,
       .config = another_config,
       .plan_service = "   service:   none installed:"},
      {.name = "this program's service, named in another letter case",
       .service_program = (install.root() / "OPT" / "KESTRANE").string(),
       .plan_service = absl::StrCat("   service:   ", unit(), " (systemd)")},
  };
  const fs::path zip = install.Package();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one installation, and each installs the service anew with its own program.
    // The service's settings file stays the same throughout.
    sys.InstallService(c.service_program, own);
    // The output of the case before is cleared, otherwise its service line could satisfy this
    // case's check.
    install.out.str("");
    Options options = install.RunOptions(zip, sys);
    // A dry run shows the decision in its plan and changes nothing, so the shared installation and
    // package serve all the cases.
    options.dry_run = true;
    options.config = c.config;
    const std::string error = ErrorOfRun(options);
    if (c.expected.empty()) {
      EXPECT_EQ(error, "");
      EXPECT_THAT(install.out.str(), HasSubstr(c.plan_service));
    } else {
      EXPECT_THAT(error, HasSubstr(c.expected));
    }
  }
}

TEST_F(UpgradeServiceTest, RightsTheServiceNeeds) {
  // Rights are taken away after SetUp has installed and started the service, so what is left to
  // refuse is the run's own stopping and starting.
  sys.admin = false;
  const fs::path zip = install.Package();
  const std::string again =
      absl::StrCat("sudo ", install.program().string(), " upgrade ", zip.string());
  Options options = install.RunOptions(zip, sys);
  options.dry_run = true;
  EXPECT_EQ(ErrorOfRun(options), "");
  // A dry run needs no root and goes through, but the note must come before everything else, with
  // the full command to repeat.
  EXPECT_THAT(install.out.str(),
              ::testing::StartsWith(absl::StrCat("Note: the real upgrade must run as root: ", again,
                                                 "\nUpgrading the Kestrane server: ")));
  options.dry_run = false;
  EXPECT_EQ(ErrorOfRun(options),
            absl::StrCat("stopping and starting the ", unit(), " service needs root: ", again));
  // SetUp's start is still the only call: the refusal comes before the service is touched, so it
  // keeps running.
  EXPECT_THAT(sys.services().calls(), ElementsAre("start"));
}

// This uses TEST without the fixture, because UpgradeServiceTest would install a service, and the
// refusal needs both the service and the settings file to be absent.
TEST(UpgradeWhereTest, NoServiceAndNoSettingsFileIsNotAServer) {
  Installation install;
  ServicedSystem sys(install);
  const fs::path zip = install.Package();
  fs::remove(install.settings_file());
  EXPECT_EQ(ErrorOfRun(install.RunOptions(zip, sys)),
            absl::StrCat("no Kestrane server is installed here: no service, and no settings file ",
                         install.settings_file().string(),
                         ". This command upgrades the server edition (with -config <settings "
                         "file> when it is elsewhere). For the desktop edition, quit it and "
                         "replace the app (or Kestrane) with the new one; its data is kept"));
}

}  // namespace
}  // namespace ks::upgrade::testing
