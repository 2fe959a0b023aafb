/*
 * Runs the quality analysis on small CSV files and checks the report it returns, the copy it
 * leaves on the parsed file and the state it keeps for later fixes. A file must be parsed, then
 * profiled, then analysed; a helper does the first two steps and hangs the profile's internals on
 * the file as evidence. The analysis reads both and writes its result back to the file, or leaves
 * it untouched when it throws. A recording progress object shows what is announced and can stop
 * the run.
 */
#include <gtest/gtest.h>

#include <memory>

#include "base/errors.h"
#include "files/quality/analyse.h"
#include "files/quality/file_analysis.h"
#include "files/quality/profile.h"
#include "files/quality/rules.h"
#include "files/readers/parse.h"

namespace ks::files::quality {
namespace {

// Sales rows with a note line under them.
std::string SalesCsv() {
  std::string csv = "Region,Store,Sales\n";
  const char* regions[] = {"North", "South", "East", "West"};
  for (int row = 0; row < 12; ++row) {
    // Sales run from 100 in the first row to 210 in the twelfth, in steps of 10; the rule limits
    // further down are chosen against these numbers.
    csv += std::string(regions[row % 4]) + ",S" + std::to_string(row) + "," +
           std::to_string(100 + row * 10) + "\n";
  }
  // The two trailing commas give the note three fields like the rows above it, with the text in
  // Region and the other two cells empty.
  csv += "Source: the sales ledger of the northern and southern branches,,\n";
  return csv;
}

// Analyse needs two things from this step: the profile on the file, and an Evidence object holding
// the internals of that same profiling run.
core::Parsed Profiled(const std::string& csv) {
  core::Parsed parsed = readers::Parse(csv, "sales.csv", "");
  ProfileResult profiled =
      ProfileRows(parsed.rows, parsed.columns, &parsed.missing_tokens, nullptr);
  parsed.profile = std::move(profiled.profile);
  auto evidence = std::make_shared<Evidence>();
  evidence->internals = std::move(profiled.internals);
  parsed.internal = evidence;
  return parsed;
}

class Recorder : public core::Progress {
 public:
  bool fail_at_stage = false;
  std::vector<std::string> calls;
  void LockIn() override {}
  void Stage(std::string_view name, int64_t total) override {
    // Each call is kept as text, for example "quality_checks -1", so order and arguments can be
    // compared in one go. The call is recorded before the throw below.
    calls.push_back(std::string(name) + " " + std::to_string(total));
    if (fail_at_stage) throw Canceled("stopped");
  }
  void Update(int64_t done, std::string_view note) override {
    calls.push_back("update " + std::to_string(done) + " '" + std::string(note) + "'");
  }
};

TEST(Analyse, RefusesAFileThatWasNotProfiled) {
  core::Parsed parsed = readers::Parse(SalesCsv(), "sales.csv", "");
  try {
    Analyse(parsed, Json::array(), nullptr, nullptr, nullptr, nullptr);
    FAIL() << "analysed an unprofiled file";
  } catch (const FailedPrecondition& e) {
    EXPECT_STREQ(e.what(), "quality: the file has not been profiled");
  }
  // The refusal comes before anything is written, so the file still has its empty report.
  EXPECT_EQ(parsed.quality, Json::object());
}

TEST(Analyse, ReportOfNineKeysAndTheStateForFixes) {
  core::Parsed parsed = Profiled(SalesCsv());
  Recorder progress;
  const Json report = Analyse(parsed, Json::array(), nullptr, nullptr, nullptr, &progress);
  EXPECT_EQ(progress.calls, (std::vector<std::string>{"quality_checks -1", "update 0 ''"}));
  std::vector<std::string> keys;
  for (const auto& [key, value] : report.items()) keys.push_back(key);
  // The order of the keys is checked as well as their names.
  EXPECT_EQ(keys,
            (std::vector<std::string>{"rows", "columns", "measures", "issues", "timeliness",
                                      "comparison", "score_before", "score_after", "profile"}));
  // The note line still counts as a row: 12 sales plus the note make 13. Finding it raises an
  // issue but does not shorten the file.
  EXPECT_EQ(report["rows"], 13);
  EXPECT_EQ(report["columns"], 3);
  EXPECT_EQ(report["measures"], Json::array({"Sales"}));
  EXPECT_TRUE(report["comparison"].is_null());
  EXPECT_EQ(report["profile"].size(), 3u);
  EXPECT_EQ(parsed.quality, report);

  // The note line is found and set aside by the recommended fixes.
  bool found_note = false;
  for (const Json& issue : report["issues"]) found_note |= issue["id"] == "rows.notes";
  EXPECT_TRUE(found_note);
  const Evidence* evidence = EvidenceOf(parsed);
  ASSERT_NE(evidence, nullptr);
  EXPECT_EQ(evidence->quality.measures, std::vector<std::string>{"Sales"});
  // The report and the evidence list the same issues. The evidence also holds a mask per issue
  // with one flag per row, and the note is the last row, so the last flag must be set.
  ASSERT_EQ(evidence->quality.issues.size(), report["issues"].size());
  for (const IssueRec& issue : evidence->quality.issues) {
    if (issue.j["id"] == "rows.notes") {
      EXPECT_TRUE(issue.mask.back());
    }
  }
  EXPECT_GE(report["score_after"]["overall"].get<int>(),
            report["score_before"]["overall"].get<int>());
}

TEST(Analyse, ProgressFailureEndsTheAnalysis) {
  core::Parsed parsed = Profiled(SalesCsv());
  Recorder progress;
  progress.fail_at_stage = true;
  // The exception from the progress object passes through unchanged, and no partial report is left
  // behind.
  EXPECT_THROW(Analyse(parsed, Json::array(), nullptr, nullptr, nullptr, &progress), Canceled);
  EXPECT_EQ(parsed.quality, Json::object());
}

TEST(Analyse, SortsBySeverityThenImpactThenRows) {
  core::Parsed parsed = Profiled(SalesCsv());
  // The id doubles as the description, and the resulting issue is named "rule." plus that id.
  auto rule = [](std::string id, std::string kind, Json params, std::string action = "") {
    return Json{{"id", id},         {"column_name", "Sales"}, {"kind", kind},
                {"params", params}, {"description", id},      {"action", action}};
  };
  // The rules are given in an order that differs from the expected one, so a missing sort would
  // show. By the sales 100 to 210, "few" catches 210 alone, "many" catches the five from 100 to
  // 140, and "high" catches the eleven above 100. The lone "(" is not a valid regular expression,
  // so that rule cannot run.
  const Json rules = Json::array({
      rule("few", "range", {{"max", 200}}),                 // 1 row, the largest sale
      rule("uncheckable", "pattern", {{"regex", "("}}),     // info
      rule("many", "range", {{"min", 150}}),                // 5 small rows, a small share
      rule("high", "range", {{"max", 100}}, "quarantine"),  // high
  });
  Analyse(parsed, Json::array(), nullptr, nullptr, &rules, nullptr);
  std::vector<std::string> ids;
  for (const Json& issue : parsed.quality["issues"]) {
    // The file raises other issues too, such as the note line, so only those that come from rules
    // are compared.
    if (issue["kind"] == "rule_violation" || issue["kind"] == "rule_error")
      ids.push_back(issue["id"]);
  }
  EXPECT_EQ(ids,
            (std::vector<std::string>{"rule.high", "rule.many", "rule.few", "rule.uncheckable"}));
}

TEST(Analyse, FileWithoutColumnsStillReports) {
  core::Parsed parsed;
  // With no rows and no columns nothing can count against the file, so the score is 100 and all
  // nine keys are still present.
  parsed.profile = {{"rows", 0}, {"columns", Json::object()}};
  parsed.internal = std::make_shared<Evidence>();
  const Json report = Analyse(parsed, Json::array(), nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(report.size(), 9u);
  EXPECT_EQ(report["issues"], Json::array());
  EXPECT_EQ(report["score_before"]["overall"], 100);
}

TEST(ProfileAndAnalyse, FindsTotalRows) {
  std::string csv = "Item,Qty\n";
  int sum = 0;
  for (int row = 1; row <= 25; ++row) {
    csv += "item" + std::to_string(row) + "," + std::to_string(row) + "\n";
    // The total row has to match the items to be recognised: 1 to 25 add up to 325.
    sum += row;
  }
  csv += "Total," + std::to_string(sum) + "\n";
  core::Parsed parsed = readers::Parse(csv, "items.csv", "");
  const FileAnalysis analysis = ProfileAndAnalyse(parsed);
  ASSERT_EQ(analysis.totals.size(), 1u);
  // Row indexes start at 0, so the 25 items take 0 to 24 and the total sits at 25.
  EXPECT_EQ(analysis.totals[0].row_index, 25);
  EXPECT_EQ(analysis.report["rows"], 26);
  // The analysis read the file's rows in place and kept no hold on them.
  const Evidence* evidence = EvidenceOf(parsed);
  ASSERT_NE(evidence, nullptr);
  // The pointer to the rows stays set, though the rows behind it are empty, so code that follows
  // it after the analysis reads no cells.
  EXPECT_EQ(evidence->internals.rows->Len(), 0u);
  EXPECT_EQ(parsed.rows.Len(), 26u);
}

}  // namespace
}  // namespace ks::files::quality
