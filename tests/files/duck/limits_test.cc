/*
 * Covers reading the sizes DuckDB prints, turning such a size and a share into a memory limit
 * statement, and applying thread and memory limits to a live connection. The last step is checked
 * by asking DuckDB for its settings again and parsing the answer with the same size reader.
 */
#include "files/duck/limits.h"

#include <gtest/gtest.h>

#include <string>

#include "files/duck/duck.h"

namespace ks::files::duck {
namespace {

TEST(ParseDuckSize, Sizes) {
  struct Case {
    const char* text;
    std::optional<int64_t> bytes;
  };
  // Fractions of a byte are cut, not rounded: 12.7 GiB is 13636521164.8 bytes and reads as
  // 13636521164. Units ignore case but need a space before them, and a value too large for 64 bits
  // gives no result.
  const Case cases[] = {
      {"12.7 GiB", 13636521164},
      {"1.5 gb", 1500000000},
      {"1024", 1024},
      {"  2 KiB ", 2048},
      {"3 GIB", 3221225472},
      {"3 GiB", 3221225472},
      {"3 gib", 3221225472},
      {"1e3 bytes", 1000},
      {"0 bytes", 0},
      {"1 tb", 1000000000000},
      {"12.7GiB", std::nullopt},
      {"12.7 GiB free", std::nullopt},
      {"-1 GiB", std::nullopt},
      {"12.7 PiB", std::nullopt},
      {"1 k", std::nullopt},
      {"1 gigabytes", std::nullopt},
      {"", std::nullopt},
      {"abc", std::nullopt},
      {"1e30 TiB", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseDuckSize(c.text), c.bytes) << c.text;
}

TEST(MemoryLimitStatement, Examples) {
  EXPECT_EQ(MemoryLimitStatement("12.7 GiB", 0.375), "SET memory_limit = '6095MB'");
  EXPECT_EQ(MemoryLimitStatement("12.7 GiB", 0.0625), "SET memory_limit = '1015MB'");
  // The share would come out below the floor, so 256MB is used instead.
  EXPECT_EQ(MemoryLimitStatement("512 MiB", 0.375), "SET memory_limit = '256MB'");
}

// "0 bytes" parses as a size, yet it is refused here with the same message as unreadable text.
TEST(MemoryLimitStatement, RefusesWhatDoesNotRead) {
  struct Case {
    const char* current;
    const char* message;
  };
  const Case cases[] = {
      {"0 bytes", "DuckDB's memory limit \"0 bytes\" is not understood"},
      {"lots", "DuckDB's memory limit \"lots\" is not understood"},
      {"a\"b", "DuckDB's memory limit \"a\\\"b\" is not understood"},
  };
  for (const Case& c : cases) {
    try {
      MemoryLimitStatement(c.current, 0.5);
      // Reached only when nothing was thrown.
      ADD_FAILURE() << c.current;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST(LimitDuck, SetsThreadsAndMemory) {
  Database db("");
  Connection conn(db);
  LimitDuck(conn.get(), 2, 1e-9);  // far below the floor
  EXPECT_EQ(QueryText(conn.get(), "SELECT current_setting('threads')"), "2");
  // '256MB' is 256,000,000 bytes.
  // '256MB' is 256,000,000 bytes, which DuckDB shows rounded ("244.1 MiB").
  const std::optional<int64_t> limit =
      ParseDuckSize(QueryText(conn.get(), "SELECT current_setting('memory_limit')"));
  ASSERT_TRUE(limit.has_value());
  // DuckDB shows one decimal, and 244.1 MiB is about 42,600 bytes short of the limit set, so a
  // tenth of a MiB is allowed.
  EXPECT_NEAR(static_cast<double>(*limit), 256000000.0, 0.1 * 1048576);
}

TEST(Database, NeverLoadsExtensionsOnItsOwn) {
  Database db("");
  Connection conn(db);
  EXPECT_EQ(QueryText(conn.get(), "SELECT current_setting('autoload_known_extensions')"), "false");
  EXPECT_EQ(QueryText(conn.get(), "SELECT current_setting('autoinstall_known_extensions')"),
            "false");
}

TEST(LimitDuck, PassesDatabaseFailuresOn) {
  Database db("");
  Connection conn(db);
  // DuckDB refuses zero threads, and that refusal must reach the caller as an exception.
  EXPECT_THROW(LimitDuck(conn.get(), 0, 0.5), std::runtime_error);
}

}  // namespace
}  // namespace ks::files::duck
