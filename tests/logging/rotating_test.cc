#include "logging/rotating.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/temp_dir.h"

namespace ks::logging {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Line(size_t size, char fill) {
  std::string line(size - 1, fill);
  line.push_back('\n');
  return line;
}

TEST(Rotating, ExistingLengthCountsTowardTheLimit) {
  for (const auto& [line_size, rotates] :
       std::vector<std::pair<size_t, bool>>{{60, false}, {61, true}}) {
    testing::TempDir tmp;
    const fs::path path = tmp / "k.jsonl";
    std::ofstream(path).close();
    fs::resize_file(path, 10485700);
    auto f = RotatingFile::Open(path.string());
    ASSERT_FALSE(f->Write(Line(line_size, 'x')));
    ASSERT_FALSE(f->Close());
    if (rotates) {
      EXPECT_EQ(fs::file_size(path), line_size);
      EXPECT_EQ(fs::file_size(path.string() + ".1"), 10485700u);
    } else {
      EXPECT_EQ(fs::file_size(path), 10485760u);
      EXPECT_FALSE(fs::exists(path.string() + ".1"));
    }
  }
}

TEST(Rotating, KeepsFiveOlderFiles) {
  testing::TempDir tmp;
  const fs::path path = tmp / "k.jsonl";
  auto f = RotatingFile::Open(path.string());
  // Each line is over half the limit, so every line after the first rotates.
  const size_t big = kMaxLogFileBytes / 2 + 1;
  for (char c = 'a'; c <= 'g'; ++c) ASSERT_FALSE(f->Write(Line(big, c)));
  ASSERT_FALSE(f->Close());
  EXPECT_EQ(Read(path)[0], 'g');
  for (int n = 1; n <= 5; ++n) {
    EXPECT_EQ(Read(path.string() + "." + std::to_string(n))[0], static_cast<char>('g' - n)) << n;
  }
  EXPECT_FALSE(fs::exists(path.string() + ".6"));
  // No scratch file is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(tmp.path()), fs::directory_iterator()), 6);
}

TEST(Rotating, OversizedLineGoesWholeIntoAFreshFile) {
  testing::TempDir tmp;
  const fs::path path = tmp / "k.jsonl";
  auto f = RotatingFile::Open(path.string());
  const std::string huge = Line(12 << 20, 'z');
  ASSERT_FALSE(f->Write(huge));
  ASSERT_FALSE(f->Close());
  EXPECT_EQ(fs::file_size(path.string() + ".1"), 0u);
  EXPECT_EQ(fs::file_size(path), huge.size());
}

TEST(Rotating, AppendsToAnExistingFile) {
  testing::TempDir tmp;
  const fs::path path = tmp / "k.jsonl";
  std::ofstream(path) << "old\n";
  auto f = RotatingFile::Open(path.string());
  ASSERT_FALSE(f->Write("new\n"));
  f->Close();
  EXPECT_EQ(Read(path), "old\nnew\n");
}

TEST(Rotating, FailedRotationKeepsTheLine) {
  testing::TempDir tmp;
  const fs::path path = tmp / "k.jsonl";
  std::ofstream(path).close();
  fs::resize_file(path, kMaxLogFileBytes);
  auto f = RotatingFile::Open(path.string());
  // A folder where the fresh file would be made: creating it fails, even for root.
  fs::create_directory(tmp / ".k.jsonl.next");
  EXPECT_FALSE(f->Write("kept\n"));
  f->Close();
  EXPECT_EQ(fs::file_size(path), static_cast<uintmax_t>(kMaxLogFileBytes) + 5);
  EXPECT_FALSE(fs::exists(path.string() + ".1"));
}

TEST(Rotating, WritesFailAfterClose) {
  testing::TempDir tmp;
  auto f = RotatingFile::Open((tmp / "k.jsonl").string());
  EXPECT_FALSE(f->Close());
  EXPECT_EQ(f->Write("x\n").value(), EBADF);
  EXPECT_EQ(f->Close().value(), EINVAL);
}

TEST(Rotating, OpenFailsInAMissingFolder) {
  testing::TempDir tmp;
  EXPECT_THROW(RotatingFile::Open((tmp / "missing" / "k.jsonl").string()), std::system_error);
}

}  // namespace
}  // namespace ks::logging
