/*
 * Runs WriteFile against real files and checks what is on the disk afterwards. An edit takes the
 * existing text, or the template if there is no file, applies the changes, keeps the old text as a
 * .bak file and puts the new one in place by way of a temporary file. File mode, access list and
 * symlink must survive this, and a refused edit must leave everything as it was. The last two
 * tests let threads and processes edit one file at the same time, where each edit has to build on
 * the one before.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "base/errors.h"
#include "base/text.h"
#include "settings/editing.h"
#include "support/temp_dir.h"

namespace ks::settings {
namespace {

// Binary mode keeps each CR, so tests can compare line endings. A file that cannot be opened gives
// an empty text and no error.
std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

mode_t Mode(const std::filesystem::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0);
  // The mask keeps the permission and special bits and drops the file type, which st_mode holds as
  // well.
  return st.st_mode & 07777;
}

class SettingsWriteFileTest : public ::testing::Test {
 protected:
  ks::testing::TempDir dir_;
  // Must stay below dir_: members are initialised in the order of their declaration, and this path
  // is built from the folder.
  std::filesystem::path path_ = dir_ / "kestrane.env";
};

TEST_F(SettingsWriteFileTest, MissingFileStartsFromTheTemplateOwnerOnly) {
  WriteFile(path_.string(), "# tmpl\n#KS_LISTEN=127.0.0.1:8930\n", {{"KS_LISTEN", ":9000"}});
  EXPECT_EQ(Slurp(path_), "# tmpl\n#KS_LISTEN=127.0.0.1:8930\nKS_LISTEN=:9000\n");
  EXPECT_EQ(Mode(path_), 0600u);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "kestrane.env.bak"));
}

TEST_F(SettingsWriteFileTest, ExistingFileIsKeptAsBakAndKeepsItsRights) {
  std::ofstream(path_, std::ios::binary) << "KS_LISTEN=:1\r\n";
  ::chmod(path_.c_str(), 0640);
  // The file exists, so the template text must be ignored; the word "unused" would show up in the
  // result otherwise.
  WriteFile(path_.string(), "unused", {{"KS_LISTEN", ":2"}});
  EXPECT_EQ(Slurp(path_), "KS_LISTEN=:2\r\n");
  EXPECT_EQ(Slurp(dir_ / "kestrane.env.bak"), "KS_LISTEN=:1\r\n");
  EXPECT_EQ(Mode(path_), 0640u);
  EXPECT_EQ(Mode(dir_ / "kestrane.env.bak"), 0640u);
  // No temporary files are left behind.
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
    EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
  }
}

// Temporary files of edits killed before their rename go at the next edit; files that only
// look alike stay.
TEST_F(SettingsWriteFileTest, StaleTemporaryFilesOfEarlierEditsAreRemoved) {
  std::ofstream(path_) << "KS_LISTEN=:1\n";
  const struct {
    std::string name;
    bool removed;
  } files[] = {
      {"kestrane.env.tmp-0123456789ab", true},
      {"kestrane.env.tmp-ffffffffffff", true},
      {"kestrane.env.tmp-0123456789AB", false},   // upper case: not a name the editor gives
      {"kestrane.env.tmp-0123456789a", false},    // too short
      {"kestrane.env.tmp-0123456789abc", false},  // too long
      {"other.env.tmp-0123456789ab", false},      // another file's
      {"kestrane.env.bak", false},
  };
  for (const auto& f : files) std::ofstream(dir_ / f.name) << "x";
  WriteFile(path_.string(), "unused", {{"KS_LISTEN", ":2"}});
  EXPECT_EQ(Slurp(path_), "KS_LISTEN=:2\n");
  for (const auto& f : files) {
    EXPECT_EQ(std::filesystem::exists(dir_ / f.name), !f.removed) << f.name;
  }
}

TEST_F(SettingsWriteFileTest, RefusedValuesAndEmptyPathWriteNothing) {
  std::ofstream(path_) << "KS_A=1\n";
  try {
    // KS_A alone would be fine, and it comes first. The bad KS_B must stop the whole edit, so all
    // values have to be checked before anything is written, the .bak file included.
    WriteFile(path_.string(), "", {{"KS_A", "2"}, {"KS_B", "it's"}});
    FAIL();
  } catch (const InvalidArgument& e) {
    EXPECT_STREQ(e.what(), "KS_B: a setting's value cannot contain quotes or line breaks");
  }
  EXPECT_EQ(Slurp(path_), "KS_A=1\n");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "kestrane.env.bak"));
  try {
    WriteFile("", "", {{"KS_A", "2"}});
    FAIL();
  } catch (const InvalidArgument& e) {
    EXPECT_STREQ(e.what(), "no settings file");
  }
}

TEST_F(SettingsWriteFileTest, AFolderInTheWayFailsAndLeavesItAlone) {
  std::filesystem::create_directory(path_);
  EXPECT_THROW(WriteFile(path_.string(), "", {{"KS_A", "1"}}), std::exception);
  EXPECT_TRUE(std::filesystem::is_directory(path_));
}

TEST_F(SettingsWriteFileTest, ASymlinkedFileIsChangedWhereItLives) {
  // Settings kept elsewhere and linked beside the program: the edit must reach the real file
  // and the link must stay a link.
  std::filesystem::create_directory(dir_ / "real");
  std::filesystem::path real = dir_ / "real" / "settings.env";
  std::ofstream(real, std::ios::binary) << "# kept\nKS_LISTEN=:1\n";
  ::chmod(real.c_str(), 0640);
  // The link's target is relative and is resolved from the folder of the link, not from the
  // working folder. The .bak file is expected beside the real file and takes its name from there.
  std::filesystem::create_symlink(std::filesystem::path("real") / "settings.env", path_);

  WriteFile(path_.string(), "unused", {{"KS_LISTEN", ":2"}});

  EXPECT_TRUE(std::filesystem::is_symlink(path_));
  EXPECT_EQ(Slurp(real), "# kept\nKS_LISTEN=:2\n");
  EXPECT_EQ(Mode(real), 0640u);
  EXPECT_EQ(Slurp(dir_ / "real" / "settings.env.bak"), "# kept\nKS_LISTEN=:1\n");
}

// A POSIX access list in its extended-attribute form: version 2, then (tag, rights, id)
// entries sorted by tag and id.
std::string AccessList(std::initializer_list<std::array<uint32_t, 3>> entries) {
  std::string out;
  // Writes the lowest byte first: put(2, 4) gives 02 00 00 00. An entry takes 2 + 2 + 4 = 8 bytes,
  // so the five entries used below make 4 + 5 * 8 = 44 bytes.
  auto put = [&out](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
  };
  put(2, 4);
  for (const auto& [tag, rights, id] : entries) {
    put(tag, 2);
    put(rights, 2);
    put(id, 4);
  }
  return out;
}

TEST_F(SettingsWriteFileTest, TheAccessListIsKeptOnTheFileAndItsCopy) {
  // An access list that lets a service account read the settings must survive an edit.
  constexpr const char* kAttr = "system.posix_acl_access";
  constexpr uint32_t kUserObj = 0x01, kUser = 0x02, kGroupObj = 0x04, kMask = 0x10, kOther = 0x20;
  // User 4242 may read, which the mask must allow too. Entries that name no particular user carry
  // 0xffffffff as id.
  const std::string acl = AccessList({{kUserObj, 6, 0xffffffff},
                                      {kUser, 4, 4242},
                                      {kGroupObj, 0, 0xffffffff},
                                      {kMask, 4, 0xffffffff},
                                      {kOther, 0, 0xffffffff}});
  std::ofstream(path_) << "KS_A=1\n";
  // Not every file system supports access lists, and the test is skipped there since it could
  // prove nothing.
  if (::setxattr(path_.c_str(), kAttr, acl.data(), acl.size(), 0) != 0) {
    GTEST_SKIP() << "this file system keeps no access lists: " << std::strerror(errno);
  }
  WriteFile(path_.string(), "", {{"KS_A", "2"}});
  for (const std::filesystem::path& p : {path_, dir_ / "kestrane.env.bak"}) {
    char buf[256];
    ssize_t n = ::getxattr(p.c_str(), kAttr, buf, sizeof buf);
    ASSERT_GT(n, 0) << p;
    EXPECT_EQ(std::string(buf, static_cast<size_t>(n)), acl) << p;
  }
  EXPECT_EQ(Slurp(path_), "KS_A=2\n");
}

TEST_F(SettingsWriteFileTest, AKeyThatIsNoNameWritesNothing) {
  // A key with a line break, "=" or blanks would write a line that reads back as another key.
  std::ofstream(path_) << "KS_A=1\n";
  // The last key is built with its length so that the NUL and the letter after it are part of it.
  for (const std::string& key :
       {std::string("KS_B=1\nKS_A"), std::string("KS_A=2"), std::string(" KS_A"),
        std::string("#KS_A"), std::string("export KS_A"), std::string(""), std::string("KS_A\r"),
        std::string("KS_\0A", 5)}) {
    SCOPED_TRACE(key);
    try {
      WriteFile(path_.string(), "", {{key, "x"}});
      // Unlike FAIL, this does not leave the test, so the remaining keys are still tried.
      ADD_FAILURE() << "written";
    } catch (const InvalidArgument& e) {
      EXPECT_STREQ(e.what(), (Quote(key) + ": not a setting's name").c_str());
    }
    EXPECT_EQ(Slurp(path_), "KS_A=1\n");
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ / "kestrane.env.bak"));
  // An ordinary name outside the editable table is still written.
  WriteFile(path_.string(), "", {{"OTHER_key1", "x"}});
  EXPECT_EQ(Slurp(path_), "KS_A=1\nOTHER_key1=x\n");
}

// Each edit reads the whole file and writes it anew, so two overlapping edits could lose one.
// Every edit uses a key of its own, which makes a lost one visible in the count: 8 * 5 = 40.
TEST_F(SettingsWriteFileTest, ConcurrentWritersInOneProcessLoseNoEdit) {
  std::ofstream(path_) << "# start\n";
  constexpr int kThreads = 8;
  constexpr int kEditsEach = 5;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The number t is copied, because the loop changes it while the threads run.
    threads.emplace_back([this, t] {
      for (int e = 0; e < kEditsEach; ++e) {
        WriteFile(path_.string(), "",
                  {{"KS_T" + std::to_string(t) + "_" + std::to_string(e), "v"}});
      }
    });
  }
  for (auto& th : threads) th.join();
  Values values;
  ReadEnvFile(path_.string(), values);
  EXPECT_EQ(values.size(), static_cast<size_t>(kThreads * kEditsEach));
}

TEST_F(SettingsWriteFileTest, ConcurrentWritersInTwoProcessesLoseNoEdit) {
  std::ofstream(path_) << "# start\n";
  constexpr int kEditsEach = 15;
  auto edits = [this](const char* prefix) {
    for (int e = 0; e < kEditsEach; ++e) {
      WriteFile(path_.string(), "", {{std::string(prefix) + std::to_string(e), "v"}});
    }
  };
  // A lock that works only inside one process would not be enough here, since the child has its
  // own copy of the memory.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child must end here through _exit. If it returned or let an exception out, it would go
    // on as a second test run and destroy the fixture, with its folder, while the parent still
    // uses it.
    try {
      edits("KS_CHILD_");
    } catch (...) {
      _exit(1);
    }
    _exit(0);
  }
  // Runs before waitpid, so that both processes edit at the same time. Their prefixes differ, so 2
  // * 15 = 30 keys must be in the file at the end.
  edits("KS_PARENT_");
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  Values values;
  ReadEnvFile(path_.string(), values);
  EXPECT_EQ(values.size(), static_cast<size_t>(2 * kEditsEach));
}

}  // namespace
}  // namespace ks::settings
