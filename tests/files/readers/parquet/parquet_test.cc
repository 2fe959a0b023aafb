#include "files/readers/parquet/parquet.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "base/errors.h"
#include "base/files.h"
#include "files/duck/duck.h"
#include "files/readers/errors.h"
#include "files/readers/parquet/schema_depth.h"
#include "support/temp_dir.h"

namespace ks::files::readers::parquet {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::StartsWith;

// Writes the result of `select` as a Parquet file, with COPY's `options`
// added, and returns its bytes.
std::string ParquetOf(const std::string& select, const std::string& options = "") {
  ks::testing::TempDir dir;
  const std::string path = (dir / "t.parquet").string();
  duck::Database db("");
  duck::Connection conn(db);
  duck::Exec(conn.get(), "COPY (" + select + ") TO '" + path + "' (FORMAT PARQUET" +
                             (options.empty() ? "" : ", " + options) + ")");
  return ks::ReadFile(path);
}

// The row counts of a Parquet file's row groups, in file order, as
// "n1,n2,...".
std::string GroupRows(const std::string& data) {
  ks::testing::TempDir dir;
  const std::string path = (dir / "t.parquet").string();
  ks::WriteFileAtomic(path, data);
  duck::Database db("");
  duck::Connection conn(db);
  return duck::QueryText(conn.get(),
                         "SELECT string_agg(rows::VARCHAR, ',' ORDER BY id) FROM (SELECT "
                         "row_group_id AS id, ANY_VALUE(row_group_num_rows) AS rows FROM "
                         "parquet_metadata('" +
                             path + "') GROUP BY id)");
}

using Table = std::vector<std::vector<std::string>>;

Table Rows(const Read& read) {
  Table out;
  for (size_t i = 0; i < read.rows.size(); ++i) {
    out.emplace_back(read.rows[i].begin(), read.rows[i].end());
  }
  return out;
}

std::string NativeType(const Read& read, const std::string& name) {
  const nlohmann::ordered_json* v = read.native_types->Get(name);
  return v == nullptr ? "" : v->get<std::string>();
}

struct Outcome {
  std::string message;
  std::string kind;
};

Outcome Fail(const std::function<void()>& f) {
  try {
    f();
  } catch (const ParseError& e) {
    return {e.what(), "parse"};
  } catch (const FormatError& e) {
    return {e.what(), "format"};
  } catch (const std::exception& e) {
    return {e.what(), "plain"};
  }
  return {"", "none"};
}

TEST(Parquet, ValueTextsOfEveryKind) {
  const std::string data = ParquetOf(
      "SELECT 42::BIGINT AS n, 123.45::DECIMAL(5,2) AS d, "
      "INTERVAL '1 day 02:03:04.5' AS i, "
      "TIMESTAMPTZ '2024-01-05 00:00:00+00' AS tz, "
      "'00112233-4455-6677-8899-aabbccddeeff'::UUID AS u, "
      "'\\x61\\x00\\xFF'::BLOB AS b, "
      "{'b': 1, 'a': 'x'} AS s, [1, NULL, 3] AS l, MAP {'k': 1, 'j': 2} AS m, "
      "DATE '2024-01-05' AS day, 3.0::DOUBLE AS f, NULL::VARCHAR AS missing, "
      "true AS flag");
  const Read read = ReadParquet(data);
  EXPECT_TRUE(read.sheet.empty());
  EXPECT_THAT(
      Rows(read),
      ElementsAre(
          ElementsAre("n", "d", "i", "tz", "u", "b", "s", "l", "m", "day", "f", "missing", "flag"),
          ElementsAre("42", "123.45", "1 day, 2:03:04.500000", "2024-01-05T00:00:00+00:00",
                      "00112233-4455-6677-8899-aabbccddeeff", "b'a\\x00\\xff'",
                      "{'b': 1, 'a': 'x'}", "[1, None, 3]", "{'k': 1, 'j': 2}", "2024-01-05", "3",
                      "", "TRUE")));
  ASSERT_TRUE(read.native_types.has_value());
  EXPECT_EQ(NativeType(read, "d"), "DECIMAL(5,2)");
  EXPECT_EQ(NativeType(read, "tz"), "TIMESTAMP WITH TIME ZONE");
  EXPECT_EQ(NativeType(read, "s"), "STRUCT(b INTEGER, a VARCHAR)");
  EXPECT_EQ(NativeType(read, "l"), "INTEGER[]");
  EXPECT_EQ(read.native_types->keys.size(), 13u);
}

// Rows come back in file order with every cell in its column, across many
// chunks read and formatted by several threads, with missing values empty.
TEST(Parquet, ManyChunksKeepTheirOrder) {
  constexpr int kRows = 50000;
  const std::string data = ParquetOf(
      "SELECT range AS n, CASE WHEN range % 7 = 0 THEN NULL ELSE 'r' || range END AS s, "
      "DATE '2000-01-01' + (range % 1000)::INTEGER AS d, range // 4 AS q "
      "FROM range(" +
      std::to_string(kRows) + ")");
  const Read read = ReadParquet(data);
  ASSERT_EQ(read.rows.size(), static_cast<size_t>(kRows) + 1);
  EXPECT_THAT(std::vector<std::string>(read.rows[0].begin(), read.rows[0].end()),
              ElementsAre("n", "s", "d", "q"));
  for (int i = 0; i < kRows; ++i) {
    const auto row = read.rows[static_cast<size_t>(i) + 1];
    ASSERT_EQ(row.size(), 4u) << i;
    ASSERT_EQ(row[0], std::to_string(i));
    ASSERT_EQ(row[1], i % 7 == 0 ? std::string() : "r" + std::to_string(i)) << i;
    ASSERT_EQ(row[3], std::to_string(i / 4)) << i;
  }
  EXPECT_EQ(read.rows[1001][2], "2000-01-01");
}

// Rows come back in file order, each cell in its column, however the file
// is cut into row groups and whichever way it is read: one row group, row
// groups of uneven sizes read as several streams side by side, or a column
// named like the row number the streams filter on (read as one stream); the
// copy in memory or on disk.
TEST(Parquet, RowGroupsReadSideBySideKeepFileOrder) {
  constexpr int kRows = 30000;
  const std::string select =
      "SELECT range AS n, CASE WHEN range % 7 = 0 THEN NULL ELSE 'r' || range END AS s, "
      "DATE '2000-01-01' + (range % 1000)::INTEGER AS d FROM range(" +
      std::to_string(kRows) + ")";
  const struct {
    std::string name;
    std::string data;
    std::vector<std::string> header;
  } files[] = {
      {"one row group", ParquetOf(select), {"n", "s", "d"}},
      {"uneven row groups", ParquetOf(select, "ROW_GROUP_SIZE 2500"), {"n", "s", "d"}},
      {"a row number column",
       ParquetOf("SELECT *, n AS File_Row_Number FROM (" + select + ")", "ROW_GROUP_SIZE 2500"),
       {"n", "s", "d", "File_Row_Number"}},
  };
  ASSERT_EQ(GroupRows(files[0].data), "30000");
  // Several groups, not all of one size.
  const std::string uneven = GroupRows(files[1].data);
  ASSERT_GT(std::count(uneven.begin(), uneven.end(), ','), 4) << uneven;
  ASSERT_NE(uneven.substr(0, uneven.find(',')), uneven.substr(uneven.rfind(',') + 1)) << uneven;
  for (const auto& file : files) {
    for (const CopyPlace place : {CopyPlace::kMemoryFirst, CopyPlace::kDisk}) {
      SCOPED_TRACE(file.name + (place == CopyPlace::kDisk ? ", on disk" : ", in memory"));
      const Read read = ReadParquet(file.data, place);
      ASSERT_EQ(read.rows.size(), static_cast<size_t>(kRows) + 1);
      EXPECT_EQ(std::vector<std::string>(read.rows[0].begin(), read.rows[0].end()), file.header);
      for (int i = 0; i < kRows; ++i) {
        const auto row = read.rows[static_cast<size_t>(i) + 1];
        ASSERT_EQ(row.size(), file.header.size()) << i;
        ASSERT_EQ(row[0], std::to_string(i));
        ASSERT_EQ(row[1], i % 7 == 0 ? std::string() : "r" + std::to_string(i)) << i;
        if (file.header.size() > 3) {
          ASSERT_EQ(row[3], std::to_string(i));
        }
      }
      EXPECT_EQ(read.rows[1001][2], "2000-01-01");
      EXPECT_EQ(read.rows[kRows][2], "2002-09-26");
    }
  }
}

TEST(Parquet, NoRecordsGivesTheHeaderOnly) {
  const Read read = ReadParquet(ParquetOf("SELECT 1 AS a, 'x' AS b WHERE false"));
  EXPECT_THAT(Rows(read), ElementsAre(ElementsAre("a", "b")));
}

TEST(Parquet, AReadWhoseRequestEndedStopsWithThatReason) {
  const std::string data = ParquetOf("SELECT range AS a FROM range(1000)");
  std::stop_source stop;
  stop.request_stop();
  EXPECT_THROW(ReadParquet(data, CopyPlace::kMemoryFirst, Context(stop.get_token())), Canceled);
  EXPECT_THROW(ReadParquet(data, CopyPlace::kMemoryFirst,
                           Context().WithDeadline(absl::Now() - absl::Seconds(1))),
               Timeout);
  // A context that lasts changes nothing.
  EXPECT_EQ(ReadParquet(data, CopyPlace::kMemoryFirst, Context().WithTimeout(absl::Minutes(5)))
                .rows.size(),
            1001u);
}

TEST(Parquet, UnreadableFilesGetOnePlainSentence) {
  std::string damaged = ParquetOf("SELECT range AS a, range::VARCHAR AS b FROM range(1000)");
  for (size_t at = damaged.size() / 3; at < damaged.size() * 2 / 3; ++at) damaged[at] = '\x5a';
  for (const std::string& data : {std::string("name,age\nx,1\n"), damaged}) {
    try {
      ReadParquet(data);
      ADD_FAILURE() << "read a broken file";
    } catch (const FormatError& e) {
      const std::string message = e.what();
      EXPECT_THAT(
          message,
          StartsWith("This Parquet file could not be read: it is damaged, or it uses a feature "
                     "this reader does not support."));
      EXPECT_EQ(message.find('\n'), std::string::npos) << message;
      EXPECT_EQ(message.find("tmp"), std::string::npos) << message;
      EXPECT_EQ(message.find("SELECT"), std::string::npos) << message;
      // The database's own text is kept, nested, for the log.
      EXPECT_NE(ks::RootMessage(e), message);
    }
  }
}

TEST(Parquet, UnreadableSentence) {
  const std::string base =
      "This Parquet file could not be read: it is damaged, or it uses a feature this reader does "
      "not support.";
  const struct {
    std::string_view detail, want_reason;
  } cases[] = {
      {"IO Error: No magic bytes found at end of file '/var/x/tmpab_1.parquet'",
       "No magic bytes found at end of file"},
      {"IO Error: Cannot open file \"/var/x/tmpab_1.parquet\": No such file or directory",
       "Cannot open file: No such file or directory"},
      {"Invalid Input Error: Unsupported compression codec \"7\". Supported options are "
       "uncompressed\n\nStack "
       "Trace:\n#0 0x7f duckdb::Exception",
       "Unsupported compression codec \"7\". Supported options are uncompressed"},
      {"INTERNAL Error: Attempted to access index 3 within vector of size 3\nStack Trace: ...", ""},
      {"", ""},
      {"Error: ", ""},
  };
  for (const auto& c : cases) {
    const std::string want =
        c.want_reason.empty() ? base : base + " (" + std::string(c.want_reason) + ")";
    EXPECT_EQ(UnreadableSentence(c.detail, "/var/x/tmpab_1.parquet"), want) << c.detail;
  }
  EXPECT_EQ(UnreadableSentence(std::string(500, 'x'), "/t/a.parquet"), base);
  // An in-memory copy is named by a number: that number stays elsewhere in
  // the message.
  EXPECT_EQ(UnreadableSentence("IO Error: Cannot open file \"/proc/self/fd/5\": 5 bytes is too "
                               "short",
                               "/proc/self/fd/5"),
            base + " (Cannot open file: 5 bytes is too short)");
}

std::string Columns(int n) {
  std::string select = "SELECT ";
  for (int i = 0; i < n; ++i) {
    if (i > 0) select += ", ";
    select += "1::TINYINT AS c" + std::to_string(i);
  }
  return select;
}

TEST(Parquet, LeafColumnLimit) {
  // A struct of three fields counts three leaves.
  const std::string at_limit = ParquetOf(Columns(4093) + ", {'a': 1, 'b': 2, 'c': 3} AS s");
  EXPECT_EQ(ReadParquet(at_limit).rows.size(), 2u);
  const std::string over = ParquetOf(Columns(4094) + ", {'a': 1, 'b': 2, 'c': 3} AS s");
  Outcome got = Fail([&] { ReadParquet(over); });
  EXPECT_EQ(got.kind, "parse");
  EXPECT_EQ(got.message, kTooManyColumns);
}

// A struct nested `depth` levels deep around one number.
std::string NestedStruct(size_t depth) {
  std::string value = "1";
  for (size_t level = 0; level < depth; ++level) value = "{'a': " + value + "}";
  return "SELECT " + value + " AS s";
}

TEST(Parquet, DeepSchemaIsRefusedBeforeTheDatabaseWalksIt) {
  // The leaf sits one level below its struct's levels.
  const Read shallow = ReadParquet(ParquetOf(NestedStruct(kMaxSchemaDepth - 1)));
  EXPECT_EQ(shallow.rows.size(), 2u);
  const Outcome deep = Fail([] { ReadParquet(ParquetOf(NestedStruct(kMaxSchemaDepth))); });
  EXPECT_EQ(deep.kind, "format");
  EXPECT_EQ(deep.message,
            "This Parquet file could not be read: it is damaged, or it uses a feature this reader "
            "does not support. (its columns are nested more than 64 levels deep)");
}

TEST(Parquet, LongestValue) {
  const std::string ok = ParquetOf("SELECT repeat('x', 1048576) AS v");
  EXPECT_EQ(Rows(ReadParquet(ok))[1][0].size(), 1048576u);
  const std::string too_long = ParquetOf("SELECT repeat('x', 1048577) AS v");
  Outcome got = Fail([&] { ReadParquet(too_long); });
  EXPECT_EQ(got.kind, "parse");
  EXPECT_EQ(got.message, kValueTooLong);
}

TEST(Parquet, TextBudget) {
  // 70 values of 1 MiB that compress to almost nothing exceed the 64 MiB
  // text budget of a small file.
  const std::string data = ParquetOf("SELECT repeat('x', 1000000) AS v FROM range(70)");
  ASSERT_LT(data.size(), 1u << 20);
  Outcome got = Fail([&] { ReadParquet(data); });
  EXPECT_EQ(got.kind, "parse");
  EXPECT_EQ(got.message, kTooLarge);
}

TEST(Parquet, CellBudget) {
  const std::string data = ParquetOf("SELECT 1::TINYINT AS a FROM range(4194305)");
  Outcome got = Fail([&] { ReadParquet(data); });
  EXPECT_EQ(got.kind, "parse");
  EXPECT_EQ(got.message,
            "This file is too large to read: it unfolds into more than 4,194,304 "
            "cells (rows \u00d7 columns). Remove empty rows and columns, or split "
            "it into smaller files.");
}

TEST(Parquet, ConcurrentReadsAllFinish) {
  // More readers than may run at once: the later ones wait their turn.
  const std::string data = ParquetOf("SELECT range AS n, 'x' || range AS s FROM range(1000)");
  std::vector<std::thread> threads;
  std::atomic<int> ok{0};
  for (int i = 0; i < 2 * kMaxConcurrentReads + 1; ++i) {
    threads.emplace_back([&] {
      if (ReadParquet(data).rows.size() == 1001) ++ok;
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(ok.load(), 2 * kMaxConcurrentReads + 1);
}

TEST(Parquet, MemoryLimits) {
  const int64_t big_machine = int64_t{64} << 30;
  MemoryLimits small = ParquetMemoryLimits(67108864, big_machine);
  EXPECT_EQ(small.read_mb, 384);
  EXPECT_EQ(small.estimate_mb, 160);
  MemoryLimits ten_mib = ParquetMemoryLimits(167772160, big_machine);
  EXPECT_EQ(ten_mib.read_mb, 576);
  EXPECT_EQ(ten_mib.estimate_mb, 208);
  // A huge upload on a 4 GiB machine is held to a quarter of it.
  MemoryLimits capped = ParquetMemoryLimits(int64_t{16} << 30, int64_t{4} << 30);
  EXPECT_EQ(capped.read_mb, 1024);
  EXPECT_EQ(capped.estimate_mb, 1024);
  MemoryLimits tiny = ParquetMemoryLimits(67108864, int64_t{512} << 20);
  EXPECT_EQ(tiny.read_mb, 256);
}

TEST(Parquet, TempFolder) {
  ks::testing::TempDir dir;
  const fs::path folder = dir / "it's data" / "tmp";
  UseTempDir(folder.string());
  EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
  // Only copies left over from well before are removed: a young one may be
  // what another process sharing the folder is reading right now.
  ks::WriteFileAtomic(folder / "tmp3k_x9q0a.parquet", "old");
  fs::last_write_time(folder / "tmp3k_x9q0a.parquet",
                      fs::file_time_type::clock::now() - std::chrono::hours(25));
  ks::WriteFileAtomic(folder / "tmpinuse_0001.parquet", "being read");
  ks::WriteFileAtomic(folder / "notes.parquet", "keep");
  UseTempDir(folder.string());
  EXPECT_FALSE(fs::exists(folder / "tmp3k_x9q0a.parquet"));
  EXPECT_TRUE(fs::exists(folder / "tmpinuse_0001.parquet"));
  EXPECT_TRUE(fs::exists(folder / "notes.parquet"));
  fs::remove(folder / "tmpinuse_0001.parquet");
  // Reads work from a folder whose path holds an apostrophe, and leave no
  // copy behind.
  const std::string data = ParquetOf("SELECT 1 AS a");
  EXPECT_EQ(Rows(ReadParquet(data, CopyPlace::kDisk)).size(), 2u);
  Fail([] { ReadParquet("junk", CopyPlace::kDisk); });
  EXPECT_EQ(Rows(ReadParquet(data)).size(), 2u);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
  // With the folder gone, copies go to the system's temporary folder.
  fs::remove_all(dir / "it's data");
  EXPECT_EQ(Rows(ReadParquet(data, CopyPlace::kDisk)).size(), 2u);
  // A folder that cannot be made fails.
  fs::create_directories(folder);
  ks::WriteFileAtomic(folder / "file", "x");
  Outcome bad = Fail([&] { UseTempDir((folder / "file" / "sub").string()); });
  EXPECT_EQ(bad.kind, "plain");
}

}  // namespace
}  // namespace ks::files::readers::parquet
