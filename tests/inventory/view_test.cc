// The components page's view.
#include "inventory/view.h"

#include <gtest/gtest.h>

namespace ks::inventory {
namespace {

// The engine has a bom-ref that libfoo names as its parent, while libbar names a parent that no
// component has. The two libraries give no licence, and libfoo is added before libbar although the
// rows are expected the other way round.
Data PageData() {
  Data d{.release = true,
         .mismatch = {"x 1: in the SBOM, not in the program"},
         .platform = "linux-x64"};
  d.bom = New("Kestrane", "3.1.0", "linux-x64", absl::FromUnixSeconds(1700000000));
  Component engine{.type = "library",
                   .bom_ref = "duckdb-ref",
                   .name = "duckdb",
                   .version = "1.4.4",
                   .purl = "pkg:npm/duckdb@1.4.4"};
  engine.licenses = {{.license = License{.id = "MIT"}}};
  Component inside{.type = "library",
                   .name = "libfoo",
                   .version = "2",
                   .properties = {{"ks:ecosystem", "c"}, {"ks:part-of", "duckdb-ref"}}};
  Component stray{.type = "library",
                  .name = "libbar",
                  .version = "3",
                  .properties = {{"ks:ecosystem", "c"}, {"ks:part-of", "unknown-ref"}}};
  d.bom.components = {engine, inside, stray};
  d.bom.Sort();
  d.report = Report{.product = "Kestrane", .version = "3.1.0", .platform = "linux-x64"};
  return d;
}

TEST(MakeView, RowsCountsAndTheReport) {
  const Data d = PageData();
  const auto view = MakeView({.data = d, .version = "3.1.0"});
  EXPECT_EQ(view["product"], "Kestrane");
  EXPECT_EQ(view["release"], true);
  EXPECT_EQ(view["serial"], d.bom.serial_number);
  // 1700000000 seconds after the Unix epoch, the time given to the bill in the page data, written
  // as UTC.
  EXPECT_EQ(view["generated_at"], "2023-11-14T22:13:20Z");
  EXPECT_EQ(view["mismatch"].size(), 1u);
  // The two libraries carry the ecosystem as a property. The engine has no such property and still
  // counts as npm, the type its package URL names.
  EXPECT_EQ(view["by_ecosystem"].dump(), R"({"c":2,"npm":1})");
  const auto& rows = view["components"];
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0]["name"], "duckdb");
  EXPECT_EQ(rows[0]["licence"], "MIT");
  // A component without a parent gets no key at all, rather than an empty one.
  EXPECT_FALSE(rows[0].contains("part_of"));
  EXPECT_EQ(rows[1]["name"], "libbar");
  EXPECT_EQ(rows[1]["licence"], "not stated");
  EXPECT_EQ(rows[1]["part_of"], "unknown-ref") << "an unknown bom-ref is shown as it is";
  EXPECT_EQ(rows[2]["part_of"], "duckdb") << "a known bom-ref is shown by its component's name";
  // The advisory key is present and null when none is kept, whereas the error key is left out
  // altogether.
  EXPECT_TRUE(view["advisory"].is_null());
  EXPECT_FALSE(view.contains("advisory_error"));
  EXPECT_EQ(view["can_verify"], false);
  EXPECT_EQ(view["summary"], d.Summary());
  EXPECT_EQ(view["report"]["findings"].size(), 0u);
}

TEST(MakeView, TheKeptAdvisoryMatchedAgainstTheBill) {
  const Data d = PageData();
  LoadedAdvisory kept{.fingerprint = "ABCD",
                      .loaded_at = absl::FromUnixSeconds(1700000000),
                      .loaded_by = "manager"};
  // The finding for libfoo covers versions from 0 up to but not including 2.1, and the bill has
  // version 2, so it matches. The finding for libbar lists only version 9 and the bill has 3, so
  // it does not. That leaves one affecting finding.
  kept.advisory = {.format = 1, .id = "2026-03", .brand = "kestrane", .published = "2026-03-01"};
  kept.advisory.findings = {{.id = "CVE-1", .component = "libfoo", .affected = {{"0", "2.1"}}},
                            {.id = "CVE-2", .component = "libbar", .versions = {"9"}}};
  // The advisory is handed over by address, so it has to stay alive for the call.
  const auto view = MakeView({.data = d, .version = "3.1.0", .kept = &kept, .can_verify = true});
  const auto& a = view["advisory"];
  EXPECT_EQ(a["id"], "2026-03");
  EXPECT_EQ(a["loaded_at"], "2023-11-14T22:13:20Z");
  EXPECT_EQ(a["fingerprint"], "ABCD");
  EXPECT_EQ(a["affecting"], 1);
  EXPECT_EQ(a["matches"][0]["why"], "This program has libfoo 2, an affected version (before 2.1).");
  // With a load error and no kept advisory, the error text is passed on and the advisory stays
  // null, so the page can tell a failed load from none kept.
  const auto failed =
      MakeView({.data = d, .version = "3.1.0", .load_error = "it no longer checks"});
  EXPECT_EQ(failed["advisory_error"], "it no longer checks");
  EXPECT_TRUE(failed["advisory"].is_null());
}

}  // namespace
}  // namespace ks::inventory
