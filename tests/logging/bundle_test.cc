// The support log bundle: time forms, file names, CSV cells, line redaction that keeps numbers,
// and the archive read back entry by entry.
#include "logging/bundle.h"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "base/errors.h"
#include "support/temp_dir.h"

namespace ks::logging {
namespace {

absl::Time Utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return absl::FromCivil(absl::CivilSecond(y, mo, d, h, mi, s), absl::UTCTimeZone());
}

TEST(BundleTime, ReadsEveryLooseForm) {
  const absl::Time base = Utc(2026, 3, 4, 10, 11, 12);
  struct Case {
    const char* text;
    std::optional<absl::Time> want;
  } cases[] = {
      {"2026-03-04T10:11:12.25+01:00", base - absl::Hours(1) + absl::Milliseconds(250)},
      {"2026-03-04T10:11:12+01:00", base - absl::Hours(1)},
      {"2026-03-04T10:11:12.123456789", base + absl::Nanoseconds(123456789)},
      {"2026-03-04T10:11:12", base},
      {"2026-03-04T10:11:12Z", base},
      {"2026-03-04T10:11:12.5Z", base + absl::Milliseconds(500)},
      {"2026-03-04", Utc(2026, 3, 4)},
      {"2026-03-04T10:11", Utc(2026, 3, 4, 10, 11)},
      {"2026-03-04 10:11:12", base},
      {"2026-03-04 10:11:12.75", base + absl::Milliseconds(750)},
      {"2026-03-04 10:11:12-02:00", base + absl::Hours(2)},
      {"2026-03-04T10:11-02:30", Utc(2026, 3, 4, 12, 41)},
      {"2026-03-04 10:11", std::nullopt},
      {"2026-02-30", std::nullopt},
      {"2026-3-4", std::nullopt},
      {"2026-03-04T25:00", std::nullopt},
      {"2026-03-04T10:11:12.", std::nullopt},
      {"2026-03-04T10:11:12+0100", std::nullopt},
      {"yesterday", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseIsoLoose(c.text), c.want) << c.text;
}

TEST(BundleTime, BoundsAndTheirRefusal) {
  EXPECT_EQ(ParseBundleTime(""), std::nullopt);
  // A date alone as the upper end covers that whole day; as the lower end, from its midnight.
  EXPECT_EQ(ParseBundleTime("2026-03-04", BoundSide::kLower), Utc(2026, 3, 4));
  EXPECT_EQ(ParseBundleTime("2026-03-04", BoundSide::kUpper),
            Utc(2026, 3, 5) - absl::Nanoseconds(1));
  EXPECT_EQ(ParseBundleTime("2026-03-04T10:00", BoundSide::kUpper), Utc(2026, 3, 4, 10));
  try {
    ParseBundleTime("3rd of May");
    FAIL() << "expected a refusal";
  } catch (const InvalidArgument& e) {
    EXPECT_STREQ(e.what(), "not a date or timestamp: \"3rd of May\"");
  }
}

TEST(BundleFileName, CleansTheCaseId) {
  const absl::Time at = Utc(2026, 1, 2, 3, 4, 5);
  struct Case {
    const char* case_id;
    const char* want;
  } cases[] = {
      {" INC-42/a b ", "kestrane_INC-42ab_20260102_030405.tar.gz"},
      {"Case #1234/ab", "kestrane_Case1234ab_20260102_030405.tar.gz"},
      {"   ", "kestrane_logs_20260102_030405.tar.gz"},
      {"", "kestrane_logs_20260102_030405.tar.gz"},
      {"é/ü", "kestrane_logs_20260102_030405.tar.gz"},
      {"abcdefghijklmnopqrstuvwxyz0123456789",
       "kestrane_abcdefghijklmnopqrstuvwxyz012345_"
       "20260102_030405.tar.gz"},
  };
  for (const Case& c : cases) EXPECT_EQ(BundleFileName(c.case_id, at), c.want) << c.case_id;
}

TEST(BundleCsv, CellTexts) {
  struct Case {
    nlohmann::json value;
    const char* want;
  } cases[] = {
      {nullptr, ""},
      {42, "42"},
      {-7, "-7"},
      {uint64_t{18446744073709551615u}, "18446744073709551615"},
      {true, "True"},
      {false, "False"},
      {3.0, "3.0"},
      {100.0, "100.0"},
      {0.0001, "0.0001"},
      {0.00001, "1e-05"},
      {1500000.0, "1.5e+06"},
      {1000000.0, "1e+06"},
      {123456.5, "123456.5"},
      {-2.5, "-2.5"},
      {0.0, "0.0"},
      {std::nan(""), "nan"},
      {"=text", "=text"},
  };
  for (const Case& c : cases) EXPECT_EQ(CellText(c.value), c.want) << c.value.dump();
}

TEST(BundleCsv, RowsQuotingGuardAndRedaction) {
  EXPECT_EQ(AuditCsv({}), "id,user_id,actor_label,action,resource,details,timestamp\n");
  std::vector<nlohmann::json> rows = {
      {{"id", 1},
       {"action", "user.create"},
       {"details", R"({"a":"b, \"c\""})"},
       {"resource", "=HYPERLINK(\"x\")"},
       {"zone", "eu"},
       {"api_key", "abc"},
       {"timestamp", "2026-01-02T03:04:05Z"}},
      {{"id", 2}, {"action", "x"}, {"late", "never a column"}, {"api_key", ""}},
  };
  const std::string csv = AuditCsv(rows);
  EXPECT_EQ(csv,
            "id,user_id,actor_label,action,resource,details,timestamp,api_key,zone\r\n"
            "1,,,user.create,\"'=HYPERLINK(\"\"x\"\")\",\"{\"\"a\"\":\"\"b, \\\"\"c\\\"\"\"\"}\","
            "2026-01-02T03:04:05Z,[REDACTED],eu\r\n"
            "2,,,x,,,,,\r\n");
}

TEST(RedactLine, KeepsCleanLinesAndNumbers) {
  const std::string clean = R"({"msg":"started","b":1})";
  EXPECT_EQ(RedactLine(clean), clean);
  // Rewritten compact with sorted keys, "<" left as it is, numbers exactly as written.
  EXPECT_EQ(RedactLine(R"({"z":"<ok>","password":"hunter2","id":123456789012345678901,)"
                       R"("price":1.10,"n":9007199254740993,"e":1E5})"),
            R"({"e":1E5,"id":123456789012345678901,"n":9007199254740993,"password":"[REDACTED]",)"
            R"("price":1.10,"z":"<ok>"})");
  EXPECT_EQ(RedactLine("not json password=hunter2"), "not json password=[REDACTED]");
  // A line that already holds the carrying mark stays text and still loses its secret.
  const std::string marked = R"({"a":"\u0001\u0002ks-number:5","msg":"password=hunter2"})";
  EXPECT_EQ(RedactLine(marked).find("hunter2"), std::string::npos);
}

struct Entry {
  std::string data;
  mode_t mode = 0;
  int64_t uid = -1;
  int64_t mtime_nanos = 0;
};

// Reads the archive back as name → entry, in archive order.
std::vector<std::pair<std::string, Entry>> ReadBack(const std::string& tgz) {
  archive* a = archive_read_new();
  archive_read_support_filter_gzip(a);
  archive_read_support_format_tar(a);
  EXPECT_EQ(archive_read_open_memory(a, tgz.data(), tgz.size()), ARCHIVE_OK);
  std::vector<std::pair<std::string, Entry>> out;
  archive_entry* entry;
  while (archive_read_next_header(a, &entry) == ARCHIVE_OK) {
    Entry e;
    e.mode = archive_entry_mode(entry);
    e.uid = archive_entry_uid(entry);
    e.mtime_nanos = archive_entry_mtime(entry) * 1000000000 + archive_entry_mtime_nsec(entry);
    char buf[4096];
    la_ssize_t n;
    while ((n = archive_read_data(a, buf, sizeof buf)) > 0) e.data.append(buf, n);
    out.emplace_back(archive_entry_pathname(entry), e);
  }
  archive_read_free(a);
  return out;
}

class BundleTest : public ::testing::Test {
 protected:
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  BundleInput Input() {
    BundleInput in;
    in.log_dir = dir_.path().string();
    in.file_stem = "kestrane";
    in.product = "Kestrane";
    return in;
  }
  ks::testing::TempDir dir_;
  FakeClock clock_{Utc(2026, 3, 4, 10, 11, 12) + absl::Microseconds(250)};
};

TEST_F(BundleTest, HoldsEveryFileAndEntryInOrder) {
  Write("kestrane.jsonl", "{\"msg\":\"now\",\"password\":\"hunter2\"}\n\n  plain line  \n");
  Write("kestrane.jsonl.1", "{\"msg\":\"older\"}");
  Write("offline.jsonl", "");
  Write("other.txt", "never\n");
  std::filesystem::create_directory(dir_ / "lumevale.jsonl.d");
  BundleInput in = Input();
  in.case_id = "  INC-42/a b ";
  in.extra = {{"version", "1.2.3"}, {"edition", "server"}, {"token", "abc"}};
  in.audit_rows = std::vector<nlohmann::json>{};
  const std::string tgz = BuildLogBundle(in, clock_);
  // One gzip stream without a name or a time in its header.
  ASSERT_GT(tgz.size(), 10u);
  EXPECT_EQ(tgz[3] & 0x08, 0);
  EXPECT_EQ(tgz.substr(4, 4), std::string(4, '\0'));

  const auto entries = ReadBack(tgz);
  std::vector<std::string> names;
  for (const auto& [name, e] : entries) {
    names.push_back(name);
    EXPECT_EQ(e.mode, AE_IFREG | 0644) << name;
    EXPECT_EQ(e.uid, 0) << name;
    EXPECT_EQ(e.mtime_nanos, absl::ToUnixNanos(clock_.Now())) << name;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"manifest.json", "logs/kestrane.jsonl",
                                             "logs/kestrane.jsonl.1", "logs/offline.jsonl",
                                             "audit_log.csv", "MANIFEST.txt"}));
  EXPECT_EQ(entries[0].second.data,
            "{\n  \"case_id\": \"INC-42/a b\",\n  \"generated_at\": "
            "\"2026-03-04T10:11:12.000250+00:00\",\n  \"edition\": \"server\",\n  \"token\": "
            "\"[REDACTED]\",\n  \"version\": \"1.2.3\"\n}");
  EXPECT_EQ(entries[1].second.data, "{\"msg\":\"now\",\"password\":\"[REDACTED]\"}\nplain line\n");
  EXPECT_EQ(entries[2].second.data, "{\"msg\":\"older\"}\n");
  EXPECT_EQ(entries[3].second.data, "");
  EXPECT_EQ(entries[4].second.data, "id,user_id,actor_label,action,resource,details,timestamp\n");
  EXPECT_EQ(entries[5].second.data,
            "Kestrane log bundle\nGenerated: 2026-03-04T10:11:12.000250+00:00\n"
            "Date range: (all) to (all)\nLog files included: 3\n");
}

