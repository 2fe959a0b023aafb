#include "base/files.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "base/embedded.h"
#include "base/errors.h"
#include "support/temp_dir.h"

namespace ks {
namespace {

namespace fs = std::filesystem;

TEST(Files, AtomicWriteReplacesWholeAndKeepsModes) {
  testing::TempDir dir;
  const fs::path file = dir / "settings.env";
  WriteFileAtomic(file, "A=1\n");
  EXPECT_EQ(ReadFile(file), "A=1\n");
  WriteFileAtomic(file, "A=2\n");
  EXPECT_EQ(ReadFile(file), "A=2\n");
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, kOwnerReadWrite);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(Files, InterruptedWriteLeavesOldFileIntact) {
  testing::TempDir dir;
  const fs::path file = dir / "app.env";
  WriteFileAtomic(file, "old\n");
  EXPECT_THROW(WriteFileAtomicWith(file, kOwnerReadWrite,
                                   [](int fd) {
                                     WriteAll(fd, "partial new cont");
                                     throw std::runtime_error("disk gone");
                                   }),
               std::runtime_error);
  EXPECT_EQ(ReadFile(file), "old\n");
  // No temporary file is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(Files, ReadErrorsAndFolders) {
  testing::TempDir dir;
  EXPECT_THROW(ReadFile(dir / "missing"), NotFound);
  WriteFileAtomic(dir / "big", std::string(100, 'x'));
  EXPECT_THROW(ReadFile(dir / "big", 10), InvalidArgument);
  const fs::path nested = dir / "a" / "b";
  EnsureDir(nested);
  EXPECT_EQ(fs::status(nested).permissions() & fs::perms::all, kOwnerAll);
  fs::create_symlink(dir / "big", dir / "link");
  EXPECT_TRUE(IsSymlink(dir / "link"));
  EXPECT_FALSE(IsSymlink(dir / "big"));
}

TEST(Embedded, LookupMatchesListing) {
  EXPECT_EQ(Embedded("no/such/file"), std::nullopt);
  for (std::string_view path : EmbeddedPaths()) {
    const auto data = Embedded(path);
    ASSERT_TRUE(data.has_value()) << path;
    EXPECT_EQ(data->data()[data->size()], '\0') << path;
  }
}

}  // namespace
}  // namespace ks
