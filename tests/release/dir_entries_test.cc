/*
 * Checks the listing of an unpacked package folder and its comparison with a signed manifest.
 * DirEntries records what is there when it is called, and Check reads the files behind those
 * entries later, so a change made between the two has to come out as an error.
 */
#include "release/dir_entries.h"

#include <gtest/gtest.h>

#include "release/fixtures.h"
#include "support/error_text.h"
#include "support/temp_dir.h"

namespace ks::release {
namespace {

namespace fs = std::filesystem;
using ks::testing::ErrorOf;
using ks::testing::kNoError;
using ks::testing::TempDir;

class UnpackedPackage : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::WriteFile(dir_ / "a.txt", "one");
    testing::WriteFile(dir_ / "docs/b.txt", "two");
    testing::WriteFile(dir_ / "MANIFEST.json", "{}");
    fs::create_directories(dir_ / "empty");
  }
  // MANIFEST.json is not named in the manifest although the listing contains it, and Check has to
  // accept that.
  Manifest Signed() const {
    return Parse(testing::ManifestJson({}, {{"a.txt", "one"}, {"docs/b.txt", "two"}}));
  }
  TempDir dir_;
};

TEST_F(UnpackedPackage, ListsPlainFilesBySlashedRelativePaths) {
  const Entries entries = DirEntries(dir_.path());
  std::vector<std::string> paths;
  for (const auto& [path, entry] : entries) paths.push_back(path);
  EXPECT_EQ(paths, (std::vector<std::string>{"MANIFEST.json", "a.txt", "docs/b.txt"}));
  EXPECT_EQ(entries.at("docs/b.txt").size, 3);
  EXPECT_EQ(ErrorOf([&] { Signed().Check(entries); }), kNoError);
}

TEST_F(UnpackedPackage, RefusesALinkInTheFolder) {
  fs::create_symlink(dir_ / "a.txt", dir_ / "docs/link");
  EXPECT_EQ(ErrorOf([&] { DirEntries(dir_.path()); }),
            "the package is not as it was signed: docs/link is a link or another kind of entry, "
            "not a plain file");
}

TEST_F(UnpackedPackage, RefusesAFileSwappedForALinkAfterTheListing) {
  const Entries entries = DirEntries(dir_.path());
  // The link's target has the same text as the signed a.txt, so size and digest would match if the
  // link were followed. Only looking at the kind of file again when it is read can refuse it.
  testing::WriteFile(dir_ / "elsewhere.txt", "one");
  fs::remove(dir_ / "a.txt");
  fs::create_symlink(dir_ / "elsewhere.txt", dir_ / "a.txt");
  EXPECT_EQ(ErrorOf([&] { Signed().Check(entries); }),
            "a.txt cannot be read: a.txt is no longer a plain file");
}

TEST(Sha256File, StreamsTheContent) {
  TempDir dir;
  testing::WriteFile(dir / "f", std::string(200000, 'q'));
  EXPECT_EQ(Sha256File(dir / "f"), testing::Sha256Hex(std::string(200000, 'q')));
  EXPECT_NE(ErrorOf([&] { Sha256File(dir / "missing"); }), kNoError);
}

}  // namespace
}  // namespace ks::release
