// The inventory's downloads, the SPDX document made from the bill, and the notices.
#include "inventory/exports.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "inventory/file_set.h"
#include "support/temp_dir.h"

namespace ks::inventory {
namespace {

using testing::Files;
using testing::Over;

Data Development() {
  BuildRecord record{.toolchain = "GNU 12.2.0"};
  record.modules.push_back({{.ecosystem = "deb", .path = "debian/libssl3", .version = "3.0.15"}});
  const Files none;
  return Load(Over(none), "3.1.0", record, "linux-x64", absl::FromUnixSeconds(1700000000));
}

TEST(Download, KindAndFormatChooseTheFile) {
  Data d = Development();
  // An empty format picks the default, CycloneDX for the bill and JSON for the report. The file
  // name joins the product and version passed in with the platform held in the data.
  const struct {
    std::string kind, format, name, type;
  } cases[] = {
      {"sbom", "", "Kestrane3-3.1.0-linux-x64-sbom.cdx.json", "application/vnd.cyclonedx+json"},
      {"sbom", "cdx", "Kestrane3-3.1.0-linux-x64-sbom.cdx.json", "application/vnd.cyclonedx+json"},
      {"sbom", "cyclonedx", "Kestrane3-3.1.0-linux-x64-sbom.cdx.json",
       "application/vnd.cyclonedx+json"},
      {"sbom", "spdx", "Kestrane3-3.1.0-linux-x64-sbom.spdx.json", "application/spdx+json"},
      {"report", "", "Kestrane3-3.1.0-linux-x64-vulnerabilities.json", "application/json"},
      {"report", "json", "Kestrane3-3.1.0-linux-x64-vulnerabilities.json", "application/json"},
      {"report", "md", "Kestrane3-3.1.0-linux-x64-VULNERABILITIES.md",
       "text/markdown; charset=utf-8"},
      {"report", "markdown", "Kestrane3-3.1.0-linux-x64-VULNERABILITIES.md",
       "text/markdown; charset=utf-8"},
  };
  for (const auto& c : cases) {
    const DownloadFile f = Download(d, "Kestrane3", "3.1.0", c.kind, c.format);
    EXPECT_EQ(f.name, c.name) << c.kind << " " << c.format;
    EXPECT_EQ(f.content_type, c.type);
  }
  // The body is the text that Load kept, not a new marshalling of the bill.
  EXPECT_EQ(Download(d, "P", "3.1.0", "sbom", "").body, d.raw);
  const std::string report = Download(d, "P", "3.1.0", "report", "").body;
  // A development build has no stored report text, so Download marshals one on request; it is
  // parsed here to look at its fields.
  const Report made = ParseReport(report);
  EXPECT_TRUE(made.development) << "a development build's report is the made one";
  EXPECT_EQ(made.format, 1);
  // Filling report_raw is enough to switch Download to the stored text, which is returned
  // unchanged whatever it holds.
  d.report_raw = "{\"as\": \"stored\"}";
  EXPECT_EQ(Download(d, "P", "3.1.0", "report", "json").body, d.report_raw)
      << "a release's, byte for byte";
}

TEST(Download, AnyOtherPairIsRefused) {
  const Data d = Development();
  const struct {
    std::string kind, format, message;
  } cases[] = {
      {"sbom", "CDX",
       R"(no such download: sbom as "CDX" (sbom: cyclonedx or spdx; report: json or md))"},
      {"sbom", "SPDX",
       R"(no such download: sbom as "SPDX" (sbom: cyclonedx or spdx; report: json or md))"},
      {"sbom", "xml",
       R"(no such download: sbom as "xml" (sbom: cyclonedx or spdx; report: json or md))"},
      {"report", "spdx",
       R"(no such download: report as "spdx" (sbom: cyclonedx or spdx; report: json or md))"},
      {"notices", "",
       R"(no such download: notices as "" (sbom: cyclonedx or spdx; report: json or md))"},
  };
  for (const auto& c : cases) {
    try {
      Download(d, "P", "3.1.0", c.kind, c.format);
      // Reached only when Download returns normally; without it a pair that was wrongly accepted
      // would pass unnoticed.
      ADD_FAILURE() << c.format;
    } catch (const InvalidArgument& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

BOM SpdxFixture() {
  BOM bom = New("Kestrane", "3.1.0", "linux-x64", absl::FromUnixSeconds(1700000000));
  Component a{.type = "library", .name = "a/b c", .version = "1", .description = "first"};
  a.licenses = {{.expression = "MIT OR Apache-2.0"}, {.license = License{.id = "BSD-3-Clause"}}};
  a.hashes = {{"SHA-256", "aa"}, {"MD5", "bb"}, {"SHA-512", "cc"}, {"SHA-1", "dd"}};
  a.purl = "pkg:generic/a@1";
  a.cpe = "cpe:2.3:a:x:a:1:*:*:*:*:*:*:*";
  Component b{.type = "data", .supplier = Org{.name = "Org B"}, .name = "a b/c"};
  b.licenses = {{.license = License{.name = "Custom"}}};
  Component c{.type = "application", .name = "tool"};
  bom.components = {a, b, c};
  bom.Sort();
  return bom;
}

TEST(SPDX, TheDocumentHoldsTheFieldsOfSPDX23) {
  const BOM bom = SpdxFixture();
  const auto doc = SPDX(bom);
  // Skips the nine characters of "urn:uuid:" to leave the bare UUID.
  const std::string serial = bom.serial_number.substr(9);
  // Each row is a JSON pointer and the whole value expected there. Comparing ordered_json objects
  // takes member order into account, so the order of the keys is checked too.
  const struct {
    std::string pointer;
    nlohmann::ordered_json want;
  } fields[] = {
      {"/spdxVersion", "SPDX-2.3"},
      {"/dataLicense", "CC0-1.0"},
      {"/SPDXID", "SPDXRef-DOCUMENT"},
      {"/name", "Kestrane 3.1.0 linux-x64"},
      {"/documentNamespace", "https://spdx.org/spdxdocs/Kestrane-3.1.0-linux-x64-" + serial},
      {"/creationInfo/created", "2023-11-14T22:13:20Z"},
      {"/creationInfo/creators",
       {"Tool: sbom-3.1.0", "Organization: " + bom.metadata->supplier->name}},
      {"/creationInfo/comment", "Made from the CycloneDX SBOM " + bom.serial_number + "."},
      {"/documentDescribes", {"SPDXRef-Product"}},
      {"/packages/0/SPDXID", "SPDXRef-Product"},
      {"/packages/0/primaryPackagePurpose", "APPLICATION"},
      {"/packages/0/licenseDeclared", "NOASSERTION"},
      {"/packages/0/filesAnalyzed", false},
      {"/packages/1/SPDXID", "SPDXRef-Package-1-a-b-c"},
      {"/packages/1/supplier", "NOASSERTION"},
      {"/packages/1/licenseDeclared", "(MIT OR Apache-2.0) AND BSD-3-Clause"},
      {"/packages/1/downloadLocation", "NOASSERTION"},
      {"/packages/1/copyrightText", "NOASSERTION"},
      {"/packages/1/comment", "first"},
      {"/packages/1/primaryPackagePurpose", "LIBRARY"},
      {"/packages/1/checksums",
       {{{"algorithm", "SHA256"}, {"checksumValue", "aa"}},
        {{"algorithm", "SHA512"}, {"checksumValue", "cc"}},
        {{"algorithm", "SHA1"}, {"checksumValue", "dd"}}}},
      {"/packages/1/externalRefs/0",
       {{"referenceCategory", "PACKAGE-MANAGER"},
        {"referenceType", "purl"},
        {"referenceLocator", "pkg:generic/a@1"}}},
      {"/packages/1/externalRefs/1/referenceType", "cpe23Type"},
      {"/packages/2/SPDXID", "SPDXRef-Package-2-a-b-c"},
      {"/packages/2/supplier", "Organization: Org B"},
      {"/packages/2/licenseDeclared", "NOASSERTION"},
      {"/packages/2/primaryPackagePurpose", "OTHER"},
      {"/relationships/0",
       {{"spdxElementId", "SPDXRef-DOCUMENT"},
        {"relationshipType", "DESCRIBES"},
        {"relatedSpdxElement", "SPDXRef-Product"}}},
      {"/relationships/3/relatedSpdxElement", "SPDXRef-Package-3-tool"},
  };
  for (const auto& f : fields) {
    const auto pointer = nlohmann::ordered_json::json_pointer(f.pointer);
    // A missing path stops the test with its pointer shown; at() would throw instead.
    ASSERT_TRUE(doc.contains(pointer)) << f.pointer;
    EXPECT_EQ(doc.at(pointer), f.want) << f.pointer;
  }
  EXPECT_FALSE(doc["packages"][3].contains("primaryPackagePurpose"))
      << "an application component has none";
  EXPECT_FALSE(doc["packages"][3].contains("versionInfo"));
  // The nine are the top-level members named in the table, with packages and relationships, so a
  // new one has to be counted here.
  EXPECT_EQ(doc.size(), 9u);
  EXPECT_EQ(MarshalSPDX(bom).back(), '\n');
}

TEST(SPDX, ABillWithoutMetadataIsAProgram) {
  // With no metadata the name falls back to "program", the creation time to an empty string, and
  // the supplier is left out. The product package and its DESCRIBES relationship are still
  // written.
  BOM bom{.bom_format = "CycloneDX", .spec_version = "1.6", .version = 1};
  const auto doc = SPDX(bom);
  EXPECT_EQ(doc["name"], "program");
  EXPECT_EQ(doc["creationInfo"]["created"], "");
  EXPECT_FALSE(doc["packages"][0].contains("supplier"));
  EXPECT_EQ(doc["packages"].size(), 1u);
  EXPECT_EQ(doc["relationships"].size(), 1u);
}

TEST(SPDX, DeclaredLicence) {
  Component c;
  // No licences gives an empty string, while a single entry without an identifier turns the whole
  // result into NOASSERTION, even next to MIT.
  EXPECT_EQ(SPDXLicence(c), "");
  c.licenses = {{.license = License{.id = "MIT"}}, {.license = License{}}};
  EXPECT_EQ(SPDXLicence(c), "NOASSERTION");
}

TEST(Notices, TheFirstFileOfThisVersionIsTaken) {
  ks::testing::TempDir dir;
  // The program itself is never created; its path only tells LoadNotices which directories to look
  // in.
  const auto exe = dir.path() / "bin" / "kestrane";
  std::filesystem::create_directories(exe.parent_path());
  std::filesystem::create_directories(dir.path() / "Resources");
  const BOM bom = Development().bom;
  const auto bill = [&bom]() -> const BOM& { return bom; };
  const Files none;
  const std::string ours = "THIRD-PARTY NOTICES: Kestrane 3.1.0 (linux-x64)\nours\n";
  const std::string other = "THIRD-PARTY NOTICES: Kestrane 3.0.0 (linux-x64)\nold\n";

  // Each temporary stream closes at the end of its statement, so the text is on disk before
  // LoadNotices reads it.
  std::ofstream(dir.path() / "Resources" / "THIRD-PARTY-NOTICES.txt") << ours;
  std::ofstream(exe.parent_path() / "THIRD-PARTY-NOTICES.txt") << other;
  EXPECT_EQ(LoadNotices(Over(none), "3.1.0", exe, "linux-x64", bill), ours)
      << "beside the program is of another version; the Resources one is taken";
  // Both files are still on disk, so this shows that an embedded text of the right version comes
  // before them.
  const Files embedded = {
      {"embedded/linux-x64.notices.txt", "Notices for Kestrane 3.1.0 (linux-x64)"}};
  EXPECT_EQ(LoadNotices(Over(embedded), "3.1.0", exe, "linux-x64", bill),
            embedded.at("embedded/linux-x64.notices.txt"));

  // Only the 3.0.0 file beside the program is left. It does not match, so the text is made from
  // the bill: stdlib shows its licence, and the library without one points to the release's
  // notices.
  std::filesystem::remove(dir.path() / "Resources" / "THIRD-PARTY-NOTICES.txt");
  const std::string made = LoadNotices(Over(none), "3.1.0", exe, "linux-x64", bill);
  EXPECT_TRUE(made.starts_with("THIRD-PARTY NOTICES (3.1.0, a development build)\n\n")) << made;
  EXPECT_NE(made.find("  stdlib 12.2.0 (GPL-3.0-or-later WITH GCC-exception-3.1)\n"),
            std::string::npos)
      << made;
  EXPECT_NE(made.find("  debian/libssl3 3.0.15 (licence: see the release's notices)\n"),
            std::string::npos);
}

TEST(Notices, TheVersionMustStandInTheFirst400Bytes) {
  EXPECT_TRUE(NoticesFor("T Kestrane 3.1.0 (x)", "3.1.0"));
  EXPECT_FALSE(NoticesFor("T Kestrane 3.1.0 (x)", ""));
  // The version must end where the match ends, so a pre-release such as 3.1.0-rc.1 does not count
  // as 3.1.0.
  EXPECT_FALSE(NoticesFor("T Kestrane 3.1.0-rc.1 (x)", "3.1.0"));
  EXPECT_FALSE(NoticesFor(std::string(400, ' ') + " 3.1.0 (x)", "3.1.0"));
  // After 390 spaces and one more, the version takes offsets 391 to 395 and the text ends at
  // exactly 400 bytes. In the line above it starts at offset 401 and is not seen.
  EXPECT_TRUE(NoticesFor(std::string(390, ' ') + " 3.1.0 (x)", "3.1.0"));
}

TEST(Notices, TheBuildGathersTheLinkedPackagesNotices) {
  // This is the text gathered for the real build, so the names below depend on the packages it
  // links.
  const std::string_view text = BuildNotices();
  EXPECT_TRUE(text.starts_with("THIRD-PARTY NOTICES: ")) << text.substr(0, 80);
  // The trailing space makes the whole name match, not the start of a longer package name.
  EXPECT_NE(text.find("debian/libssl3 "), std::string_view::npos);
  EXPECT_NE(text.find("(Debian package libssl3)"), std::string_view::npos);
  EXPECT_NE(text.find("@duckdb/node-bindings-linux-x64 1.4.4-r.4"), std::string_view::npos);
}

}  // namespace
}  // namespace ks::inventory
