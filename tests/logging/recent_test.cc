// The recent-log reader: order across rotated copies, levels, the detail, and over-long lines.
#include "logging/recent.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_dir.h"

namespace ks::logging {
namespace {

std::string Entry(std::string_view level, std::string_view msg, std::string_view extra = "") {
  return "{\"time\":\"2026-01-02T03:04:05.5Z\",\"level\":\"" + std::string(level) +
         "\",\"msg\":\"" + std::string(msg) + "\"" + std::string(extra) + "}\n";
}

class RecentLogTest : public ::testing::Test {
 protected:
  void Write(std::string_view name, const std::string& text) {
    std::ofstream(dir_ / std::string(name), std::ios::binary | std::ios::app) << text;
  }
  std::vector<LogLine> Read(std::string_view level, size_t n) {
    return RecentLog(dir_.path().string(), "app", level, n);
  }
  ks::testing::TempDir dir_;
};

TEST_F(RecentLogTest, TakesTheCurrentFileThenTheNewestCopy) {
  for (int i = 0; i < 100; ++i) Write("app.jsonl.1", Entry("ERROR", "old " + std::to_string(i)));
  for (int i = 0; i < 30; ++i) {
    Write("app.jsonl", Entry("INFO", "chatter"));
    Write("app.jsonl", Entry("ERROR", "new " + std::to_string(i)));
  }
  Write("app.jsonl.2", Entry("ERROR", "never reached"));
  const std::vector<LogLine> lines = Read("ERROR", 50);
  ASSERT_EQ(lines.size(), 50u);
  EXPECT_EQ(lines[0].message, "new 29");
  EXPECT_EQ(lines[29].message, "new 0");
  EXPECT_EQ(lines[30].message, "old 99");
  EXPECT_EQ(lines[49].message, "old 80");
}

TEST_F(RecentLogTest, UnknownLevelsRankAsDebug) {
  Write("app.jsonl", Entry("TRACE", "odd") + Entry("WARN", "warned") + "not json\n" +
                         "{\"msg\":\"no level\"}\n");
  struct Case {
    std::string_view least;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"DEBUG", {"no level", "warned", "odd"}},
      {"INFO", {"warned"}},
      {"ERROR", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got;
    for (const LogLine& l : Read(c.least, 10)) got.push_back(l.message);
    EXPECT_EQ(got, c.messages) << c.least;
  }
}

TEST_F(RecentLogTest, DetailIsJoinedCutAndMasked) {
  const std::string long_text(401 - 4, 'x');  // "err=" and the text: 401 characters
  Write("app.jsonl",
        Entry("ERROR", "failed", ",\"err\":\"" + long_text + "\"") +
            Entry("ERROR", "joined",
                  ",\"file\":\"a.csv\",\"path\":\"/x\",\"action\":1000000,\"source\":null,"
                  "\"detail\":0.00001,\"error_code\":\"KS3-5001\",\"request_id\":\"r1\"") +
            Entry("ERROR", "PGPASSWORD=s3cret psql", ",\"detail\":\"PGPASSWORD=s3cret\""));
  const std::vector<LogLine> lines = Read("INFO", 3);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].message, "PGPASSWORD=[REDACTED] psql");
  EXPECT_EQ(lines[0].detail, "detail=PGPASSWORD=[REDACTED]");
  EXPECT_EQ(lines[1].detail, "path=/x · detail=1e-05 · action=1e+06 · file=a.csv");
  EXPECT_EQ(lines[1].code, "KS3-5001");
  EXPECT_EQ(lines[1].request_id, "r1");
  EXPECT_EQ(lines[2].detail, "err=" + std::string(396, 'x') + "…");
  EXPECT_EQ(lines[2].ToJson()["time"], "2026-01-02T03:04:05.5Z");
  Write("app.jsonl", "{\"level\":\"ERROR\",\"msg\":\"no time\"}\n");
  EXPECT_EQ(Read("INFO", 1).at(0).ToJson()["time"], "0001-01-01T00:00:00Z");
}

TEST_F(RecentLogTest, AnOverLongLineEndsOnlyItsFile) {
  Write("app.jsonl", Entry("ERROR", "older than the long line"));
  Write("app.jsonl", Entry("ERROR", std::string(2 << 20, 'y')));
  Write("app.jsonl", Entry("ERROR", "newest"));
  Write("app.jsonl.1", Entry("ERROR", "from the copy"));
  std::vector<std::string> got;
  for (const LogLine& l : Read("INFO", 10)) got.push_back(l.message);
  EXPECT_EQ(got, (std::vector<std::string>{"newest", "from the copy"}));
}

TEST_F(RecentLogTest, NoFilesGiveNoLines) { EXPECT_TRUE(Read("DEBUG", 10).empty()); }

TEST(EachLineBackwards, SplitsAcrossBlocks) {
  ks::testing::TempDir dir;
  const std::string path = (dir / "f").string();
  std::string text;
  std::vector<std::string> lines;
  for (int i = 0; i < 3000; ++i)
    lines.push_back(std::string(static_cast<size_t>(i % 97), 'a') + std::to_string(i));
  for (const std::string& l : lines) text += l + "\n";
  text += "no line end";
  std::ofstream(path, std::ios::binary) << text;
  std::vector<std::string> got;
  EachLineBackwards(path, 1 << 20, [&](std::string_view l) {
    got.emplace_back(l);
    return true;
  });
  lines.push_back("no line end");
  std::reverse(lines.begin(), lines.end());
  EXPECT_EQ(got, lines);
}

}  // namespace
}  // namespace ks::logging
