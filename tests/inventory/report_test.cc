// The vulnerability report: counting, the gate, the verdict and the Markdown document.
#include "inventory/report.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace ks::inventory {
namespace {

// Takes vulnerability findings through counting, the gate and the verdict to the Markdown and JSON
// documents. F makes one finding and Named wraps a list of them in a report whose counts and gate
// are not yet worked out. Recount and CheckGate store their results in the report, so a test calls
// them before it reads or prints those parts, while Verdict works without either. Fixture calls
// both, and its report serves the Markdown, missing-gate and JSON tests. Long documents are
// compared with golden files and short texts with literals.
Finding F(std::string id, std::string component, std::string level, std::string status,
          std::string reachable = "not_determined", std::string fixed_in = "") {
  return Finding{.id = std::move(id),
                 .component = std::move(component),
                 .ecosystem = "c",
                 .installed = "1.0",
                 .severity = {.level = std::move(level)},
                 .reachable = std::move(reachable),
                 .fixed_in = std::move(fixed_in),
                 .status = std::move(status),
                 .from = "osv"};
}

Report Named(std::vector<Finding> findings) {
  return Report{.product = "Kestrane",
                .version = "3.1.0",
                .platform = "linux-x64",
                .findings = std::move(findings)};
}

// The golden file `name` under tests/inventory/golden; KS_WRITE_GOLDEN=1 rewrites it.
void ExpectGolden(const std::string& name, const std::string& actual) {
  const std::filesystem::path path =
      std::filesystem::path(KS_SOURCE_DIR) / "tests/inventory/golden" / name;
  // Rewriting comes before reading, so with the variable set the comparison reads back what was
  // just written and passes. Any value turns it on, even an empty one or 0. Binary mode keeps line
  // endings the same on both sides.
  if (std::getenv("KS_WRITE_GOLDEN") != nullptr) std::ofstream(path, std::ios::binary) << actual;
  std::ifstream in(path, std::ios::binary);
  // A fatal check returns from this helper only; the calling test goes on to its next line.
  ASSERT_TRUE(in) << "missing golden file " << path;
  std::stringstream want;
  want << in.rdbuf();
  EXPECT_EQ(actual, want.str()) << name;
}

TEST(Report, RecountCountsLevelsOpenAndNoPatchThenOrders) {
  // Unusual levels are still counted: 1 + 1 + 0 + 2 + 2 makes all six findings. Accepted findings
  // are not open but do count as having no patch, which is why no_patch is 4 and open is 3.
  Report r = Named({F("CVE-4", "b", "none", "accepted"), F("CVE-3", "a", "weird", "fixed"),
                    F("CVE-2", "z", "high", "waiting_for_upstream"),
                    F("CVE-1", "z", "critical", "waiting_for_upstream"),
                    F("CVE-0", "m", "low", "fix_available_not_applied", "yes", "1.1"),
                    F("CVE-5", "b", "not_rated", "accepted")});
  // Recount also reorders the findings in place, so an index taken before the call may point at
  // another finding afterwards.
  r.Recount();
  const Counts& c = r.counts;
  EXPECT_EQ(
      std::vector<int64_t>({c.critical, c.high, c.medium, c.low, c.not_rated, c.open, c.no_patch}),
      std::vector<int64_t>({1, 1, 0, 2, 2, 3, 4}));
  std::vector<std::string> order;
  for (const Finding& f : r.findings) order.push_back(f.id);
  // Status rank, then severity rank ("none" after not rated), then component and id.
  EXPECT_EQ(order,
            (std::vector<std::string>{"CVE-0", "CVE-1", "CVE-2", "CVE-5", "CVE-4", "CVE-3"}));
}

TEST(Report, TheGateFailsOnlyReachableHighOrCriticalFixesNotApplied) {
  // Each later row changes one field of the first, so it shows what that field does alone. Only
  // "yes" counts as reachable for a failure: "not_determined" gives a warning, just as "no" does.
  // An accepted finding gives neither.
  const struct {
    std::string level, reachable, status;
    bool passed;
    size_t failures, warnings;
  } cases[] = {
      {"critical", "yes", "fix_available_not_applied", false, 1, 0},
      {"high", "yes", "fix_available_not_applied", false, 1, 0},
      {"critical", "no", "fix_available_not_applied", true, 0, 1},
      {"critical", "not_determined", "fix_available_not_applied", true, 0, 1},
      {"medium", "yes", "fix_available_not_applied", true, 0, 1},
      {"critical", "yes", "waiting_for_upstream", true, 0, 1},
      {"critical", "yes", "accepted", true, 0, 0},
  };
  for (const auto& c : cases) {
    // Every row names a fixed version, even the waiting and accepted ones, so it is the status
    // that decides here and not fixed_in.
    Report r = Named({F("CVE-1", "openssl", c.level, c.status, c.reachable, "3.0.16")});
    const GateState g = r.CheckGate();
    EXPECT_EQ(g.passed, c.passed) << c.level << " " << c.reachable << " " << c.status;
    EXPECT_EQ(g.failures.size(), c.failures);
    EXPECT_EQ(g.warnings.size(), c.warnings);
    // CheckGate returns the state and also stores it in the report, where Markdown finds it.
    ASSERT_TRUE(r.gate.has_value());
  }
  Report r =
      Named({F("GHSA-x", "openssl", "critical", "fix_available_not_applied", "yes", "3.0.16")});
  // The line is labelled with the CVE alias, ahead of both the finding's own identifier and the
  // alias listed first.
  r.findings[0].aliases = {"OSV-1", "CVE-2026-9"};
  EXPECT_EQ(r.CheckGate().failures,
            std::vector<std::string>{
                "CVE-2026-9 in openssl 1.0 (Critical, reachable: yes, fixed in 3.0.16)"});
  // Clearing the fixed version changes the end of the line to the no-patch wording, and the new
  // status moves it from failures to warnings.
  r.findings[0].fixed_in.clear();
  r.findings[0].status = "waiting_for_upstream";
  EXPECT_EQ(
      r.CheckGate().warnings,
      std::vector<std::string>{
          "CVE-2026-9 in openssl 1.0 (Critical, reachable: yes, NO PATCH FROM THE MAINTAINER)"});
}

TEST(Report, Verdict) {
  Finding engine = F("CVE-1", "libfoo", "high", "waiting_for_upstream");
  // A finding carried inside another component is reported as waiting for that component, so the
  // sentence says duckdb and not libfoo.
  engine.part_of = "duckdb";
  Finding module = F("CVE-2", "zlib", "low", "accepted");  // accepted without a fix waits
  Finding engine_too = F("CVE-3", "libbar", "low", "waiting_for_upstream");
  engine_too.part_of = "duckdb";
  // The verdict and the gate differ here: an accepted finding with a fix makes the verdict red,
  // although the gate gives it no failure or warning.
  const Finding fixable =
      F("CVE-4", "openssl", "low", "accepted", "no", "3.0.16");  // with a fix: red
  // Numbers count findings while names are listed once: two findings under duckdb give "2 are
  // waiting" and a single duckdb. The same finding passed twice also counts as 2.
  const struct {
    std::vector<Finding> findings;
    std::string word, sentence;
  } cases[] = {
      {{}, "green", "No known vulnerability affects Kestrane 3.1.0."},
      {{F("CVE-9", "x", "high", "not_affected")},
       "green",
       "No known vulnerability affects Kestrane 3.1.0."},
      {{engine},
       "amber",
       "No known vulnerability affects Kestrane 3.1.0 that can be fixed now; 1 is waiting for a "
       "fix from duckdb."},
      {{engine, module},
       "amber",
       "No known vulnerability affects Kestrane 3.1.0 that can be fixed now; 2 are waiting for a "
       "fix from duckdb and zlib."},
      {{engine, engine_too},
       "amber",
       "No known vulnerability affects Kestrane 3.1.0 that can be fixed now; 2 are waiting for a "
       "fix from duckdb."},
      {{fixable}, "red", "1 known vulnerability affects Kestrane 3.1.0, and a fix is available."},
      {{fixable, fixable, engine},
       "red",
       "2 known vulnerabilities affect Kestrane 3.1.0, and fixes are available. 1 more is waiting "
       "for a fix from duckdb."},
      {{fixable, engine, module},
       "red",
       "1 known vulnerability affects Kestrane 3.1.0, and a fix is available. 2 more are waiting "
       "for a fix from duckdb and zlib."},
  };
  for (const auto& c : cases) {
    const auto [word, sentence] = Named(c.findings).Verdict();
    EXPECT_EQ(word, c.word) << c.sentence;
    EXPECT_EQ(sentence, c.sentence);
  }
  // The development flag comes before the findings; the same finding without it gives red.
  Report dev = Named({fixable});
  dev.development = true;
  EXPECT_EQ(dev.Verdict(),
            std::make_pair(std::string("none"),
                           std::string("A development build: vulnerability data not checked.")));
}

TEST(Report, PlainReasonByStatus) {
  // One finding is changed step by step, so earlier values remain. The reason set for "fixed" is
  // still there in the next two steps, whose sentences do not use it.
  Finding f = F("CVE-1", "zlib", "low", "fixed");
  EXPECT_EQ(PlainReason(f), "fixed in this release.");
  f.status_reason = "patched  in\nthe build";
  EXPECT_EQ(PlainReason(f), "fixed in this release (patched in the build).");
  f.status = "waiting_for_upstream";
  f.part_of = "duckdb";
  f.no_patch_as_of = "2026-03-01";
  EXPECT_EQ(PlainReason(f), "no fix from duckdb yet (as of 2026-03-01).");
  f.status = "fix_available_not_applied";
  f.fixed_in = "1.3.1";
  EXPECT_EQ(PlainReason(f), "a fix is available in 1.3.1 and is not in this release yet.");
  f.status = "not_affected";
  // The reason already ends with a full stop, and no second one is added.
  f.status_reason = "the code is not built in.";
  EXPECT_EQ(PlainReason(f), "the code is not built in.");
  f.status_reason = "";
  EXPECT_EQ(PlainReason(f), "Not affected.");
  // A status without a sentence of its own is shown as its raw word with a full stop.
  f.status = "under_review";
  EXPECT_EQ(PlainReason(f), "under_review.");
}

TEST(Report, TextHelpers) {
  EXPECT_EQ(JoinAnd({}), "");
  EXPECT_EQ(JoinAnd({"a"}), "a");
  EXPECT_EQ(JoinAnd({"a", "b"}), "a and b");
  EXPECT_EQ(JoinAnd({"a", "b", "c"}), "a, b and c");
  EXPECT_EQ(UniqueSorted({"b", "a", "b"}), (std::vector<std::string>{"a", "b"}));
  // Any run of white space becomes one space and the ends are trimmed, so the three line-break
  // characters between b and c leave a single space.
  EXPECT_EQ(OneLine("  a \t b\r\n\nc  "), "a b c");
  // A bare "|" would end the table cell and a line break would end the row, so the one is escaped
  // and the other becomes a space. Markup characters become entities.
  EXPECT_EQ(MdCell("a|b\n| <i>x</i> & y"), "a\\|b \\| &lt;i&gt;x&lt;/i&gt; &amp; y");
}

// A report with one finding in each group, a database identifier with a CVE alias, a carrying
// component, a score, notes and a failed gate; the summary and reason carry "|", a line break
// and markup that must not reshape the document.
Report Fixture() {
  // Critical, reachable and with a fix not applied, this finding is the one that fails the gate.
  Finding fix = F("GHSA-abcd", "openssl", "critical", "fix_available_not_applied", "yes", "3.0.16");
  fix.aliases = {"CVE-2026-0001"};
  fix.severity.score = 9.8;
  fix.severity.source = "NVD";
  fix.installed = "3.0.15";
  fix.summary = "Overflow | in the\nparser <script>alert(1)</script>";
  fix.url = "https://example.org/GHSA-abcd";
  fix.reachable_detail = "called from\nthe TLS listener";
  Finding wait = F("CVE-2026-0002", "libfoo", "high", "waiting_for_upstream", "no");
  wait.part_of = "duckdb";
  wait.no_patch_as_of = "2026-02-20";
  wait.summary = "A leak";
  // The component name holds a "|" too, and "maybe" is a reachable value that no other finding
  // here uses.
  Finding safe = F("CVE-2026-0003", "zlib|ng", "none", "not_affected", "maybe");
  safe.status_reason = "the inflate code | is not\nbuilt";
  safe.summary = "Nothing to see";
  // The findings go in with the most urgent last, so their order in the document is the work of
  // Recount.
  Report r = Named({safe, wait, fix});
  r.checked_at = "2026-03-01T10:00:00Z";
  // One source has every detail and the other only a name, so the document has to cope with the
  // absent parts.
  r.sources = {{.name = "osv-scanner",
                .version = "2.0",
                .detail = "web/package-lock.json",
                .database = "OSV, 2026-03-01"},
               {.name = "nvd"}};
  r.notes = {"libbar could not be checked."};
  // Without these calls the counts would stay at their defaults and the document would have no
  // gate line.
  r.Recount();
  r.CheckGate();
  return r;
}

TEST(Report, MarkdownGolden) {
  ExpectGolden("report.md", Fixture().Markdown());
  Report empty = Named({});
  empty.checked_at = "2026-03-01T10:00:00Z";
  empty.CheckGate();
  ExpectGolden("report-empty.md", empty.Markdown());
  // With an empty platform the heading stops after the version, and a development report ends
  // after its verdict, with no tables or gate.
  Report dev = Named({});
  dev.development = true;
  dev.platform.clear();
  EXPECT_EQ(dev.Markdown(),
            "# Known vulnerabilities: Kestrane 3.1.0\n\n**Not checked: A development build: "
            "vulnerability data not "
            "checked.**\n\n");
}

TEST(Report, NoGateLineWithoutAGate) {
  Report r = Fixture();
  r.gate.reset();
  EXPECT_EQ(r.Markdown().find("Security gate"), std::string::npos);
}

TEST(Report, JsonReadsBackAsWritten) {
  const Report r = Fixture();
  // Markup is escaped in this JSON, unlike in the bill, where Marshal writes "<" as it is.
  const std::string text = MarshalReport(r);
  EXPECT_NE(text.find("\\u003cscript\\u003e"), std::string::npos)
      << "markup is escaped in the JSON";
  // Comparing the text of a second marshalling covers the fields that the parser and the writer
  // both handle, without listing them.
  EXPECT_EQ(MarshalReport(ParseReport(text)), text);
  // Severity has to be an object with a level; a bare string is refused and not taken as the
  // level.
  EXPECT_THROW(ParseReport(R"({"findings":[{"severity":"high"}]})"), InvalidArgument);
}

}  // namespace
}  // namespace ks::inventory
