#include "logging/slog/json_handler.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace ks::slog {
namespace {

class MemoryWriter : public Writer {
 public:
  std::error_code Write(std::string_view line) override {
    std::lock_guard<std::mutex> lock(mu);
    lines.emplace_back(line);
    return {};
  }
  std::mutex mu;
  std::vector<std::string> lines;
};

const absl::Time kAt = absl::FromUnixNanos(1767225600123456000);  // 2026-01-01T00:00:00.123456Z

// The line without its "time" member, which depends on the local zone.
std::string Body(const std::string& line) {
  const size_t level = line.find(",\"level\"");
  return "{" + line.substr(level + 1);
}

TEST(JsonHandler, WritesAttributesInOrderWithTheirForms) {
  auto w = std::make_shared<MemoryWriter>();
  JsonHandler h(w, Level::kInfo);
  Record r{kAt,
           Level::kWarn,
           "a <b> & \"c\"\n",
           {String("s", "x"), Int("n", -3), Bool("b", true), Duration("d", absl::Milliseconds(2)),
            Err("err", "boom"), Float64("f", 0.5), Any("j", {{"k", "<v>"}}),
            Time("t", absl::FromUnixSeconds(0))}};
  ASSERT_FALSE(h.Handle(r));
  ASSERT_EQ(w->lines.size(), 1u);
  const std::string& line = w->lines[0];
  EXPECT_EQ(line.back(), '\n');
  EXPECT_TRUE(line.starts_with("{\"time\":\"2026-01-01T")) << line;
  const std::string t = FormatLogTime(absl::FromUnixSeconds(0));
  EXPECT_EQ(Body(line),
            "{\"level\":\"WARN\",\"msg\":\"a <b> & \\\"c\\\"\\n\",\"s\":\"x\",\"n\":-3,\"b\":true,"
            "\"d\":2000000,\"err\":\"boom\",\"f\":0.5,\"j\":{\"k\":\"<v>\"},\"t\":\"" +
                t + "\"}\n");
}

TEST(JsonHandler, GroupsNestAndEmptyGroupsAreLeftOut) {
  auto w = std::make_shared<MemoryWriter>();
  HandlerPtr base = std::make_shared<JsonHandler>(w, Level::kInfo);
  Logger log(base);
  log.With({String("component", "store")}).WithGroup("req").Info("m", {Int("id", 7)});
  log.WithGroup("req").Info("no attrs");
  log.WithGroup("a").With({Int("x", 1)}).WithGroup("b").Info("m", {Int("y", 2)});
  log.Info("m", {Group("g", {}), Group("", {Int("inline", 1)}), Group("h", {String("k", "v")})});
  ASSERT_EQ(w->lines.size(), 4u);
  EXPECT_EQ(Body(w->lines[0]),
            "{\"level\":\"INFO\",\"msg\":\"m\",\"component\":\"store\",\"req\":{\"id\":7}}\n");
  EXPECT_EQ(Body(w->lines[1]), "{\"level\":\"INFO\",\"msg\":\"no attrs\"}\n");
  EXPECT_EQ(Body(w->lines[2]),
            "{\"level\":\"INFO\",\"msg\":\"m\",\"a\":{\"x\":1,\"b\":{\"y\":2}}}\n");
  EXPECT_EQ(Body(w->lines[3]),
            "{\"level\":\"INFO\",\"msg\":\"m\",\"inline\":1,\"h\":{\"k\":\"v\"}}\n");
}

TEST(JsonHandler, DropsRecordsBelowItsLevel) {
  auto w = std::make_shared<MemoryWriter>();
  Logger log(std::make_shared<JsonHandler>(w, Level::kInfo));
  log.Debug("hidden");
  log.Error("shown");
  ASSERT_EQ(w->lines.size(), 1u);
  EXPECT_NE(w->lines[0].find("\"level\":\"ERROR\""), std::string::npos);
}

TEST(FormatLogTime, FractionAsNeededAndZForUtc) {
  const absl::TimeZone utc = absl::UTCTimeZone();
  EXPECT_EQ(FormatLogTime(absl::FromUnixSeconds(0), utc), "1970-01-01T00:00:00Z");
  EXPECT_EQ(FormatLogTime(absl::FromUnixMillis(1500), utc), "1970-01-01T00:00:01.5Z");
  EXPECT_EQ(FormatLogTime(absl::FromUnixNanos(1), utc), "1970-01-01T00:00:00.000000001Z");
  EXPECT_EQ(FormatLogTime(absl::FromUnixSeconds(0), absl::FixedTimeZone(5 * 3600 + 1800)),
            "1970-01-01T05:30:00+05:30");
}

TEST(LevelName, NamesAndOffsets) {
  EXPECT_EQ(LevelName(Level::kDebug), "DEBUG");
  EXPECT_EQ(LevelName(Level::kInfo), "INFO");
  EXPECT_EQ(LevelName(Level::kWarn), "WARN");
  EXPECT_EQ(LevelName(Level::kError), "ERROR");
  EXPECT_EQ(LevelName(static_cast<Level>(2)), "INFO+2");
  EXPECT_EQ(LevelName(static_cast<Level>(10)), "ERROR+2");
}

}  // namespace
}  // namespace ks::slog
