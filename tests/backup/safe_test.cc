/*
 * Checks that backup code works on real files and folders beneath a given folder and refuses
 * links, FIFOs and folders standing in for files. The tests build small trees in a temporary
 * folder, open a Root or call a check on them, and compare the error text with the one
 * NotPlainError gives for the same folder and entry. One test renames entries from a second thread
 * while files are being opened, because a look followed by an open could be fooled in between. The
 * last test covers the data folder's lock, whose file must not be a link either.
 */
#include "backup/safe.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "backup/fixture.h"
#include "backup/lock.h"
#include "backup/naming.h"
#include "base/errors.h"
#include "brand/brand.h"
#include "support/temp_dir.h"

namespace ks::backup {
namespace {

namespace fs = std::filesystem;
using testing::ErrorOf;
using testing::WriteText;

// Reads from the descriptor's current position until read gives 0 or a negative result, so an
// error ends the text just as the end of the file does. The caller keeps the descriptor and closes
// it.
std::string ReadAll(int fd) {
  std::string text;
  char buffer[256];
  ssize_t got;
  while ((got = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, got);
  return text;
}

// Takes the expected text from the error type itself, so a change of its wording needs no change
// in these tests. The name is relative to the folder and may contain a slash, such as
// files/files.duckdb.
std::string NotPlain(const fs::path& folder, std::string_view name) {
  return NotPlainError(folder.string(), name).what();
}

// The message of what `run` throws, or "" when it does not throw.
TEST(Root, BothWaysOfOpeningStayBeneathTheFolder) {
  ks::testing::TempDir tmp;
  fs::create_directories(tmp / "root/sub");
  WriteText(tmp / "root/a", "a");
  WriteText(tmp / "root/sub/b", "b");
  WriteText(tmp / "secret", "secret");
  // This link leads out of the root and the next one to a sibling inside it. Both must give ELOOP:
  // the rule is about links, not about where they lead.
  fs::create_symlink(tmp / "secret", tmp / "root/link");
  fs::create_symlink("a", tmp / "root/near_link");
  fs::create_directory_symlink(tmp / "root/sub", tmp / "root/dir_link");
  const Root root = Root::Open(tmp / "root");
  // The path sub/../../secret goes down one level and up two, so it ends one level above the root
  // and gives EXDEV like an absolute path. The path ./sub//b has odd spelling but stays inside, so
  // it opens.
  struct Case {
    const char* name;
    int want;  // 0: opens; else -errno
  } const cases[] = {
      {"a", 0},
      {"sub/b", 0},
      {"./sub//b", 0},
      {"link", -ELOOP},
      {"near_link", -ELOOP},
      {"dir_link/b", -ELOOP},
      {"../secret", -EXDEV},
      {"sub/../../secret", -EXDEV},
      {"/etc/passwd", -EXDEV},
      {"missing", -ENOENT},
  };
  // The same table runs through both functions, so they must agree on the exact error and callers
  // need not know which one served them.
  for (auto open : {internal::OpenBeneathKernel, internal::OpenBeneathWalk}) {
    for (const Case& c : cases) {
      const int fd = open(root.fd(), c.name, O_RDONLY, 0);
      if (fd >= 0) ::close(fd);
      // A failure comes back as the negative errno itself, for example -ENOENT for the missing
      // entry. Any opened descriptor is folded to 0 because its number is arbitrary.
      EXPECT_EQ(fd >= 0 ? 0 : fd, c.want) << c.name;
    }
  }
}

TEST(Root, RemoveTreeRemovesLinksNotTheirTargets) {
  ks::testing::TempDir tmp;
  fs::create_directories(tmp / "root/tree/deep");
  fs::create_directory(tmp / "outside");
  WriteText(tmp / "outside/keep", "k");
  WriteText(tmp / "root/tree/deep/f", "f");
  // A removal that walked through this link would delete outside/keep, which the last check looks
  // for.
  fs::create_directory_symlink(tmp / "outside", tmp / "root/tree/out");
  Root::Open(tmp / "root").RemoveTree("tree");
  // symlink_status looks at the entry itself; a plain exists would follow a link and call a
  // dangling one gone.
  EXPECT_FALSE(fs::exists(fs::symlink_status(tmp / "root/tree")));
  EXPECT_TRUE(fs::exists(tmp / "outside/keep"));
}

// Missing entries are accepted, but an entry that is present must have the right kind. Each
// refusal must name the entry relative to the data folder.
TEST(CheckDataFolder, RefusesLinksAndWrongKinds) {
  ks::testing::TempDir tmp;
  fs::create_directories(tmp / "elsewhere/files");
  WriteText(tmp / "elsewhere/app.db", "x");
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
    std::string refused;  // "" when accepted
  } const cases[] = {
      {"empty", [](const fs::path&) {}, ""},
      {"app.db only",
       [](const fs::path& d) {
         WriteText(d / "app.db", "x");
         fs::create_directory(d / "backups");
       },
       ""},
      {"files a link",
       [&](const fs::path& d) {
         fs::create_directory_symlink(tmp / "elsewhere/files", d / "files");
       },
       "files"},
      {"app.db a link",
       [&](const fs::path& d) { fs::create_symlink(tmp / "elsewhere/app.db", d / "app.db"); },
       "app.db"},
      {"backups a file", [](const fs::path& d) { WriteText(d / "backups", "x"); }, "backups"},
      {"vault.key a folder", [](const fs::path& d) { fs::create_directory(d / "vault.key"); },
       "vault.key"},
      {"files.duckdb a link",
       [&](const fs::path& d) {
         // The files folder must be real here, so that the check gets past it and reaches the link
         // inside.
         fs::create_directory(d / "files");
         fs::create_symlink(tmp / "elsewhere/app.db", d / "files/files.duckdb");
       },
       "files/files.duckdb"},
      {"wal a fifo",
       [](const fs::path& d) { ASSERT_EQ(::mkfifo((d / "app.db-wal").c_str(), 0600), 0); },
       "app.db-wal"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own folder, data0, data1 and so on, so entries made for one case can't
    // affect the next.
    const fs::path data = tmp / ("data" + std::to_string(n++));
    fs::create_directory(data);
    c.make(data);
    EXPECT_EQ(ErrorOf([&] { CheckDataFolder(data); }),
              c.refused.empty() ? "" : NotPlain(data, c.refused));
  }
  // The data folder itself must exist, unlike the entries inside it.
  EXPECT_NE(ErrorOf([&] { CheckDataFolder(tmp / "missing"); }), "");
}

TEST(OpenBackup, AcceptsOnlyRealFoldersUnderARealParent) {
  ks::testing::TempDir tmp;
  const std::string product = brand::Current().product;
  fs::create_directories(tmp / "backups/b1");
  fs::create_directories(tmp / "backups/sibling");
  WriteText(tmp / "backups/b1/app.db", "x");
  WriteText(tmp / "backups/file", "x");
  fs::create_directory_symlink(tmp / "backups/b1", tmp / "backups/linked");
  fs::create_directory_symlink(tmp / "backups", tmp / "linked_parent");

  // The returned path is normalised: the step through sibling and the trailing slash are gone, so
  // it equals the plain path of b1.
  EXPECT_EQ(OpenBackup(tmp / "backups/sibling/../b1/").path(), tmp / "backups/b1");
  // The link leads to a valid backup, so the refusal can only come from its being a link.
  EXPECT_EQ(ErrorOf([&] { OpenBackup(tmp / "backups/linked"); }),
            NotPlain(tmp / "backups", "linked"));
  EXPECT_EQ(ErrorOf([&] { OpenBackup(tmp / "backups/file"); }), NotPlain(tmp / "backups", "file"));
  // A folder that doesn't exist gets the same message as one that lacks app.db.
  EXPECT_EQ(ErrorOf([&] { OpenBackup(tmp / "backups/none"); }),
            (tmp / "backups/none").string() + " is not a " + product + " backup: it has no app.db");
  // Here b1 is real but its parent is a link. The message names the path asked for and then the
  // parent as the entry that is not plain.
  EXPECT_EQ(ErrorOf([&] { OpenBackup(tmp / "linked_parent/b1"); }),
            (tmp / "linked_parent/b1").string() + " is not a " + product +
                " backup: " + NotPlain(tmp.path(), "linked_parent"));
  EXPECT_TRUE(IsRealFolder(tmp / "backups/b1"));
  EXPECT_FALSE(IsRealFolder(tmp / "backups/linked"));
  EXPECT_FALSE(IsRealFolder(tmp / "backups/file"));
}

TEST(OpenPlain, RefusesEverythingButPlainFiles) {
  ks::testing::TempDir tmp;
  fs::create_directories(tmp / "b/sub");
  WriteText(tmp / "b/app.db", "db");
  WriteText(tmp / "secret", "secret");
  fs::create_symlink(tmp / "secret", tmp / "b/vault.key");
  // Nothing writes to this FIFO, so an ordinary blocking open for reading would hang the test
  // instead of failing.
  ASSERT_EQ(::mkfifo((tmp / "b/pipe").c_str(), 0600), 0);
  const Root root = Root::Open(tmp / "b");
  EXPECT_EQ(ReadAll(OpenPlain(root, "app.db").get()), "db");
  for (const char* name : {"vault.key", "sub", "pipe"}) {
    EXPECT_EQ(ErrorOf([&] { OpenPlain(root, name); }), NotPlain(tmp / "b", name)) << name;
  }
  // These fail for other reasons than the entry's kind, so the test asks for an error without
  // fixing its text.
  for (const char* name : {"../secret", "missing"}) {
    EXPECT_NE(ErrorOf([&] { OpenPlain(root, name); }), "") << name;
  }
}

TEST(OpenPlain, NeverFollowsALinkSwappedInAfterTheLook) {
  ks::testing::TempDir tmp;
  fs::create_directory(tmp / "b");
  WriteText(tmp / "secret", "secret");
  WriteText(tmp / "b/plain", "plain");
  fs::create_symlink(tmp / "secret", tmp / "b/link");
  const Root root = Root::Open(tmp / "b");
  // Read by the swapper and set by the main thread, so it must be atomic.
  std::atomic<bool> stop{false};
  // Swaps the entry "vault.key" between the plain file and the link as fast as it can.
  std::thread swapper([&] {
    const std::string dir = (tmp / "b").string();
    // Each round puts both entries back under their own names, so the next round can start. In
    // between, vault.key is by turns the plain file, the link or absent.
    while (!stop) {
      ::rename((dir + "/plain").c_str(), (dir + "/vault.key").c_str());
      ::rename((dir + "/vault.key").c_str(), (dir + "/plain").c_str());
      ::rename((dir + "/link").c_str(), (dir + "/vault.key").c_str());
      ::rename((dir + "/vault.key").c_str(), (dir + "/link").c_str());
    }
  });
  int opened = 0;
  for (int trial = 0; trial < 1000; ++trial) {
    try {
      const UniqueFd fd = OpenPlain(root, "vault.key");
      // EXPECT rather than ASSERT: an early return would destroy a thread that has not been
      // joined, which ends the whole program.
      EXPECT_EQ(ReadAll(fd.get()), "plain");
      ++opened;
    } catch (const std::exception&) {  // refused or gone: both keep the secret
    }
    // The walk that serves where the kernel refuses openat2 never follows the link either.
    const UniqueFd walked(internal::OpenBeneathWalk(root.fd(), "vault.key", O_RDONLY, 0));
    if (walked.valid()) {
      EXPECT_EQ(ReadAll(walked.get()), "plain");
    }
  }
  // Must come before the join, which would otherwise wait forever. The join in turn must come
  // before the locals that the thread uses are destroyed.
  stop = true;
  swapper.join();
  // Only recorded, not checked, since timing decides how many of the 1000 trials find the plain
  // file.
  RecordProperty("opened", opened);
}

TEST(CopyPlain, CreatesANewOwnerOnlyFileAndNeverOverwrites) {
  ks::testing::TempDir tmp;
  fs::create_directories(tmp / "from");
  fs::create_directories(tmp / "to");
  WriteText(tmp / "from/app.db", std::string(200000, 'd'));
  WriteText(tmp / "to/taken", "keep");
  const Root from = Root::Open(tmp / "from"), to = Root::Open(tmp / "to");
  CopyPlain(from, "app.db", to, "app.db");
  EXPECT_EQ(fs::file_size(tmp / "to/app.db"), 200000u);
  // The mode must be exactly 0600, so group and others get no access to a copied database.
  EXPECT_EQ(fs::status(tmp / "to/app.db").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_NE(ErrorOf([&] { CopyPlain(from, "app.db", to, "taken"); }), "");
  // The error alone would not show that the file was left alone; it could have been emptied before
  // the copy failed.
  std::ifstream kept(tmp / "to/taken");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep");
}

TEST(LockDataFolder, OneHolderAtATime) {
  ks::testing::TempDir tmp;
  std::optional<DataFolderLock> first = LockDataFolder(tmp.path());
  ASSERT_TRUE(first);
  EXPECT_EQ(fs::status(tmp / ".lock").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  // An empty result means that the folder is in use. This holds within one process too, as the
  // first lock is held by this same test.
  EXPECT_FALSE(LockDataFolder(tmp.path()));
  // Destroying the lock object releases the folder, so the next call succeeds.
  first.reset();
  EXPECT_TRUE(LockDataFolder(tmp.path()));

  ks::testing::TempDir linked;
  // The link's target does not exist. Opening the lock file through the link with creation allowed
  // would make it, which the last check rules out.
  fs::create_symlink(linked / "target", linked / ".lock");
  EXPECT_NE(ErrorOf([&] { LockDataFolder(linked.path()); }), "");
  EXPECT_FALSE(fs::exists(linked / "target"));
}

}  // namespace
}  // namespace ks::backup
