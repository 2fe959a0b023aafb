// File: inventory/report.h
//
// The vulnerability report a release carries beside its bill of materials: the known
// vulnerabilities of its components as the release's scanners found them, their counts, the
// security gate, the plain verdict (green, amber or red) and the Markdown written for a security
// team. The running program reads a stored report and never recounts it; `Recount` and
// `CheckGate` are how a report is prepared.
//
// Example:
//   Report r = ParseReport(bytes);
//   auto [word, sentence] = r.Verdict();   // {"amber", "No known vulnerability affects ..."}
//   std::string md = r.Markdown();
//
// Thread safety: const operations may run on a shared report at once; Recount and CheckGate
// change it and need a report nobody else reads.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ks::inventory {

struct Source {
  std::string name;
  std::string version;
  std::string detail;
  std::string database;
};

struct Counts {
  int64_t critical = 0;
  int64_t high = 0;
  int64_t medium = 0;
  int64_t low = 0;
  int64_t not_rated = 0;
  int64_t open = 0;
  int64_t no_patch = 0;
};

struct Severity {
  std::string level;
  std::optional<double> score;
  std::string vector;
  std::string source;
};

struct Finding {
  std::string id;
  std::vector<std::string> aliases;
  std::string summary;
  std::string url;
  std::string component;
  std::string component_ref;
  std::string part_of;
  std::string ecosystem;
  std::string installed;
  Severity severity;
  std::string reachable;  // "yes", "no" or "not_determined"
  std::string reachable_detail;
  std::string fixed_in;
  std::string no_patch_as_of;
  std::string status;
  std::string status_reason;
  std::string justification;
  std::string from;
  std::string published;

  bool FixAvailable() const { return !fixed_in.empty(); }
  // The id when it is a CVE identifier, else the first CVE alias, else the id.
  std::string CVE() const;
  std::string PatchWord() const;
  // "affects_you", "waiting_for_fix" or "not_affected".
  std::string Group() const;
  // Whose release brings the fix: the carrying component when set, else the component.
  std::string Maintainer() const;
};

struct GateState {
  bool passed = false;
  std::vector<std::string> failures;
  std::vector<std::string> warnings;
};

struct Report {
  int64_t format = 1;
  std::string product;
  std::string version;
  std::string platform;
  std::string checked_at;
  bool development = false;
  std::vector<Source> sources;
  Counts counts;
  std::vector<Finding> findings;
  std::vector<std::string> notes;
  std::optional<GateState> gate;

  // Recomputes the counts and orders the findings by status, severity, component and id.
  void Recount();
  // Decides the gate, stores it and returns it.
  GateState CheckGate();
  // The verdict word ("green", "amber", "red"; "none" for a development report) and sentence.
  std::pair<std::string, std::string> Verdict() const;
  std::string Markdown() const;
};

// The severity table: display word, count bucket and sort rank of a level.
std::string SeverityWord(std::string_view level);
int SeverityRank(std::string_view level);
// The status table.
std::string StatusLabel(std::string_view status);
int StatusRank(std::string_view status);
bool StatusOpen(std::string_view status);

// The sentence the Markdown's group lists give for a finding.
std::string PlainReason(const Finding& f);
// Distinct texts in byte order; "a", "a and b", "a, b and c".
std::vector<std::string> UniqueSorted(std::vector<std::string> texts);
std::string JoinAnd(const std::vector<std::string>& texts);
// The words of `text` joined by single spaces.
std::string OneLine(std::string_view text);
// One Markdown table cell: one line, with "|" escaped and HTML's special characters written as
// entities, so that text from outside cannot end the cell or add markup.
std::string MdCell(std::string_view text);

nlohmann::ordered_json ToJson(const Report& r);
nlohmann::ordered_json ToJson(const Finding& f);
nlohmann::ordered_json ToJson(const Severity& s);
Severity SeverityFromJson(const nlohmann::ordered_json& j);
// Unknown members are ignored. Throws InvalidArgument when a member has the wrong JSON type.
Report ReportFromJson(const nlohmann::ordered_json& j);
Report ParseReport(std::string_view text);
// Indented by two spaces, "<", ">" and "&" escaped, a newline at the end.
std::string MarshalReport(const Report& r);

}  // namespace ks::inventory
