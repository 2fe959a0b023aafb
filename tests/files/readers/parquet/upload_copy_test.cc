/*
 * Checks that an upload's bytes can be read back through a path, from a copy in memory or on disk,
 * for as long as the copy object lives, and that the disk copy's file goes with it.
 */
#include "files/readers/parquet/upload_copy.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "base/files.h"
#include "support/temp_dir.h"

namespace ks::files::readers::parquet {
namespace {

namespace fs = std::filesystem;

TEST(UploadCopy, EachPlaceHoldsTheBytesUntilItGoes) {
  ks::testing::TempDir dir;
  UseCopyFolder((dir / "copies").string());
  // The length 7 is spelled out so that the zero byte and the two after it stay in the data;
  // without it the string would end after PAR1.
  const std::string data = std::string("PAR1\0\x01\xff", 7) + std::string(100000, 'x');
  {
    std::optional<UploadCopy> memory = UploadCopy::InMemory(data);
    ASSERT_TRUE(memory.has_value());
    EXPECT_TRUE(memory->in_memory());
    const std::string path = memory->path();
    EXPECT_EQ(ks::ReadFile(path), data);
    // Moving the copy keeps it open.
    UploadCopy moved = std::move(*memory);
    // Destroying the moved-from object must not close what the new owner holds.
    memory.reset();
    EXPECT_EQ(ks::ReadFile(moved.path()), data);
  }
  std::string disk_path;
  {
    const UploadCopy disk = UploadCopy::OnDisk(data);
    EXPECT_FALSE(disk.in_memory());
    disk_path = disk.path();
    EXPECT_EQ(fs::path(disk_path).parent_path(), dir / "copies");
    EXPECT_EQ(fs::status(disk_path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(ks::ReadFile(disk_path), data);
  }
  // The path was saved as a string because the copy itself is destroyed at the end of the block
  // above.
  EXPECT_FALSE(fs::exists(disk_path));
  EXPECT_TRUE(fs::is_empty(dir / "copies"));
}

TEST(UploadCopy, MakePrefersMemory) {
  const UploadCopy copy = UploadCopy::Make("PAR1");
  EXPECT_TRUE(copy.in_memory());
  EXPECT_EQ(ks::ReadFile(copy.path()), "PAR1");
}

}  // namespace
}  // namespace ks::files::readers::parquet
