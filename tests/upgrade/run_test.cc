// The whole upgrade run against a real installation: the stand-in application as installed
// program and as packaged new version, the console's computer side, and the data folder's
// real databases.
#include <absl/strings/str_cat.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/errors.h"
#include "support/scoped_env.h"
#include "upgrade/fixture.h"

namespace ks::upgrade::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The backup the upgrade took; empty when there is none.
fs::path BackupFolder(const Installation& install) {
  // The iterator throws when the backups folder does not exist, so call this after a run that got
  // as far as its backup. The match is on the end of the folder name, so whatever precedes
  // "before-upgrade-3.0.1" is free to vary. With several matches the first one the iterator meets
  // wins, and that order is unspecified.
  for (const auto& entry : fs::directory_iterator(install.data_dir() / "backups")) {
    if (entry.path().filename().string().ends_with("before-upgrade-3.0.1")) return entry.path();
  }
  return {};
}

// Googletest builds a new fixture object for each test, so nothing carries over between them. The
// system is constructed from the installation and must stay declared after it, since members are
// initialized in declaration order.
class UpgradeRunTest : public ::testing::Test {
 protected:
  Installation install;
  ServicedSystem sys{install};
};

TEST_F(UpgradeRunTest, DryRunPrintsTheCheckAndThePlanAndChangesNothing) {
  const fs::path zip = install.Package();
  // The snapshot follows Package(), so that building the zip cannot count as a change made by the
  // run.
  const auto before = Tree(install.root());
  Options options = install.RunOptions(zip, sys);
  options.dry_run = true;
  // An empty string from ErrorOfRun stands for a run that went through.
  EXPECT_EQ(ErrorOfRun(options), "");
  EXPECT_EQ(Tree(install.root()), before);
  const std::string out = install.out.str();
  EXPECT_THAT(out,
              HasSubstr(absl::StrCat("Upgrading the Kestrane server: ", install.program().string(),
                                     "\n\n1. Checking the package (nothing is changed yet)\n")));
  EXPECT_THAT(out, HasSubstr("   The new program runs here: Kestrane 3.0.1.\n"));
  EXPECT_THAT(
      out, HasSubstr(absl::StrCat(
               "\nDry run: nothing was changed. The upgrade would do this:\n"
               "   version:   3.0.0 → 3.0.1\n"
               "   package:   signed with the release key ",
               release::Fingerprint(install.key()), "\n   program:   ", install.program().string(),
               " (the current one kept as Kestrane.previous)\n"
               "   settings:  ",
               install.settings_file().string(), "\n   data:      ", install.data_dir().string(),
               " (backed up first, into ", (install.data_dir() / "backups").string(),
               ")\n   service:   none installed: stop Kestrane yourself first; the new "
               "version is started once to check it, then stopped\n"
               "Run it without -dry-run to upgrade.\n")));
  // The output above says the new program ran here, yet nothing is counted as started: the version
  // check does not count as a start, and a dry run adds none.
  EXPECT_TRUE(sys.started.empty());
}

TEST_F(UpgradeRunTest, UpgradesStartsTheNewVersionOnceAndKeepsThePrevious) {
  const fs::path zip = install.Package();
  EXPECT_EQ(ErrorOfRun(install.RunOptions(zip, sys)), "");
  EXPECT_EQ(ProgramHash(kNew), release::testing::Sha256Hex(FileText(install.program())));
  // The replaced program must survive byte for byte under ".previous", as that is the copy to go
  // back to.
  EXPECT_EQ(ProgramHash(kOld),
            release::testing::Sha256Hex(FileText(install.program().string() + ".previous")));
  EXPECT_EQ(FileText(install.program().string() + ".highest-version"), "intl 3.0.1\n");
  // Comparing the whole map proves two things: the new program was started exactly once, and no
  // other program, such as the old one, was started at all.
  EXPECT_EQ(sys.started, (std::map<std::string, int>{{ProgramHash(kNew), 1}}));
  // With no service installed, the start was a trial. Nothing may answer at the configured address
  // afterwards, so the health check has to run into Unavailable within its two seconds.
  EXPECT_THROW(Healthy(Context().WithTimeout(absl::Seconds(2)),
                       settings::Load(install.settings_file().string(), {})),
               Unavailable);
  const std::string out = install.out.str();
  EXPECT_THAT(out, HasSubstr("\n3. Checking Kestrane is stopped"));
  EXPECT_THAT(out, HasSubstr("   It answered, and has been stopped again."));
  EXPECT_THAT(out, HasSubstr("\nUpgraded Kestrane 3.0.0 → 3.0.1.\n   backup taken before:  "));
  // This is one contiguous piece of the JSON line, so it also fixes the order of the fields: msg,
  // from, to.
  EXPECT_THAT(FileText(install.log_dir() / "kestrane.jsonl"),
              HasSubstr(R"("msg":"upgrade started","from":"3.0.0","to":"3.0.1")"));
  EXPECT_FALSE(BackupFolder(install).empty());
  // The work folder is gone once the run ends.
  for (const auto& entry : fs::directory_iterator(install.root() / "opt")) {
    EXPECT_THAT(entry.path().filename().string(), Not(HasSubstr("-upgrade-")));
  }
}

