/*
 * Streams a backup folder as a zip archive through a caller's function and checks the result with
 * the unzip program. The fixture makes a small backup with a subfolder, plus a file outside it for
 * links to point at, and the tests add what else they need. They cover which entries go into the
 * archive, how links are left out, and how a failing writer stops the work.
 */
#include "backup/zip.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>

#include "backup/fixture.h"
#include "backup/naming.h"
#include "support/temp_dir.h"

namespace ks::backup {
namespace {

namespace fs = std::filesystem;
using testing::WriteText;

// Runs `command`; gives its exit status and standard output.
std::pair<int, std::string> RunCommand(const std::string& command) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  // The status -1 marks a command that could not be started.
  if (pipe == nullptr) return {-1, ""};
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  // Called only after the output has been read to its end, so the command is not cut off by a
  // closed pipe. The status is 0 when the command succeeded.
  return {::pclose(pipe), output};
}

// A compressible app.db whose end shows that nothing was cut.
std::string AppDbText() {
  std::string text(300000, 'a');
  text.append("end");
  return text;
}

// Fills in just the name and the path and leaves the other fields at their defaults.
Info BackupAt(const fs::path& dir) {
  return Info{.name = dir.filename().string(), .path = dir.string()};
}

class ZipTest : public ::testing::Test {
 protected:
  ZipTest() {
    fs::create_directories(backup_ / "sub");
    WriteText(backup_ / "app.db", AppDbText());
    WriteText(backup_ / "manifest.json", "{}");
    // A file in a subfolder, which must not appear in the archive's list of names.
    WriteText(backup_ / "sub/inside", "x");
    WriteText(tmp_ / "outside", "secret");
  }

  // Streams the backup into a file and gives its path.
  fs::path Zip(ZipContents* contents = nullptr) {
    // Lies outside the backup folder, so the archive can't take in itself.
    const fs::path out = tmp_ / "out.zip";
    std::ofstream file(out, std::ios::binary);
    const ZipContents got = WriteZip(
        [&](std::string_view bytes) { file.write(bytes.data(), std::streamsize(bytes.size())); },
        BackupAt(backup_));
    // Flushes the last bytes, so that unzip and file_size see the whole archive.
    file.close();
    if (contents != nullptr) *contents = got;
    return out;
  }

  // The order of these members matters: the backup's path is built from the two before it.
  ks::testing::TempDir tmp_;
  const std::string name_ = Name("20261216-045727");
  const fs::path backup_ = tmp_ / "backups" / name_;
};

TEST_F(ZipTest, HoldsOneFolderWithThePlainFiles) {
  WriteText(backup_ / "vault.key", testing::kKey);
  EXPECT_TRUE(HoldsVaultKey(BackupAt(backup_)));
  ZipContents contents;
  const fs::path zip = Zip(&contents);
  EXPECT_EQ(contents.files, (std::vector<std::string>{"app.db", "manifest.json", "vault.key"}));
  EXPECT_TRUE(contents.holds_vault_key);
  EXPECT_EQ(RunCommand("unzip -tq " + zip.string() + " >/dev/null").first, 0);
  EXPECT_EQ(RunCommand("unzip -Z1 " + zip.string()).second,
            name_ + "/app.db\n" + name_ + "/manifest.json\n" + name_ + "/vault.key\n");
  EXPECT_EQ(RunCommand("unzip -p " + zip.string() + " " + name_ + "/app.db").second, AppDbText());
  // Deflate, not stored.
  EXPECT_LT(fs::file_size(zip), 10000u);
}

TEST_F(ZipTest, LeavesOutALinkNamedLikeTheKey) {
  fs::create_symlink(tmp_ / "outside", backup_ / "vault.key");
  EXPECT_FALSE(HoldsVaultKey(BackupAt(backup_)));
  ZipContents contents;
  const fs::path zip = Zip(&contents);
  EXPECT_FALSE(contents.holds_vault_key);
  EXPECT_EQ(RunCommand("unzip -Z1 " + zip.string()).second,
            name_ + "/app.db\n" + name_ + "/manifest.json\n");
}

TEST_F(ZipTest, AWriterFailureStopsTheArchive) {
  const auto failing = [](std::string_view) { throw std::runtime_error("client went away"); };
  EXPECT_THROW(
      {
        try {
          WriteZip(failing, BackupAt(backup_));
        } catch (const std::runtime_error& e) {
          EXPECT_STREQ(e.what(), "client went away");
          // Thrown again so that the outer check sees it, after the inner one has shown that the
          // writer's own message arrives unchanged.
          throw;
        }
      },
      std::runtime_error);

  // Once a write fails, nothing more is written.
  std::mt19937 random(7);
  std::string noise(200000, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  WriteText(backup_ / "files.duckdb", noise);
  int calls = 0;
  const auto second_fails = [&](std::string_view) {
    if (++calls == 2) throw std::runtime_error("client went away");
  };
  EXPECT_THROW(WriteZip(second_fails, BackupAt(backup_)), std::runtime_error);
  // A count of 3 or more would mean that something, such as the archive's closing records, was
  // still written after the failure.
  EXPECT_EQ(calls, 2);

  fs::create_directory_symlink(backup_, tmp_ / "linked");
  // This writer never fails, so the exception comes from the backup folder being a link.
  EXPECT_THROW(WriteZip([](std::string_view) {}, BackupAt(tmp_ / "linked")), std::exception);
}

}  // namespace
}  // namespace ks::backup
