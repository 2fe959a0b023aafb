/*
 * Checks how a zip is verified against the checksum files in its own folder. SumFor looks up one
 * name in one file; Checksum picks the file that decides, compares the digest and returns that
 * file's path, an empty path when no file lists the zip, or an error on a mismatch.
 */
#include "release/checksum.h"

#include <gtest/gtest.h>

#include <fstream>

#include "base/errors.h"
#include "release/fixtures.h"
#include "support/error_text.h"
#include "support/temp_dir.h"

namespace ks::release {
namespace {

using ks::testing::ErrorOf;
using ks::testing::kNoError;
using ks::testing::TempDir;

class ChecksumBeside : public ::testing::Test {
 protected:
  void SetUp() override { std::ofstream(zip_) << "zip bytes"; }
  void Sums(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name) << text;
  }
  // Must be declared before zip_, which is built from it: members are initialized in declaration
  // order.
  TempDir dir_;
  const std::filesystem::path zip_ = dir_ / "pkg.zip";
  const std::string digest_ = testing::Sha256Hex("zip bytes");
};

TEST_F(ChecksumBeside, SumForMatchesTwoFieldLinesOnly) {
  Sums("SHA256SUMS-a.txt", "aaa  other.zip\n" + digest_ + " *pkg.zip\n");
  // The first line has three fields and is passed over, so the tab-separated second one decides,
  // without its carriage return.
  Sums("SHA256SUMS-b.txt", "bbb pkg.zip extra\nccc\tpkg.zip\r\n");
  Sums("SHA256SUMS-c.txt", std::string(70 * 1024, 'x') + "\nddd pkg.zip\n");
  EXPECT_EQ(SumFor(dir_ / "SHA256SUMS-a.txt", "pkg.zip"), digest_);
  EXPECT_EQ(SumFor(dir_ / "SHA256SUMS-b.txt", "pkg.zip"), "ccc");
  EXPECT_EQ(SumFor(dir_ / "SHA256SUMS-c.txt", "pkg.zip"), std::nullopt);  // a line over 64 KiB
  EXPECT_EQ(SumFor(dir_ / "SHA256SUMS-a.txt", "pkg"), std::nullopt);
  EXPECT_EQ(SumFor(dir_ / "missing.txt", "pkg.zip"), std::nullopt);
}

TEST_F(ChecksumBeside, TheFirstFileInNameOrderThatListsTheZipDecides) {
  EXPECT_EQ(Checksum(zip_), std::filesystem::path());
  Sums("SHA256SUMS-b.txt", "0000 pkg.zip\n");
  // Written second but first by name, so it decides over the wrong sum in -b. Its upper-case
  // digest must still match.
  Sums("SHA256SUMS-a.txt", testing::Upper(digest_) + "  pkg.zip\n");
  Sums("SHA256SUMS-0.md", "0000 pkg.zip\n");  // not a checksum file by its name
  EXPECT_EQ(Checksum(zip_), dir_ / "SHA256SUMS-a.txt");

  Sums("SHA256SUMS-0.txt", "0000 pkg.zip\n");
  EXPECT_EQ(ErrorOf([&] { Checksum(zip_); }),
            "pkg.zip does not match its checksum in SHA256SUMS-0.txt (the download is damaged or "
            "was changed): sha256 " +
                digest_ + ", expected 0000");
}

}  // namespace
}  // namespace ks::release
