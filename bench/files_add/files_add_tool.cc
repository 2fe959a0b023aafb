// The helper of add_memory.sh.
//   bm_files_add gen PATH MB   writes a CSV of about MB megabytes: whole numbers, decimals (some
//                              with thousands separators), dates (some in another order),
//                              yes/no flags, short and long text, and messy cells (blanks,
//                              "N/A", padded values, a few numbers that do not read as numbers).
//   bm_files_add duck PATH     loads PATH with DuckDB's own CREATE TABLE AS SELECT * FROM
//                              read_csv(...) into a fresh database file and prints
//                              "seconds rss_before_kib peak_kib" (VmRSS before the statement,
//                              VmHWM after it).
#include <absl/strings/str_cat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "files/duck/duck.h"
#include "files/store/store.h"

namespace {

namespace duck = ks::files::duck;
namespace store = ks::files::store;

constexpr const char* kRegions[] = {"North", "South", "East", "West", "Central"};
constexpr const char* kStatus[] = {"Shipped", "Pending", "Returned", "Cancelled"};

// One data line for row `r`; a cheap generator, so the file is the same on every run.
void WriteRow(std::string& out, uint64_t r) {
  uint64_t h = r * 0x9E3779B97F4A7C15ull;
  h ^= h >> 29;
  absl::StrAppend(&out, r + 1, ",");
  // A decimal; one row in 97 with a thousands separator (quoted), one in 211 blank.
  if (h % 211 == 0) {
    out += ",";
  } else if (h % 97 == 0) {
    absl::StrAppend(&out, "\"", 1 + h % 9, ",", 100 + h % 900, ".", 10 + h % 90, "\",");
  } else {
    absl::StrAppend(&out, h % 100000, ".", 10 + (h >> 8) % 90, ",");
  }
  // A date; one in 301 written day first with slashes, one in 401 "N/A".
  int month = 1 + static_cast<int>((h >> 12) % 12), day = 1 + static_cast<int>((h >> 16) % 28);
  if (h % 401 == 0) {
    out += "N/A,";
  } else if (h % 301 == 0) {
    absl::StrAppend(&out, day < 10 ? "0" : "", day, "/", month < 10 ? "0" : "", month, "/2024,");
  } else {
    absl::StrAppend(&out, 2015 + (h >> 20) % 10, month < 10 ? "-0" : "-", month,
                    day < 10 ? "-0" : "-", day, ",");
  }
  absl::StrAppend(&out, (h >> 24) % 3 == 0 ? "yes" : "no", ",");
  // A region, one in 53 padded with spaces, and a status.
  absl::StrAppend(&out, h % 53 == 0 ? "  " : "", kRegions[(h >> 28) % 5], ",",
                  kStatus[(h >> 32) % 4], ",");
  // A whole-number quantity; one in 997 that does not read as a number.
  if (h % 997 == 0) {
    out += "12x,";
  } else {
    absl::StrAppend(&out, (h >> 36) % 500, ",");
  }
  absl::StrAppend(&out, "Customer ", (h >> 40) % 20000, ",");
  absl::StrAppend(&out, "\"note ", h % 7919, ", with a comma and some words\"\n");
}

int Generate(const std::string& path, int64_t megabytes) {
  const uint64_t size = static_cast<uint64_t>(megabytes) * 1000 * 1000;
  std::ofstream file(path, std::ios::binary);
  std::string block = "id,amount,order_date,paid,region,status,quantity,customer,note\n";
  uint64_t written = 0;
  for (uint64_t r = 0; written + block.size() < size; r++) {
    WriteRow(block, r);
    if (block.size() > (1 << 20)) {
      file << block;
      written += block.size();
      block.clear();
    }
  }
  file << block;
  return file ? 0 : 1;
}

int64_t StatusKib(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(key, 0) == 0) return std::stoll(line.substr(std::string(key).size()));
  }
  return 0;
}

int DuckLoad(const std::string& csv) {
  std::string db_path = absl::StrCat(csv, ".peer.duckdb");
  std::filesystem::remove(db_path);
  double seconds = 0;
  int64_t before = 0;
  {
    duck::Database db(db_path);
    duck::Connection conn(db);
    // The worker threads the files database gets.
    duck::Exec(conn.get(), absl::StrCat("SET threads = ",
                                        store::ThreadsFor(std::thread::hardware_concurrency())));
    before = StatusKib("VmRSS:");
    auto start = std::chrono::steady_clock::now();
    duck::Exec(conn.get(),
               absl::StrCat("CREATE TABLE t AS SELECT * FROM read_csv(", store::Literal(csv), ")"));
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  std::filesystem::remove(db_path);
  std::filesystem::remove(db_path + ".wal");
  std::printf("%.3f %lld %lld\n", seconds, static_cast<long long>(before),
              static_cast<long long>(StatusKib("VmHWM:")));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "gen" && argc == 4) return Generate(argv[2], std::stoll(argv[3]));
  if (mode == "duck" && argc == 3) return DuckLoad(argv[2]);
  std::cerr << "usage: bm_files_add gen PATH MB | duck PATH\n";
  return 2;
}
