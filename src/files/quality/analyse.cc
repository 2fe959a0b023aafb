#include "files/quality/analyse.h"

#include <algorithm>
#include <map>
#include <memory>

#include "base/errors.h"
#include "files/quality/checks.h"
#include "files/quality/notes.h"
#include "files/quality/report_profile.h"
#include "files/quality/score.h"

namespace ks::files::quality {
namespace {

int SeverityRank(const Json& severity) {
  if (severity == "medium") return 1;
  if (severity == "low") return 2;
  if (severity == "info") return 3;
  return 0;
}

double ImpactShare(const Json& issue) {
  const auto impact = issue.find("impact");
  if (impact == issue.end() || !impact->is_object()) return 0;
  return Num(impact->value("pct", Json()));
}

// Severity first, then the larger share of a measure, then the more rows;
// equals keep the order they were found in.
void SortIssues(Issues& issues) {
  std::stable_sort(issues.begin(), issues.end(), [](const IssueRec& a, const IssueRec& b) {
    const int rank_a = SeverityRank(a.j.value("severity", Json()));
    const int rank_b = SeverityRank(b.j.value("severity", Json()));
    if (rank_a != rank_b) return rank_a < rank_b;
    const double share_a = ImpactShare(a.j);
    const double share_b = ImpactShare(b.j);
    if (share_a != share_b) return share_a > share_b;
    return Num(a.j.value("rows", Json())) > Num(b.j.value("rows", Json()));
  });
}

void Append(Issues& out, Issues more) {
  for (IssueRec& issue : more) out.push_back(std::move(issue));
}

// The column checks, in their fixed order.
void CheckColumn(const ColumnCheck& check, const core::ColumnDecimals* decimals, Issues& out) {
  TypeDecidedIssue(check, out);
  if (decimals != nullptr) Append(out, DecimalIssues(check.total_rows, *decimals));
  InvalidValuesIssue(check, out);
  LeadingZerosIssue(check, out);
  CodeAsTextIssue(check, out);
  PersonalIssue(check, out);
  ExcelSerialIssue(check, out);
  TimeDroppedIssue(check, out);
  HiddenCharsIssue(check, out);
  WhitespaceIssue(check, out);
  VariantsIssue(check, out);
  FuzzyVariantsIssue(check, out);
  DateIssues(check, out);
  MissingWordsIssue(check, out);
  EmptyColumnIssue(check, out);
}

Json IssueRecords(const Issues& issues) {
  Json records = Json::array();
  for (const IssueRec& issue : issues) records.push_back(issue.j);
  return records;
}

}  // namespace

Evidence* EvidenceOf(core::Parsed& parsed) {
  auto* held = std::any_cast<std::shared_ptr<Evidence>>(&parsed.internal);
  return held ? held->get() : nullptr;
}

const Evidence* EvidenceOf(const core::Parsed& parsed) {
  const auto* held = std::any_cast<std::shared_ptr<Evidence>>(&parsed.internal);
  return held ? held->get() : nullptr;
}

Json Analyse(core::Parsed& parsed, const Json& findings, const Json* layout, const Json* baseline,
             const Json* rules, core::Progress* progress, std::optional<core::Date> today) {
  core::Progress& report_to = progress != nullptr ? *progress : core::NullProgress();
  report_to.Stage("quality_checks", -1);
  Evidence* evidence = EvidenceOf(parsed);
  if (evidence == nullptr || !parsed.profile.is_object() || parsed.profile.empty()) {
    throw FailedPrecondition("quality: the file has not been profiled");
  }
  const Internals& internals = evidence->internals;
  const Json& profile = parsed.profile;
  const auto total_rows = static_cast<int64_t>(Num(profile.value("rows", Json())));
  std::vector<std::string> measures = Measures(profile, parsed.columns);
  std::map<std::string, const core::ColumnDecimals*, std::less<>> decimals;
  for (const core::ColumnDecimals& record : parsed.decimals) decimals[record.column] = &record;

  Issues issues;
  const ColumnProfiles column_profiles(profile);
  for (const core::ColumnGuess& guess : parsed.columns) {
    const Json& column = column_profiles.Of(guess.original_name);
    const std::string type = TypeText(column);
    const ColumnCheck check{guess,          column,    type,     profile,
                            parsed.columns, internals, measures, parsed.missing_tokens,
                            total_rows};
    const auto found = decimals.find(guess.original_name);
    CheckColumn(check, found == decimals.end() ? nullptr : found->second, issues);
  }
  report_to.Update(0, "");

  const FileCheck file{profile, parsed.columns, internals, measures, total_rows};
  DuplicatesIssue(file, issues);
  const Mask notes = NoteRows(*internals.rows);
  if (std::find(notes.begin(), notes.end(), true) != notes.end()) {
    issues.push_back(NoteIssue(notes, *internals.rows, total_rows));
  }
  KeyNotUniqueIssue(file, issues);
  const Json no_findings = Json::array();
  const Json& total_findings = findings.is_array() ? findings : no_findings;
  if (!total_findings.empty()) TotalRowsIssue(file, total_findings, issues);
  if (!parsed.ragged_indexes.empty()) RaggedRowsIssue(file, parsed.ragged_indexes, issues);
  Append(issues, CrossColumnChecks(file));
  const Json no_layout = nullptr;
  const Json& reshape = layout != nullptr ? *layout : no_layout;
  Json timeliness = TimelinessOf(profile, parsed.columns, internals, reshape, today);
  PeriodGapsIssue(file, timeliness, issues);
  if (Truthy(reshape)) PeriodsInColumnsIssue(file, reshape, issues);
  if (rules != nullptr && rules->is_array()) {
    Append(issues, RuleIssues(*rules, parsed.columns, internals, total_rows, measures));
  }

  parsed.summary = Summarise(parsed);
  Json comparison = nullptr;
  if (baseline != nullptr && !baseline->is_null()) {
    Comparison compared = Compare(*baseline, parsed.summary);
    comparison = std::move(compared.record);
    Append(issues, std::move(compared.issues));
  }

  MaskPersonalExamples(issues, profile);
  SortIssues(issues);
  Json records = IssueRecords(issues);
  const Decisions recommended = RecommendedDecisions(records);
  Json report = {
      {"rows", total_rows},
      {"columns", parsed.columns.size()},
      {"measures", measures},
      {"issues", records},
      {"timeliness", timeliness},
      {"comparison", comparison},
      {"score_before", Score(records, nullptr, profile, timeliness, comparison)},
      {"score_after", Score(records, &recommended, profile, timeliness, comparison)},
      {"profile", ProfileForReport(profile)},
  };
  evidence->quality = QualityState{std::move(issues), std::move(measures)};
  parsed.quality = report;
  return report;
}

}  // namespace ks::files::quality