TEST_F(UpgradeRunTest, NewVersionThatCrashesIsRolledBackWithTheData) {
  const fs::path zip = install.Package({.crashing = true});
  // The exception is caught here instead of going through ErrorOfRun because its type matters:
  // callers tell a finished rollback from other failures by RolledBack. FAIL() returns from the
  // test, so a run that wrongly succeeds skips the checks below.
  try {
    upgrade::Run(Context(), install.RunOptions(zip, sys));
    FAIL() << "the upgrade went through";
  } catch (const std::exception& e) {
    EXPECT_TRUE(Is<RolledBack>(e)) << e.what();
    EXPECT_EQ(std::string(e.what()),
              "the upgrade was rolled back: Kestrane 3.0.1 did not start properly; Kestrane "
              "3.0.0 runs again");
  }
  EXPECT_EQ(ProgramHash(kOld), release::testing::Sha256Hex(FileText(install.program())));
  const fs::path taken = BackupFolder(install);
  // This has to be an ASSERT: with an empty folder the next comparison would read "app.db"
  // relative to the working directory.
  ASSERT_FALSE(taken.empty());
  EXPECT_EQ(FileText(install.data_dir() / "app.db"), FileText(taken / "app.db"));
  // A version that was rolled back must not be recorded as installed. Such a record makes the
  // check refuse lower versions, as the "below the highest installed" case shows.
  EXPECT_FALSE(fs::exists(install.program().string() + ".highest-version"));
  const std::string out = install.out.str();
  EXPECT_THAT(out, HasSubstr("it stopped while starting ("));
  EXPECT_THAT(out, HasSubstr("fatal: crashing as asked"));
  EXPECT_THAT(out, HasSubstr("\n7. Rolling back to Kestrane 3.0.0\n"));
  EXPECT_THAT(out, HasSubstr("   The data is back as it was before the upgrade (from "));
  EXPECT_THAT(out, HasSubstr("before-upgrade-3.0.1"));
  EXPECT_THAT(out, HasSubstr("\n8. Starting Kestrane 3.0.0 once"));
  EXPECT_THAT(out, HasSubstr("\nNot upgraded: Kestrane 3.0.1 did not start properly, so "
                             "Kestrane 3.0.0 was put back.\n"));
  // The old program is started once to prove that it works again. Indexing the map yields 0 for a
  // program that was not started, so a missing start fails the check instead of throwing.
  EXPECT_EQ(sys.started[ProgramHash(kOld)], 1);
  // The piece stops at the opening quote of the reason, which leaves the reason's own wording
  // open.
  EXPECT_THAT(FileText(install.log_dir() / "kestrane.jsonl"),
              HasSubstr(R"("msg":"upgrade rolled back","from":"3.0.0","to":"3.0.1","reason":")"));
}

// Packages and installations the check refuses before anything changes.
TEST_F(UpgradeRunTest, RefusalsChangeNothing) {
  struct Case {
    std::string name;
    PackageOptions package;
    // Unless a case says otherwise, the running version is the old one and the package holds
    // 3.0.1, which would be a normal upgrade. Each case then sets what makes it a refusal.
    std::string running = kOld;
    bool force = false;
    bool manager = false;
    std::string highest;  // the record of the highest version, when set
    std::string expected;
  };
  // Designated initializers must follow the order in which the fields are declared, so a new field
  // has to be placed with that in mind.
  const std::vector<Case> cases = {
      {.name = "older even with -force",
       .running = "3.0.2",
       .force = true,
       .expected = "3.0.1 is older than the running 3.0.2: an older program refuses the database"},
      {.name = "same version",
       .running = kNew,
       .expected = "Kestrane is already this version (3.0.1); add -force to install it again"},
      {.name = "same version from the Manager, which never forces",
       .running = kNew,
       .force = true,
       .manager = true,
       .expected = "Kestrane is already this version (3.0.1)"},
      {.name = "below the highest installed",
       .highest = "intl 3.0.5\n",
       .expected = "3.0.1 is older than 3.0.5, which was installed here before ("},
      {.name = "package and program disagree",
       .package = {.named = "3.0.2"},
       .expected = "the package is named for 3.0.2 but its program is 3.0.1: it was changed after "
                   "it was built"},
      {.name = "unsigned",
       .package = {.is_signed = false},
       .expected = "Kestrane3-server-3.0.1-linux-x64.zip is not signed (it has no MANIFEST.json "
                   "and MANIFEST.sig)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case gets its own installation, so a record or package from one cannot cause the
    // refusal in the next.
    Installation fresh;
    ServicedSystem fresh_sys(fresh);
    const fs::path zip = fresh.Package(c.package);
    // The record is written before the snapshot, otherwise it would show up as a change.
    if (!c.highest.empty()) WriteText(fresh.program().string() + ".highest-version", c.highest);
    const auto before = Tree(fresh.root());
    Options options = fresh.RunOptions(zip, fresh_sys);
    // The running version reaches the run through the options. For example, "3.0.2" against the
    // package's 3.0.1 is a downgrade, although the installed program file is left as it was.
    options.version = c.running;
    options.force = c.force;
    options.manager = c.manager;
    const std::string error = ErrorOfRun(options);
    EXPECT_THAT(error, HasSubstr(c.expected));
    // The expected text is also the beginning of the message that suggests -force, so the
    // substring check alone would accept that hint. This second check rules it out for the
    // Manager.
    if (c.manager) {
      EXPECT_THAT(error, Not(HasSubstr("-force")));
    }
    EXPECT_EQ(Tree(fresh.root()), before);
    EXPECT_TRUE(fresh_sys.started.empty());
  }
}

TEST_F(UpgradeRunTest, DamagedZipIsRefused) {
  const fs::path zip = install.root() / "packages" / "Kestrane3-server-3.0.1-linux-x64.zip";
  // The text begins with the signature of a zip entry, so looking at the first four bytes is not
  // enough to refuse it; the rest has to be read as an archive.
  WriteText(zip, "PK\x03\x04 this is not a whole zip");
  const auto before = Tree(install.root());
  EXPECT_THAT(ErrorOfRun(install.RunOptions(zip, sys)),
              HasSubstr(absl::StrCat(zip.string(), " is not a zip file, or is damaged: ")));
  EXPECT_EQ(Tree(install.root()), before);
}

TEST_F(UpgradeRunTest, UnsignedDryRunNeverRunsTheProgram) {
  const fs::path zip = install.Package({.is_signed = false});
  const fs::path marker = install.root() / "ran";
  const ks::testing::ScopedEnv env("FAKEAPP_MARKER", marker.c_str());
  Options options = install.RunOptions(zip, sys);
  options.dry_run = true;
  options.allow_unsigned = true;
  EXPECT_EQ(ErrorOfRun(options), "");
  EXPECT_FALSE(fs::exists(marker));
  // The target version would have to come from running the program, which an unsigned dry run does
  // not do, so the plan says it was not checked.
  EXPECT_THAT(install.out.str(), HasSubstr("   version:   3.0.0 → version not checked\n"));
  EXPECT_THAT(install.out.str(),
              HasSubstr("   package:   NOT SIGNED or not checked (-allow-unsigned)\n"));
}

// A data folder whose app.db cannot be looked at is not "no data": the upgrade stops.
TEST_F(UpgradeRunTest, UnreadableDataStopsBeforeAnyChange) {
  struct Case {
    std::string name;
    std::function<void(const fs::path& app_db)> spoil;
  };
  const std::vector<Case> cases = {
      {"a link loop",
       [](const fs::path& app_db) {
         fs::remove(app_db);
         // The link's target is its own bare name, resolved in its own folder, so following it
         // never ends. Looking it up gives an error other than "not found", which is the
         // distinction this test is about.
         fs::create_symlink(app_db.filename(), app_db);
       }},
      {"mode 000", [](const fs::path& app_db) { fs::permissions(app_db, fs::perms::none); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.name == "mode 000" && ::geteuid() == 0) continue;  // root reads it all the same
    Installation fresh;
    ServicedSystem fresh_sys(fresh);
    const fs::path zip = fresh.Package();
    // The damage comes after packaging and before the run, so the run is the first to meet it.
    c.spoil(fresh.data_dir() / "app.db");
    const std::string program = FileText(fresh.program());
    const std::string error = ErrorOfRun(fresh.RunOptions(zip, fresh_sys));
    // The run gets as far as the backup and fails there. The program must still be in place, with
    // no ".previous" beside it, because the swap comes after the backup.
    EXPECT_THAT(error, HasSubstr("not upgraded: the backup failed: "));
    EXPECT_EQ(FileText(fresh.program()), program);
    EXPECT_FALSE(fs::exists(fresh.program().string() + ".previous"));
    EXPECT_TRUE(fresh_sys.started.empty());
  }
}

TEST_F(UpgradeRunTest, AnswersToTheQuestion) {
  struct Case {
    std::string answer;
    bool goes_on;
  };
  const std::vector<Case> cases = {
      {"Y\n", true}, {" yes \n", true}, {"ye\n", false}, {"\n", false}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    Installation fresh;
    ServicedSystem fresh_sys(fresh);
    const fs::path zip = fresh.Package();
    fresh.in.str(c.answer);
    Options options = fresh.RunOptions(zip, fresh_sys);
    // The question is put only when yes is off, so it is turned off here for the answer to be
    // read.
    options.yes = false;
    const std::string error = ErrorOfRun(options);
    EXPECT_THAT(fresh.out.str(), HasSubstr("Upgrade now? People using Kestrane are signed out "
                                           "while it restarts. [y/N] "));
    if (c.goes_on) {
      EXPECT_EQ(error, "");
    } else {
      EXPECT_EQ(error, "not upgraded: not confirmed (add -yes to upgrade without being asked)");
      EXPECT_EQ(FileText(fresh.program()), FileText(KS_STANDIN_V1));
    }
  }
}

}  // namespace
}  // namespace ks::upgrade::testing
