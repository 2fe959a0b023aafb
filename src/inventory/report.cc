// The vulnerability report's tables, counting, gate and JSON form.
#include "inventory/report.h"

#include <absl/strings/str_format.h>

#include <algorithm>

#include "base/json.h"
#include "base/strings.h"
#include "inventory/json_read.h"

namespace ks::inventory {
namespace {

// `bucket` points to a member of Counts, so Recount can add to the right counter without a branch
// for each level.
struct LevelRow {
  std::string_view level;
  std::string_view word;
  int64_t Counts::*bucket;
  int rank;
};
// "none" is counted in the low bucket, yet it sorts last: its rank 5 comes after the 4 of findings
// that are not rated.
constexpr LevelRow kLevels[] = {
    {"critical", "Critical", &Counts::critical, 0},
    {"high", "High", &Counts::high, 1},
    {"medium", "Medium", &Counts::medium, 2},
    {"low", "Low", &Counts::low, 3},
    {"none", "None", &Counts::low, 5},
};
// Stands for an empty level and for any text not in the table. Matching is exact, so "HIGH" lands
// here too.
constexpr LevelRow kNotRated = {"", "Not rated", &Counts::not_rated, 4};

const LevelRow& LevelOf(std::string_view level) {
  for (const LevelRow& row : kLevels) {
    if (row.level == level) return row;
  }
  return kNotRated;
}

// An empty `group` tells Finding::Group to decide by the fix version instead of the table.
struct StatusRow {
  std::string_view status;
  std::string_view label;
  std::string_view group;  // "accepted" depends on the fix version
  int rank;
  bool open;
};
// The ranks give the order of findings after Recount. `open` drives both the open count and the
// gate's warnings, so "accepted" adds to neither, even where its group is "affects_you".
constexpr StatusRow kStatuses[] = {
    {"fix_available_not_applied", "Fix available, not applied", "affects_you", 0, true},
    {"waiting_for_upstream", "Waiting for upstream", "waiting_for_fix", 1, true},
    {"accepted", "Accepted", "", 2, false},
    {"not_affected", "Not affected", "not_affected", 3, false},
    {"fixed", "Fixed in this release", "not_affected", 4, false},
};

// Null means an unknown status, and each caller has its own answer to that: the label is the
// status text itself, the rank is 4 as for "fixed", it is not open, and its group is
// "not_affected".
const StatusRow* StatusOf(std::string_view status) {
  for (const StatusRow& row : kStatuses) {
    if (row.status == status) return &row;
  }
  return nullptr;
}

std::string GateLine(const Finding& f) {
  std::string line = absl::StrFormat("%s in %s %s (%s, reachable: %s", f.CVE(), f.component,
                                     f.installed, SeverityWord(f.severity.level), f.reachable);
  if (f.FixAvailable()) return StrCat(line, ", fixed in ", f.fixed_in, ")");
  return line + ", NO PATCH FROM THE MAINTAINER)";
}

Json SourceJson(const Source& s) {
  Json j = {{"name", s.name}};
  PutText(j, "version", s.version);
  PutText(j, "detail", s.detail);
  PutText(j, "database", s.database);
  return j;
}

// Zeros are written too, so the seven members are there in every report.
Json CountsJson(const Counts& c) {
  return {{"critical", c.critical},   {"high", c.high}, {"medium", c.medium},    {"low", c.low},
          {"not_rated", c.not_rated}, {"open", c.open}, {"no_patch", c.no_patch}};
}

Finding FindingFromJson(const Json& j) {
  Finding f;
  f.id = TextOf(j, "id");
  f.aliases = TextsOf(j, "aliases");
  f.summary = TextOf(j, "summary");
  f.url = TextOf(j, "url");
  f.component = TextOf(j, "component");
  f.component_ref = TextOf(j, "component_ref");
  f.part_of = TextOf(j, "part_of");
  f.ecosystem = TextOf(j, "ecosystem");
  f.installed = TextOf(j, "installed");
  // Without this member the level stays empty, which the severity table shows as "Not rated".
  if (const Json* s = Member(j, "severity")) f.severity = SeverityFromJson(*s);
  f.reachable = TextOf(j, "reachable");
  f.reachable_detail = TextOf(j, "reachable_detail");
  f.fixed_in = TextOf(j, "fixed_in");
  f.no_patch_as_of = TextOf(j, "no_patch_as_of");
  f.status = TextOf(j, "status");
  f.status_reason = TextOf(j, "status_reason");
  f.justification = TextOf(j, "justification");
  f.from = TextOf(j, "from");
  f.published = TextOf(j, "published");
  return f;
}

}  // namespace

std::string SeverityWord(std::string_view level) { return std::string(LevelOf(level).word); }
int SeverityRank(std::string_view level) { return LevelOf(level).rank; }

std::string StatusLabel(std::string_view status) {
  const StatusRow* row = StatusOf(status);
  return std::string(row != nullptr ? row->label : status);
}
int StatusRank(std::string_view status) {
  const StatusRow* row = StatusOf(status);
  return row != nullptr ? row->rank : 4;
}
bool StatusOpen(std::string_view status) {
  const StatusRow* row = StatusOf(status);
  return row != nullptr && row->open;
}

std::string Finding::CVE() const {
  if (id.starts_with("CVE-")) return id;
  for (const std::string& alias : aliases) {
    if (alias.starts_with("CVE-")) return alias;
  }
  return id;
}

// A known fix version wins over `no_patch_as_of`; that date appears only when there is no fix.
std::string Finding::PatchWord() const {
  if (FixAvailable()) return StrCat("yes (", fixed_in, ")");
  if (!no_patch_as_of.empty())
    return StrCat("NO PATCH FROM THE MAINTAINER (as of ", no_patch_as_of, ")");
  return "NO PATCH FROM THE MAINTAINER";
}

std::string Finding::Group() const {
  const StatusRow* row = StatusOf(status);
  if (row == nullptr) return "not_affected";
  // An accepted finding with `fixed_in` set affects the user, since there is something to install;
  // without one it waits for a fix.
  if (row->group.empty()) return FixAvailable() ? "affects_you" : "waiting_for_fix";
  return std::string(row->group);
}

std::string Finding::Maintainer() const { return part_of.empty() ? component : part_of; }

// Starts from zero, so calling it again gives the same numbers. One finding can add to several
// counters: a critical one waiting for upstream with no fix version adds 1 to critical, to open
// and to no_patch. The level buckets alone add up to the number of findings.
void Report::Recount() {
  counts = {};
  for (const Finding& f : findings) {
    ++(counts.*LevelOf(f.severity.level).bucket);
    if (StatusOpen(f.status)) ++counts.open;
    if (f.fixed_in.empty() && f.status != "fixed") ++counts.no_patch;
  }
  std::stable_sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) {
    const auto key = [](const Finding& f) {
      // The views in the key point into the findings being compared, which saves copying strings
      // and is valid because the key doesn't outlive the comparison.
      return std::make_tuple(StatusRank(f.status), SeverityRank(f.severity.level),
                             std::string_view(f.component), std::string_view(f.id));
    };
    return key(a) < key(b);
  });
}

