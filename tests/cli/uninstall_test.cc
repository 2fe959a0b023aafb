/*
 * Drives RunUninstall on a fake service whose registered command names a settings file, which in
 * turn names the data folder; what gets removed follows from that chain. Uninstall passes the
 * typed answer in as a string, captures the output and returns the error text, or kNoError. The
 * tests then compare the output, the files on disk and whether the service is still registered.
 * The last test gives paths straight to CheckRemovableDataFolder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "base/clock.h"
#include "cli/cli_fixture.h"
#include "cli/data_removal.h"
#include "cli/uninstall_cmd.h"
#include "service/fake.h"
#include "support/error_text.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace ks::cli {
namespace {

namespace fs = std::filesystem;
using ks::testing::ErrorOf;
using ks::testing::kNoError;
using ks::testing::Put;
using ks::testing::ScopedEnv;
using ks::testing::Tree;

// An installed service whose settings file names a data folder, all under one temporary folder.
class UninstallTest : public ::testing::Test {
 protected:
  // Builds a data folder with a nested backup and a link that leads out of it, so that removal has
  // both a tree to descend and a link it must not follow.
  UninstallTest() : services_(clock_) {
    Put(data() / "app.db", "db");
    Put(data() / "backups" / "one" / "app.db", "old");
    // The target does not exist yet, which a symbolic link allows. Removal has to delete the link
    // itself and leave keep.txt behind it alone.
    fs::create_symlink(outside(), data() / "link-out");
    Put(outside() / "keep.txt", "not ours");
    WriteSettings(data());
    services_.set_installed({program(), "manage", "-config", config()});
  }
  fs::path data() const { return tmp_ / "data"; }
  fs::path outside() const { return tmp_ / "outside"; }
  std::string program() const { return (tmp_ / "opt" / "Kestrane").string(); }
  std::string config() const { return (tmp_ / "opt" / "kestrane.env").string(); }
  // Points the settings file at another data folder and also leaves a .bak copy beside it, which
  // has to go together with the settings.
  void WriteSettings(const fs::path& dir) {
    Put(config(), "KS_DATA_DIR=" + dir.string() + "\n");
    Put(config() + ".bak", "old settings\n");
  }

  // Runs as an administrator; NeedsRoot makes its own call to be refused. An empty answer acts as
  // input that has already ended.
  std::string Uninstall(bool remove_data, bool yes, const std::string& answer = "") {
    std::istringstream in(answer);
    // Emptied first, so that a test calling this in a loop can compare each run's output from its
    // first character.
    out_.str("");
    return ErrorOf([&] {
      RunUninstall({.remove_data = remove_data, .yes = yes},
                   {.services = &services_, .is_admin = [] { return true; }, .in = &in}, out_);
    });
  }

  ks::testing::TempDir tmp_;
  // Keeps a KS_DATA_DIR from the surrounding shell out of the tests, so that the folder comes from
  // the settings file.
  ScopedEnv no_dir_{"KS_DATA_DIR", nullptr};
  FakeClock clock_;
  service::FakeServices services_;
  std::ostringstream out_;
};

TEST_F(UninstallTest, KeepsTheDataUnlessAsked) {
  ASSERT_EQ(Uninstall(false, false), kNoError);
  // The whole text is compared, so a changed path, line break or sentence fails here.
  EXPECT_EQ(out_.str(), "Service removed.\nThe data folder (" + data().string() +
                            ") and the settings file (" + config() +
                            ") are kept: installing again uses them.\nDelete the program folder "
                            "yourself once this window is closed: " +
                            (tmp_ / "opt").string() + "\n");
  EXPECT_TRUE(fs::exists(data() / "app.db"));
  EXPECT_FALSE(services_.Find().has_value());
}

TEST_F(UninstallTest, RemovesTheDataOnlyWhenRemoveIsTypedExactly) {
  struct Case {
    const char* answer;
    bool removed;
  };
  // The order matters: the accepted answer removes everything, so it must come last. Spaces around
  // the word are ignored, but "Remove" with a capital is refused, and so is input that ends
  // without an answer.
  const Case cases[] = {{"Remove\n", false}, {"yes\n", false}, {"", false}, {"  remove \n", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    const std::string error = Uninstall(true, false, c.answer);
    // A search from the end limited to position 0 matches only at the start, so this means "begins
    // with".
    EXPECT_EQ(out_.str().rfind("This removes the service and ALL its data: " + data().string() +
                                   " and " + config(),
                               0),
              0u)
        << out_.str();
    EXPECT_NE(out_.str().find("\nType \"remove\" to go on: "), std::string::npos);
    EXPECT_EQ(error, c.removed ? kNoError : "nothing removed");
    EXPECT_EQ(fs::exists(data()), !c.removed);
    EXPECT_EQ(fs::exists(config()), !c.removed);
    EXPECT_EQ(services_.Find().has_value(), !c.removed);
  }
  EXPECT_FALSE(fs::exists(config() + ".bak"));
  // Exactly one file of 8 bytes, the length of "not ours", is left: the link in the data folder
  // was not followed.
  EXPECT_EQ(Tree(outside()), (std::map<std::string, uintmax_t>{{"keep.txt", 8}}));
}

TEST_F(UninstallTest, YesRemovesWithoutAsking) {
  // The answer is empty here, which without yes would end in "nothing removed".
  ASSERT_EQ(Uninstall(true, true), kNoError);
  EXPECT_EQ(out_.str(),
            "Service removed.\nData folder and settings file removed.\nDelete the "
            "program folder yourself once this window is closed: " +
                (tmp_ / "opt").string() + "\n");
  EXPECT_FALSE(fs::exists(data()));
  EXPECT_TRUE(fs::exists(outside() / "keep.txt"));
}

TEST_F(UninstallTest, NoServiceIsNotAFailure) {
  // Without a service there is no registered command to lead to the settings file, so the data
  // stays even though its removal was asked for and confirmed.
  services_.Uninstall();
  EXPECT_EQ(Uninstall(true, true), kNoError);
  EXPECT_EQ(out_.str(), "Kestrane is not installed as a service here.\n");
  EXPECT_TRUE(fs::exists(data() / "app.db"));
}

TEST_F(UninstallTest, NeedsRoot) {
  std::istringstream in;
  // Calls RunUninstall directly because the helper reports an administrator. The refusal comes
  // before the service is touched.
  EXPECT_EQ(ErrorOf([&] {
              RunUninstall(
                  {}, {.services = &services_, .is_admin = [] { return false; }, .in = &in}, out_);
            }),
            "run it as root (sudo)");
  EXPECT_TRUE(services_.Find().has_value());
}

TEST_F(UninstallTest, AFolderThatIsNotOurDataIsRefusedWithEverythingLeft) {
  Put(tmp_ / "plain" / "notes.txt", "someone's notes");
  // With a vault.key inside, this folder would pass as a data folder, so the second case can be
  // refused only because it is reached through a link.
  Put(tmp_ / "real-data" / "vault.key", "key");
  fs::create_directory_symlink(tmp_ / "real-data", tmp_ / "data-link");
  struct Case {
    fs::path folder;
    std::string why;
  };
  const Case cases[] = {
      {tmp_ / "plain", "it holds no app.db or vault.key, so it is not Kestrane's data folder"},
      {tmp_ / "data-link", "it is a link, not the data folder itself"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    // Must come before the snapshot, since it rewrites the settings file inside the same tree.
    WriteSettings(c.folder);
    const auto before = Tree(tmp_.path());
    EXPECT_EQ(Uninstall(true, true),
              "not removing " + c.folder.string() + ": " + c.why + "; nothing was removed");
    EXPECT_EQ(Tree(tmp_.path()), before);
    // The folder is checked before the service is removed; otherwise a refusal would leave the
    // data without its service.
    EXPECT_TRUE(services_.Find().has_value());
  }
}

TEST(CheckRemovableDataFolder, RefusesSystemAndHomeFolders) {
  // A fixed list keeps the cases independent of the accounts on this machine. /home/x is not in it
  // and is refused all the same.
  const std::vector<fs::path> homes = {"/srv/people/ann"};
  struct Case {
    const char* folder;
    const char* why;
  };
  // Paths are judged by where they lead but reported as given: /var/../etc is refused as the
  // top-level folder /etc, and a slash at the end changes nothing.
  const Case cases[] = {
      {"/", "it is the root folder"},
      {"/usr", "it is a top-level system folder"},
      {"/usr/", "it is a top-level system folder"},
      {"/var/../etc", "it is a top-level system folder"},
      {"/home/x", "it is a home folder"},
      {"/srv/people/ann/", "it is a home folder"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorOf([&] { CheckRemovableDataFolder(c.folder, homes); }),
              std::string("not removing ") + c.folder + ": " + c.why + "; nothing was removed");
  }
  EXPECT_EQ(ErrorOf([&] { CheckRemovableDataFolder("", homes); }),
            "no data folder is named; nothing was removed");
  // A folder that is not there has nothing to remove.
  EXPECT_EQ(ErrorOf([&] { CheckRemovableDataFolder("/srv/no-such-data-here", homes); }), kNoError);
  // Reads the real machine, where root's home has to be /root.
  const std::vector<fs::path> own = HomeFolders();
  EXPECT_NE(std::find(own.begin(), own.end(), fs::path("/root")), own.end());
}

}  // namespace
}  // namespace ks::cli
