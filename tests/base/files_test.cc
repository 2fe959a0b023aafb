/*
 * Exercises the file helpers on a real file system, with a TempDir per test so that no state is
 * shared. Atomic writes are judged by content, by mode and by counting directory entries, which
 * exposes a leftover temporary file. Failed reads and folder creation must raise typed exceptions,
 * while NarrowMode answers through an optional.
 */
#include "base/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <optional>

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
  // Two writes to one name must leave a single entry, so the count covers the file itself and any
  // stray helper file.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(Files, InterruptedWriteLeavesOldFileIntact) {
  testing::TempDir dir;
  const fs::path file = dir / "app.env";
  WriteFileAtomic(file, "old\n");
  EXPECT_THROW(WriteFileAtomicWith(file, kOwnerReadWrite,
                                   [](int fd) {
                                     // These 16 bytes reach the descriptor before the callback
                                     // throws, so the test fails if they go straight into the
                                     // target file.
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
  // 100 bytes against a limit of 10 must be refused, not cut to the first 10.
  EXPECT_THROW(ReadFile(dir / "big", 10), InvalidArgument);
  const fs::path nested = dir / "a" / "b";
  EnsureDir(nested);
  EXPECT_EQ(fs::status(nested).permissions() & fs::perms::all, kOwnerAll);
  MakeOwnerOnlyDirs(dir / "c" / "d");
  EXPECT_TRUE(fs::is_directory(dir / "c" / "d"));
  MakeOwnerOnlyDirs(dir / "c" / "d");                     // already there
  EXPECT_THROW(MakeOwnerOnlyDirs(dir / "big"), IoError);  // a file, not a folder
  EXPECT_THROW(MakeOwnerOnlyDirs(dir / "big" / "e"), IoError);
  fs::create_symlink(dir / "big", dir / "link");
  EXPECT_TRUE(IsSymlink(dir / "link"));
  EXPECT_FALSE(IsSymlink(dir / "big"));
}

TEST(Files, NarrowModeClearsOnlyWhatIsNotAllowed) {
  ks::testing::TempDir dir;
  using std::filesystem::perms;
  const struct {
    std::string name;
    bool folder;
    unsigned mode;
    perms allowed;
    std::optional<unsigned> had;  // what NarrowMode reports
    unsigned after;
  } cases[] = {
      {"wide-file", false, 0644, perms(0600), 0644, 0600},
      {"owner-file", false, 0600, perms(0600), std::nullopt, 0600},
      {"read-only-file", false, 0400, perms(0600), std::nullopt, 0400},  // never widened
      {"wide-folder", true, 0755, perms(0700), 0755, 0700},
      {"shared-folder", true, 01777, perms(0700), std::nullopt, 01777},  // sticky: left alone
  };
  for (const auto& c : cases) {
    const auto path = dir / c.name;
    if (c.folder) {
      std::filesystem::create_directory(path);
    } else {
      std::ofstream(path) << "x";
    }
    // The mode is set explicitly because the umask affects the mode a new file or folder gets.
    ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
    const std::optional<perms> had = NarrowMode(path, c.allowed);
    EXPECT_EQ(had.has_value(), c.had.has_value()) << c.name;
    // Dereferencing an empty optional is undefined, and a difference in presence has already been
    // reported above.
    if (had && c.had) {
      EXPECT_EQ(static_cast<unsigned>(*had), *c.had) << c.name;
    }
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type bits but keeps the sticky bit, so 01777 can be compared whole.
    EXPECT_EQ(st.st_mode & 07777, c.after) << c.name;
  }
  std::filesystem::create_symlink(dir / "wide-file", dir / "link");
  // The link's target is 0600 by now, so following the link with perms(0) would have something to
  // clear and report.
  EXPECT_FALSE(NarrowMode(dir / "link", perms(0)).has_value());
  EXPECT_FALSE(NarrowMode(dir / "missing", perms(0600)).has_value());
  EXPECT_EQ(ModeText(perms(0644)), "0644");
}

TEST(Embedded, LookupMatchesListing) {
  EXPECT_EQ(Embedded("no/such/file"), std::nullopt);
  for (std::string_view path : EmbeddedPaths()) {
    const auto data = Embedded(path);
    ASSERT_TRUE(data.has_value()) << path;
    // Reads one byte past the view, which relies on the embedded data being stored with a
    // terminating zero.
    EXPECT_EQ(data->data()[data->size()], '\0') << path;
  }
}

}  // namespace
}  // namespace ks