TEST_F(BundleTest, DateRangeKeepsTheWholeLastDay) {
  Write("kestrane.jsonl",
        "{\"time\":\"2026-03-03T23:59:59Z\",\"msg\":\"before\"}\n"
        "{\"time\":\"2026-03-04T00:00:00Z\",\"msg\":\"first\"}\n"
        "{\"timestamp\":17,\"time\":\"2026-03-05T18:00:00Z\",\"msg\":\"by time\"}\n"
        "{\"time\":\"2026-03-06T00:00:00Z\",\"msg\":\"after\"}\n"
        "not json\n{\"msg\":\"no time\"}\n");
  BundleInput in = Input();
  in.lower = "2026-03-04";
  in.upper = "2026-03-05";
  const auto entries = ReadBack(BuildLogBundle(in, clock_));
  ASSERT_EQ(entries.size(), 3u);  // no audit rows given: no audit_log.csv
  EXPECT_EQ(entries[1].second.data,
            "{\"time\":\"2026-03-04T00:00:00Z\",\"msg\":\"first\"}\n"
            "{\"timestamp\":17,\"time\":\"2026-03-05T18:00:00Z\",\"msg\":\"by time\"}\n");
  EXPECT_NE(entries[2].second.data.find("Date range: 2026-03-04 to 2026-03-05\n"),
            std::string::npos);
}

TEST_F(BundleTest, NamesAFileThatCouldNotBeReadWhole) {
  Write("kestrane.jsonl", "{\"msg\":\"fine\"}\n");
  // Reading /proc/self/mem from its start fails with an I/O error after a successful open.
  std::filesystem::create_symlink("/proc/self/mem", dir_ / "kestrane.jsonl.2");
  const auto entries = ReadBack(BuildLogBundle(Input(), clock_));
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[2].first, "logs/kestrane.jsonl.2");
  EXPECT_NE(entries[3].second.data.find("Log files included: 2\nNot read in full: "
                                        "logs/kestrane.jsonl.2: "),
            std::string::npos)
      << entries[3].second.data;
}

TEST_F(BundleTest, RefusesAnUnreadableBoundBeforeReading) {
  BundleInput in = Input();
  in.upper = "soon";
  EXPECT_THROW(BuildLogBundle(in, clock_), InvalidArgument);
}

}  // namespace
}  // namespace ks::logging
