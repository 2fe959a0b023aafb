// The quality report and the recommended fixes of each small messy file in
// tests/fixtures/quality, compared with the reviewed results stored beside
// it (NAME.report.json, NAME.fixes.json). After a deliberate change, rerun
// with KS_UPDATE_GOLDEN=1 to rewrite them, and review the difference.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/json.h"
#include "files/quality/file_analysis.h"
#include "files/quality/fixes.h"
#include "files/quality/score.h"
#include "files/readers/parse.h"

namespace ks::files::quality {
namespace {

namespace fs = std::filesystem;

// Every report is judged on the same day, so future dates and timeliness stay put.
constexpr core::Date kToday{2025, 6, 30};

fs::path FixtureDir() {
  // The tests run from the build folder: the checkout's fixtures by their
  // full path, unless the environment names other ones.
  const char* dir = std::getenv("KS_FIXTURES_DIR");
  return fs::path(dir != nullptr ? dir : KS_FIXTURES_DIR) / "quality";
}

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// What the recommended fixes do to the file, in a form worth reviewing.
Json FixesRecord(const FixResult& fixed) {
  Json set_aside = Json::object();
  for (const auto& [row, reasons] : fixed.quarantine) set_aside[std::to_string(row + 1)] = reasons;
  Json changes = Json::array();
  for (const Change& change : fixed.changes) {
    changes.push_back({{"row", change.data_row},
                       {"column", change.column},
                       {"old", change.old_value},
                       {"new", change.new_value},
                       {"fix", change.fix}});
  }
  Json overrides = Json::object();
  for (const auto& [column, settings] : fixed.column_overrides) overrides[column] = settings;
  return {{"applied", fixed.applied},
          {"set_aside", std::move(set_aside)},
          {"changes", std::move(changes)},
          {"column_overrides", std::move(overrides)}};
}

void CompareOrUpdate(const fs::path& golden, const std::string& got) {
  if (std::getenv("KS_UPDATE_GOLDEN") != nullptr) {
    std::ofstream(golden, std::ios::binary) << got;
    return;
  }
  ASSERT_TRUE(fs::exists(golden)) << golden << " is missing; run with KS_UPDATE_GOLDEN=1";
  EXPECT_EQ(Slurp(golden), got) << golden;
}

TEST(QualityFixtures, ReportsAndFixesMatchTheReviewedOnes) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(FixtureDir())) {
    if (entry.path().extension() == ".csv") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  ASSERT_GE(files.size(), 10u);
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    core::Parsed parsed = readers::Parse(Slurp(file), file.filename().string(), "");
    const FileAnalysis analysis = ProfileAndAnalyse(parsed, nullptr, kToday);
    const JsonStyle style{.escape_html = false, .indent = 2};
    fs::path report = file;
    CompareOrUpdate(report.replace_extension(".report.json"),
                    ToJson(analysis.report, style) + "\n");

    std::map<std::string, std::string, std::less<>> types;
    for (const core::ColumnGuess& guess : parsed.columns)
      types.emplace(guess.original_name, guess.duck_db_type);
    const FixResult fixed =
        ApplyFixes(parsed, RecommendedDecisions(analysis.report["issues"]), types);
    fs::path fixes = file;
    CompareOrUpdate(fixes.replace_extension(".fixes.json"),
                    ToJson(FixesRecord(fixed), style) + "\n");
  }
}

}  // namespace
}  // namespace ks::files::quality