// A finding fails the gate only when its fix is not applied, it is surely reachable and it is high
// or critical. Any other open finding becomes a warning: a critical one whose `reachable` is
// "not_determined" does not fail the gate. The lines follow the order of `findings`, so Recount
// must come first if they are to be sorted. Earlier results are replaced, not added to.
GateState Report::CheckGate() {
  GateState g{.passed = true};
  for (const Finding& f : findings) {
    const bool serious = f.severity.level == "high" || f.severity.level == "critical";
    if (f.status == "fix_available_not_applied" && f.reachable == "yes" && serious) {
      g.failures.push_back(GateLine(f));
      g.passed = false;
    } else if (StatusOpen(f.status)) {
      g.warnings.push_back(GateLine(f));
    }
  }
  gate = g;
  return g;
}

Json ToJson(const Severity& s) {
  Json j = {{"level", s.level}};
  // Tests whether a score is present, not its value, so a score of 0.0 is still written.
  if (s.score) j["score"] = *s.score;
  PutText(j, "vector", s.vector);
  PutText(j, "source", s.source);
  return j;
}

Severity SeverityFromJson(const Json& j) {
  return Severity{.level = TextOf(j, "level"),
                  .score = NumberOf(j, "score"),
                  .vector = TextOf(j, "vector"),
                  .source = TextOf(j, "source")};
}

