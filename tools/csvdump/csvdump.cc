// csvdump: prints what the file readers make of one file (delimited text,
// XLSX, XLS or Parquet), as JSON.
//
//   csvdump [--sheet NAME] [--rows N] [--stages] FILE
//
// Shows every field Parse sets: format, encoding, delimiter, header row,
// warnings, ragged and blank-row counts, column guesses, decimal decisions,
// missing-value words, duplicates, and the first N rows (default 10).
// --stages prints how long each stage of the parse took, on standard error.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "base/errors.h"
#include "base/files.h"
#include "base/json.h"
#include "files/core/progress.h"
#include "files/formats/formats.h"
#include "files/readers/errors.h"
#include "files/readers/parquet/parquet.h"
#include "files/readers/parse.h"

namespace {

using ks::files::core::Parsed;

nlohmann::ordered_json ToJson(const Parsed& p, size_t preview_rows) {
  nlohmann::ordered_json out;
  out["filename"] = p.filename;
  out["sheet"] = p.sheet;
  out["source_format"] = p.source_format;
  out["encoding"] = p.encoding;
  out["delimiter"] = p.delimiter;
  out["header_row_index"] = p.header_row_index;
  out["skipped_blank_rows"] = p.skipped_blank_rows;
  out["parse_warnings"] = p.parse_warnings;
  out["ragged_short"] = p.ragged_short;
  out["ragged_long"] = p.ragged_long;
  out["ragged_indexes"] = p.ragged_indexes;
  out["columns"] = nlohmann::ordered_json::array();
  for (const auto& c : p.columns) out["columns"].push_back(c.ToJson());
  out["decimals"] = nlohmann::ordered_json::array();
  for (const auto& d : p.decimals) {
    out["decimals"].push_back({{"column", d.column},
                               {"convention", d.convention},
                               {"comma", d.comma},
                               {"point", d.point},
                               {"ambiguous", d.ambiguous},
                               {"rewritten", d.rewritten},
                               {"example", d.example},
                               {"example_read", d.example_read}});
  }
  out["missing_tokens"] = p.missing_tokens.ToValue();
  out["duplicates"] = p.duplicates;
  if (p.native_types) out["native_types"] = *p.native_types;
  out["row_count"] = p.rows.Len();
  out["cols"] = p.rows.cols;
  out["rows"] = nlohmann::ordered_json::array();
  for (size_t i = 0; i < preview_rows && i < p.rows.Len(); ++i) {
    nlohmann::ordered_json row = nlohmann::ordered_json::array();
    for (std::string_view cell : p.rows.data[i]) row.push_back(std::string(cell));
    out["rows"].push_back(std::move(row));
  }
  return out;
}

// Prints the time each parse stage took.
class StageTimer final : public ks::files::core::Progress {
 public:
  void LockIn() override {}
  void Stage(std::string_view name, int64_t) override {
    Finish();
    name_ = name;
    start_ = std::chrono::steady_clock::now();
  }
  void Update(int64_t, std::string_view) override {}
  void Finish() {
    if (name_.empty()) return;
    auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_)
                  .count();
    std::fprintf(stderr, "%-8s %8.1f ms\n", name_.c_str(), ms);
    name_.clear();
  }

 private:
  std::string name_;
  std::chrono::steady_clock::time_point start_;
};

int Usage() {
  std::fprintf(stderr, "usage: csvdump [--sheet NAME] [--rows N] [--stages] FILE\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string sheet;
  size_t rows = 10;
  std::string path;
  bool stages = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--stages") {
      stages = true;
    } else if (arg == "--sheet" && i + 1 < argc) {
      sheet = argv[++i];
    } else if (arg == "--rows" && i + 1 < argc) {
      rows = static_cast<size_t>(std::strtoull(argv[++i], nullptr, 10));
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage();
    } else if (path.empty()) {
      path = arg;
    } else {
      return Usage();
    }
  }
  if (path.empty()) return Usage();
  try {
    // Workbooks and Parquet files read through their own readers; Parquet
    // copies go to a private folder under the system's temporary folder.
    ks::files::readers::parquet::UseTempDir(
        (std::filesystem::temp_directory_path() / "csvdump").string());
    ks::files::formats::RegisterFileFormats();
    std::string data = ks::ReadFile(path);
    std::string name =
        path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    StageTimer timer;
    auto start = std::chrono::steady_clock::now();
    Parsed parsed =
        ks::files::readers::Parse(std::move(data), name, sheet, stages ? &timer : nullptr);
    if (stages) {
      timer.Finish();
      auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
      std::fprintf(stderr, "%-8s %8.1f ms\n", "total", ms);
    }
    std::printf("%s\n",
                ks::ToJson(ToJson(parsed, rows), {.escape_html = false, .indent = 2}).c_str());
    return 0;
  } catch (const ks::files::readers::ParseError& e) {
    std::fprintf(stderr, "the file could not be read: %s\n", e.what());
    // The reader's own text, kept nested for the log.
    if (const std::string detail = ks::RootMessage(e); detail != e.what()) {
      std::fprintf(stderr, "detail: %s\n", detail.c_str());
    }
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "csvdump: %s\n", e.what());
    return 1;
  }
}