// The JSON type keeps insertion order, so the order of these statements is the order of members in
// the document. Members set directly are written even when empty; those set through PutText and
// PutTexts are left out, and the readers turn their absence back into empty.
Json ToJson(const Finding& f) {
  Json j = {{"id", f.id}};
  PutTexts(j, "aliases", f.aliases);
  PutText(j, "summary", f.summary);
  PutText(j, "url", f.url);
  j["component"] = f.component;
  PutText(j, "component_ref", f.component_ref);
  PutText(j, "part_of", f.part_of);
  j["ecosystem"] = f.ecosystem;
  j["installed"] = f.installed;
  j["severity"] = ToJson(f.severity);
  j["reachable"] = f.reachable;
  PutText(j, "reachable_detail", f.reachable_detail);
  PutText(j, "fixed_in", f.fixed_in);
  PutText(j, "no_patch_as_of", f.no_patch_as_of);
  j["status"] = f.status;
  PutText(j, "status_reason", f.status_reason);
  PutText(j, "justification", f.justification);
  j["from"] = f.from;
  PutText(j, "published", f.published);
  return j;
}

Json ToJson(const Report& r) {
  Json j = {{"format", r.format},
            {"product", r.product},
            {"version", r.version},
            {"platform", r.platform}};
  PutText(j, "checked_at", r.checked_at);
  // Left out when false, which BoolOf reads back as false.
  if (r.development) j["development"] = true;
  Json sources = Json::array();
  for (const Source& s : r.sources) sources.push_back(SourceJson(s));
  j["sources"] = sources;
  j["counts"] = CountsJson(r.counts);
  Json findings = Json::array();
  for (const Finding& f : r.findings) findings.push_back(ToJson(f));
  j["findings"] = findings;
  PutTexts(j, "notes", r.notes);
  // A report whose gate was never decided has no "gate" member, which keeps it apart from one that
  // failed.
  if (r.gate) {
    Json g = {{"passed", r.gate->passed}};
    PutTexts(g, "failures", r.gate->failures);
    PutTexts(g, "warnings", r.gate->warnings);
    j["gate"] = g;
  }
  return j;
}

Report ReportFromJson(const Json& j) {
  // Member would take a null document as an empty one, so without this check the text "null" would
  // read as a report with no findings.
  if (!j.is_object()) throw InvalidArgument("the vulnerability report is not a JSON object");
  Report r;
  r.format = IntOf(j, "format");
  r.product = TextOf(j, "product");
  r.version = TextOf(j, "version");
  r.platform = TextOf(j, "platform");
  r.checked_at = TextOf(j, "checked_at");
  r.development = BoolOf(j, "development");
  r.sources = ListOf<Source>(j, "sources", [](const Json& s) {
    return Source{.name = TextOf(s, "name"),
                  .version = TextOf(s, "version"),
                  .detail = TextOf(s, "detail"),
                  .database = TextOf(s, "database")};
  });
  // The numbers are taken as stored and not compared with the findings.
  if (const Json* c = Member(j, "counts")) {
    r.counts = Counts{.critical = IntOf(*c, "critical"),
                      .high = IntOf(*c, "high"),
                      .medium = IntOf(*c, "medium"),
                      .low = IntOf(*c, "low"),
                      .not_rated = IntOf(*c, "not_rated"),
                      .open = IntOf(*c, "open"),
                      .no_patch = IntOf(*c, "no_patch")};
  }
  r.findings = ListOf<Finding>(j, "findings", FindingFromJson);
  r.notes = TextsOf(j, "notes");
  // "passed" reads as false when it is missing, so a gate object without it counts as failed.
  if (const Json* g = Member(j, "gate")) {
    r.gate = GateState{.passed = BoolOf(*g, "passed"),
                       .failures = TextsOf(*g, "failures"),
                       .warnings = TextsOf(*g, "warnings")};
  }
  return r;
}

Report ParseReport(std::string_view text) { return ReportFromJson(ParseOrderedJson(text)); }

std::string MarshalReport(const Report& r) { return Indented(ToJson(r), /*escape_html=*/true); }

}  // namespace ks::inventory
